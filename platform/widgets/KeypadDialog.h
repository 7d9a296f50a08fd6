#pragma once

#include "platform/widgets/FramedDialog.h"

class QLabel;

namespace dc {

class TouchButton;

// The touch numeric keypad: a prompt, the typed digits, buttons 0-9, Corrige (remove the
// last digit), Cancelar and OK, and under the digits the line keypadShareLine answers for
// them, when it answers one. The keyboard works as well: digits, Backspace, Enter to
// confirm and Escape to cancel. OK with nothing typed shows the required-entry message and
// keeps the keypad open.
class KeypadDialog : public FramedDialog
{
    Q_OBJECT

public:
    KeypadDialog(const QString& title, const QString& prompt, const QString& requiredMessage,
                 int maxDigits, QWidget* parent = nullptr);

    QString value() const { return m_value; }
    // Starts from this value when it is digits only and fits; otherwise from nothing.
    void setValue(const QString& value);
    int maxDigits() const { return m_maxDigits; }

    void typeDigit(QChar digit);
    void correct();
    void confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TouchButton* addKey(const QString& caption, const QString& name);
    void showValue();

    QString m_requiredMessage;
    int m_maxDigits;
    QString m_value;
    QLabel* m_display;
    QLabel* m_shareLine; // under the digits: what they give (KeypadShareLine.h)
};

} // namespace dc
