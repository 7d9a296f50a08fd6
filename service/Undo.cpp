#include "service/Undo.h"

#include "platform/db/TransactionGuard.h"
#include "service/DataModule.h"
#include "service/QueryParams.h"
#include "service/ServiceErrors.h"
#include "service/ShareKinds.h"
#include "service/ShareOrigin.h"
#include "service/SplitSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace dc {

namespace {

const QString AllItems = QStringLiteral("T");

void bindKeys(Statement& statement, const QString& CDFILIAL, const QString& NRVENDAREST,
              const QString& NRCOMANDA)
{
    statement.setParam(QStringLiteral("CDFILIAL"), CDFILIAL);
    statement.setParam(QStringLiteral("NRVENDAREST"), NRVENDAREST);
    statement.setParam(QStringLiteral("NRCOMANDA"), NRCOMANDA);
}

// How a command of the undo runs: at once, or sent ahead with the others when no answer is
// needed before the commit.
using RunCommand = std::function<void(Statement&)>;

void executeNow(Statement& command)
{
    command.execute();
}

// Deletes the shares of one source item (or of all, with "T") and their component rows.
void deleteShares(TrdmDividirConta& module, ShareOrigin origin, const QString& CDFILIAL,
                  const QString& NRVENDAREST, const QString& NRCOMANDA, const QString& selector,
                  const RunCommand& run = executeNow)
{
    if (origin == ShareOrigin::Positions) {
        for (Statement* statement : {static_cast<Statement*>(&module.acmDelItComandaEstDiv),
                                     static_cast<Statement*>(&module.acmDelItensDivididos)}) {
            bindKeys(*statement, CDFILIAL, NRVENDAREST, NRCOMANDA);
            statement->setParam(QStringLiteral("NRPRODORIG"), selector);
            run(*statement);
        }
        return;
    }
    for (Statement* statement : {static_cast<Statement*>(&module.acmDelItCmdEstCMD),
                                 static_cast<Statement*>(&module.acmDelItCmdVenCMD)}) {
        statement->setParam(QStringLiteral("CDFILIAL"), CDFILIAL);
        statement->setParam(QStringLiteral("NRCOMANDAORI"), NRCOMANDA);
        statement->setParam(QStringLiteral("NRPRODCOMORI"), selector);
        run(*statement);
    }
}

// Saved component rows without a saved item row are leftovers of older undos: restoring them
// would add components to items that already have theirs. Then the saved rows go back into the
// sale and the saved copies go: both the item rows and, so that a later split and undo do not
// restore them twice, the component rows.
void putBackSavedRows(TrdmDividirConta& module, const QString& CDFILIAL, const QString& NRVENDAREST,
                      const QString& NRCOMANDA, const QString& selector, const RunCommand& run)
{
    bindKeys(module.acmDelOrphanSavedComponents, CDFILIAL, NRVENDAREST, NRCOMANDA);
    run(module.acmDelOrphanSavedComponents);
    for (Statement* statement : {static_cast<Statement*>(&module.acmInsItensOriginais),
                                 static_cast<Statement*>(&module.acmInsItComandaEstOri),
                                 static_cast<Statement*>(&module.acmDelItensOriginais),
                                 static_cast<Statement*>(&module.acmDelSavedComponents)}) {
        bindKeys(*statement, CDFILIAL, NRVENDAREST, NRCOMANDA);
        statement->setParam(QStringLiteral("NRPRODCOMVEN"), selector);
        run(*statement);
    }
}

double summedShareQuantity(TrdmDividirConta& module, ShareOrigin origin, const QString& CDFILIAL,
                           const QString& NRVENDAREST, const QString& NRCOMANDA)
{
    Statement& query = shareCheckQuery(module, origin, ShareCheck::Sums,
                                       {CDFILIAL, NRVENDAREST, NRCOMANDA, AllItems});
    query.open();
    return query.fieldAsFloat(QStringLiteral("QTPRODCOMVEN"));
}

double summedSavedQuantity(TrdmDividirConta& module, const QString& CDFILIAL,
                           const QString& NRVENDAREST, const QString& NRCOMANDA)
{
    return reopen(module.adqValidaOrigem, {{QStringLiteral("P_CDFILIAL"), CDFILIAL},
                                           {QStringLiteral("P_NRVENDAREST"), NRVENDAREST},
                                           {QStringLiteral("P_NRCOMANDA"), NRCOMANDA}})
        .fieldAsFloat(QStringLiteral("QTPRODCOMVEN"));
}

Statement& reopenForComanda(Statement& query, const QString& CDFILIAL, const QString& NRVENDAREST,
                            const QString& NRCOMANDA)
{
    return reopen(query, {{QStringLiteral("P_CDFILIAL"), CDFILIAL},
                          {QStringLiteral("P_NRVENDAREST"), NRVENDAREST},
                          {QStringLiteral("P_NRCOMANDA"), NRCOMANDA}});
}

// Which saved rows an undo of one kind answers for: those whose shares are of its kind; a
// saved row no share comes from any more (a share received) is counted by both kinds, so it
// refuses either undo, as a whole-comanda undo always has.
struct OwnSavedRows
{
    double quantity = 0; // of its own rows and the unclaimed ones
    QStringList items;   // its own, to put back
};

OwnSavedRows ownSavedRows(TrdmDividirConta& module, ShareOrigin origin, const QString& CDFILIAL,
                          const QString& NRVENDAREST, const QString& NRCOMANDA)
{
    Statement& saved = reopenForComanda(module.adqSavedRowKinds, CDFILIAL, NRVENDAREST, NRCOMANDA);
    OwnSavedRows own;
    for (saved.first(); !saved.eof(); saved.next()) {
        const bool fromComandas =
            saved.fieldAsString(QStringLiteral("IDPARTECOMANDA")) == QLatin1String("S");
        const bool fromPositions =
            !fromComandas &&
            saved.fieldAsString(QStringLiteral("IDPARTEPOSICAO")) == QLatin1String("S");
        const bool mine = origin == ShareOrigin::Comandas ? fromComandas : fromPositions;
        if (mine || (!fromComandas && !fromPositions))
            own.quantity += saved.fieldAsFloat(QStringLiteral("QTPRODCOMVEN"));
        if (mine)
            own.items << saved.fieldAsString(QStringLiteral("NRPRODCOMVEN"));
    }
    saved.close();
    return own;
}

// What a whole-comanda undo may do: everything of the comanda, as always, or on a comanda
// that holds both kinds only the items split its own way; nothing when its shares no longer
// add up to its saved rows.
struct UndoScope
{
    bool refused = false;
    bool bothKinds = false;
    QStringList items;
};

UndoScope undoScope(TrdmDividirConta& module, ShareOrigin origin, const QString& CDFILIAL,
                    const QString& NRVENDAREST, const QString& NRCOMANDA)
{
    UndoScope scope;
    const ShareKinds held = shareKindsOf(module, CDFILIAL, NRVENDAREST, NRCOMANDA);
    scope.bothKinds = held.positions && held.comandas;
    if (origin == ShareOrigin::Positions && !held.positions && held.crossing) {
        // Only shares of splits into comandas, some across comandas: the whole-comanda undo
        // would delete shares other comandas sent here and put back rows whose shares still lie
        // in other comandas, even when the sums happen to match. There is nothing of its own
        // kind to undo. (People splits alone stay in the comanda and undo as always.)
        scope.refused = true;
        return scope;
    }
    if (!scope.bothKinds) {
        scope.refused = !sameSummedQuantity(
            summedShareQuantity(module, origin, CDFILIAL, NRVENDAREST, NRCOMANDA),
            summedSavedQuantity(module, CDFILIAL, NRVENDAREST, NRCOMANDA));
        return scope;
    }
    const double shares =
        origin == ShareOrigin::Positions
            ? reopenForComanda(module.adqValidaTotalPosicao, CDFILIAL, NRVENDAREST, NRCOMANDA)
                  .fieldAsFloat(QStringLiteral("QTPRODCOMVEN"))
            : summedShareQuantity(module, origin, CDFILIAL, NRVENDAREST, NRCOMANDA);
    const OwnSavedRows own = ownSavedRows(module, origin, CDFILIAL, NRVENDAREST, NRCOMANDA);
    scope.refused = !sameSummedQuantity(shares, own.quantity);
    scope.items = own.items;
    return scope;
}

QVariant undoWholeComanda(ShareOrigin origin, const QString& CDFILIAL, const QString& NRVENDAREST,
                          const QString& NRCOMANDA, QVariantList& holder)
{
    if (rdmDividirConta == nullptr)
        return moduleNotStartedText();
    TrdmDividirConta& module = *rdmDividirConta;
    try {
        // The check runs first without a lock, as it always has. Another terminal's commit can
        // land between its reads, though, and either answer may be stale once the lock is
        // taken: only the check read again under the write lock, where nothing moves any more,
        // may refuse the undo.
        undoScope(module, origin, CDFILIAL, NRVENDAREST, NRCOMANDA);
        TransactionGuard transaction(module.adcDividirConta);
        module.adcDividirConta.serializeWriters(CDFILIAL);
        const UndoScope scope = undoScope(module, origin, CDFILIAL, NRVENDAREST, NRCOMANDA);
        if (scope.refused)
            return false;
        if (!scope.bothKinds) {
            // No answer is needed before the commit: on a server the seven commands travel
            // together.
            SentCommands sent;
            const RunCommand send = [&sent](Statement& command) { sent.send(command); };
            deleteShares(module, origin, CDFILIAL, NRVENDAREST, NRCOMANDA, AllItems, send);
            putBackSavedRows(module, CDFILIAL, NRVENDAREST, NRCOMANDA, AllItems, send);
            sent.finish();
        } else {
            // Item by item, through the statements that put back one refused item.
            for (const QString& item : scope.items) {
                deleteShares(module, origin, CDFILIAL, NRVENDAREST, NRCOMANDA, item);
                module.restoreSavedRows(CDFILIAL, NRVENDAREST, NRCOMANDA, item);
            }
        }
        transaction.commit();
    } catch (const std::exception& error) {
        return module.failureAnswer(error);
    }
    if (holder.size() < 2)
        holder.resize(2);
    holder[0] = module.getItProdVend(CDFILIAL, NRVENDAREST, NRCOMANDA);
    return true;
}

QVariant undoOneItem(TrdmDividirConta& module, ShareOrigin origin, const QString& CDFILIAL,
                     const QString& NRVENDAREST, const QString& NRCOMANDA,
                     const QString& NRPRODCOMVEN)
{
    // Opened inside the try: a transaction that cannot start (a lost connection, another
    // terminal holding the write lock) is answered as a text, never thrown at a host.
    const bool insideCaller = module.adcDividirConta.inTransaction();
    try {
        TransactionGuard transaction(module.adcDividirConta);
        module.adcDividirConta.serializeWriters(CDFILIAL);
        deleteShares(module, origin, CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN);
        module.restoreSavedRows(CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN);
        transaction.commit();
        return {};
    } catch (const std::exception& error) {
        if (insideCaller)
            throw; // the split that runs this owns the transaction and its failure
        return module.failureAnswer(error);
    }
}

} // namespace

bool sameSummedQuantity(double shares, double saved)
{
    const double scale = std::max({1.0, std::fabs(shares), std::fabs(saved)});
    return std::fabs(shares - saved) <= 1e-9 * scale;
}

void TrdmDividirConta::restoreSavedRows(const QString& CDFILIAL, const QString& NRVENDAREST,
                                        const QString& NRCOMANDA, const QString& selector)
{
    putBackSavedRows(*this, CDFILIAL, NRVENDAREST, NRCOMANDA, selector, executeNow);
}

QVariant TrdmDividirConta::setCancelaDivisaoItem(const QString& CDFILIAL,
                                                 const QString& NRVENDAREST,
                                                 const QString& NRCOMANDA,
                                                 const QString& NRPRODCOMVEN)
{
    return undoOneItem(*this, ShareOrigin::Positions, CDFILIAL, NRVENDAREST, NRCOMANDA,
                       NRPRODCOMVEN);
}

QVariant TrdmDividirConta::setCancelaDivisaoItemCMD(const QString& CDFILIAL,
                                                    const QString& NRVENDAREST,
                                                    const QString& NRCOMANDA,
                                                    const QString& NRPRODCOMVEN)
{
    return undoOneItem(*this, ShareOrigin::Comandas, CDFILIAL, NRVENDAREST, NRCOMANDA,
                       NRPRODCOMVEN);
}

QVariant setCancelaDivisao(const QString& CDFILIAL, const QString& NRVENDAREST,
                           const QString& NRCOMANDA, QVariantList& holder)
{
    return undoWholeComanda(ShareOrigin::Positions, CDFILIAL, NRVENDAREST, NRCOMANDA, holder);
}

QVariant setCancelaDivisaoCMD(const QString& CDFILIAL, const QString& NRVENDAREST,
                              const QString& NRCOMANDA, QVariantList& holder)
{
    return undoWholeComanda(ShareOrigin::Comandas, CDFILIAL, NRVENDAREST, NRCOMANDA, holder);
}

} // namespace dc
