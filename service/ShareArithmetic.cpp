/*
 * Splits each taken item into n shares: quantity and money are cut, and the remainder goes on the
 * last share. Exact cents can give the dropped cents back as surcharge, and an item is refused
 * when a share has no positive line value. planShares drives the unnamed helpers and sums totals
 * per target and overall; shareItemsFromTable builds the request's items from a table, and
 * positionTargetOrder fixes the order of position targets.
 */
#include "service/ShareArithmetic.h"

#include "platform/values/Decimal.h"
#include "shared/MemoryTable.h"
#include "shared/RowLayouts.h"

#include <QSet>

#include <algorithm>

namespace dc {

namespace {

// Quantity, discount and surcharge of one share: the three amounts a share row carries besides its
// TOTAL.
struct Amounts
{
    double quantity = 0;
    double discount = 0;
    double surcharge = 0;
};

Amounts regularShare(const ShareItem& item, int n)
{
    // For example, quantity 1 and discount 1.00 split by 3 give 0.333 and 0.33 on each regular
    // share.
    return {shareQuantity(item.QTPRODCOMVEN, n), shareMoney(item.VRDESCCOMVEN, n),
            shareMoney(item.VRACRCOMVEN, n)};
}

// The last share takes what the item and the sum of its n shares differ by, the sum taken
// one share after another from zero, as a database sums the written rows.
Amounts lastShare(const ShareItem& item, const Amounts& regular, int n)
{
    // n regular shares are summed, not n-1, so the last share is the regular one plus what n
    // regular shares miss: quantity 1 by 3 sums to 0.999, and the last share is 0.334.
    Amounts sum;
    for (int k = 0; k < n; ++k) {
        sum.quantity += regular.quantity;
        sum.discount += regular.discount;
        sum.surcharge += regular.surcharge;
    }
    return {regular.quantity + (item.QTPRODCOMVEN - sum.quantity),
            regular.discount + (item.VRDESCCOMVEN - sum.discount),
            regular.surcharge + (item.VRACRCOMVEN - sum.surcharge)};
}

// The line value the split checks: quantity x price cut to two decimals, less the discount,
// plus the surcharge; a share stands when this cuts to more than zero.
double lineValue(const ShareItem& item, const Amounts& share)
{
    // Only quantity × price is cut here, for example 0.333 × 10.00 to 3.33; discount and surcharge
    // enter as they stand.
    return truncateDecimals(share.quantity * item.VRPRECCOMVEN, 2) - share.discount +
           share.surcharge;
}

bool stands(const ShareItem& item, const Amounts& share)
{
    // The sum is cut again, so a value such as 0.004 becomes 0 and the share does not stand.
    return Trunc2(lineValue(item, share)) > 0;
}

double lineTotal(const ShareItem& item, const Amounts& share)
{
    // Uses the same function as the item's own TOTAL in planShares, so shares and item are summed
    // on the same terms.
    return itemLineTotal(share.quantity, item.VRPRECCOMVEN, share.discount, share.surcharge);
}

Share shareRow(int item, int target, const Amounts& amounts, double total)
{
    return {item, target, amounts.quantity, amounts.discount, amounts.surcharge, total};
}

QList<int> takenItems(const ShareRequest& request)
{
    QList<int> taken;
    taken.reserve(request.items.size());
    if (request.marks == ShareMarks::AsSent) {
        for (int i = 0; i < request.items.size(); ++i) {
            if (request.items.at(i).marked)
                taken << i;
        }
        return taken;
    }
    // A marked item of a combined promotion takes its whole promotion along, whatever the
    // other items' own marks.
    QSet<QString> promotions;
    for (const ShareItem& item : request.items) {
        if (item.marked && !item.NRSEQPRODCOM.isEmpty())
            promotions.insert(item.NRSEQPRODCOM);
    }
    for (int i = 0; i < request.items.size(); ++i) {
        const ShareItem& item = request.items.at(i);
        if (item.marked || (!item.NRSEQPRODCOM.isEmpty() && promotions.contains(item.NRSEQPRODCOM)))
            taken << i;
    }
    return taken;
}

double summedTotals(double regular, double last, int n)
{
    // n-1 regular totals and the last, added one at a time from zero as in lastShare; with n = 1
    // only the last counts.
    double sum = 0;
    for (int k = 0; k + 1 < n; ++k)
        sum += regular;
    return sum + last;
}

double toCents(double value)
{
    return RoundDec(static_cast<long double>(value), 2);
}

} // namespace

double shareQuantity(double quantity, int n)
{
    return RoundDec(static_cast<long double>(quantity) / static_cast<long double>(n), 3);
}

double shareMoney(double value, int n)
{
    return Trunc2(
        static_cast<double>(static_cast<long double>(value) / static_cast<long double>(n)));
}

SharePlan planShares(const ShareRequest& request)
{
    SharePlan plan;
    // A negative target count is taken as 0.
    const int n = request.targets > 0 ? request.targets : 0;
    plan.targets = n;
    const QList<int> taken = takenItems(request);
    plan.items.reserve(taken.size());
    plan.shares.reserve(taken.size() * n);
    plan.targetTotals.fill(0.0, n);

    double markedTotal = 0;
    double itemsTotal = 0;
    double sharesTotal = 0;
    double centsAdded = 0;
    for (const int index : taken) {
        const ShareItem& item = request.items.at(index);
        ShareItemOutcome outcome;
        outcome.item = index;
        // Recorded before this item's shares are appended, so it indexes their first entry in
        // plan.shares.
        outcome.firstShare = static_cast<int>(plan.shares.size());
        outcome.TOTAL = itemLineTotal(item.QTPRODCOMVEN, item.VRPRECCOMVEN, item.VRDESCCOMVEN,
                                      item.VRACRCOMVEN);
        markedTotal += outcome.TOTAL;
        // With no targets the item still gets an outcome and adds to markedTotal, but it has no
        // shares, is not refused and adds to no other total.
        if (n == 0) {
            plan.items << outcome;
            continue;
        }

        const Amounts regular = regularShare(item, n);
        Amounts last = lastShare(item, regular, n);
        const double regularTotal = lineTotal(item, regular);
        double lastTotal = lineTotal(item, last);
        if (request.exactCents) {
            // Only cents the shares drop are given back: a total that grows by splitting
            // (a negative price) is left as the cuts make it.
            const double missing =
                toCents(outcome.TOTAL - summedTotals(regularTotal, lastTotal, n));
            if (missing > 0) {
                last.surcharge += missing;
                lastTotal = lineTotal(item, last);
                outcome.centsAdded = missing;
            }
        }
        outcome.sharesTotal = summedTotals(regularTotal, lastTotal, n);
        // Refusal is judged after exact cents, so added surcharge counts toward the last share
        // standing; with n = 1 only that single share is checked.
        outcome.refused = !stands(item, last) || (n > 1 && !stands(item, regular));

        // A refused item's shares are appended too, so every outcome's shares keep the firstShare
        // + targets layout.
        for (int k = 0; k + 1 < n; ++k)
            plan.shares << shareRow(index, k, regular, regularTotal);
        plan.shares << shareRow(index, n - 1, last, lastTotal);

        if (outcome.refused) {
            ++plan.refusedCount;
            plan.refused +=
                item.CDARVPROD + QStringLiteral(" - ") + item.NMPRODUTO + QLatin1Char('\r');
        } else {
            // Only items whose split stands add to the per-target and overall sums.
            for (int k = 0; k + 1 < n; ++k)
                plan.targetTotals[k] += regularTotal;
            plan.targetTotals[n - 1] += lastTotal;
            itemsTotal += outcome.TOTAL;
            sharesTotal += outcome.sharesTotal;
            centsAdded += outcome.centsAdded;
        }
        plan.items << outcome;
    }

    // Each sum is rounded to cents once, at the end, not on every addition.
    for (double& total : plan.targetTotals)
        total = toCents(total);
    plan.markedTotal = toCents(markedTotal);
    plan.itemsTotal = toCents(itemsTotal);
    plan.sharesTotal = toCents(sharesTotal);
    // Taken from the unrounded sums rather than from the two rounded totals above.
    plan.roundingDifference = toCents(sharesTotal - itemsTotal);
    plan.centsAdded = toCents(centsAdded);
    return plan;
}

QList<ShareItem> shareItemsFromTable(const MemoryTable& items)
{
    // fieldIndex answers a negative index for a field the table lacks; the lambda below reads such
    // a field as a null.
    const int number = items.fieldIndex(QStringLiteral("NRPRODCOMVEN"));
    const int code = items.fieldIndex(QStringLiteral("CDARVPROD"));
    const int name = items.fieldIndex(QStringLiteral("NMPRODUTO"));
    const int promotion = items.fieldIndex(QStringLiteral("NRSEQPRODCOM"));
    const int quantity = items.fieldIndex(QStringLiteral("QTPRODCOMVEN"));
    const int price = items.fieldIndex(QStringLiteral("VRPRECCOMVEN"));
    const int discount = items.fieldIndex(QStringLiteral("VRDESCCOMVEN"));
    const int surcharge = items.fieldIndex(QStringLiteral("VRACRCOMVEN"));
    const int mark = items.fieldIndex(QStringLiteral("IDCHECK"));
    const int rows = items.visibleRowCount();

    // A field the table lacks reads as a null: empty text, 0.
    auto value = [&](int row, int field) {
        return field < 0 ? QVariant() : items.visibleValue(row, field);
    };
    QList<ShareItem> read;
    read.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        ShareItem item;
        item.NRPRODCOMVEN = value(row, number).toString();
        item.CDARVPROD = value(row, code).toString();
        item.NMPRODUTO = value(row, name).toString();
        item.NRSEQPRODCOM = value(row, promotion).toString();
        item.QTPRODCOMVEN = value(row, quantity).toDouble();
        item.VRPRECCOMVEN = value(row, price).toDouble();
        item.VRDESCCOMVEN = value(row, discount).toDouble();
        item.VRACRCOMVEN = value(row, surcharge).toDouble();
        // Only exactly "S" marks an item; any other text or a null leaves it unmarked.
        item.marked = value(row, mark).toString() == QLatin1String("S");
        read << item;
    }
    return read;
}

QStringList positionTargetOrder(QStringList positions)
{
    // Case-sensitive text order, so position "10" comes before "2".
    std::sort(positions.begin(), positions.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return positions;
}

} // namespace dc
