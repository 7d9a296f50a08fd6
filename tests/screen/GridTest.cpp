/*
 * Tests the operator's handling of the two grids on a started screen. It covers marking items and
 * positions by double click, space key and title click, the counters nrProdMarcados and
 * nrPosMarcadas that follow the marks, the first/previous/next/last buttons of each grid, and the
 * position panel's confirm and leave. The standard comanda started with mode "2" has seven items,
 * the fourth being the couvert, and four positions 01 to 04. start, toggleItem, togglePosition,
 * itemMarks, column and run come from the ScreenTest fixture.
 */
#include "screen/ScreenLayout.h"
#include "tests/screen/ScreenFixture.h"

namespace dc::test {
namespace {

using ItemGrid = ScreenTest;
using PositionGrid = ScreenTest;

TEST_F(ItemGrid, DoubleClickAndSpaceToggleOnlyMarkableItemsSilently)
{
    TfrmDividirConta& form = start("2");
    toggleItem("000001");
    EXPECT_EQ(form.cdsItProdVend.asString("IDCHECK"), "S");
    EXPECT_EQ(form.nrProdMarcados, 1);

    // Space (32) toggles the current item and reports the key as handled; Enter (13) is left to
    // the grid and changes nothing.
    EXPECT_TRUE(form.runEvent([&] { EXPECT_TRUE(form.dbgProdutoKeyDown(32)); }));
    EXPECT_EQ(form.cdsItProdVend.asString("IDCHECK"), "N");
    EXPECT_EQ(form.nrProdMarcados, 0);
    EXPECT_FALSE(form.dbgProdutoKeyDown(13)) << "other keys are the grid's";
    EXPECT_EQ(form.cdsItProdVend.asString("IDCHECK"), "N");

    // The couvert never becomes marked, and the refusal raises no notice.
    toggleItem("000004"); // the couvert
    EXPECT_EQ(form.cdsItProdVend.asString("IDCHECK"), "N");
    EXPECT_EQ(form.nrProdMarcados, 0);
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(ItemGrid, SharesAndItemsWithAnEmptySplitFlagCannotBeMarked)
{
    // Empties the split flag of item 000004 in comanda 0000000102 before start, so the screen
    // loads it that way.
    exec("UPDATE ITCOMANDAVEN SET IDDIVIDECONTA = '' WHERE NRCOMANDA = '0000000102' AND "
         "NRPRODCOMVEN = '000004'");
    TfrmDividirConta& form = start("2", "0000000102", "0000000013");
    toggleItem("000002"); // a share
    toggleItem("000004"); // flag empty
    // That comanda has three items and none of the toggles marked anything.
    EXPECT_EQ(itemMarks(), "N|N|N");
    EXPECT_EQ(form.nrProdMarcados, 0);
    // Drawing greys only shares and the couvert; the empty flag shows the unmarked picture.
    EXPECT_EQ(form.dbgProdutoDrawColumnCell(0, "IDCHECK"), MarkPicture::Gray);
    EXPECT_EQ(form.dbgProdutoDrawColumnCell(2, "IDCHECK"), MarkPicture::Uncheck);
    // Columns other than the mark column draw no picture.
    EXPECT_EQ(form.dbgProdutoDrawColumnCell(2, "NMPRODUTO"), std::nullopt);
}

TEST_F(ItemGrid, MarkColumnPictures)
{
    TfrmDividirConta& form = start("2");
    toggleItem("000001");
    EXPECT_EQ(form.dbgProdutoDrawColumnCell(0, "IDCHECK"), MarkPicture::Check);
    EXPECT_EQ(form.dbgProdutoDrawColumnCell(1, "IDCHECK"), MarkPicture::Uncheck);
    EXPECT_EQ(form.dbgProdutoDrawColumnCell(3, "IDCHECK"), MarkPicture::Gray); // couvert
    togglePosition("02");
    EXPECT_EQ(form.dbgPosicaoDrawColumnCell(1, "IDCHECK"), MarkPicture::Check);
    EXPECT_EQ(form.dbgPosicaoDrawColumnCell(0, "IDCHECK"), MarkPicture::Uncheck);
    EXPECT_EQ(form.dbgPosicaoDrawColumnCell(0, "NRLUGARMESA"), std::nullopt);
}

TEST_F(ItemGrid, TitleClickMarksEveryMarkableItemThenUnmarksAll)
{
    TfrmDividirConta& form = start("2");
    form.dbgProdutoTitleClick("NMPRODUTO");
    EXPECT_EQ(itemMarks(), "N|N|N|N|N|N|N") << "only the mark column's title counts";

    // The first mark-title click marks the six markable items, skips the couvert, and leaves the
    // cursor on record 1.
    form.dbgProdutoTitleClick("IDCHECK");
    EXPECT_EQ(itemMarks(), "S|S|S|N|S|S|S");
    EXPECT_EQ(form.nrProdMarcados, 6);
    EXPECT_EQ(form.cdsItProdVend.recNo(), 1);

    form.dbgProdutoTitleClick("IDCHECK");
    EXPECT_EQ(itemMarks(), "N|N|N|N|N|N|N");
    EXPECT_EQ(form.nrProdMarcados, 0);

    // The counter is kept, not recounted: marking one makes the next title click unmark.
    toggleItem("000002");
    // nrProdMarcados is 1 here, so this click takes the unmark branch even though six items were
    // unmarked.
    form.dbgProdutoTitleClick("IDCHECK");
    EXPECT_EQ(itemMarks(), "N|N|N|N|N|N|N");
}

TEST_F(ItemGrid, CursorButtonsStopAtTheEnds)
{
    TfrmDividirConta& form = start("2");
    // Previous on record 1 stays at 1, and next on the last record (7) stays at 7; the position
    // buttons stop at 01 and 04 the same way.
    run(&TfrmDividirConta::sbtAnteriorClick);
    EXPECT_EQ(form.cdsItProdVend.recNo(), 1);
    run(&TfrmDividirConta::sbtProximoClick);
    EXPECT_EQ(form.cdsItProdVend.recNo(), 2);
    run(&TfrmDividirConta::sbtUltimoClick);
    EXPECT_EQ(form.cdsItProdVend.recNo(), 7);
    run(&TfrmDividirConta::sbtProximoClick);
    EXPECT_EQ(form.cdsItProdVend.recNo(), 7);
    run(&TfrmDividirConta::sbtPrimeiroClick);
    EXPECT_EQ(form.cdsItProdVend.recNo(), 1);

    run(&TfrmDividirConta::sbtUltimoPosClick);
    EXPECT_EQ(form.cdsPosicao.asString("NRLUGARMESA"), "04");
    run(&TfrmDividirConta::sbtProximoPosClick);
    EXPECT_EQ(form.cdsPosicao.asString("NRLUGARMESA"), "04");
    run(&TfrmDividirConta::sbtAnteriorPosClick);
    EXPECT_EQ(form.cdsPosicao.asString("NRLUGARMESA"), "03");
    run(&TfrmDividirConta::sbtPrimeiroPosClick);
    run(&TfrmDividirConta::sbtAnteriorPosClick);
    EXPECT_EQ(form.cdsPosicao.asString("NRLUGARMESA"), "01");

    // setItemCursor counts from zero: row 4 is item 000005.
    form.setItemCursor(4);
    EXPECT_EQ(form.cdsItProdVend.asString("NRPRODCOMVEN"), "000005");
}

TEST_F(PositionGrid, DoubleClickAndTitleClickCountMarks)
{
    TfrmDividirConta& form = start("2");
    togglePosition("03");
    EXPECT_EQ(column(form.cdsPosicao, "IDCHECK"), "N|N|S|N");
    EXPECT_EQ(form.nrPosMarcadas, 1);
    // Space on the position grid toggles the current position, which togglePosition left on 03.
    EXPECT_TRUE(form.dbgPosicaoKeyDown(32));
    EXPECT_EQ(column(form.cdsPosicao, "IDCHECK"), "N|N|N|N");
    EXPECT_EQ(form.nrPosMarcadas, 0);

    // With no position marked, the title click marks all four; with four marked, the next click
    // clears them.
    form.dbgPosicaoTitleClick("IDCHECK");
    EXPECT_EQ(column(form.cdsPosicao, "IDCHECK"), "S|S|S|S");
    EXPECT_EQ(form.nrPosMarcadas, 4);
    form.dbgPosicaoTitleClick("IDCHECK");
    EXPECT_EQ(column(form.cdsPosicao, "IDCHECK"), "N|N|N|N");
    EXPECT_EQ(form.nrPosMarcadas, 0);
}

TEST_F(PositionGrid, PanelConfirmNeedsTwoPositions)
{
    TfrmDividirConta& form = start("2");
    int changes = 0;
    QObject::connect(&form, &TfrmDividirConta::changed, [&] { ++changes; });
    run(&TfrmDividirConta::sbtPosicaoClick);
    // Opening the panel places it at (248, 37) and emits changed at least once.
    EXPECT_EQ(form.panPosicaoPos(), QPoint(248, 37));
    EXPECT_GE(changes, 1);

    togglePosition("02");
    // With one position marked, confirm fails with an information notice whose argument3 and
    // argument4 are "N" and whose argument7 is empty. The panel stays open, unfiltered, with its
    // mark kept.
    EXPECT_FALSE(run(&TfrmDividirConta::sbtConfirmarPosClick));
    EXPECT_EQ(messages.texts(), QStringList{"Selecione ao menos duas posições."});
    const MessageCall& notice = messages.calls().first();
    EXPECT_EQ(notice.kind, TTipoMsg::Informacao);
    EXPECT_EQ(notice.argument3, "N");
    EXPECT_EQ(notice.argument4, "N");
    EXPECT_EQ(notice.argument7, "");
    EXPECT_TRUE(form.isPositionPanelShown());
    EXPECT_FALSE(form.cdsPosicao.isFiltered());
    EXPECT_EQ(column(form.cdsPosicao, "IDCHECK"), "N|S|N|N");

    togglePosition("04");
    // With two positions marked, confirm succeeds without a notice and moves the panel to (248,
    // 589). The marks stay so the split can use them.
    EXPECT_TRUE(run(&TfrmDividirConta::sbtConfirmarPosClick));
    EXPECT_EQ(form.panPosicaoPos(), QPoint(248, 589));
    EXPECT_EQ(column(form.cdsPosicao, "IDCHECK"), "N|S|N|S");
    EXPECT_EQ(messages.calls().size(), 1);
}

TEST_F(PositionGrid, LeavingThePanelClearsEveryMark)
{
    TfrmDividirConta& form = start("2");
    run(&TfrmDividirConta::sbtPosicaoClick);
    togglePosition("01");
    togglePosition("02");
    togglePosition("04");
    // Leaving the panel clears all marks, resets the counter, drops any filter and hides the
    // panel.
    run(&TfrmDividirConta::sbtSairPosClick);
    EXPECT_EQ(column(form.cdsPosicao, "IDCHECK"), "N|N|N|N");
    EXPECT_EQ(form.nrPosMarcadas, 0);
    EXPECT_FALSE(form.cdsPosicao.isFiltered());
    EXPECT_FALSE(form.isPositionPanelShown());
}

} // namespace
} // namespace dc::test
