/*
 * Splits each marked item among each marked position inside one transaction on the module. Both
 * loaded tables are filtered to IDCHECK 'S', and an empty request is refused before the
 * transaction starts. One block of item numbers and one sequence number are reserved. For each
 * item, its source rows are saved, then one share plus component rows is inserted per position and
 * the rounding remainder is moved onto the last share. The source rows are then deleted, and the
 * item is undone if a share fails the check.
 */
#include "service/DataModule.h"
#include "service/ServiceErrors.h"
#include "service/Split.h"
#include "service/SplitSupport.h"

#include <QDateTime>

namespace dc {

namespace {

const QString Marked = QStringLiteral("IDCHECK = 'S'");

// The check queries find an item's shares by the item's key.
Statement& sharesOf(Statement& query, const SplitItem& item)
{
    // The same statement serves every item, so its earlier result is closed before this item's key
    // is bound. P_NRPRODORIG is matched against the item's own NRPRODCOMVEN.
    query.close();
    query.setParam(QStringLiteral("P_CDFILIAL"), item.CDFILIAL);
    query.setParam(QStringLiteral("P_NRVENDAREST"), item.NRVENDAREST);
    query.setParam(QStringLiteral("P_NRCOMANDA"), item.NRCOMANDA);
    query.setParam(QStringLiteral("P_NRPRODORIG"), item.NRPRODCOMVEN);
    return query;
}

// The rounding remainder goes to the share just written for the last position.
void correctRemainder(TrdmDividirConta& module, const SplitItem& item, const ItemAmounts& amounts,
                      const QString& lastShareNumber)
{
    // Sums the shares written for the item and hands that total, with the last share's key, to
    // correctLastShare. If the shares of 10.00 among three sum to 9.99, the 0.01 left is what the
    // last share takes.
    correctLastShare(module, amounts, summedShares(sharesOf(module.adqValidaTotal, item)),
                     {item.CDFILIAL, item.NRVENDAREST, item.NRCOMANDA, lastShareNumber});
}

bool sharesPass(TrdmDividirConta& module, const SplitItem& item)
{
    return everySharePositive(sharesOf(module.adqValidaTotalItem, item));
}

void insertShare(TrdmDividirConta& module, const SplitItem& item, const QString& shareNumber,
                 const ItemAmounts& amounts, int n, const QString& position,
                 const QString& sequence)
{
    Statement& share = module.acmInsItComandaVen;
    share.setParam(QStringLiteral("NRPRODCOMVEN"), shareNumber);
    share.setParam(QStringLiteral("QTPRODCOMVEN"), shareQuantity(amounts.quantity, n));
    share.setParam(QStringLiteral("VRDESCCOMVEN"), shareMoney(amounts.discount, n));
    share.setParam(QStringLiteral("NRLUGARMESA"), position);
    share.setParam(QStringLiteral("DTHRINCOMVEN"), QDateTime::currentDateTime());
    share.setParam(QStringLiteral("VRACRCOMVEN"), shareMoney(amounts.surcharge, n));
    share.setParam(QStringLiteral("NRSEQPRODCUP"), sequence);
    // Positions stay in the item's comanda, so the share takes the item's own keys, and
    // NRPRODCOMVEN_OLD links it back to the item.
    share.setParam(QStringLiteral("NRPRODCOMVEN_OLD"), item.NRPRODCOMVEN);
    share.setParam(QStringLiteral("CDFILIAL"), item.CDFILIAL);
    share.setParam(QStringLiteral("NRVENDAREST"), item.NRVENDAREST);
    share.setParam(QStringLiteral("NRCOMANDA"), item.NRCOMANDA);
    share.execute();

    Statement& components = module.acmInsItComandaEst;
    components.setParam(QStringLiteral("NRPRODCOMVEN"), shareNumber);
    components.setParam(QStringLiteral("NRPOSICAO"), static_cast<double>(n));
    components.setParam(QStringLiteral("CDFILIAL"), item.CDFILIAL);
    components.setParam(QStringLiteral("NRVENDAREST"), item.NRVENDAREST);
    components.setParam(QStringLiteral("NRCOMANDA"), item.NRCOMANDA);
    components.setParam(QStringLiteral("NRPRODCOMVEN_OLD"), item.NRPRODCOMVEN);
    components.execute();
}

void raiseHeadCount(TrdmDividirConta& module, const SplitItem& first)
{
    Statement& update = module.acmUpdNrPesMesaVen;
    update.setParam(QStringLiteral("CDFILIAL"), first.CDFILIAL);
    update.setParam(QStringLiteral("NRVENDAREST"), first.NRVENDAREST);
    update.setParam(QStringLiteral("NRCOMANDA"), first.NRCOMANDA);
    update.execute();
}

} // namespace

QVariant setDividirConta(const QVariant& items, const QVariant& positions)
{
    if (rdmDividirConta == nullptr)
        return moduleNotStartedText();
    TrdmDividirConta& module = *rdmDividirConta;
    MemoryTable& itemTable = module.cdsItProdVend;
    MemoryTable& positionTable = module.cdsPosicao;
    QString refused;
    try {
        itemTable.loadFromVariant(items);
        positionTable.loadFromVariant(positions);
        itemTable.setFilter(Marked);
        itemTable.setFiltered(true);
        positionTable.setFilter(Marked);
        positionTable.setFiltered(true);

        // Both counts are taken after the filters, so n and m are the marked positions and items.
        // Both are checked before StartTrans, so a refusal writes nothing.
        const int n = positionTable.recordCount();
        const int m = itemTable.recordCount();
        if (m == 0)
            throw RequestRefused(QStringLiteral("Nenhum produto marcado para dividir."));
        if (n == 0)
            throw RequestRefused(QStringLiteral("Nenhuma posição escolhida para a divisão."));

        module.StartTrans();
        // stored is indexed in walk order, so it must hold one entry per marked item, in the
        // table's order.
        const QList<ItemAmounts> stored = checkedAmountsOfMarkedItems(module);
        qsizetype itemIndex = 0;
        itemTable.first();
        const SplitItem first = currentSplitItem(module);
        // One block of n*m numbers is drawn on the first item's comanda. For example, two items
        // over three positions reserve six, and current runs across all items so no two shares get
        // the same number.
        int current =
            itemNumberValue(module.PrxItemComanda(first.CDFILIAL, first.NRCOMANDA, n * m));
        const QString sequence = requireNumber(module.PrxItComandaVen(first.CDFILIAL));

        for (itemTable.first(); !itemTable.eof(); itemTable.next()) {
            const SplitItem item = currentSplitItem(module);
            const ItemAmounts amounts = stored.at(itemIndex++);
            saveSourceRows(module, item);

            int written = 0;
            for (positionTable.first(); !positionTable.eof(); positionTable.next()) {
                const QString shareNumber = itemNumberText(current);
                insertShare(module, item, shareNumber, amounts, n,
                            positionTable.asString(QStringLiteral("NRLUGARMESA")), sequence);
                // written reaches n at the last position, so the remainder is corrected only once
                // all of the item's shares exist.
                if (++written == n)
                    correctRemainder(module, item, amounts, shareNumber);
                ++current;
            }

            deleteSourceRows(module, item);
            // The check runs after the source rows are deleted. A failing item is undone inside
            // the same transaction and named in refused, while the other items stay split.
            if (!sharesPass(module, item)) {
                module.setCancelaDivisaoItem(item.CDFILIAL, item.NRVENDAREST, item.NRCOMANDA,
                                             item.NRPRODCOMVEN);
                refused += refusedEntry(item);
            }
        }

        raiseHeadCount(module, first);
        module.CommitTrans();
        return splitResult(module.getItProdVend(first.CDFILIAL, first.NRVENDAREST, first.NRCOMANDA),
                           refused);
    } catch (const std::exception& error) {
        // A refusal thrown before StartTrans also ends here, with no transaction open.
        return module.failureAnswer(error);
    }
}

} // namespace dc
