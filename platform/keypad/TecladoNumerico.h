#pragma once

#include <QString>

#include <functional>

namespace dc {

// The host's numeric keypad: edits `value` and returns true when the operator confirmed.
using TecladoNumericoProc = std::function<bool(
    QString& value, const QString& title, const QString& prompt, const QString& requiredMessage,
    int kind, int a6, int a7, int a8, const QString& a9, const QString& a10)>;

// A procedure variable, so the screen can install the touch keypad window and tests can answer
// without a display. The default has no window: it leaves the value alone and returns false,
// as if the operator cancelled.
extern TecladoNumericoProc TecladoNumerico;

// The default procedure, for restoring it after a test.
bool cancelledKeypad(QString& value, const QString& title, const QString& prompt,
                     const QString& requiredMessage, int kind, int a6, int a7, int a8,
                     const QString& a9, const QString& a10);

} // namespace dc
