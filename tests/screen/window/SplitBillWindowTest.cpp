/*
 * Drives the real SplitBillWindow, opened through the DividirConta entry on demo comanda
 * 0000000101 with label 0000000012, by keyboard, mouse and touch. The fixture's hooks show the
 * screen as a real modal window and apply real cursor changes. Each test registers a whenShown
 * callback before open, does its work inside that callback while the window is up, and closes it;
 * then it checks what the entry returned and what reached the database. One case swaps the
 * recorded messages and keypad for the real message box and keypad, and the last checks the
 * keypad's own layout.
 */
#include "screen/window/SplitBillWindow.h"

#include "SpokenNames.h"
#include "WindowDriver.h"
#include "platform/widgets/KeypadDialog.h"
#include "platform/widgets/MessageBoxWindow.h"
#include "platform/widgets/TouchColours.h"
#include "platform/widgets/WidgetKeypad.h"
#include "platform/widgets/WidgetMessageService.h"
#include "screen/DividirContaEntry.h"
#include "screen/ScreenHooks.h"
#include "screen/ScreenLayout.h"
#include "screen/window/ScreenGrid.h"
#include "screen/window/ScreenWindow.h"
#include "screen/window/WindowLayout.h"
#include "tests/screen/ScreenFixture.h"

#include <QHeaderView>
#include <QLabel>

namespace dc::test {
namespace {

// Field name of the mark column, used for grid cells and table columns alike.
const QString IDCHECK = QStringLiteral("IDCHECK");

// The demo comanda 0000000012 opened through the entry, in the real window.
class SplitBillWindowTest : public ScreenTest
{
protected:
    // The arguments are comanda, label and mode, in that order; returns what the entry returns.
    bool open(const QString& mode)
    {
        return DividirConta(itemsOf("0000000001", "0000000101"),
                            QVariantList{"0000000101", "0000000012", mode});
    }

    // What the item grid shows, one line per row: mark picture, code, position, quantity.
    static QStringList shownItems(const ScreenGrid& grid)
    {
        QStringList lines;
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            const auto picture = grid.shownPicture(row, IDCHECK);
            // x for checked, _ for unchecked, g for greyed, - for any other picture and ? when the
            // cell has no picture.
            const char* mark = !picture                           ? "?"
                               : *picture == MarkPicture::Check   ? "x"
                               : *picture == MarkPicture::Uncheck ? "_"
                               : *picture == MarkPicture::Gray    ? "g"
                                                                  : "-";
            // A checked item 1001 at position 01 with quantity 1 reads "x 1001 01 1,000".
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(QLatin1String(mark), grid.shownText(row, "CDARVPROD"),
                              grid.shownText(row, "NRLUGARMESA"),
                              grid.shownText(row, "QTPRODCOMVEN"));
        }
        return lines;
    }

    // Both hooks stay installed for each whole test, so open shows a real modal window and real
    // cursor changes.
    const ShowModalHook::Scoped window{showModalHook, showScreenWindow};
    const ScreenCursorHook::Scoped cursor{screenCursorHook, setScreenCursor};
};

TEST_F(SplitBillWindowTest, KeyboardMarksItemsAndPositionsAndSplits)
{
    bool checked = false;
    whenShown<SplitBillWindow>([&](SplitBillWindow& window) {
        ScreenGrid& items = *window.itemGrid();
        EXPECT_EQ(window.windowTitle(), "Dividir Conta");
        EXPECT_EQ(window.size(), layout::clientSize);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor)
            << "no busy cursor while the screen waits for the operator";
        ASSERT_EQ(window.focusWidget(), &items);

        // The columns, left to right, with their widths.
        QStringList columns;
        // Walks the columns in on-screen order, mapping each visual index to its logical column
        // and skipping hidden ones.
        for (int visual = 0; visual < items.horizontalHeader()->count(); ++visual) {
            const int logical = items.horizontalHeader()->logicalIndex(visual);
            if (!items.isColumnHidden(logical))
                columns << QStringLiteral("%1:%2")
                               .arg(items.columnAt(logical)->field)
                               .arg(items.columnWidth(logical));
        }
        EXPECT_EQ(columns, (QStringList{"IDCHECK:20", "CDARVPROD:79", "NRLUGARMESA:64",
                                        "NMPRODUTO:179", "QTPRODCOMVEN:53", "VRPRECCOMVEN:63",
                                        "VRDESCCOMVEN:47", "VRACRCOMVEN:47", "TOTAL:65"}));

        // Space marks the current item; the arrows move; the couvert refuses the mark.
        press(window, Qt::Key_Space);
        press(window, Qt::Key_Down);
        press(window, Qt::Key_Down);
        press(window, Qt::Key_Space);
        press(window, Qt::Key_Down);
        press(window, Qt::Key_Space);
        // Rows 1 and 3 are marked, row 2 was passed over, and the couvert at row 4 stays greyed;
        // the cursor is left on row 4.
        EXPECT_EQ(shownItems(items).mid(0, 4), (QStringList{"x 1001 01 1,000", "_ 1002 02 3,000",
                                                            "x 1003 01 2,000", "g 9000 01 2,000"}));
        EXPECT_EQ(window.form().cdsItProdVend.asString("NRPRODCOMVEN"), "000004");

        // The position panel comes into view with the keyboard, takes two marks, and Enter
        // confirms it and hands the keyboard back to the items.
        QWidget& panel = *window.positionPanel();
        // Alt+P brings the position panel in; settles waits until its movement reaches the shown
        // position.
        press(window, Qt::Key_P, Qt::AltModifier);
        ASSERT_TRUE(settles([&] { return panel.pos() == layout::positionPanelShown; }));
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(window.focusWidget(), window.positionGrid());
        press(window, Qt::Key_Space);
        press(window, Qt::Key_Down);
        press(window, Qt::Key_Space);
        // Positions 01 and 02 are marked, the other two are left unmarked.
        EXPECT_EQ(ScreenTest::column(window.form().cdsPosicao, IDCHECK), "S|S|N|N");
        press(window, Qt::Key_Return);
        EXPECT_EQ(panel.pos(), layout::positionPanelHidden);
        EXPECT_TRUE(panel.isVisible()) << "moved out of sight, never hidden";
        EXPECT_EQ(window.focusWidget(), &items);

        // Alt+C confirms the split of items 000001 and 000003 between positions 01 and 02; the
        // wait ends once undo becomes available.
        press(window, Qt::Key_C, Qt::AltModifier);
        ASSERT_TRUE(settles([&] { return window.form().sbtCancelarEnabled(); }));
        // The button widget itself is enabled, not only the screen's flag.
        EXPECT_TRUE(window.findChild<QWidget*>("sbtCancelar")->isEnabled());
        // The shares come last, greyed: they can no longer be marked.
        EXPECT_EQ(shownItems(items),
                  (QStringList{"_ 1002 02 3,000", "g 9000 01 2,000", "_ 2001 02 1,000",
                               "_ 2002 02 1,000", "_ 1006 03 1,000", "g 1001 01 0,500",
                               "g 1001 02 0,500", "g 1003 01 1,000", "g 1003 02 1,000"}));

        // The pictures as painted: the grey box on a share, the key colour nowhere.
        const QImage painted = items.viewport()->grab().toImage();
        // Row 5 is the first share in the list above.
        const QRect share = items.cellRect(5, IDCHECK);
        // Eight pixels into the mark picture of that row, the box is drawn in the disabled colour.
        EXPECT_EQ(
            painted.pixelColor(share.left() + layout::markPictureLeft + 8, share.center().y()),
            touch::disabledColour());
        // Every pixel of the painted grid is checked against the colour 128, 128, 0.
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                ASSERT_NE(painted.pixelColor(x, y), QColor(128, 128, 0)) << x << "," << y;

        // Escape closes the window, so open returns.
        press(window, Qt::Key_Escape);
        checked = true;
    });
    EXPECT_TRUE(open("2"));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(boCriado);
    // Item 000001, quantity 1, gives 0.5 to each of positions 01 and 02, and item 000003, quantity
    // 2, gives 1 to each, matching the four shares the grid showed.
    EXPECT_EQ(rows("SELECT NRLUGARMESA, QTPRODCOMVEN FROM ITCOMANDAVEN WHERE NRCOMANDA = "
                   "'0000000101' AND NRPRODORIG IN ('000001', '000003') "
                   "ORDER BY NRPRODORIG, NRLUGARMESA"),
              (QStringList{"01|0.5", "02|0.5", "01|1", "02|1"}));
    // The two original items are gone from the comanda.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000101' AND "
                     "NRPRODCOMVEN IN ('000001', '000003')"),
              "0");
}

TEST_F(SplitBillWindowTest, PeopleSplitAnswersTheRealKeypadAndMessageBox)
{
    // Message calls in this test go to real message boxes instead of the fixture's recorder.
    WidgetMessageService boxes;
    const ScopedMessageService shownInBoxes(boxes);
    // The keypad hook gets the real widget keypad.
    const KeypadHook::Scoped keypad(TecladoNumerico, widgetKeypad);

    // Arms a one-off callback for the next keypad: it checks the title and prompt, types each
    // digit, presses Enter and then sets *done.
    auto typePeople = [](const char* digits, bool* done) {
        whenShown<KeypadDialog>([digits, done](KeypadDialog& keys) {
            EXPECT_EQ(keys.windowTitle(), "Dividir Conta");
            EXPECT_EQ(keys.findChild<QLabel*>("prompt")->text(),
                      "Informe a quantidade de pessoas.");
            for (const char* digit = digits; *digit; ++digit)
                press(keys, Qt::Key(Qt::Key_0 + (*digit - '0')));
            press(keys, Qt::Key_Return);
            *done = true;
        });
    };

    bool checked = false;
    whenShown<SplitBillWindow>([&](SplitBillWindow& window) {
        // Marks the first item.
        press(window, Qt::Key_Space);

        // One person is too few: the notice is answered with Enter and nothing is split.
        bool typedOne = false;
        bool noticed = false;
        typePeople("1", &typedOne);
        // Armed before the key that opens the keypad and, after it, the notice.
        whenShown<MessageBoxWindow>([&](MessageBoxWindow& box) {
            EXPECT_EQ(box.findChild<QLabel*>("text")->text(),
                      "Quantidade de pessoas informada deve ser maior que 1.");
            press(box, Qt::Key_Return);
            noticed = true;
        });
        // In mode 1 with no comanda picked, Alt+C asks how many people to split among.
        press(window, Qt::Key_C, Qt::AltModifier);
        ASSERT_TRUE(settles([&] { return noticed; }));
        EXPECT_TRUE(typedOne);
        // With one person nothing is split and no target comanda appears.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE IDDIVIDECONTA = 'S' AND "
                         "NRCOMANDA = '0000000101'"),
                  "0");
        EXPECT_EQ(window.form().cdsComandas.recordCount(), 0);

        bool typedThree = false;
        typePeople("3", &typedThree);
        // Waits until the window is active again after the notice before sending more keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "the keyboard is back from the notice";
        press(window, Qt::Key_C, Qt::AltModifier);
        ASSERT_TRUE(settles([&] { return window.form().sbtCancelarEnabled(); }));
        EXPECT_TRUE(typedThree);
        // Escape closes the window; the three shares are checked after open returns.
        press(window, Qt::Key_Escape);
        checked = true;
    });
    EXPECT_TRUE(open("1"));
    EXPECT_TRUE(checked);
    // Item 000001, quantity 1, split among 3 gives two shares of 0.333 and a last of 0.334, so the
    // shares add back to exactly 1.000.
    EXPECT_EQ(rows("SELECT printf('%.3f', QTPRODCOMVEN) FROM ITCOMANDAVEN WHERE NRCOMANDA = "
                   "'0000000101' AND "
                   "NRPRODCOMORI = '000001' ORDER BY NRPRODCOMVEN"),
              (QStringList{"0.333", "0.333", "0.334"}));
}

TEST_F(SplitBillWindowTest, TouchMarksByDoubleTapAndTitleAndMovesByRoundButtons)
{
    bool checked = false;
    whenShown<SplitBillWindow>([&](SplitBillWindow& window) {
        ScreenGrid& items = *window.itemGrid();
        TfrmDividirConta& screen = window.form();
        // Reads the marks from the screen's table rather than from the grid.
        auto marks = [&] { return ScreenTest::column(screen.cdsItProdVend, IDCHECK); };

        // A double tap on the third row marks that row, not the one the cursor was on.
        const QPoint third = items.cellRect(2, "NMPRODUTO").center();
        // A single click first, then the double click at the same point on row index 2.
        QTest::mouseClick(items.viewport(), Qt::LeftButton, {}, third);
        QTest::mouseDClick(items.viewport(), Qt::LeftButton, {}, third);
        EXPECT_EQ(marks(), "N|N|S|N|N|N|N");

        // The mark column's title marks every markable item, then unmarks them all.
        QHeaderView& titles = *items.horizontalHeader();
        const int markColumn = items.logicalIndexOf(IDCHECK);
        // Ten pixels into the mark column's title section.
        const QPoint markTitle(titles.sectionViewportPosition(markColumn) + 10, 10);
        // With one item marked, the first title click clears every mark.
        QTest::mouseClick(titles.viewport(), Qt::LeftButton, {}, markTitle);
        EXPECT_EQ(marks(), "N|N|N|N|N|N|N") << "something was marked: the title unmarks";
        // With none marked, the second click marks every markable item; the couvert at row 4 stays
        // N.
        QTest::mouseClick(titles.viewport(), Qt::LeftButton, {}, markTitle);
        EXPECT_EQ(marks(), "S|S|S|N|S|S|S") << "all but the couvert";

        // The round buttons move the cursor and the grid follows it.
        QTest::mouseClick(window.findChild<QWidget*>("sbtUltimo"), Qt::LeftButton);
        // Row index 6 is the seventh and last item.
        EXPECT_EQ(items.currentIndex().row(), 6);
        QTest::mouseClick(window.findChild<QWidget*>("sbtAnterior"), Qt::LeftButton);
        // recNo counts from 1 and the grid's row index from 0, so record 6 is row 5.
        EXPECT_EQ(screen.cdsItProdVend.recNo(), 6);
        EXPECT_EQ(items.currentIndex().row(), 5);

        // Out of sight the position panel takes no keyboard; its close button hands it back.
        EXPECT_FALSE(window.positionPanel()->isEnabled());
        // In mode 2 the position button brings the panel in and gives it the keyboard.
        QTest::mouseClick(window.findChild<QWidget*>("sbtPosicao"), Qt::LeftButton);
        EXPECT_EQ(window.focusWidget(), window.positionGrid());
        QTest::mouseClick(window.findChild<QWidget*>("sbtSairPos"), Qt::LeftButton);
        EXPECT_EQ(window.positionPanel()->pos(), layout::positionPanelHidden);
        EXPECT_EQ(window.focusWidget(), &items);

        // The exit button closes the window, ending open.
        QTest::mouseClick(window.findChild<QWidget*>("sbtSair"), Qt::LeftButton);
        checked = true;
    });
    EXPECT_TRUE(open("2"));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_F(SplitBillWindowTest, EveryControlIsNamedAndTheKeyboardFocusIsVisible)
{
    bool checked = false;
    whenShown<SplitBillWindow>([&](SplitBillWindow& window) {
        // Every control must have a usable spoken name, so the helper must list none.
        EXPECT_EQ(badlySpokenControls(window), QStringList());
        EXPECT_EQ(spokenName(window, "sbtConfirmar"), "Confirmar");
        EXPECT_EQ(spokenName(window, "sbtCancelar"), "Cancelar");
        EXPECT_EQ(spokenName(window, "sbtProximo"), "Próximo item");

        // The grid with the keyboard frames its current row in the accent; Tab takes the
        // keyboard to the buttons and the frame goes.
        ScreenGrid& items = *window.itemGrid();
        ASSERT_EQ(window.focusWidget(), &items);
        // The focus frame surrounds the current row, here the first one.
        const QRect frame = items.focusFrame();
        ASSERT_FALSE(frame.isEmpty());
        EXPECT_EQ(frame.top(), items.cellRect(0, IDCHECK).top());
        const QImage painted = items.viewport()->grab().toImage();
        // One pixel inside the left edge and one inside the top edge both carry the accent colour.
        EXPECT_EQ(painted.pixelColor(frame.left() + 1, frame.center().y()), touch::accentColour());
        EXPECT_EQ(painted.pixelColor(frame.center().x(), frame.top() + 1), touch::accentColour());
        press(window, Qt::Key_Tab);
        EXPECT_NE(window.focusWidget(), &items);
        // Without the keyboard the grid reports an empty frame.
        EXPECT_TRUE(items.focusFrame().isEmpty());
        press(window, Qt::Key_Escape);
        checked = true;
    });
    EXPECT_TRUE(open("2"));
    EXPECT_TRUE(checked);
}

TEST_F(SplitBillWindowTest, ThePanelShowsEachSeatsAmountAndAfterTheSplitTheSharesAreInSight)
{
    bool checked = false;
    whenShown<SplitBillWindow>([&](SplitBillWindow& window) {
        ScreenGrid& items = *window.itemGrid();
        ScreenGrid& positions = *window.positionGrid();
        auto text = [&](const char* name) {
            return window.findChild<QLabel*>(QLatin1String(name))->text();
        };
        // The entry gives the label after the start-up; the line has it from the first frame.
        EXPECT_EQ(text("lblResumo"), "Comanda 0000000012: R$ 218,70 · marcados R$ 0,00");
        press(window, Qt::Key_Space); // the picanha, 89,90
        press(window, Qt::Key_Down);
        press(window, Qt::Key_Space); // the beers
        press(window, Qt::Key_P, Qt::AltModifier);
        ASSERT_TRUE(settles([&] { return window.focusWidget() == &positions; }));
        // Marks seats 01, 02 and 03: Space on the first, then Down and Space twice.
        for (int seat = 0; seat < 3; ++seat) {
            if (seat > 0)
                press(window, Qt::Key_Down);
            press(window, Qt::Key_Space);
        }
        // Each marked seat shows its amount beside its number; the unmarked seat 04 shows none.
        EXPECT_EQ(positions.shownAside(0, "NRLUGARMESA"), QString("42,10"));
        EXPECT_EQ(positions.shownAside(2, "NRLUGARMESA"), QString("42,18"));
        EXPECT_EQ(positions.shownAside(3, "NRLUGARMESA"), std::nullopt);
        // The difference left by rounding the seats' amounts has its own label.
        EXPECT_EQ(text("lblArredondamento"), "arredondamento: -R$ 0,02");
        EXPECT_TRUE(text("lblResumo").endsWith("Posições 01, 02, 03"));
        EXPECT_TRUE(text("lblResultado").isEmpty());

        // Enter closes the panel, then Alt+C splits the two items among the three marked seats.
        press(window, Qt::Key_Return);
        press(window, Qt::Key_C, Qt::AltModifier);
        ASSERT_TRUE(settles([&] { return !text("lblResultado").isEmpty(); }));
        EXPECT_EQ(text("lblResultado"), "2 itens divididos em 3 posições");
        // The cursor goes back to the first row after the split.
        EXPECT_EQ(window.form().cdsItProdVend.currentVisibleRow(), 0);
        int firstShare = -1;
        // Finds the first row painted as a new share.
        for (int row = 0; row < items.model()->rowCount() && firstShare < 0; ++row)
            if (items.shownAsNew(row))
                firstShare = row;
        ASSERT_GE(firstShare, 0);
        EXPECT_TRUE(items.viewport()->rect().contains(items.cellRect(firstShare, IDCHECK)))
            << "the first new share is in sight";
        // The grid has scrolled, so rows are hidden above the view and the label counts them after
        // the ▲.
        EXPECT_GT(items.rowsAbove(), 0);
        EXPECT_EQ(text("lblLinhasAcima"), QStringLiteral("▲ %1").arg(items.rowsAbove()));

        press(window, Qt::Key_Down);
        // The next key press ends the new-share highlight.
        EXPECT_FALSE(items.shownAsNew(firstShare)) << "marked until the next action";
        EXPECT_FALSE(text("lblLinhaAtual").isEmpty());
        press(window, Qt::Key_Escape);
        checked = true;
    });
    EXPECT_TRUE(open("2"));
    EXPECT_TRUE(checked);
}

TEST(PeopleKeypad, OneTwoThreeOnTopAsOnThePickerAndEveryKeyNamed)
{
    KeypadDialog keypad(QStringLiteral("Dividir Conta"), QStringLiteral("Informe a quantidade"),
                        QString(), 2);
    auto at = [&](int digit) {
        return keypad.findChild<QWidget*>(QStringLiteral("digit%1").arg(digit))->geometry();
    };
    // Shown so that the keys are laid out before their geometry is read.
    keypad.show();
    // Rows run 1, 4, 7, 0 from top to bottom, and 1, 2, 3 share the top row from left to right.
    EXPECT_LT(at(1).top(), at(4).top());
    EXPECT_LT(at(4).top(), at(7).top());
    EXPECT_LT(at(7).top(), at(0).top());
    EXPECT_EQ(at(1).top(), at(3).top());
    EXPECT_LT(at(1).left(), at(2).left());
    EXPECT_LT(at(2).left(), at(3).left());
    // Every key must have a usable spoken name.
    EXPECT_EQ(badlySpokenControls(keypad), QStringList());
}

} // namespace
} // namespace dc::test
