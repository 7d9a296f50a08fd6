#pragma once

#include "service/ShareArithmetic.h"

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

// Quantity, discount and surcharge of an item row (a null counts as 0); as stored, also its
// unit price and seat.
struct ItemAmounts
{
    double quantity = 0;
    double discount = 0;
    double surcharge = 0;
    double price = 0;
    QString NRLUGARMESA;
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
// `lockWriters`: first make the branch's other writers wait (inside the split's transaction).
QList<ItemAmounts> checkedAmountsOfMarkedItems(TrdmDividirConta& module, bool lockWriters);

// An item number as the comanda stores it: six digits.
QString itemNumberText(int number);

// Commands whose answers nothing waits for, sent one after another so that they travel
// together where the engine can (PostgreSQL); finish() reads their answers in the order they
// went and throws the first failure. Answers left unread when the split gives up (a failure
// came first) are read and dropped.
class SentCommands
{
public:
    SentCommands() = default;
    ~SentCommands();
    SentCommands(const SentCommands&) = delete;
    SentCommands& operator=(const SentCommands&) = delete;

    void send(Statement& command);
    void finish();

private:
    QList<Statement*> m_sent;
};

// Saves the item's row and component rows for undo (leftover saved component rows of the
// same item number from before are dropped first, so they can never be restored twice).
void saveSourceRows(TrdmDividirConta& module, const SplitItem& item, SentCommands& sent);
// Deletes the item's component rows and its row.
void deleteSourceRows(TrdmDividirConta& module, const SplitItem& item, SentCommands& sent);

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

// The answer of a split that stands: the refreshed items and the refused list.
QVariant splitResult(const QVariant& items, const QString& refused);

} // namespace dc
