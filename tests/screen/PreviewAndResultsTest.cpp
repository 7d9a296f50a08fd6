/*
 * Tests that the screen's previews match the share arithmetic and what confirm then writes. The
 * previews are the per-position amounts, the rounding and summary lines, and the amounts lent to
 * the comanda picker and the keypad while they run. It also tests the result and row-detail texts
 * after a split and after undo. Each test starts a fresh screen through the fixture. arithmetic
 * recomputes the plan from the item table on its own, and newRowTotals reads back the rows the
 * last confirm produced.
 */
#include "platform/keypad/KeypadShareLine.h"
#include "platform/values/Decimal.h"
#include "screen/SharePreviewHooks.h"
#include "tests/screen/ScreenFixture.h"

#include <QHash>

namespace dc::test {
namespace {

// Code lists that targetRows turns into picker answers. OtherSale's rows are the ones written to
// comanda 0000000201, which the summary shows as 0000000021.
const QStringList Main{"0001", "0000000001", "0000000101", "0000000012"};
const QStringList OtherSale{"0001", "0000000002", "0000000201", "0000000021"};

class PreviewAndResults : public ScreenTest
{
protected:
    // The TOTALs of the rows the last confirm brought, added up per `field` value.
    QHash<QString, double> newRowTotals(const QString& field) const
    {
        // Adds TOTAL only over rows that isNewRow reports, grouped by the given field. Each sum is
        // rounded to two decimals so it compares exactly with the preview's amounts.
        QHash<QString, double> totals;
        const MemoryTable& items = screen->cdsItProdVend;
        for (int row = 0; row < items.visibleRowCount(); ++row) {
            if (screen->isNewRow(row))
                totals[items.visibleValue(row, field).toString()] +=
                    items.visibleValue(row, "TOTAL").toDouble();
        }
        for (double& total : totals)
            total = roundDecimals(total, 2);
        return totals;
    }

    SharePlan arithmetic(int targets)
    {
        // Builds the plan from the current item table with the marks as confirmed and the module's
        // exactCents setting, giving the amounts the screen should show for `targets` targets.
        ShareRequest request;
        request.items = shareItemsFromTable(screen->cdsItProdVend);
        request.targets = targets;
        request.marks = ShareMarks::AsConfirmed;
        request.exactCents = module().exactCents();
        return planShares(request);
    }

    // Stays -1 until revealRow fires. watchReveal then keeps the last row the screen asked to
    // reveal.
    int revealed = -1;
    void watchReveal()
    {
        QObject::connect(screen.get(), &TfrmDividirConta::revealRow,
                         [this](int row) { revealed = row; });
    }
};

TEST_F(PreviewAndResults, SeatAmountsAreTheArithmeticsAndWhatTheSplitWritesWithAndWithoutExactCents)
{
    // The whole flow runs once with cut cents and once with exact cents. exactCents is set after
    // start, so the preview must read the setting live.
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact cents" : "cents as cut");
        TfrmDividirConta& form = start("2");
        module().setExactCents(exact);
        toggleItem("000001"); // 89,90: a third is 29,93 + 29,93 + 30,02 = 89,88
        toggleItem("000002");
        for (const QString position : {"01", "02", "03"})
            togglePosition(position);

        const SharePlan expected = arithmetic(3);
        QHash<QString, double> shown;
        for (int row = 0; row < form.cdsPosicao.visibleRowCount(); ++row) {
            // An unchosen position has no amount at all, rather than a zero.
            const auto amount = form.positionAmount(row);
            const QString position = form.cdsPosicao.visibleValue(row, "NRLUGARMESA").toString();
            if (position == "04")
                EXPECT_FALSE(amount) << "an unchosen seat shows nothing";
            else if (amount)
                shown[position] = *amount;
        }
        ASSERT_EQ(shown.size(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(shown.value(QStringLiteral("0%1").arg(k + 1)), expected.targetTotals.at(k));
        // Cutting 89,90 into thirds loses 0,02, which the cut mode reports as rounding; exact mode
        // adds the 0,02 back.
        EXPECT_EQ(form.roundingLine(),
                  exact ? "acerto de centavos: +R$ 0,02" : "arredondamento: -R$ 0,02");
        // 218,70 is the comanda total, and 126,40 is the two marked items together.
        EXPECT_EQ(form.summaryLine(), "Comanda 0000000012: R$ 218,70 · marcados R$ 126,40 · "
                                      "Posições 01, 02, 03");

        watchReveal();
        ASSERT_TRUE(run(&TfrmDividirConta::sbtConfirmarClick));
        // The shares written per position sum to exactly the amounts previewed.
        EXPECT_EQ(newRowTotals("NRLUGARMESA"), shown) << "the preview is what the split wrote";
        EXPECT_EQ(form.resultLine(), "2 itens divididos em 3 posições");
        EXPECT_EQ(form.cdsItProdVend.currentVisibleRow(), 0) << "the cursor on the first item";
        ASSERT_GE(revealed, 0);
        EXPECT_TRUE(form.isNewRow(revealed));
        EXPECT_FALSE(form.isNewRow(revealed - 1)) << "the first new share is the one revealed";
        // After the split nothing is marked. The comanda total drops by the 0,02 when cents are
        // cut and stays at 218,70 when they are exact.
        EXPECT_EQ(form.summaryLine(), exact ? "Comanda 0000000012: R$ 218,70 · marcados R$ 0,00 · "
                                              "Posições 01, 02, 03"
                                            : "Comanda 0000000012: R$ 218,68 · marcados R$ 0,00 · "
                                              "Posições 01, 02, 03");

        // Moves to the row right after the revealed first share, which is the second of the three
        // picanha shares.
        form.cdsItProdVend.first();
        for (int row = 0; row < revealed + 1; ++row)
            form.cdsItProdVend.next();
        EXPECT_EQ(form.currentRowDetails(), "Picanha na chapa — parte 2 de 3 do item 000001");

        run(&TfrmDividirConta::sbtPrimeiroClick);
        // Any next action clears the new-row highlight.
        EXPECT_FALSE(form.isNewRow(revealed)) << "marked until the next action";

        ASSERT_TRUE(run(&TfrmDividirConta::sbtCancelarClick));
        // Undo merges the six shares back into the two items. The restored picanha is row 0,
        // marked new, and its details lose the share suffix.
        EXPECT_EQ(form.resultLine(), "Divisão desfeita: 6 partes voltaram a 2 itens");
        EXPECT_TRUE(form.isNewRow(0)) << "the restored picanha";
        EXPECT_EQ(form.currentRowDetails(), "Picanha na chapa");
    }
}

TEST_F(PreviewAndResults, ThePickerAndTheKeypadGetTheScreensAmountsForTheLengthOfTheCall)
{
    TfrmDividirConta& form = start("1");
    toggleItem("000001");
    toggleItem("000002");

    QList<double> pickerAmounts;
    {
        const ComandaPickerHook::Scoped picker(comandaPickerHook, [&](const QString&) {
            // The amounts are read inside the picker call, which answers OtherSale first, then
            // Main.
            pickerAmounts = pickerComandaAmounts(2);
            return targetRows({OtherSale, Main});
        });
        run(&TfrmDividirConta::sbtComandaClick);
    }
    EXPECT_EQ(pickerAmounts, arithmetic(2).targetTotals);
    EXPECT_TRUE(pickerComandaAmounts(2).isEmpty()) << "lent only while the picker runs";
    EXPECT_EQ(form.summaryLine(), "Comanda 0000000012: R$ 218,70 · marcados R$ 126,40 · "
                                  "Comandas 0000000021, 0000000012");

    ASSERT_TRUE(run(&TfrmDividirConta::sbtConfirmarClick));
    EXPECT_EQ(form.resultLine(), "2 itens divididos em 2 comandas");
    // Recomputes in SQL the total of each row moved into comanda 0000000201. Their sum must equal
    // the first picker amount, since OtherSale was the first target.
    const QStringList other =
        rows("SELECT ROUND(QTPRODCOMVEN * VRPRECCOMVEN, 2, 1) - VRDESCCOMVEN + VRACRCOMVEN FROM "
             "ITCOMANDAVEN WHERE NRCOMANDA = '0000000201' AND NRCOMANDAORI = '0000000101'");
    double received = 0;
    for (const QString& total : other)
        received += total.toDouble();
    EXPECT_DOUBLE_EQ(roundDecimals(received, 2), pickerAmounts.at(0));

    // The comanda that received them tells where they came from.
    TfrmDividirConta& receiver = start("1", "0000000201", "0000000021", "0000000002");
    QStringList details;
    for (receiver.cdsItProdVend.first(); !receiver.cdsItProdVend.eof();
         receiver.cdsItProdVend.next())
        details << receiver.currentRowDetails();
    EXPECT_TRUE(details.contains("Picanha na chapa — parte 1 de 2 do item 000001, vinda da "
                                 "comanda 0000000012"))
        << details.join('\n').toStdString();

    // A people split: the keypad's line as the digits come.
    TfrmDividirConta& people = start("1", "0000000102", "0000000013");
    toggleItem("000004"); // 2 x 12,50
    QString line;
    // The keypad reads the share line while it runs, then answers 3. The 25,00 split three ways is
    // 8,33 + 8,33 + 8,32 = 24,98, so the line reports -0,01 on the last share and rounding of
    // -0,02.
    const KeypadHook::Scoped keypad(TecladoNumerico, [&](QString& value, auto&&...) {
        line = keypadShareLine("3");
        value = "3";
        return true;
    });
    ASSERT_TRUE(run(&TfrmDividirConta::sbtConfirmarClick));
    EXPECT_EQ(line, "3 x R$ 8,33 - R$ 0,01 na última\narredondamento: -R$ 0,02");
    EXPECT_TRUE(keypadShareLine("3").isEmpty());
    EXPECT_EQ(people.resultLine(), "1 item dividido entre 3 pessoas");
    // The comanda total drops from 54,90 to 54,88, losing the 0,02.
    EXPECT_EQ(people.summaryLine(), "Comanda 0000000013: R$ 54,88 · marcados R$ 0,00 · 3 pessoas");
}

TEST_F(PreviewAndResults, SharesSplitBeforeTheScreenOpenedAreLabelledAtStartUp)
{
    TfrmDividirConta& form = start("2", "0000000102", "0000000013");
    ASSERT_TRUE(form.cdsItProdVend.locate("NRPRODCOMVEN", "000003"));
    // Item 000003 is already the second of two shares at start, and the result line stays empty
    // because no split has run yet.
    EXPECT_EQ(form.currentRowDetails(), "Batata frita — parte 2 de 2 do item 000001");
    EXPECT_TRUE(form.resultLine().isEmpty());
}

} // namespace
} // namespace dc::test
