/*
 * Tests the message box and the service that shows it. Each call shape opens a modal box whose
 * heading and result depend on the shape, and each box is answered by keys, touch or accelerator
 * from inside its modal loop. Other tests check that the text shows as plain text, and that a busy
 * caller's wait cursor becomes the arrow only while the box is open.
 */
#include "platform/widgets/MessageBoxWindow.h"

#include "platform/widgets/WidgetMessageService.h"
#include "tests/platform/widgets/ModalDriver.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>

#include <gtest/gtest.h>

#include <vector>

namespace dc {
namespace {

using test::pressKey;
using test::whenModalShown;

MessageCall notice(const QString& text)
{
    // The three builders differ only in the fields set here, and from them the boxes take the
    // headings Aviso, Erro and Confirmação that the table expects.
    return MessageCall{text, {}, "N", "N", TTipoMsg::Informacao, {}, {}, 0, nullptr};
}

MessageCall errorNotice(const QString& text)
{
    return MessageCall{text, {}, "N", "N", TTipoMsg::Informacao, {}, "002", 0, nullptr};
}

MessageCall question(const QString& text)
{
    return MessageCall{text, {}, "N", "S", TTipoMsg::Pergunta, {}, {}, 0, nullptr};
}

struct Answering
{
    const char* name;
    MessageCall call;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    QString heading;
    bool result;
};

TEST(WidgetMessageService, EachShapeIsAnsweredFromTheKeyboard)
{
    // A notice returns true whether closed by Enter or Escape. A question returns true for Enter
    // or Alt+S, and false for Escape, Alt+N, or Tab to Não then Enter.
    const Answering cases[] = {
        {"notice, Enter",
         notice("Selecione ao menos um produto."),
         {{Qt::Key_Return, {}}},
         "Aviso",
         true},
        {"notice, Escape",
         notice("Selecione ao menos um produto."),
         {{Qt::Key_Escape, {}}},
         "Aviso",
         true},
        {"error notice, Enter",
         errorNotice("Falha de conexão"),
         {{Qt::Key_Enter, {}}},
         "Erro",
         true},
        {"question, Enter",
         question("Confirma a operação?"),
         {{Qt::Key_Return, {}}},
         "Confirmação",
         true},
        {"question, Escape",
         question("Confirma a operação?"),
         {{Qt::Key_Escape, {}}},
         "Confirmação",
         false},
        {"question, Tab to Não then Enter",
         question("Confirma a operação?"),
         {{Qt::Key_Tab, {}}, {Qt::Key_Return, {}}},
         "Confirmação",
         false},
        {"question, Alt+N",
         question("Confirma a operação?"),
         {{Qt::Key_N, Qt::AltModifier}},
         "Confirmação",
         false},
        {"question, Alt+S",
         question("Confirma a operação?"),
         {{Qt::Key_S, Qt::AltModifier}},
         "Confirmação",
         true},
    };
    WidgetMessageService service;
    for (const Answering& c : cases) {
        SCOPED_TRACE(c.name);
        QString title;
        whenModalShown([&](QWidget* box) {
            title = box->windowTitle();
            for (const auto& [key, modifiers] : c.keys)
                pressKey(box, key, modifiers);
            // An accelerator clicks through Qt's animated press, so a case whose last key carries
            // Alt waits for the click before the action returns.
            if (c.keys.back().second == Qt::AltModifier)
                test::waitForAnimatedClick();
        });
        EXPECT_EQ(service.show(c.call), c.result);
        EXPECT_EQ(title, c.heading);
        // No modal may remain after show returns, or the next case's whenModalShown would act on
        // the old box.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(WidgetMessageService, AnswersByTouch)
{
    WidgetMessageService service;
    for (const char* button : {"yes", "no"}) {
        whenModalShown([button](QWidget* box) {
            QTest::mouseClick(box->findChild<QWidget*>(button), Qt::LeftButton);
        });
        // show is expected to return true only for the button named yes.
        EXPECT_EQ(service.show(question("Confirma?")), QByteArray(button) == "yes") << button;
    }
}

TEST(MessageBoxWindow, ShowsTheTextAsWrittenWithItsCarriageReturnsAsLineBreaks)
{
    // The refused-products notice separates its list with carriage returns, and an error text
    // from the database may hold "<".
    MessageBoxWindow box(MessageBoxWindow::Shape::ErrorNotice, {},
                         "Não foi possível dividir:\r\r0001 - <Bebida>\r");
    auto* text = box.findChild<QLabel*>("text");
    ASSERT_NE(text, nullptr);
    // Each carriage return becomes a line break, the trailing one is dropped, and <Bebida> stays
    // literal because the label uses plain text.
    EXPECT_EQ(text->text(), "Não foi possível dividir:\n\n0001 - <Bebida>");
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
}

TEST(WidgetMessageService, ShowsTheArrowWhileTheCallerIsBusy)
{
    WidgetMessageService service;
    // The caller's wait cursor is pushed before show; the box must show the arrow while open and
    // leave the wait cursor on top afterwards.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Qt::CursorShape whileOpen = Qt::WaitCursor;
    whenModalShown([&](QWidget* box) {
        whileOpen = QApplication::overrideCursor()->shape();
        pressKey(box, Qt::Key_Return);
    });
    service.show(errorNotice("Falha"));
    EXPECT_EQ(whileOpen, Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Pops the override pushed above, so later tests start with none.
    QApplication::restoreOverrideCursor();
}

} // namespace
} // namespace dc
