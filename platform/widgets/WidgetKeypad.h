#pragma once

#include <QString>

namespace dc {

// A TecladoNumericoProc that shows a modal KeypadDialog over the active window. Returns true
// with the typed digits in `value` when the operator confirmed; on cancel `value` is untouched.
//
// `kind` is read as the most digits the keypad takes (the people count asks with 2, so at most
// 99 people); zero or less allows up to nine, which still fits an int. a6 to a10 carry nothing
// the keypad uses.
bool widgetKeypad(QString& value, const QString& title, const QString& prompt,
                  const QString& requiredMessage, int kind, int a6, int a7, int a8,
                  const QString& a9, const QString& a10);

} // namespace dc
