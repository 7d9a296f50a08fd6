/*
 * The keypad procedure used when there is no window: every call declines and leaves the caller's
 * value as it was.
 */
#include "platform/keypad/TecladoNumerico.h"

namespace dc {

bool cancelledKeypad(QString& value, const QString& title, const QString& prompt,
                     const QString& requiredMessage, int kind, int a6, int a7, int a8,
                     const QString& a9, const QString& a10)
{
    // Marking each parameter unused keeps the signature identical to TecladoNumericoProc without
    // unused-parameter warnings.
    Q_UNUSED(value)
    Q_UNUSED(title)
    Q_UNUSED(prompt)
    Q_UNUSED(requiredMessage)
    Q_UNUSED(kind)
    Q_UNUSED(a6)
    Q_UNUSED(a7)
    Q_UNUSED(a8)
    Q_UNUSED(a9)
    Q_UNUSED(a10)
    return false;
}

} // namespace dc
