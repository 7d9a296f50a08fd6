/*
 * Text helpers for codes: zero-padding to a fixed width, and a test for text that has no
 * characters.
 */
#include "platform/hostlib/Numbers.h"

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

} // namespace dc
