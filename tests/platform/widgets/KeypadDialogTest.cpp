/*
 * Drives the widget keypad through its modal loop: each test schedules keystrokes or clicks with
 * whenModalShown, then calls widgetKeypad, which blocks until the keypad closes and reports
 * confirm or cancel. The cases cover the two-digit limit, Backspace, Escape, touch buttons found
 * by object name, and Enter with nothing typed.
 */
#include "platform/widgets/KeypadDialog.h"

#include "platform/widgets/WidgetKeypad.h"
#include "tests/platform/widgets/ModalDriver.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingMessageService.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace dc {
namespace {

using test::pressKey;
using test::whenModalShown;

const QString title = QStringLiteral("Dividir Conta");
const QString prompt = QStringLiteral("Informe a quantidade de pessoas.");
const QString required = QStringLiteral("Quantidade de pessoas deve ser informada.");

// Asks for the people count as the split screen does.
bool askPeople(QString& value)
{
    // Passes 2 as the fifth argument, the only non-zero limit; the typing cases expect no more
    // than two digits to be kept.
    return widgetKeypad(value, title, prompt, required, 2, 0, 0, 0, {}, {});
}

// Types `keys` on the keypad: digits, '<' for Backspace, '\n' for Enter, '\x1b' for Escape.
void typeOn(QWidget* keypad, const QString& keys)
{
    for (QChar key : keys) {
        if (key == QLatin1Char('<'))
            pressKey(keypad, Qt::Key_Backspace);
        else if (key == QLatin1Char('\n'))
            pressKey(keypad, Qt::Key_Return);
        else if (key == QLatin1Char('\x1b'))
            pressKey(keypad, Qt::Key_Escape);
        else
            QTest::keyClicks(keypad, QString(key));
    }
}

struct Typing
{
    const char* name;
    QString start;
    QString keys;
    bool confirmed;
    QString value;
};

TEST(WidgetKeypad, TypesAtMostTwoDigitsAndConfirmsOrCancels)
{
    // Escape after typing 4 returns false and leaves the caller's "7", so typed digits reach value
    // only on confirm.
    const Typing cases[] = {
        {"two digits", "", "12\n", true, "12"},
        {"a third digit is ignored", "", "123\n", true, "12"},
        {"backspace corrects", "", "12<5\n", true, "15"},
        {"the value it starts from is kept", "7", "\n", true, "7"},
        {"escape keeps the caller's value", "7", "4\x1b", false, "7"},
    };
    for (const Typing& c : cases) {
        SCOPED_TRACE(c.name);
        QString value = c.start;
        // This must be scheduled before askPeople, which does not return until the keypad closes;
        // the action runs from inside that modal loop.
        whenModalShown([&](QWidget* keypad) { typeOn(keypad, c.keys); });
        EXPECT_EQ(askPeople(value), c.confirmed);
        EXPECT_EQ(value, c.value);
    }
}

TEST(WidgetKeypad, ShowsTitleAndPromptAndTakesTouches)
{
    QString value;
    QString shownTitle;
    QString shownPrompt;
    whenModalShown([&](QWidget* keypad) {
        shownTitle = keypad->windowTitle();
        shownPrompt = keypad->findChild<QLabel*>("prompt")->text();
        // digit4, digit2, correct, digit0 gives "40", because correct removes the 2 typed last.
        for (const char* key : {"digit4", "digit2", "correct", "digit0", "ok"})
            QTest::mouseClick(keypad->findChild<QWidget*>(key), Qt::LeftButton);
    });
    EXPECT_TRUE(askPeople(value));
    EXPECT_EQ(value, "40");
    EXPECT_EQ(shownTitle, title);
    EXPECT_EQ(shownPrompt, prompt);

    whenModalShown([](QWidget* keypad) {
        QTest::mouseClick(keypad->findChild<QWidget*>("cancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(askPeople(value));
    EXPECT_EQ(value, "40");
}

TEST(WidgetKeypad, ConfirmingNothingShowsTheRequiredMessageAndStaysOpen)
{
    RecordingMessageService messages;
    // The recorder is installed for this scope, so the required message is captured and counted
    // rather than shown.
    ScopedMessageService installed(messages);
    QString value;
    bool openAfterEmptyEnter = false;
    whenModalShown([&](QWidget* keypad) {
        pressKey(keypad, Qt::Key_Return);
        // This is read right after the empty Enter: the required message must not close the
        // keypad.
        openAfterEmptyEnter = keypad->isVisible();
        typeOn(keypad, "3\n");
    });
    EXPECT_TRUE(askPeople(value));
    EXPECT_TRUE(openAfterEmptyEnter);
    EXPECT_EQ(value, "3");
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_EQ(messages.calls()[0].text, required);
    EXPECT_EQ(messages.calls()[0].kind, TTipoMsg::Informacao);
}

} // namespace
} // namespace dc
