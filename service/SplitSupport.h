#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace dc {

class Statement;
class TrdmDividirConta;
enum class ShareOrigin;

// Keys and labels of one marked item of a split request.
struct SplitItem
{
    QString CDFILIAL;
    QString NRVENDAREST;
    QString NRCOMANDA;
    QString NRPRODCOMVEN;
    QString CDARVPROD;
    QString NMPRODUTO;
};

// The key of one item row.
struct RowKey
{
    QString CDFILIAL;
    QString NRVENDAREST;
    QString NRCOMANDA;
    QString NRPRODCOMVEN;
};

// Quantity, discount and surcharge of an item row (a null counts as 0).
struct ItemAmounts
{
    double quantity = 0;
    double discount = 0;
    double surcharge = 0;
};

// The marked item under the cursor of the module's item table, and its amounts there.
SplitItem currentSplitItem(TrdmDividirConta& module);
ItemAmounts requestedAmounts(TrdmDividirConta& module);

// Refuses the whole request (RequestRefused) when an amount of the item is one no till holds:
// negative, not finite, or too large to keep its last decimal.
void requireHoldableAmounts(const SplitItem& item, const ItemAmounts& requested);

// Reads the item's row as stored now, inside the split's transaction. Refuses the whole
// request (RequestRefused) when the row is gone or its amounts differ from the request at
// the precision the screen shows: shares of stale values would not add up to the row.
ItemAmounts storedAmounts(TrdmDividirConta& module, const SplitItem& item,
                          const ItemAmounts& requested);

// The stored amounts of every marked item, in request order, checked against the request
// before anything is written: a share written for one item may never be taken for
// another item of a stale request.
QList<ItemAmounts> checkedAmountsOfMarkedItems(TrdmDividirConta& module);

// One share of a value divided among n: quantity rounded to 3 decimals from an extended
// precision quotient, money cut to 2 decimals.
double shareQuantity(double quantity, int n);
double shareMoney(double value, int n);

// An item number as the comanda stores it: six digits.
QString itemNumberText(int number);

// Saves the item's row and component rows for undo (leftover saved component rows of the
// same item number from before are dropped first, so they can never be restored twice).
void saveSourceRows(TrdmDividirConta& module, const SplitItem& item);
// Deletes the item's component rows and its row.
void deleteSourceRows(TrdmDividirConta& module, const SplitItem& item);

// Adds to the last share what the item and the sum of its shares differ by, so the shares
// add up to the item; nothing is written when they already do.
void correctLastShare(TrdmDividirConta& module, const ItemAmounts& item, const ItemAmounts& shares,
                      const RowKey& lastShare);

// What a check query reads of the shares of an item: their sums, or each share's line value.
enum class ShareCheck
{
    Sums,
    EachShare
};

// The check query over the shares of the item `item` names (or of every item of its comanda,
// when its NRPRODCOMVEN is "T"), bound and ready to open.
Statement& shareCheckQuery(TrdmDividirConta& module, ShareOrigin origin, ShareCheck check,
                           const RowKey& item);

// Sums of the shares of one item as the given check query returns them.
ItemAmounts summedShares(Statement& query);
// True when every share the query lists has a positive line value.
bool everySharePositive(Statement& query);

// "CDARVPROD - NMPRODUTO" and one carriage return.
QString refusedEntry(const SplitItem& item);

// The answer of a split that stands: the refreshed items and the refused list.
QVariant splitResult(const QVariant& items, const QString& refused);

} // namespace dc
