/*
 * Shared steps of a split request: reading a marked item's keys and requested amounts from the
 * module's item table, checking them against limits and against the stored row, saving and
 * deleting the source rows, choosing the check query for a share origin, and shaping the answer.
 * checkedAmountsOfMarkedItems reads every marked item's stored amounts before any write, after
 * first taking the branch writer locks in sorted order when asked to. SentCommands keeps the
 * commands it sent so finish() reads their answers in order, and its destructor discards whatever
 * is still unread.
 */
#include "service/SplitSupport.h"

#include "platform/db/Statement.h"
#include "platform/hostlib/Numbers.h"
#include "platform/values/Decimal.h"
#include "service/DataModule.h"
#include "service/QueryParams.h"
#include "service/ServiceErrors.h"
#include "service/ShareOrigin.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace dc {

namespace {

// Compares after rounding each side with RoundDec to `places` decimals, so 2.0004 and 2.0 match at
// 3 places.
bool sameAtPlaces(double a, double b, int places)
{
    return RoundDec(static_cast<long double>(a), places) ==
           RoundDec(static_cast<long double>(b), places);
}

void bindItemKeys(Statement& statement, const SplitItem& item)
{
    statement.setParam(QStringLiteral("CDFILIAL"), item.CDFILIAL);
    statement.setParam(QStringLiteral("NRVENDAREST"), item.NRVENDAREST);
    statement.setParam(QStringLiteral("NRCOMANDA"), item.NRCOMANDA);
    statement.setParam(QStringLiteral("NRPRODCOMVEN"), item.NRPRODCOMVEN);
}

// A double keeps 15 significant digits: a quantity keeps its three decimals below 10^12, an
// amount of money its two below 10^13. Larger values could not be divided into shares that
// add up to them.
constexpr double QuantityLimit = 1e12;
constexpr double MoneyLimit = 1e13;

// Passes only a finite, non-negative value below the limit: NaN fails isfinite, a quantity of
// exactly 1e12 is refused and 999999999999.999 passes. The refusal names the product and prints
// the value.
void requireHoldable(const SplitItem& item, const QString& what, double value, double limit)
{
    if (std::isfinite(value) && value >= 0 && value < limit)
        return;
    throw RequestRefused(QStringLiteral("Pedido de divisão inválido: %1 do produto %2 - %3 (%4) "
                                        "não é um valor aceito. Nada foi dividido.")
                             .arg(what, item.CDARVPROD, item.NMPRODUTO, QString::number(value)));
}

} // namespace

// The price is not checked.
void requireHoldableAmounts(const SplitItem& item, const ItemAmounts& requested)
{
    requireHoldable(item, QStringLiteral("a quantidade"), requested.quantity, QuantityLimit);
    requireHoldable(item, QStringLiteral("o desconto"), requested.discount, MoneyLimit);
    requireHoldable(item, QStringLiteral("o acréscimo"), requested.surcharge, MoneyLimit);
}

SplitItem currentSplitItem(TrdmDividirConta& module)
{
    const MemoryTable& items = module.cdsItProdVend;
    return {
        items.asString(QStringLiteral("CDFILIAL")),  items.asString(QStringLiteral("NRVENDAREST")),
        items.asString(QStringLiteral("NRCOMANDA")), items.asString(QStringLiteral("NRPRODCOMVEN")),
        items.asString(QStringLiteral("CDARVPROD")), items.asString(QStringLiteral("NMPRODUTO"))};
}

// Also reads price and seat, which storedAmounts does not compare.
ItemAmounts requestedAmounts(TrdmDividirConta& module)
{
    const MemoryTable& items = module.cdsItProdVend;
    ItemAmounts requested;
    requested.quantity = items.asFloat(QStringLiteral("QTPRODCOMVEN"));
    requested.discount = items.asFloat(QStringLiteral("VRDESCCOMVEN"));
    requested.surcharge = items.asFloat(QStringLiteral("VRACRCOMVEN"));
    requested.price = items.asFloat(QStringLiteral("VRPRECCOMVEN"));
    requested.NRLUGARMESA = items.asString(QStringLiteral("NRLUGARMESA"));
    return requested;
}

ItemAmounts storedAmounts(TrdmDividirConta& module, const SplitItem& item,
                          const ItemAmounts& requested)
{
    // Closed first, since the same query serves every marked item in turn.
    Statement& query = module.adqStoredItem;
    query.close();
    bindItemKeys(query, item);
    query.open();
    // No row means the item is gone or now has status 6 or 7, which the query leaves out.
    if (query.eof()) {
        throw RequestRefused(
            QStringLiteral("O produto %1 - %2 não está mais na comanda. Atualize a comanda e "
                           "tente novamente.")
                .arg(item.CDARVPROD, item.NMPRODUTO));
    }
    ItemAmounts stored{query.fieldAsFloat(QStringLiteral("QTPRODCOMVEN")),
                       query.fieldAsFloat(QStringLiteral("VRDESCCOMVEN")),
                       query.fieldAsFloat(QStringLiteral("VRACRCOMVEN")),
                       query.fieldAsFloat(QStringLiteral("VRPRECCOMVEN")),
                       query.fieldAsString(QStringLiteral("NRLUGARMESA"))};
    query.close();
    // Quantity is compared at three decimals, discount and surcharge at two; price and seat are
    // not compared.
    if (!sameAtPlaces(stored.quantity, requested.quantity, 3) ||
        !sameAtPlaces(stored.discount, requested.discount, 2) ||
        !sameAtPlaces(stored.surcharge, requested.surcharge, 2)) {
        throw RequestRefused(
            QStringLiteral("O produto %1 - %2 foi alterado em outro terminal. Atualize a "
                           "comanda e tente novamente.")
                .arg(item.CDARVPROD, item.NMPRODUTO));
    }
    // The stored values, not the requested ones, are the ones the shares are divided from.
    return stored;
}

QString itemNumberText(int number)
{
    return Ajusta(QString::number(number), 6);
}

// After a successful finish() nothing is left; after it throws, only the commands queued behind
// the failed one remain here.
SentCommands::~SentCommands()
{
    for (Statement* command : std::as_const(m_sent))
        command->discardSent();
}

void SentCommands::send(Statement& command)
{
    // Queued before sending, so a command whose send() throws is still discarded by the
    // destructor.
    m_sent << &command;
    command.send();
}

void SentCommands::finish()
{
    while (!m_sent.isEmpty()) {
        // Answers are read in sending order; the failed command is taken off the queue and
        // discarded here, then the failure propagates.
        Statement* command = m_sent.takeFirst();
        try {
            command->finishSent();
        } catch (...) {
            command->discardSent();
            throw;
        }
    }
}

void saveSourceRows(TrdmDividirConta& module, const SplitItem& item, SentCommands& sent)
{
    // The order matters: the item row is saved, this item's leftover saved components are deleted,
    // and only then are its current components copied, so the delete never removes the fresh
    // copies.
    for (Statement* statement : {static_cast<Statement*>(&module.acmInsItCmdVenOrig),
                                 static_cast<Statement*>(&module.acmDelSavedComponents),
                                 static_cast<Statement*>(&module.acmInsItCmdEstOrig)}) {
        bindItemKeys(*statement, item);
        sent.send(*statement);
    }
}

void deleteSourceRows(TrdmDividirConta& module, const SplitItem& item, SentCommands& sent)
{
    // Component rows are deleted before the item row.
    for (Statement* statement : {static_cast<Statement*>(&module.acmDelItComandaEst),
                                 static_cast<Statement*>(&module.acmDelItComandaVen)}) {
        bindItemKeys(*statement, item);
        sent.send(*statement);
    }
}

Statement& shareCheckQuery(TrdmDividirConta& module, ShareOrigin origin, ShareCheck check,
                           const RowKey& item)
{
    const bool sums = check == ShareCheck::Sums;
    // Shares of a split among positions stay in the item's comanda and are found by its four keys
    // and NRPRODORIG.
    if (origin == ShareOrigin::Positions) {
        return rebind(sums ? static_cast<Statement&>(module.adqValidaTotal)
                           : static_cast<Statement&>(module.adqValidaTotalItem),
                      {{QStringLiteral("P_CDFILIAL"), item.CDFILIAL},
                       {QStringLiteral("P_NRVENDAREST"), item.NRVENDAREST},
                       {QStringLiteral("P_NRCOMANDA"), item.NRCOMANDA},
                       {QStringLiteral("P_NRPRODORIG"), item.NRPRODCOMVEN}});
    }
    // Shares in other comandas are found by the comanda they came from.
    return rebind(sums ? static_cast<Statement&>(module.adqValidaTotalCMD)
                       : static_cast<Statement&>(module.adqValidaTotalItemCMD),
                  {{QStringLiteral("P_CDFILIAL"), item.CDFILIAL},
                   {QStringLiteral("P_NRCOMANDAORI"), item.NRCOMANDA},
                   {QStringLiteral("P_NRPRODCOMORI"), item.NRPRODCOMVEN}});
}

QList<ItemAmounts> checkedAmountsOfMarkedItems(TrdmDividirConta& module, bool lockWriters)
{
    QList<ItemAmounts> amounts;
    MemoryTable& items = module.cdsItProdVend;
    if (!lockWriters) {
        for (items.first(); !items.eof(); items.next())
            amounts << storedAmounts(module, currentSplitItem(module), requestedAmounts(module));
        return amounts;
    }
    // Before anything is read, the branch's other splits and undos wait for this one (sorted:
    // every terminal takes the locks in one order).
    QStringList branches;
    for (items.first(); !items.eof(); items.next())
        branches << items.asString(QStringLiteral("CDFILIAL"));
    // Sort and unique leave each branch once, in order: items of branches 02, 01, 02 lock 01, then
    // 02.
    std::sort(branches.begin(), branches.end());
    branches.erase(std::unique(branches.begin(), branches.end()), branches.end());
    for (const QString& branch : std::as_const(branches))
        module.adcDividirConta.serializeWriters(branch);
    for (items.first(); !items.eof(); items.next())
        amounts << storedAmounts(module, currentSplitItem(module), requestedAmounts(module));
    return amounts;
}

QVariant splitResult(const QVariant& items, const QString& refused)
{
    // A two-element list: the items first, then the refused text.
    return QVariantList{items, refused};
}

} // namespace dc
