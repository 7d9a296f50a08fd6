/*
 * Tests the text builders the screen shows, fed with hand-made plans, labels and mismatch data
 * instead of a running screen. It covers money format, target lists, summary, rounding and
 * people-share lines, split and undo results, and row details. It also covers undo-mismatch
 * explanations and labelShares, which numbers each share among its siblings.
 */
#include "screen/PreviewTexts.h"

#include "screen/DisplayNumbers.h"
#include "service/ShareArithmetic.h"
#include "service/ShareLabels.h"
#include "service/UndoMismatch.h"

#include <gtest/gtest.h>

namespace dc::test {
namespace {

SharePlan plan(QList<double> targetTotals, double rounding = 0, double cents = 0, int refused = 0)
{
    // targets is always the number of totals given; the other plan fields default to zero.
    SharePlan p;
    p.targets = static_cast<int>(targetTotals.size());
    p.targetTotals = targetTotals;
    p.roundingDifference = rounding;
    p.centsAdded = cents;
    p.refusedCount = refused;
    return p;
}

TEST(PreviewTexts, MoneyAndTheLinesTheOperatorReads)
{
    // Money uses a comma, no thousands separator and no sign once it rounds to zero. The rounding
    // line reports a negative difference, added cents or refused items, and is empty for a plan
    // with no targets. The people line repeats the first share and names the last one's
    // difference; with a single target it is empty.
    const struct
    {
        QString shown;
        QString expected;
    } cases[] = {
        {formatMoney(12.17), "R$ 12,17"},
        {formatMoney(-0.02), "-R$ 0,02"},
        {formatMoney(-0.001), "R$ 0,00"},
        {formatMoney(1234.5), "R$ 1234,50"},
        {targetsText(TargetKind::Positions, {"01", "02", "03"}), "Posições 01, 02, 03"},
        {targetsText(TargetKind::Comandas, {"0000000012", "0000000021"}),
         "Comandas 0000000012, 0000000021"},
        {targetsText(TargetKind::People, {"12", "12", "12"}), "3 pessoas"},
        {targetsText(TargetKind::None, {}), ""},
        {comandaSummaryText("0000000012", 397.6, 49.9, "3 pessoas"),
         "Comanda 0000000012: R$ 397,60 · marcados R$ 49,90 · 3 pessoas"},
        {comandaSummaryText("0000000012", 397.6, 0, ""),
         "Comanda 0000000012: R$ 397,60 · marcados R$ 0,00"},
        {roundingText(plan({16.63, 16.63, 16.62}, -0.02)), "arredondamento: -R$ 0,02"},
        {roundingText(plan({16.63, 16.63, 16.64}, 0, 0.02)), "acerto de centavos: +R$ 0,02"},
        {roundingText(plan({0.01, 0.01}, 0, 0, 1)), "1 item não pode ser dividido"},
        {roundingText(plan({}, -0.02)), ""},
        {peopleShareText(plan({12.17, 12.17, 12.18})), "3 x R$ 12,17 + R$ 0,01 na última"},
        {peopleShareText(plan({12.17, 12.17, 12.16}, -0.01)),
         "3 x R$ 12,17 - R$ 0,01 na última\narredondamento: -R$ 0,01"},
        {peopleShareText(plan({5, 5})), "2 x R$ 5,00"},
        {peopleShareText(plan({5})), ""},
        {splitResultText(2, 0, TargetKind::Positions, 3), "2 itens divididos em 3 posições"},
        {splitResultText(1, 0, TargetKind::Comandas, 2), "1 item dividido em 2 comandas"},
        {splitResultText(1, 1, TargetKind::People, 3),
         "1 item dividido entre 3 pessoas; 1 recusado"},
        {splitResultText(0, 2, TargetKind::Positions, 2), "Nenhum item dividido; 2 recusados"},
        {undoResultText(7, 3), "Divisão desfeita: 7 partes voltaram a 3 itens"},
        {undoResultText(2, 1), "Divisão desfeita: 2 partes voltaram a 1 item"},
        {rowDetailsText("Picanha na chapa ", nullptr), "Picanha na chapa"},
        // A refused undo: the first item whole, the others briefly; quantities to 3 places.
        {undoMismatchText({2.0 / 3, 1, {{"000001", "", 2.0 / 3, 1, true}}}),
         "O item 000001 não confere: as partes somam 0,667 de 1,000"},
        {undoMismatchText({2,
                           4,
                           {{"000001", "", 0, 1, true},
                            {"000003", "", 1.5, 2, true},
                            {"000004", "", 0.5, 0, false}}}),
         "O item 000001 não confere: as partes somam 0,000 de 1,000; item 000003: 1,500 de "
         "2,000; item 000004: 0,500 sem linha salva"},
        {undoMismatchText({1, 0, {{"000001", "0000000012", 1, 0, false}}}),
         "As partes do item 000001 vindas da comanda 0000000012 somam 1,000 sem linha salva "
         "nesta comanda"},
        {undoMismatchText({0.5, 0, {{"000002", "", 0.5, 0, false}}}),
         "As partes do item 000002 somam 0,500 sem linha salva"},
        {undoMismatchText({1.5, 2, {}}), "As partes somam 1,500 de 2,000"},
        {undoMismatchText({2, 2, {}}), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected);

    ShareLabel own{"000001", 2, 3, QString()};
    // A label with no origin comanda names only the part, part count and source item.
    EXPECT_EQ(rowDetailsText("Picanha na chapa", &own),
              "Picanha na chapa — parte 2 de 3 do item 000001");
    ShareLabel received{"000004", 1, 2, "0000000012"};
    // A label with an origin comanda appends where the share came from.
    EXPECT_EQ(rowDetailsText("Cerveja", &received),
              "Cerveja — parte 1 de 2 do item 000004, vinda da comanda 0000000012");
}

TEST(ShareLabels, SiblingsAreCountedWhereverTheyWentAndNumberedInWritingOrder)
{
    // The third field orders siblings numerically: "10" follows "9", though as text it would sort
    // first.
    const QList<ShareOriginRow> rows = {
        // A split among positions inside comanda 101: item 000001 in three.
        {"0000000101", "000010", "9", "000001", "", "", ""},
        {"0000000101", "000011", "10", "000001", "", "", ""},
        {"0000000101", "000012", "11", "000001", "", "", ""},
        // Comanda 101's item 000004 split into 201 and 101 itself; 201's row came first.
        {"0000000201", "000007", "12", "", "0000000101", "0000000012", "000004"},
        {"0000000101", "000013", "13", "", "0000000101", "0000000012", "000004"},
        // Another comanda's position split is not ours to label.
        {"0000000201", "000003", "5", "000002", "", "", ""},
    };
    // Comanda 101 gets four labels: its three position shares plus its own row of item 000004. Row
    // 000013 is part 2 of 2 because the sibling written to comanda 201 has the lower order number,
    // 12.
    const QHash<QString, ShareLabel> ours = labelShares(rows, "0000000101");
    ASSERT_EQ(ours.size(), 4);
    EXPECT_EQ(ours.value("000011").part, 2) << "10 comes after 9";
    EXPECT_EQ(ours.value("000011").parts, 3);
    EXPECT_EQ(ours.value("000011").sourceItem, "000001");
    EXPECT_EQ(ours.value("000013").part, 2);
    EXPECT_EQ(ours.value("000013").parts, 2);
    EXPECT_TRUE(ours.value("000013").fromComanda.isEmpty()) << "it stayed home";

    const QHash<QString, ShareLabel> theirs = labelShares(rows, "0000000201");
    // Comanda 201's share of item 000004 is part 1 and records the origin comanda. Its own
    // position share of item 000002 has no siblings, so it counts as 1 part.
    EXPECT_EQ(theirs.value("000007").fromComanda, "0000000012");
    EXPECT_EQ(theirs.value("000007").part, 1);
    EXPECT_EQ(theirs.value("000003").parts, 1);
}

} // namespace
} // namespace dc::test
