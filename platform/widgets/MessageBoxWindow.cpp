/*
 * Builds the touch message box: a style icon picked by shape next to the word-wrapped plain text,
 * above a centred row of answer buttons. The shape decides the icon, the default heading and
 * whether there is one OK button or Sim and Não. OK and Sim accept and Não rejects, which gives
 * the exec result the callers read.
 */
#include "platform/widgets/MessageBoxWindow.h"

#include "platform/widgets/TouchButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace dc {

namespace {

constexpr int answerButtonWidth = 120;
constexpr int textWidth = 380;

// The host's texts break lines with carriage returns, which a label does not honour; a break
// closing a list would only leave a blank line above the buttons.
QString withLineFeeds(QString text)
{
    // CRLF is replaced first, so "a\r\nb" becomes "a\nb" rather than two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Trailing breaks are dropped, so "x\r\n\r\n" ends as "x".
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Notice, and any value not listed, falls through to the information icon.
QStyle::StandardPixmap pictureOf(MessageBoxWindow::Shape shape)
{
    switch (shape) {
    case MessageBoxWindow::Shape::ErrorNotice:
        return QStyle::SP_MessageBoxCritical;
    case MessageBoxWindow::Shape::Question:
        return QStyle::SP_MessageBoxQuestion;
    case MessageBoxWindow::Shape::Notice:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

MessageBoxWindow::MessageBoxWindow(Shape shape, const QString& heading, const QString& text,
                                   QWidget* parent)
    : FramedDialog(heading.isEmpty() ? defaultHeading(shape) : heading, parent), m_shape(shape)
{
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    // The icon is taken from the current style at 32x32.
    picture->setPixmap(style()->standardIcon(pictureOf(shape)).pixmap(QSize(32, 32)));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // Plain text: an error text from the database may hold "<" and must not turn into markup.
    auto* message = new QLabel(withLineFeeds(text), this);
    message->setObjectName(QStringLiteral("text"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    // The text cannot be selected and takes no keyboard focus.
    message->setTextInteractionFlags(Qt::NoTextInteraction);
    message->setMinimumWidth(textWidth);
    message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont messageFont = message->font();
    messageFont.setPixelSize(15);
    message->setFont(messageFont);

    auto* textRow = new QHBoxLayout;
    textRow->setSpacing(14);
    textRow->addWidget(picture);
    // Stretch 1 gives the text all the extra width; the icon keeps its own size.
    textRow->addWidget(message, 1);
    bodyLayout()->addLayout(textRow, 1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(12);
    // Equal stretches on both sides of the buttons keep them centred.
    buttonRow->addStretch(1);
    bodyLayout()->addLayout(buttonRow);

    TouchButton* first = nullptr;
    if (shape == Shape::Question) {
        // The "&" makes Alt+S and Alt+N the accelerators; TouchButton leaves it out of the
        // accessible name.
        first = addAnswerButton(QStringLiteral("&Sim"), QStringLiteral("yes"));
        TouchButton* no = addAnswerButton(QStringLiteral("&Não"), QStringLiteral("no"));
        buttonRow->addWidget(first);
        buttonRow->addWidget(no);
        connect(first, &TouchButton::clicked, this, &QDialog::accept);
        connect(no, &TouchButton::clicked, this, &QDialog::reject);
    } else {
        first = addAnswerButton(QStringLiteral("&OK"), QStringLiteral("ok"));
        buttonRow->addWidget(first);
        connect(first, &TouchButton::clicked, this, &QDialog::accept);
    }
    buttonRow->addStretch(1);
    // OK or Sim gets the initial keyboard focus.
    first->setFocus();
}

QString MessageBoxWindow::defaultHeading(Shape shape)
{
    switch (shape) {
    case Shape::ErrorNotice:
        return QStringLiteral("Erro");
    case Shape::Question:
        return QStringLiteral("Confirmação");
    case Shape::Notice:
        break;
    }
    return QStringLiteral("Aviso");
}

TouchButton* MessageBoxWindow::addAnswerButton(const QString& caption, const QString& name)
{
    auto* button = new TouchButton(caption, this);
    button->setObjectName(name);
    button->setMinimumWidth(answerButtonWidth);
    return button;
}

void MessageBoxWindow::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Reached only when the focused widget did not take the key. A focused TouchButton clicks
    // itself on Enter, so with Não focused, Enter answers no.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier) {
        accept();
        return;
    }
    // Escape and all other keys go to QDialog.
    FramedDialog::keyPressEvent(event);
}

} // namespace dc
