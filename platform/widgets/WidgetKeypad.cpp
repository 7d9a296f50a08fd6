/*
 * Adapts the host's numeric-keypad callback to KeypadDialog. It opens the keypad modally over the
 * current modal or active window, starting from the caller's value, and writes back only on OK.
 */
#include "platform/widgets/WidgetKeypad.h"

#include "platform/keypad/TecladoNumerico.h"
#include "platform/widgets/ArrowCursorScope.h"
#include "platform/widgets/KeypadDialog.h"

#include <QApplication>

#include <type_traits>

namespace dc {

namespace {

constexpr int unlimitedDigits = 9;

} // namespace

// Fails the build if widgetKeypad's signature stops fitting TecladoNumericoProc.
static_assert(std::is_constructible_v<TecladoNumericoProc, decltype(&widgetKeypad)>);

bool widgetKeypad(QString& value, const QString& title, const QString& prompt,
                  const QString& requiredMessage, int kind, int a6, int a7, int a8,
                  const QString& a9, const QString& a10)
{
    Q_UNUSED(a6)
    Q_UNUSED(a7)
    Q_UNUSED(a8)
    Q_UNUSED(a9)
    Q_UNUSED(a10)
    // Without a window system nobody can type: behave as a cancel.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;

    // The top modal widget is preferred, so the keypad stacks over an open dialog rather than
    // behind it.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    ArrowCursorScope arrow;
    KeypadDialog keypad(title, prompt, requiredMessage, kind > 0 ? kind : unlimitedDigits, owner);
    // A value that is not all digits, or is too long, is dropped, and the keypad starts empty.
    keypad.setValue(value);
    if (keypad.exec() != QDialog::Accepted)
        return false;
    value = keypad.value();
    return true;
}

} // namespace dc
