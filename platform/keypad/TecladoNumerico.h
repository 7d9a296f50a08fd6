#pragma once

#include <QString>

#include <functional>

namespace dc {

// The host's numeric keypad: edits `value` and returns true when the operator confirmed.
using TecladoNumericoProc = std::function<bool(
    QString& value, const QString& title, const QString& prompt, const QString& requiredMessage,
    int kind, int a6, int a7, int a8, const QString& a9, const QString& a10)>;

// The procedure variable itself, TecladoNumerico, is one of the host hooks (HostHooks.h), so
// the package can install the touch keypad window and tests can answer without a display.

// The procedure with no window: it leaves the value alone and returns false, as if the
// operator cancelled.
bool cancelledKeypad(QString& value, const QString& title, const QString& prompt,
                     const QString& requiredMessage, int kind, int a6, int a7, int a8,
                     const QString& a9, const QString& a10);

} // namespace dc
