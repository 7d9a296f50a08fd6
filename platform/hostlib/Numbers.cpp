#include "platform/hostlib/Numbers.h"

#include "platform/hostlib/Decimal.h"

namespace dc {

QString Ajusta(const QString& text, int width)
{
    if (text.size() >= width)
        return text;
    return text.rightJustified(width, QLatin1Char('0'));
}

bool EmptyString(const QString& text)
{
    return text.isEmpty();
}

double RoundDec(long double value, int places)
{
    return roundDecimals(value, places);
}

double Trunc2(double value)
{
    return truncateDecimals(value, 2);
}

} // namespace dc
