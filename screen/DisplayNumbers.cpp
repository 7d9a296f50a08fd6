/*
 * Turns numbers into display text with a decimal comma after roundDecimals. formatMoney puts the
 * currency sign after any minus.
 */
#include "screen/DisplayNumbers.h"

#include "platform/values/Decimal.h"

namespace dc {

QString formatDecimal(double value, int decimals)
{
    double rounded = roundDecimals(value, decimals);
    // -0.0 compares equal to 0.0, so this replaces a negative zero from rounding with a plain
    // zero.
    if (rounded == 0.0)
        rounded = 0.0; // no "-0,00"
    return QString::number(rounded, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString formatMoney(double value)
{
    const QString digits = formatDecimal(value, 2);
    if (digits.startsWith(QLatin1Char('-')))
        return QStringLiteral("-R$ ") + digits.mid(1);
    return QStringLiteral("R$ ") + digits;
}

} // namespace dc
