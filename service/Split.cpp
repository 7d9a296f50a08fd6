#include "service/Split.h"

#include "platform/db/TransactionGuard.h"
#include "platform/hostlib/NextNumberGenerator.h"
#include "service/DataModule.h"
#include "service/QueryParams.h"
#include "service/ServiceErrors.h"
#include "service/ShareArithmetic.h"
#include "service/ShareOrigin.h"
#include "service/SplitSupport.h"
#include "shared/DataPacket.h"

#include <QDateTime>
#include <QSet>
#include <QVariantMap>

namespace dc {

namespace {

const QString Marked = QStringLiteral("IDCHECK = 'S'");

// One split request: the marked items of the module's item table, each replaced by one share
// per row of the target table (the chosen positions, or the target comandas).
class SplitWalk
{
public:
    SplitWalk(TrdmDividirConta& module, ShareOrigin origin, const QString& originLabel)
        : m_module(module), m_origin(origin), m_originLabel(originLabel),
          m_items(module.cdsItProdVend),
          m_targets(origin == ShareOrigin::Positions ? module.cdsPosicao : module.cdsComandas),
          m_numbers(module.adcDividirConta)
    {}

    // Loads the request and refuses one that names nothing to split or no target.
    void load(const QVariant& items, const QVariant& targets)
    {
        m_items.loadFromVariant(items);
        m_items.setFilter(Marked);
        m_items.setFiltered(true);
        m_targets.loadFromVariant(targets); // the comanda table takes the packet's fields
        if (m_origin == ShareOrigin::Positions) {
            m_targets.setFilter(Marked);
            m_targets.setFiltered(true);
        }
        if (m_items.recordCount() == 0)
            throw RequestRefused(QStringLiteral("Nenhum produto marcado para dividir."));
        if (m_targets.recordCount() == 0) {
            throw RequestRefused(
                m_origin == ShareOrigin::Positions
                    ? QStringLiteral("Nenhuma posição escolhida para a divisão.")
                    : QStringLiteral("Nenhuma comanda de destino para a divisão."));
        }
        refuseUnsplittableItems();
        if (m_origin == ShareOrigin::Comandas)
            refuseTargetsWithoutKeys();
    }

    // Reads the marked items as they are stored and works out every share they give.
    // `forWriting`: inside the split's transaction, the branch's other writers held off first.
    SharePlan plan(bool forWriting)
    {
        if (m_origin == ShareOrigin::Comandas)
            refuseTargetsThatDoNotExist();
        const QList<ItemAmounts> stored = checkedAmountsOfMarkedItems(m_module, forWriting);
        ShareRequest request;
        request.targets = m_targets.recordCount();
        request.exactCents = m_module.exactCents();
        qsizetype index = 0;
        for (m_items.first(); !m_items.eof(); m_items.next()) {
            const SplitItem item = currentSplitItem(m_module);
            const ItemAmounts& amounts = stored.at(index++);
            ShareItem row;
            row.NRPRODCOMVEN = item.NRPRODCOMVEN;
            row.CDARVPROD = item.CDARVPROD;
            row.NMPRODUTO = item.NMPRODUTO;
            row.QTPRODCOMVEN = amounts.quantity;
            row.VRPRECCOMVEN = amounts.price;
            row.VRDESCCOMVEN = amounts.discount;
            row.VRACRCOMVEN = amounts.surcharge;
            row.marked = true;
            request.items << row;
            m_seats << amounts.NRLUGARMESA;
        }
        m_items.first();
        m_first = currentSplitItem(m_module);
        return planShares(request);
    }

    // Writes the planned shares inside the caller's transaction; answers the refused products.
    QString write(const SharePlan& plan)
    {
        if (m_origin == ShareOrigin::Positions)
            reserveBlock(plan.targets * m_items.recordCount());

        // The writes wait for no answer: they go out together and their answers are read
        // before the next read (a number drawn, a refused item put back) and at the end.
        SentCommands sent;
        qsizetype index = 0;
        for (m_items.first(); !m_items.eof(); m_items.next()) {
            const SplitItem item = currentSplitItem(m_module);
            const ShareItemOutcome& outcome = plan.items.at(index++);
            saveSourceRows(m_module, item, sent);
            int share = outcome.firstShare;
            for (m_targets.first(); !m_targets.eof(); m_targets.next())
                insertShare(item, plan.shares.at(share++), plan.targets, sent);
            deleteSourceRows(m_module, item, sent);
            // The item's shares are written and its row gone before it goes back, so a
            // refused item comes back through the same one-item undo as ever.
            if (outcome.refused) {
                sent.finish();
                putBack(item);
            }
        }
        if (m_origin == ShareOrigin::Positions)
            raiseHeadCount(sent);
        sent.finish();
        return plan.refused;
    }

    // One row per share the plan writes for an item whose split stands: the item it comes
    // from, the comanda and seat it lands in, and its amounts.
    DataPacket sharesPacket(const SharePlan& plan)
    {
        QList<SplitItem> items;
        for (m_items.first(); !m_items.eof(); m_items.next())
            items << currentSplitItem(m_module);
        QList<RowKey> targets;
        QStringList positions;
        for (m_targets.first(); !m_targets.eof(); m_targets.next()) {
            targets << currentTarget();
            if (m_origin == ShareOrigin::Positions)
                positions << m_targets.asString(QStringLiteral("NRLUGARMESA"));
        }
        DataPacket packet(dryRunShareFields());
        for (const ShareItemOutcome& outcome : plan.items) {
            if (outcome.refused)
                continue;
            for (int k = 0; k < plan.targets; ++k) {
                const Share& share = plan.shares.at(outcome.firstShare + k);
                const RowKey& target = targets.at(k);
                const QString seat =
                    m_origin == ShareOrigin::Positions ? positions.at(k) : m_seats.at(outcome.item);
                packet.appendRow({items.at(outcome.item).NRPRODCOMVEN, target.CDFILIAL,
                                  target.NRVENDAREST, target.NRCOMANDA, seat, share.QTPRODCOMVEN,
                                  share.VRDESCCOMVEN, share.VRACRCOMVEN, share.TOTAL});
            }
        }
        return packet;
    }

    // The comanda whose items the answer lists: the first marked item's for positions; for
    // comandas the last marked item's, where the walk ended.
    SplitItem sourceComanda()
    {
        if (m_origin == ShareOrigin::Positions)
            return m_first;
        m_items.last();
        return currentSplitItem(m_module);
    }

private:
    // An item named twice would be split once and have its saved component rows dropped by
    // the second pass; amounts no till holds cannot be divided into shares that add up.
    void refuseUnsplittableItems()
    {
        QSet<QString> seen;
        for (m_items.first(); !m_items.eof(); m_items.next()) {
            const SplitItem item = currentSplitItem(m_module);
            const QString key =
                QStringList{item.CDFILIAL, item.NRVENDAREST, item.NRCOMANDA, item.NRPRODCOMVEN}
                    .join(QChar(0x1F));
            if (seen.contains(key)) {
                throw RequestRefused(QStringLiteral("O produto %1 - %2 aparece mais de uma vez no "
                                                    "pedido de divisão. Nada foi dividido.")
                                         .arg(item.CDARVPROD, item.NMPRODUTO));
            }
            seen.insert(key);
            requireHoldableAmounts(item, requestedAmounts(m_module));
        }
    }

    // Every target row names a comanda by its three keys, in the branch of the items (the
    // shares of another branch would escape the checks and the undo). A field the rows lack
    // reads as an error here too, before anything is written.
    void refuseTargetsWithoutKeys()
    {
        m_items.first();
        const QString branch = currentSplitItem(m_module).CDFILIAL;
        int row = 0;
        for (m_targets.first(); !m_targets.eof(); m_targets.next()) {
            ++row;
            const RowKey target = currentTarget();
            if (target.CDFILIAL.trimmed().isEmpty() || target.NRVENDAREST.trimmed().isEmpty() ||
                target.NRCOMANDA.trimmed().isEmpty()) {
                throw RequestRefused(QStringLiteral("A comanda de destino da linha %1 do pedido "
                                                    "está sem filial, venda ou comanda. Nada foi "
                                                    "dividido.")
                                         .arg(row));
            }
            if (target.CDFILIAL != branch) {
                throw RequestRefused(
                    QStringLiteral("A comanda de destino %1 (venda %2, filial %3) não é da filial "
                                   "%4 do produto. Nada foi dividido.")
                        .arg(target.NRCOMANDA, target.NRVENDAREST, target.CDFILIAL, branch));
            }
        }
    }

    // Read under the split's write lock: no target can go away before its shares are written.
    void refuseTargetsThatDoNotExist()
    {
        for (m_targets.first(); !m_targets.eof(); m_targets.next()) {
            const RowKey target = currentTarget();
            Statement& query = reopen(m_module.adqTargetComanda,
                                      {{QStringLiteral("CDFILIAL"), target.CDFILIAL},
                                       {QStringLiteral("NRVENDAREST"), target.NRVENDAREST},
                                       {QStringLiteral("NRCOMANDA"), target.NRCOMANDA}});
            const bool exists = query.fieldAsFloat(QStringLiteral("QTCOMANDA")) > 0;
            query.close();
            if (!exists) {
                throw RequestRefused(
                    QStringLiteral("A comanda de destino %1 (venda %2, filial %3) não existe. "
                                   "Nada foi dividido.")
                        .arg(target.NRCOMANDA, target.NRVENDAREST, target.CDFILIAL));
            }
        }
    }

    RowKey currentTarget() const
    {
        if (m_origin == ShareOrigin::Positions)
            return {m_first.CDFILIAL, m_first.NRVENDAREST, m_first.NRCOMANDA, QString()};
        return {m_targets.asString(QStringLiteral("CDFILIAL")),
                m_targets.asString(QStringLiteral("NRVENDAREST")),
                m_targets.asString(QStringLiteral("NRCOMANDA")), QString()};
    }

    // Splits among positions take one block of numbers for the whole request, and one
    // sequence number shared by every share.
    void reserveBlock(int count)
    {
        m_nextNumber = m_numbers.PrxItemComanda(m_first.CDFILIAL, m_first.NRCOMANDA, count).toInt();
        m_sequence = m_numbers.PrxItComandaVen(m_first.CDFILIAL);
    }

    // The next share's key in its comanda, with its sequence number in m_sequence.
    RowKey nextShareKey(SentCommands& sent)
    {
        RowKey key = currentTarget();
        if (m_origin == ShareOrigin::Positions) {
            key.NRPRODCOMVEN = itemNumberText(m_nextNumber++);
            return key;
        }
        // A draw reads its answer: a failure of a write sent before it is told first.
        sent.finish();
        // Into comandas every share draws from its target comanda's own numbering.
        key.NRPRODCOMVEN = m_numbers.PrxItemComanda(key.CDFILIAL, key.NRCOMANDA, 1);
        m_sequence = m_numbers.PrxItComandaVen(key.CDFILIAL);
        return key;
    }

    void insertShare(const SplitItem& item, const Share& amounts, int n, SentCommands& sent)
    {
        const RowKey key = nextShareKey(sent);
        const bool positions = m_origin == ShareOrigin::Positions;
        Statement& share = positions ? static_cast<Statement&>(m_module.acmInsItComandaVen)
                                     : static_cast<Statement&>(m_module.acmInsItComandaVenCmd);
        bindShare(share, item, key);
        share.setParam(QStringLiteral("QTPRODCOMVEN"), amounts.QTPRODCOMVEN);
        share.setParam(QStringLiteral("VRDESCCOMVEN"), amounts.VRDESCCOMVEN);
        share.setParam(QStringLiteral("DTHRINCOMVEN"), QDateTime::currentDateTime());
        share.setParam(QStringLiteral("VRACRCOMVEN"), amounts.VRACRCOMVEN);
        share.setParam(QStringLiteral("NRSEQPRODCUP"), m_sequence);
        if (positions)
            share.setParam(QStringLiteral("NRLUGARMESA"),
                           m_targets.asString(QStringLiteral("NRLUGARMESA")));
        else
            share.setParam(QStringLiteral("DSCOMANDAORI"), m_originLabel);
        sent.send(share);

        Statement& components = positions ? static_cast<Statement&>(m_module.acmInsItComandaEst)
                                          : static_cast<Statement&>(m_module.acmInsItComandaEstCmd);
        bindShare(components, item, key);
        components.setParam(QStringLiteral("NRPOSICAO"), static_cast<double>(n));
        sent.send(components);
    }

    // The share's own key, and the key of the item it comes from.
    void bindShare(Statement& statement, const SplitItem& item, const RowKey& share) const
    {
        statement.setParam(QStringLiteral("CDFILIAL"), share.CDFILIAL);
        statement.setParam(QStringLiteral("NRVENDAREST"), share.NRVENDAREST);
        statement.setParam(QStringLiteral("NRCOMANDA"), share.NRCOMANDA);
        statement.setParam(QStringLiteral("NRPRODCOMVEN"), share.NRPRODCOMVEN);
        statement.setParam(QStringLiteral("NRPRODCOMVEN_OLD"), item.NRPRODCOMVEN);
        if (m_origin == ShareOrigin::Comandas) {
            statement.setParam(QStringLiteral("CDFILIAL_OLD"), item.CDFILIAL);
            statement.setParam(QStringLiteral("NRVENDAREST_OLD"), item.NRVENDAREST);
            statement.setParam(QStringLiteral("NRCOMANDA_OLD"), item.NRCOMANDA);
        }
    }

    // An item with a share of no value goes back as it was; the rest of the split stands.
    void putBack(const SplitItem& item)
    {
        if (m_origin == ShareOrigin::Positions)
            m_module.setCancelaDivisaoItem(item.CDFILIAL, item.NRVENDAREST, item.NRCOMANDA,
                                           item.NRPRODCOMVEN);
        else
            m_module.setCancelaDivisaoItemCMD(item.CDFILIAL, item.NRVENDAREST, item.NRCOMANDA,
                                              item.NRPRODCOMVEN);
    }

    void raiseHeadCount(SentCommands& sent)
    {
        Statement& update = m_module.acmUpdNrPesMesaVen;
        update.setParam(QStringLiteral("CDFILIAL"), m_first.CDFILIAL);
        update.setParam(QStringLiteral("NRVENDAREST"), m_first.NRVENDAREST);
        update.setParam(QStringLiteral("NRCOMANDA"), m_first.NRCOMANDA);
        sent.send(update);
    }

    TrdmDividirConta& m_module;
    const ShareOrigin m_origin;
    const QString m_originLabel;
    MemoryTable& m_items;
    MemoryTable& m_targets;
    // The split draws its numbers straight from the generator, so a failure there is the
    // database's own and ends the split like any other.
    TdtmPimProxCodigo m_numbers;
    SplitItem m_first;
    QStringList m_seats; // of the marked items as stored, in request order
    int m_nextNumber = 0;
    QString m_sequence;
};

QVariant split(ShareOrigin origin, const QVariant& items, const QVariant& targets,
               const QString& originLabel)
{
    if (rdmDividirConta == nullptr)
        return moduleNotStartedText();
    TrdmDividirConta& module = *rdmDividirConta;
    try {
        SplitWalk walk(module, origin, originLabel);
        walk.load(items, targets);
        TransactionGuard transaction(module.adcDividirConta);
        const QString refused = walk.write(walk.plan(true));
        transaction.commit();
        const SplitItem source = walk.sourceComanda();
        return splitResult(
            module.getItProdVend(source.CDFILIAL, source.NRVENDAREST, source.NRCOMANDA), refused);
    } catch (const std::exception& error) {
        return module.failureAnswer(error);
    }
}

QVariant dryRun(ShareOrigin origin, const QVariant& items, const QVariant& targets)
{
    if (rdmDividirConta == nullptr)
        return moduleNotStartedText();
    TrdmDividirConta& module = *rdmDividirConta;
    try {
        SplitWalk walk(module, origin, QString());
        walk.load(items, targets);
        const SharePlan plan = walk.plan(false);
        return QVariantMap{{QStringLiteral("shares"), walk.sharesPacket(plan).toVariant()},
                           {QStringLiteral("refused"), plan.refused}};
    } catch (const std::exception& error) {
        // Nothing was written, so there is nothing to roll back.
        return module.errorText(error);
    }
}

} // namespace

QVariant setDividirConta(const QVariant& items, const QVariant& positions)
{
    return split(ShareOrigin::Positions, items, positions, QString());
}

QVariant setDividirContaCMD(const QVariant& items, const QVariant& targets,
                            const QString& originLabel)
{
    return split(ShareOrigin::Comandas, items, targets, originLabel);
}

FieldList dryRunShareFields()
{
    return {FieldDef::text(QStringLiteral("NRPRODCOMVEN"), 6),
            FieldDef::text(QStringLiteral("CDFILIAL"), 4),
            FieldDef::text(QStringLiteral("NRVENDAREST"), 10),
            FieldDef::text(QStringLiteral("NRCOMANDA"), 10),
            FieldDef::text(QStringLiteral("NRLUGARMESA"), 3),
            FieldDef::number(QStringLiteral("QTPRODCOMVEN")),
            FieldDef::number(QStringLiteral("VRDESCCOMVEN")),
            FieldDef::number(QStringLiteral("VRACRCOMVEN")),
            FieldDef::number(QStringLiteral("TOTAL"))};
}

QVariant dryRunDividirConta(const QVariant& items, const QVariant& positions)
{
    return dryRun(ShareOrigin::Positions, items, positions);
}

QVariant dryRunDividirContaCMD(const QVariant& items, const QVariant& targets)
{
    return dryRun(ShareOrigin::Comandas, items, targets);
}

} // namespace dc
