/*
 * Explains a refused whole-comanda undo by summing, per source item, the quantity of its saved
 * rows and of its shares, under the same kind rules the undo itself uses. getUndoMismatch first
 * asks whether the comanda holds both kinds, then addSavedRows and addShares add into one map and
 * into the answer's two totals. Items whose two sums differ are kept in the map's key order.
 * Nothing is written, and any exception yields no answer.
 */
#include "service/UndoMismatch.h"

#include "service/DataModule.h"
#include "service/QueryParams.h"
#include "service/ShareKinds.h"
#include "service/StatementCatalogue.h"
#include "service/Undo.h"

#include <QMap>

#include <utility>

namespace dc {

namespace {

// The flag value that IDPARTECOMANDA and IDPARTEPOSICAO hold when a saved row's shares are of that
// kind.
const QString Yes = QStringLiteral("S");

// Keys in item order, those received from other comandas after this comanda's own.
QString ownKey(const QString& item)
{
    // The map orders keys as text, so "0|" keys come before every "1|" key; items also sort as
    // text, so "10" comes before "9".
    return QStringLiteral("0|") + item;
}

QString receivedKey(const QString& comanda, const QString& item)
{
    // The sending comanda is part of the key, so the same item number received from two comandas
    // stays as two entries, each apart from the comanda's own item.
    return QStringLiteral("1|") + comanda + QLatin1Char('|') + item;
}

bool holdsBothKinds(TrdmDividirConta& module, const QString& CDFILIAL, const QString& NRVENDAREST,
                    const QString& NRCOMANDA)
{
    const ShareKinds held = shareKindsOf(module, CDFILIAL, NRVENDAREST, NRCOMANDA);
    return held.positions && held.comandas;
}

// The saved rows the undo answers for: all of them, or on a comanda holding both kinds those
// whose shares are of its kind and those no share comes from any more.
void addSavedRows(QMap<QString, ItemMismatch>& sums, UndoMismatch& answer, TrdmDividirConta& module,
                  ShareOrigin origin, bool bothKinds, const QString& CDFILIAL,
                  const QString& NRVENDAREST, const QString& NRCOMANDA)
{
    Statement& saved =
        reopen(module.adqSavedRowKinds, {{QStringLiteral("P_CDFILIAL"), CDFILIAL},
                                         {QStringLiteral("P_NRVENDAREST"), NRVENDAREST},
                                         {QStringLiteral("P_NRCOMANDA"), NRCOMANDA}});
    for (saved.first(); !saved.eof(); saved.next()) {
        // A row flagged for comandas counts only as that kind; a row flagged for neither belongs
        // to neither kind and is kept by both undos.
        const bool fromComandas = saved.fieldAsString(QStringLiteral("IDPARTECOMANDA")) == Yes;
        const bool fromPositions =
            !fromComandas && saved.fieldAsString(QStringLiteral("IDPARTEPOSICAO")) == Yes;
        const bool mine = origin == ShareOrigin::Comandas ? fromComandas : fromPositions;
        // Without both kinds, every saved row is summed, matching the undo's check on all saved
        // rows.
        if (bothKinds && !mine && (fromComandas || fromPositions))
            continue;
        const QString item = saved.fieldAsString(QStringLiteral("NRPRODCOMVEN"));
        const double quantity = saved.fieldAsFloat(QStringLiteral("QTPRODCOMVEN"));
        // Saved rows are always filed under the own key, so a received share never meets a saved
        // row here and shows up with shares above zero against a saved sum of 0.
        ItemMismatch& sum = sums[ownKey(item)];
        sum.item = item;
        sum.saved += quantity;
        // Marks that the item has a saved row, even when its quantities sum to zero.
        sum.savedRow = true;
        answer.saved += quantity;
    }
    saved.close();
}

void addShares(QMap<QString, ItemMismatch>& sums, UndoMismatch& answer, TrdmDividirConta& module,
               ShareOrigin origin, bool bothKinds, const QString& CDFILIAL,
               const QString& NRVENDAREST, const QString& NRCOMANDA)
{
    Connection& connection = module.adcDividirConta;
    // Built from the catalogue definition with this engine's lines, as a local statement that is
    // closed below and dropped on return.
    const StatementDef& def = findStatementDef(QStringLiteral("adqUndoShares"));
    // Read only after a refused undo: not worth a member of the data module.
    Statement query(def.name, def.kind, engineLines(def, connection.dialect()), def.params);
    query.setConnection(&connection);
    reopen(query, {{QStringLiteral("P_CDFILIAL"), CDFILIAL},
                   {QStringLiteral("P_NRVENDAREST"), NRVENDAREST},
                   {QStringLiteral("P_NRCOMANDA"), NRCOMANDA}});
    for (query.first(); !query.eof(); query.next()) {
        const QString sentFrom = query.fieldAsString(QStringLiteral("NRCOMANDAORI"));
        const QString sourceItem = query.fieldAsString(QStringLiteral("NRPRODCOMORI"));
        const bool here = query.fieldAsString(QStringLiteral("NRVENDAREST")) == NRVENDAREST &&
                          query.fieldAsString(QStringLiteral("NRCOMANDA")) == NRCOMANDA;
        QString item;
        QString fromComanda;
        // Shares lying in other comandas count too, keyed by their source item NRPRODCOMORI.
        if (origin == ShareOrigin::Comandas) {
            // Every share a split into comandas sent from this comanda, wherever it lies.
            if (sentFrom != NRCOMANDA)
                continue;
            item = sourceItem;
        } else {
            // Every share in the comanda; with both kinds there, only those among positions.
            if (!here || (bothKinds && !sentFrom.isEmpty()))
                continue;
            item = query.fieldAsString(QStringLiteral("NRPRODORIG"));
            // For example, NRPRODORIG empty and NRCOMANDAORI "12" on comanda "7" with no
            // DSCOMANDAORI gives the key "1|12|" followed by NRPRODCOMORI.
            if (item.isEmpty() && !sentFrom.isEmpty()) {
                item = sourceItem;
                if (sentFrom != NRCOMANDA) {
                    const QString label = query.fieldAsString(QStringLiteral("DSCOMANDAORI"));
                    fromComanda = label.isEmpty() ? sentFrom : label;
                }
            }
            // The last choice is the share's own item number.
            if (item.isEmpty())
                item = query.fieldAsString(QStringLiteral("NRPRODCOMVEN"));
        }
        const QString key = fromComanda.isEmpty() ? ownKey(item) : receivedKey(fromComanda, item);
        const double quantity = query.fieldAsFloat(QStringLiteral("QTPRODCOMVEN"));
        ItemMismatch& sum = sums[key];
        sum.item = item;
        sum.fromComanda = fromComanda;
        sum.shares += quantity;
        answer.shares += quantity;
    }
    query.close();
}

} // namespace

std::optional<UndoMismatch> getUndoMismatch(ShareOrigin origin, const QString& CDFILIAL,
                                            const QString& NRVENDAREST, const QString& NRCOMANDA)
{
    // With no module or a closed connection there is nothing to read from, so the answer is empty
    // rather than an error.
    if (rdmDividirConta == nullptr || !rdmDividirConta->adcDividirConta.isOpen())
        return std::nullopt;
    TrdmDividirConta& module = *rdmDividirConta;
    try {
        const bool bothKinds = holdsBothKinds(module, CDFILIAL, NRVENDAREST, NRCOMANDA);
        UndoMismatch answer;
        QMap<QString, ItemMismatch> sums;
        addSavedRows(sums, answer, module, origin, bothKinds, CDFILIAL, NRVENDAREST, NRCOMANDA);
        addShares(sums, answer, module, origin, bothKinds, CDFILIAL, NRVENDAREST, NRCOMANDA);
        // Items whose sums match within sameSummedQuantity's relative margin are dropped; the rest
        // keep key order.
        for (const ItemMismatch& sum : std::as_const(sums))
            if (!sameSummedQuantity(sum.shares, sum.saved))
                answer.items << sum;
        return answer;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace dc
