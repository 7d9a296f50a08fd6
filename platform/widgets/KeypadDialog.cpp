/*
 * Builds the touch numeric keypad from a prompt, the value display, a share line and a four-column
 * grid of keys. typeDigit, correct and setValue each end in showValue, so the display and the
 * share line always show the current m_value. The on-screen keys and the physical keyboard lead to
 * the same slots. The keys never take focus, so keyPressEvent on the dialog gets the typing. OK
 * and Enter both go through confirm, which closes the keypad only when a value was typed.
 */
#include "platform/widgets/KeypadDialog.h"

#include "platform/hostlib/MessageService.h"
#include "platform/keypad/KeypadShareLine.h"
#include "platform/widgets/TouchButton.h"
#include "platform/widgets/TouchColours.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace dc {

namespace {

// keyHeight is also the display's minimum height, so the value box is as tall as one row of keys.
constexpr int keyWidth = 72;
constexpr int keyHeight = 56;

// Accepts only ASCII 0 to 9. It answers true for an empty string, so setValue keeps an empty value
// as empty.
bool allDigits(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

// m_maxDigits is clamped to at least 1, so a zero or negative limit still lets one digit be typed.
KeypadDialog::KeypadDialog(const QString& title, const QString& prompt,
                           const QString& requiredMessage, int maxDigits, QWidget* parent)
    : FramedDialog(title, parent), m_requiredMessage(requiredMessage),
      m_maxDigits(std::max(1, maxDigits)), m_display(new QLabel(this)),
      m_shareLine(new QLabel(this))
{
    auto* promptLabel = new QLabel(prompt, this);
    promptLabel->setObjectName(QStringLiteral("prompt"));
    promptLabel->setTextFormat(Qt::PlainText);
    promptLabel->setWordWrap(true);
    promptLabel->setAlignment(Qt::AlignCenter);
    QFont promptFont = promptLabel->font();
    promptFont.setPixelSize(15);
    promptLabel->setFont(promptFont);
    bodyLayout()->addWidget(promptLabel);

    m_display->setObjectName(QStringLiteral("value"));
    // The display carries the prompt as its accessible name, so a screen reader announces the
    // question together with the digits.
    m_display->setAccessibleName(prompt);
    m_display->setTextFormat(Qt::PlainText);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setMinimumHeight(keyHeight);
    m_display->setStyleSheet(QStringLiteral("QLabel { border: 2px solid %1; border-radius: 6px;"
                                            " padding: 0 12px; background: white; }")
                                 .arg(touch::accentColour().name()));
    QFont displayFont = m_display->font();
    displayFont.setBold(true);
    displayFont.setPixelSize(28);
    m_display->setFont(displayFont);
    bodyLayout()->addWidget(m_display);

    // What the typed number gives, when whoever opened the keypad lends it a line.
    m_shareLine->setObjectName(QStringLiteral("shareLine"));
    m_shareLine->setAccessibleName(QStringLiteral("Valor por pessoa"));
    m_shareLine->setTextFormat(Qt::PlainText);
    m_shareLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_shareLine->setWordWrap(true);
    QFont shareFont = m_shareLine->font();
    shareFont.setBold(true);
    shareFont.setPixelSize(15);
    m_shareLine->setFont(shareFont);
    QPalette shareColours = m_shareLine->palette();
    shareColours.setColor(QPalette::WindowText, touch::accentPressedColour());
    m_shareLine->setPalette(shareColours);
    // Its room is kept from the start, so the keys do not move under the finger.
    m_shareLine->setMinimumHeight(2 * QFontMetrics(shareFont).height());
    // Visibility is decided once, here. A hidden label takes no room in the layout, so the
    // reserved height applies only when the line is shown.
    m_shareLine->setVisible(keypadShareLine.isReplaced());
    bodyLayout()->addWidget(m_shareLine);

    // Laid out as the picker's keys and a telephone: 1-2-3 on top, 0 wide at the bottom,
    // actions on the right.
    auto* keys = new QGridLayout;
    keys->setSpacing(8);
    // The grid position comes from the digit: 5 gives row 4/3 = 1 and column 4%3 = 1; 7 gives row
    // 2, column 0; 0 spans row 3 across columns 0 to 2.
    for (int digit = 0; digit <= 9; ++digit) {
        const QChar character(QLatin1Char(static_cast<char>('0' + digit)));
        TouchButton* key = addKey(character, QStringLiteral("digit%1").arg(digit));
        // The character is captured by value, so each key types its own digit.
        connect(key, &TouchButton::clicked, this, [this, character] { typeDigit(character); });
        if (digit == 0)
            keys->addWidget(key, 3, 0, 1, 3);
        else
            keys->addWidget(key, (digit - 1) / 3, (digit - 1) % 3);
    }

    TouchButton* correctKey = addKey(QStringLiteral("Corrige"), QStringLiteral("correct"));
    TouchButton* cancelKey = addKey(QStringLiteral("Cancelar"), QStringLiteral("cancel"));
    TouchButton* okKey = addKey(QStringLiteral("OK"), QStringLiteral("ok"));
    // Expanding vertically lets OK fill both rows of its span instead of keeping the button's
    // fixed height.
    okKey->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    QFont okFont = okKey->font();
    okFont.setPixelSize(22);
    okKey->setFont(okFont);
    // The right-hand column holds Corrige in row 0, Cancelar in row 1 and OK across rows 2 and 3.
    keys->addWidget(correctKey, 0, 3);
    keys->addWidget(cancelKey, 1, 3);
    keys->addWidget(okKey, 2, 3, 2, 1);
    bodyLayout()->addLayout(keys);

    connect(correctKey, &TouchButton::clicked, this, &KeypadDialog::correct);
    connect(cancelKey, &TouchButton::clicked, this, &QDialog::reject);
    connect(okKey, &TouchButton::clicked, this, &KeypadDialog::confirm);
    // Fills the display and the share line for the empty starting value.
    showValue();
}

TouchButton* KeypadDialog::addKey(const QString& caption, const QString& name)
{
    auto* key = new TouchButton(caption, this);
    key->setObjectName(name);
    // The keys are for fingers; the keyboard types into the keypad directly, so a focused key
    // never swallows the Enter that confirms.
    key->setFocusPolicy(Qt::NoFocus);
    key->setMinimumSize(keyWidth, keyHeight);
    QFont keyFont = key->font();
    // A one-character caption (a digit) gets 22 px and a longer one gets 15 px. "OK" has two
    // characters, so it starts at 15 px and the constructor sets it to 22 px.
    keyFont.setPixelSize(caption.size() == 1 ? 22 : 15);
    key->setFont(keyFont);
    return key;
}

void KeypadDialog::setValue(const QString& value)
{
    // A value with any non-digit, or one longer than the limit, becomes empty. For example, with a
    // limit of 2, "123" gives "".
    m_value = allDigits(value) && value.size() <= m_maxDigits ? value : QString();
    showValue();
}

void KeypadDialog::typeDigit(QChar digit)
{
    // Extra digits are dropped without any sign.
    if (m_value.size() >= m_maxDigits)
        return;
    m_value.append(digit);
    showValue();
}

void KeypadDialog::correct()
{
    // chop on an empty value does nothing, so Corrige with nothing typed is harmless.
    m_value.chop(1);
    showValue();
}

void KeypadDialog::confirm()
{
    // When nothing is typed, the keypad shows a notice and stays open. The built-in text is used
    // when no required-entry message was given.
    if (m_value.isEmpty()) {
        const QString message =
            m_requiredMessage.isEmpty() ? QStringLiteral("Informe um valor.") : m_requiredMessage;
        Mensagem(message, QString(), QStringLiteral("N"), QStringLiteral("N"), TTipoMsg::Informacao,
                 QString(), QString(), 0);
        return;
    }
    accept();
}

void KeypadDialog::showValue()
{
    m_display->setText(m_value);
    // The share line is recomputed for every value, including the empty one. When it has no text,
    // its accessible name falls back to the fixed label.
    const QString line = keypadShareLine(m_value);
    m_shareLine->setText(line);
    m_shareLine->setAccessibleName(line.isEmpty() ? QStringLiteral("Valor por pessoa") : line);
}

void KeypadDialog::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is masked out, so numeric-pad digits and the numeric-pad Enter count as
    // plain keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        const int key = event->key();
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            // Qt::Key_0 to Qt::Key_9 are consecutive, so key - Qt::Key_0 is the digit pressed.
            typeDigit(QLatin1Char(static_cast<char>('0' + (key - Qt::Key_0))));
            return;
        }
        if (key == Qt::Key_Backspace) {
            correct();
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            return;
        }
    }
    // All other keys go to QDialog, which turns Escape into reject.
    FramedDialog::keyPressEvent(event);
}

} // namespace dc
