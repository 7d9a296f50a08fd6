/*
 * Checks planShares, the arithmetic that cuts marked items into shares for a number of targets,
 * with and without exact cents. It also checks the two helpers that feed it: reading items from a
 * screen item table, and ordering position targets. The item and plan helpers build requests with
 * defaults, and shareLines prints each share to the till's decimals so expectations read as text.
 * The cases trace cut quantities, the remainder given to the last share, refusal of items whose
 * shares net nothing, and the totals kept per item, per target and overall.
 */
#include "service/ShareArithmetic.h"

#include "shared/MemoryTable.h"
#include "shared/RowLayouts.h"

#include <gtest/gtest.h>

namespace dc::test {
namespace {

// Product code and name are derived from the item number. For example, 000001 gives C000001 and
// Produto 000001, which the refused-item text in a later test is built from.
ShareItem item(const char* number, double quantity, double price, double discount = 0,
               double surcharge = 0, bool marked = true)
{
    ShareItem row;
    row.NRPRODCOMVEN = QString::fromLatin1(number);
    row.CDARVPROD = QStringLiteral("C") + row.NRPRODCOMVEN;
    row.NMPRODUTO = QStringLiteral("Produto ") + row.NRPRODCOMVEN;
    row.QTPRODCOMVEN = quantity;
    row.VRPRECCOMVEN = price;
    row.VRDESCCOMVEN = discount;
    row.VRACRCOMVEN = surcharge;
    row.marked = marked;
    return row;
}

// By default exact cents is off and marks are taken as sent.
SharePlan plan(QList<ShareItem> items, int targets, bool exactCents = false,
               ShareMarks marks = ShareMarks::AsSent)
{
    ShareRequest request;
    request.items = std::move(items);
    request.targets = targets;
    request.exactCents = exactCents;
    request.marks = marks;
    return planShares(request);
}

// "quantity|discount|surcharge|TOTAL" of each share, to the decimals a till keeps.
QStringList shareLines(const SharePlan& plan)
{
    QStringList lines;
    for (const Share& share : plan.shares) {
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(share.QTPRODCOMVEN, 0, 'f', 3)
                     .arg(share.VRDESCCOMVEN, 0, 'f', 2)
                     .arg(share.VRACRCOMVEN, 0, 'f', 2)
                     .arg(share.TOTAL, 0, 'f', 2);
    }
    return lines;
}

struct SplitCase
{
    const char* name;
    ShareItem item;
    int targets;
    QStringList shares;
    bool refused;
};

TEST(ShareArithmetic, CutsRemainderAndRefusal)
{
    // Thirds worked through: quantity 1/3 cuts to 0.333 and discount 0.10/3 to 0.03, and the last
    // share takes the remainders, 0.334 and 0.04. The totals are 0.999 - 0.03 = 0.969, cut to
    // 0.96, and 1.002 - 0.04 = 0.962, also 0.96. For halves, the surcharge 0.05/2 cuts to 0.02 and
    // the last share gets 0.03.
    const QList<SplitCase> cases{
        {"thirds of a discount",
         item("000001", 1, 3.00, 0.10),
         3,
         {"0.333|0.03|0.00|0.96", "0.333|0.03|0.00|0.96", "0.334|0.04|0.00|0.96"},
         false},
        {"halves of a surcharge",
         item("000001", 1, 10.00, 0, 0.05),
         2,
         {"0.500|0.00|0.02|5.02", "0.500|0.00|0.03|5.03"},
         false},
        {"one target takes it all",
         item("000001", 2.5, 4.00, 0.30, 0.20),
         1,
         {"2.500|0.30|0.20|9.90"},
         false},
        // The first share nets 0.01; the corrected last one 0.00 refuses the item.
        {"corrected last share nets zero",
         item("000001", 2, 1.00, 1.99),
         2,
         {"1.000|0.99|0.00|0.01", "1.000|1.00|0.00|0.01"},
         true},
        {"every share cuts to zero",
         item("000001", 1, 0.02),
         3,
         {"0.333|0.00|0.00|0.01", "0.333|0.00|0.00|0.01", "0.334|0.00|0.00|0.01"},
         true},
        // 1.15 / 1 stays 1.15: the cuts work on the decimal value.
        {"decimal value cut", item("000001", 1, 1.15, 0, 0), 1, {"1.000|0.00|0.00|1.15"}, false},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SharePlan result = plan({c.item}, c.targets);
        EXPECT_EQ(shareLines(result), c.shares);
        ASSERT_EQ(result.items.size(), 1);
        EXPECT_EQ(result.items[0].refused, c.refused);
        // Shares are numbered by target in order, starting at 0.
        for (int k = 0; k < result.shares.size(); ++k)
            EXPECT_EQ(result.shares[k].target, k);
    }
}

// The till's complaint: a starter at 49,90 among three seats becomes 49,88, a wine at 129,00
// becomes 128,98.
TEST(ShareArithmetic, RoundingDifferenceAndExactCents)
{
    const QList<ShareItem> items{item("000001", 1, 49.90), item("000002", 1, 129.00)};

    // Starter: 0.333 × 49.90 = 16.6167 cuts to 16.61, and 0.334 × 49.90 = 16.6666 cuts to 16.66,
    // summing to 49.88. Wine: 42.95 + 42.95 + 43.08 = 128.98. Together they give 178.86 against
    // 178.90 marked, a difference of -0.04.
    const SharePlan cut = plan(items, 3);
    EXPECT_EQ(
        shareLines(cut).mid(0, 3),
        (QStringList{"0.333|0.00|0.00|16.61", "0.333|0.00|0.00|16.61", "0.334|0.00|0.00|16.66"}));
    EXPECT_DOUBLE_EQ(cut.items[0].sharesTotal, 49.88);
    EXPECT_DOUBLE_EQ(cut.items[1].sharesTotal, 128.98);
    EXPECT_DOUBLE_EQ(cut.markedTotal, 178.90);
    EXPECT_DOUBLE_EQ(cut.sharesTotal, 178.86);
    EXPECT_DOUBLE_EQ(cut.roundingDifference, -0.04);
    EXPECT_DOUBLE_EQ(cut.centsAdded, 0);

    // With exact cents, each item's missing 0.02 goes onto its last share as surcharge, 16.66 +
    // 0.02 = 16.68. The shares then add back to 178.90 and the difference is zero.
    const SharePlan exact = plan(items, 3, true);
    EXPECT_EQ(
        shareLines(exact).mid(0, 3),
        (QStringList{"0.333|0.00|0.00|16.61", "0.333|0.00|0.00|16.61", "0.334|0.00|0.02|16.68"}));
    EXPECT_DOUBLE_EQ(exact.items[0].centsAdded, 0.02);
    EXPECT_DOUBLE_EQ(exact.items[1].centsAdded, 0.02);
    EXPECT_DOUBLE_EQ(exact.sharesTotal, 178.90);
    EXPECT_DOUBLE_EQ(exact.roundingDifference, 0);
    EXPECT_DOUBLE_EQ(exact.centsAdded, 0.04);
    // Quantities and discounts are the cut ones; only the last surcharge moves.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(exact.shares[k].QTPRODCOMVEN, cut.shares[k].QTPRODCOMVEN);
        EXPECT_EQ(exact.shares[k].VRDESCCOMVEN, cut.shares[k].VRDESCCOMVEN);
    }
    // Per seat: what each of the three receives of both items.
    EXPECT_EQ(cut.targetTotals, (QList<double>{59.56, 59.56, 59.74}));
    EXPECT_EQ(exact.targetTotals, (QList<double>{59.56, 59.56, 59.78}));
}

TEST(ShareArithmetic, RefusedItemsStayOutOfTheTotalsAndAreListedInOrder)
{
    const SharePlan result = plan(
        {item("000001", 1, 0.01), item("000002", 1, 9.00), item("000003", 2, 1.00, 1.99)}, 2, true);
    // Item 000001 halves to 0.00 per share, and 000003 is the zero-net case from the first test,
    // so both are refused. Each is listed as code and name followed by \r, in item order.
    EXPECT_EQ(result.refused,
              QStringLiteral("C000001 - Produto 000001\rC000003 - Produto 000003\r"));
    EXPECT_EQ(result.refusedCount, 2);
    // The marked total still counts the refused items, 0.01 + 9.00 + 0.01 = 9.02, while the items
    // total and the per-target totals count only 000002.
    EXPECT_DOUBLE_EQ(result.markedTotal, 9.02);
    EXPECT_DOUBLE_EQ(result.itemsTotal, 9.00);
    EXPECT_EQ(result.targetTotals, (QList<double>{4.50, 4.50}));
    // The split writes refused items' shares too before putting them back.
    EXPECT_EQ(result.shares.size(), 6);
    EXPECT_EQ(result.items[1].firstShare, 2);
}

TEST(ShareArithmetic, MarksAsSentOrExtendedToWholePromotions)
{
    // 000001 and 000002 share promotion 001, but only 000001 is marked; 000004 is alone in the
    // unmarked promotion 002. As sent takes only 000001, while as confirmed also pulls in 000002
    // through its promotion, giving 5.00 + 6.00 = 11.00.
    QList<ShareItem> items{item("000001", 1, 5.00), item("000002", 1, 6.00, 0, 0, false),
                           item("000003", 1, 7.00, 0, 0, false),
                           item("000004", 1, 8.00, 0, 0, false)};
    items[0].NRSEQPRODCOM = QStringLiteral("001");
    items[1].NRSEQPRODCOM = QStringLiteral("001");
    items[3].NRSEQPRODCOM = QStringLiteral("002");
    // "s" is not a mark, and an unmarked promotion stays out.
    auto taken = [](const SharePlan& p) {
        QList<int> indexes;
        for (const ShareItemOutcome& outcome : p.items)
            indexes << outcome.item;
        return indexes;
    };
    EXPECT_EQ(taken(plan(items, 2)), QList<int>{0});
    EXPECT_EQ(taken(plan(items, 2, false, ShareMarks::AsConfirmed)), (QList<int>{0, 1}));
    EXPECT_DOUBLE_EQ(plan(items, 2, false, ShareMarks::AsConfirmed).markedTotal, 11.00);
}

TEST(ShareArithmetic, NoTargetsGiveNoSharesButTheMarkedTotal)
{
    // Zero targets is not an error: nothing is cut, but the marked items still total 5.00 + 2.50.
    const SharePlan result = plan({item("000001", 1, 5.00), item("000002", 1, 2.50)}, 0);
    EXPECT_TRUE(result.shares.isEmpty());
    EXPECT_TRUE(result.targetTotals.isEmpty());
    EXPECT_DOUBLE_EQ(result.markedTotal, 7.50);
    EXPECT_EQ(result.refused, QString());
}

TEST(ShareArithmetic, ReadsAnItemTableWithoutMovingItsCursor)
{
    MemoryTable table;
    configureScreenItemTable(table);
    table.open();
    // Rows go in as 000002 and then 000001. Only 000001 gets S, and 000002 gets lower-case s,
    // which is no mark.
    for (const char* number : {"000002", "000001"}) {
        table.append();
        table.setValue(QStringLiteral("NRPRODCOMVEN"), QString::fromLatin1(number));
        table.setValue(QStringLiteral("QTPRODCOMVEN"), 1.5);
        table.setValue(QStringLiteral("VRPRECCOMVEN"), 2.0);
        table.setValue(QStringLiteral("IDCHECK"),
                       QString::fromLatin1(number == QLatin1String("000001") ? "S" : "s"));
        table.setValue(QStringLiteral("NRSEQPRODCOM"), QStringLiteral("007"));
        table.post();
    }
    // The cursor is left on the last record, so the check after reading shows the read did not
    // move it.
    table.last();
    const QList<ShareItem> items = shareItemsFromTable(table);
    EXPECT_EQ(table.recNo(), 2);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].NRPRODCOMVEN, QStringLiteral("000001")); // the index's order
    EXPECT_TRUE(items[0].marked);
    EXPECT_FALSE(items[1].marked);
    EXPECT_EQ(items[1].NRSEQPRODCOM, QStringLiteral("007"));
    EXPECT_DOUBLE_EQ(items[1].QTPRODCOMVEN, 1.5);
    // VRDESCCOMVEN was never set on the table and reads as 0.
    EXPECT_DOUBLE_EQ(items[1].VRDESCCOMVEN, 0);
}

TEST(ShareArithmetic, PositionsAreWalkedInTextOrder)
{
    // Positions sort as text, not as numbers: 1 comes after 02 and before 10.
    EXPECT_EQ(positionTargetOrder({"10", "02", "1", "01"}), (QStringList{"01", "02", "1", "10"}));
}

} // namespace
} // namespace dc::test
