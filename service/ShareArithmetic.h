#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace dc {

class MemoryTable;

// The amounts of a split, worked out without a database: the split binds what this answers
// into the share rows it writes, and the screen draws its preview from it, so the two can
// never disagree. Everything here is plain arithmetic on values; nothing is read or written.

// One item row as the arithmetic reads it (the other fields of the row do not change a share).
struct ShareItem
{
    QString NRPRODCOMVEN;
    QString CDARVPROD; // with NMPRODUTO, the entry of a refused item
    QString NMPRODUTO;
    QString NRSEQPRODCOM; // combined promotion; empty for an ordinary item
    double QTPRODCOMVEN = 0;
    double VRPRECCOMVEN = 0;
    double VRDESCCOMVEN = 0;
    double VRACRCOMVEN = 0;
    bool marked = false; // IDCHECK exactly "S"
};

// Which items a split takes.
enum class ShareMarks
{
    // The marked items only: what the service splits from a request.
    AsSent,
    // The marked items and every item of a combined promotion one of them belongs to: what a
    // confirm sends once the operator agrees to split the whole promotion.
    AsConfirmed
};

struct ShareRequest
{
    QList<ShareItem> items; // in the order the split walks them
    // Shares per item, n: the chosen positions, the target comanda rows, or the people of an
    // even split (the comanda repeated once per person). Targets are numbered 0 .. n-1 in the
    // order the split walks them (positions in ascending text order, comanda rows as they
    // come); the last one takes the remainder.
    int targets = 0;
    ShareMarks marks = ShareMarks::AsSent;
    // Puts each item's cents that the shares' TOTALs drop on its last share's surcharge.
    bool exactCents = false;
};

// One share the split writes.
struct Share
{
    int item = 0;   // index into ShareRequest::items
    int target = 0; // 0 .. targets-1
    double QTPRODCOMVEN = 0;
    double VRDESCCOMVEN = 0;
    double VRACRCOMVEN = 0;
    double TOTAL = 0; // the line value as the item grid shows it
};

// One item the split takes.
struct ShareItemOutcome
{
    int item = 0;       // index into ShareRequest::items
    int firstShare = 0; // its shares are SharePlan::shares[firstShare, firstShare + targets)
    // A share would have no positive line value: the split puts the item back whole.
    bool refused = false;
    double TOTAL = 0;       // the item's own TOTAL
    double sharesTotal = 0; // the sum of its shares' TOTALs
    double centsAdded = 0;  // exact cents: what its last share's surcharge received
};

struct SharePlan
{
    int targets = 0;
    QList<ShareItemOutcome> items; // every item the split takes, in request order
    // `targets` shares per entry of `items`, in the same order, targets ascending within an
    // item. A refused item's shares are here too (the split writes them, then puts the item
    // back); the totals below leave them out.
    QList<Share> shares;
    QList<double> targetTotals; // per target: the TOTALs it receives
    double markedTotal = 0;     // TOTALs of every item the split takes, refused ones included
    double itemsTotal = 0;      // TOTALs of the items whose split stands
    double sharesTotal = 0;     // TOTALs of their shares
    // sharesTotal - itemsTotal, to the cent: what the shares drop (negative) by cutting each
    // quantity x price to two decimals. 0 with exact cents.
    double roundingDifference = 0;
    double centsAdded = 0; // exact cents: the surcharge added over all items
    int refusedCount = 0;
    // What the split answers as its refused products: "CDARVPROD - NMPRODUTO" and a carriage
    // return per refused item, in request order.
    QString refused;
};

// The whole arithmetic of a split: quantity RoundDec(q / n, 3), discount and surcharge
// Trunc2(v / n), the remainder on the last share, the optional exact cents, and the refusal
// of an item with a share whose line value cuts to 0 or less.
SharePlan planShares(const ShareRequest& request);

// The cuts of one share of a value divided among n (before the last share's remainder):
// quantity rounded to 3 decimals from an extended-precision quotient, money cut to 2
// decimals from the quotient rounded to double.
double shareQuantity(double quantity, int n);
double shareMoney(double value, int n);

// The rows of an item table (screen or service layout) as the arithmetic reads them: the
// visible rows in their order, without moving the cursor.
QList<ShareItem> shareItemsFromTable(const MemoryTable& items);

// The chosen positions in the order a split walks them: ascending as text.
QStringList positionTargetOrder(QStringList positions);

} // namespace dc
