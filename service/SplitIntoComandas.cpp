/*
 * Splits each marked item of a comanda into equal shares, one in every target comanda, within one
 * transaction opened by StartTrans. Item rows are filtered to IDCHECK 'S', an empty item or target
 * set is refused, and the stored amounts of all marked items are read before anything is written.
 * For each item the source rows are saved for undo, a share with its component rows goes into
 * every target, the summed shares go to correctLastShare, and the source rows are deleted. An item
 * whose shares fail everySharePositive is cancelled and listed as refused.
 */
#include "service/DataModule.h"
#include "service/ServiceErrors.h"
#include "service/Split.h"
#include "service/SplitSupport.h"

#include <QDateTime>

namespace dc {

namespace {

struct TargetComanda
{
    QString CDFILIAL;
    QString NRVENDAREST;
    QString NRCOMANDA;
};

TargetComanda currentTarget(const MemoryTable& targets)
{
    return {targets.asString(QStringLiteral("CDFILIAL")),
            targets.asString(QStringLiteral("NRVENDAREST")),
            targets.asString(QStringLiteral("NRCOMANDA"))};
}

// Binds the source item's keys to the _OLD parameters that locate the row to copy;
// acmInsItComandaVenCmd also stores NRCOMANDA_OLD and NRPRODCOMVEN_OLD as the share's NRCOMANDAORI
// and NRPRODCOMORI, and the check queries find the share again by those.
void bindOrigin(Statement& statement, const SplitItem& item)
{
    statement.setParam(QStringLiteral("CDFILIAL_OLD"), item.CDFILIAL);
    statement.setParam(QStringLiteral("NRVENDAREST_OLD"), item.NRVENDAREST);
    statement.setParam(QStringLiteral("NRCOMANDA_OLD"), item.NRCOMANDA);
    statement.setParam(QStringLiteral("NRPRODCOMVEN_OLD"), item.NRPRODCOMVEN);
}

void bindTarget(Statement& statement, const TargetComanda& target, const QString& shareNumber)
{
    statement.setParam(QStringLiteral("CDFILIAL"), target.CDFILIAL);
    statement.setParam(QStringLiteral("NRVENDAREST"), target.NRVENDAREST);
    statement.setParam(QStringLiteral("NRCOMANDA"), target.NRCOMANDA);
    statement.setParam(QStringLiteral("NRPRODCOMVEN"), shareNumber);
}

// Writes one of the n shares: the item row copied from the source with the target's keys and the
// divided amounts, then the source's component rows under the same target keys and item number.
void insertShare(TrdmDividirConta& module, const SplitItem& item, const TargetComanda& target,
                 const QString& shareNumber, const QString& sequence, const ItemAmounts& amounts,
                 int n, const QString& originLabel)
{
    Statement& share = module.acmInsItComandaVenCmd;
    bindTarget(share, target, shareNumber);
    // shareQuantity and shareMoney get the same arguments for every share of the item; whatever
    // the division leaves over is handled by correctRemainder after the last share.
    share.setParam(QStringLiteral("QTPRODCOMVEN"), shareQuantity(amounts.quantity, n));
    share.setParam(QStringLiteral("VRDESCCOMVEN"), shareMoney(amounts.discount, n));
    share.setParam(QStringLiteral("DTHRINCOMVEN"), QDateTime::currentDateTime());
    share.setParam(QStringLiteral("VRACRCOMVEN"), shareMoney(amounts.surcharge, n));
    share.setParam(QStringLiteral("NRSEQPRODCUP"), sequence);
    share.setParam(QStringLiteral("DSCOMANDAORI"), originLabel);
    bindOrigin(share, item);
    share.execute();

    Statement& components = module.acmInsItComandaEstCmd;
    bindTarget(components, target, shareNumber);
    // NRPOSICAO is the divisor n: the statement divides each component's QTPROCOMEST and
    // VRDESITCOMEST by it and truncates, so 1 over 3 targets gives 0.333 in each share.
    components.setParam(QStringLiteral("NRPOSICAO"), static_cast<double>(n));
    bindOrigin(components, item);
    components.execute();
}

// Shares sent to other comandas are found by branch, origin comanda and origin item, not by the
// comanda that holds them; close() drops any earlier result first.
void bindOriginQuery(Statement& query, const SplitItem& item)
{
    query.close();
    query.setParam(QStringLiteral("P_CDFILIAL"), item.CDFILIAL);
    query.setParam(QStringLiteral("P_NRCOMANDAORI"), item.NRCOMANDA);
    query.setParam(QStringLiteral("P_NRPRODCOMORI"), item.NRPRODCOMVEN);
}

// Called only after the last target, so the sums read here cover all n shares of the item.
void correctRemainder(TrdmDividirConta& module, const SplitItem& item, const ItemAmounts& amounts,
                      const TargetComanda& lastTarget, const QString& lastShareNumber)
{
    bindOriginQuery(module.adqValidaTotalCMD, item);
    correctLastShare(
        module, amounts, summedShares(module.adqValidaTotalCMD),
        {lastTarget.CDFILIAL, lastTarget.NRVENDAREST, lastTarget.NRCOMANDA, lastShareNumber});
}

} // namespace

// Returns splitResult on success, moduleNotStartedText when no module exists, or failureAnswer for
// a thrown std::exception.
QVariant setDividirContaCMD(const QVariant& items, const QVariant& targets,
                            const QString& originLabel)
{
    if (rdmDividirConta == nullptr)
        return moduleNotStartedText();
    TrdmDividirConta& module = *rdmDividirConta;
    MemoryTable& itemTable = module.cdsItProdVend;
    MemoryTable& targetTable = module.cdsComandas;
    QString refused;
    try {
        itemTable.loadFromVariant(items);
        // From here every walk, count and last() of itemTable sees only the marked rows.
        itemTable.setFilter(QStringLiteral("IDCHECK = 'S'"));
        itemTable.setFiltered(true);
        targetTable.loadFromVariant(targets); // declares no fields: takes the packet's

        const int n = targetTable.recordCount();
        if (itemTable.recordCount() == 0)
            throw RequestRefused(QStringLiteral("Nenhum produto marcado para dividir."));
        if (n == 0)
            throw RequestRefused(QStringLiteral("Nenhuma comanda de destino para a divisão."));
        for (targetTable.first(); !targetTable.eof(); targetTable.next()) {
            // A field the rows lack reads as an error here, before anything is written.
            (void)currentTarget(targetTable);
        }

        module.StartTrans();
        // One entry per marked item in walk order, since both walks start at itemTable.first()
        // under the same filter; itemIndex pairs them.
        const QList<ItemAmounts> stored = checkedAmountsOfMarkedItems(module);
        qsizetype itemIndex = 0;
        for (itemTable.first(); !itemTable.eof(); itemTable.next()) {
            const SplitItem item = currentSplitItem(module);
            const ItemAmounts amounts = stored.at(itemIndex++);
            // Saved before any share is written or the source deleted, so an undo has the original
            // row and its components.
            saveSourceRows(module, item);

            // Counts this item's shares so the last target is known without looking ahead.
            int written = 0;
            for (targetTable.first(); !targetTable.eof(); targetTable.next()) {
                const TargetComanda target = currentTarget(targetTable);
                const QString shareNumber = itemNumberText(
                    itemNumberValue(module.PrxItemComanda(target.CDFILIAL, target.NRCOMANDA, 1)));
                const QString sequence = requireNumber(module.PrxItComandaVen(target.CDFILIAL));
                insertShare(module, item, target, shareNumber, sequence, amounts, n, originLabel);
                if (++written == n)
                    correctRemainder(module, item, amounts, target, shareNumber);
            }

            // Deleted only after every share has been copied from these rows.
            deleteSourceRows(module, item);
            bindOriginQuery(module.adqValidaTotalItemCMD, item);
            // Checked after the remainder correction; a failing item is cancelled and appended to
            // refused, while the other items keep their split.
            if (!everySharePositive(module.adqValidaTotalItemCMD)) {
                module.setCancelaDivisaoItemCMD(item.CDFILIAL, item.NRVENDAREST, item.NRCOMANDA,
                                                item.NRPRODCOMVEN);
                refused += refusedEntry(item);
            }
        }

        module.CommitTrans();
        // The walk ended on the last marked item: its keys name the source comanda.
        itemTable.last();
        const SplitItem source = currentSplitItem(module);
        return splitResult(
            module.getItProdVend(source.CDFILIAL, source.NRVENDAREST, source.NRCOMANDA), refused);
    } catch (const std::exception& error) {
        return module.failureAnswer(error);
    }
}

} // namespace dc
