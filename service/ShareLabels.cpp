/*
 * Turns the rows of adqShareOrigins into per-share labels for one comanda. getShareLabels reads
 * the rows on the module's connection and passes them to labelShares. labelShares groups sibling
 * shares by the item they were split from, orders each group with writtenBefore, numbers the
 * members and keeps labels only for shares in the asked comanda. Any failure to read yields an
 * empty map.
 */
#include "service/ShareLabels.h"

#include "service/DataModule.h"
#include "service/QueryParams.h"
#include "service/StatementCatalogue.h"

#include <algorithm>

namespace dc {

namespace {

// The sequence numbers are numbers kept as text: "10" comes after "9".
bool writtenBefore(const ShareOriginRow& a, const ShareOriginRow& b)
{
    bool aNumber = false;
    bool bNumber = false;
    const qlonglong aSequence = a.NRSEQPRODCUP.toLongLong(&aNumber);
    const qlonglong bSequence = b.NRSEQPRODCUP.toLongLong(&bNumber);
    // Numeric order applies only when both values parse and differ, so "9" and "10" give 9 < 10.
    // Equal or unparsable values fall through to text order of the comanda, then of the item
    // number.
    if (aNumber && bNumber && aSequence != bSequence)
        return aSequence < bSequence;
    if (a.NRCOMANDA != b.NRCOMANDA)
        return a.NRCOMANDA < b.NRCOMANDA;
    return a.NRPRODCOMVEN < b.NRPRODCOMVEN;
}

} // namespace

QHash<QString, ShareLabel> labelShares(const QList<ShareOriginRow>& rows, const QString& NRCOMANDA)
{
    // Siblings by origin: the item a split among positions divided inside this comanda, or
    // the item of a comanda a split into comandas divided.
    QHash<QString, QList<ShareOriginRow>> groups;
    for (const ShareOriginRow& row : rows) {
        QString key;
        // A comanda origin takes precedence over a position origin, and the C| and P| prefixes
        // keep the two kinds apart when their numbers coincide. Position splits only count rows of
        // this comanda, while comanda splits keep siblings from any comanda.
        if (!row.NRCOMANDAORI.isEmpty())
            key = QStringLiteral("C|") + row.NRCOMANDAORI + QLatin1Char('|') + row.NRPRODCOMORI;
        else if (!row.NRPRODORIG.isEmpty() && row.NRCOMANDA == NRCOMANDA)
            key = QStringLiteral("P|") + row.NRPRODORIG;
        else
            continue;
        groups[key] << row;
    }

    QHash<QString, ShareLabel> labels;
    for (QList<ShareOriginRow>& siblings : groups) {
        std::sort(siblings.begin(), siblings.end(), writtenBefore);
        const int parts = static_cast<int>(siblings.size());
        for (int i = 0; i < parts; ++i) {
            const ShareOriginRow& row = siblings.at(i);
            // Parts are counted over the whole group. A share here from a three-way split into
            // comandas can therefore read part 2 of 3 while its siblings lie elsewhere, and only
            // this comanda's rows get labels.
            if (row.NRCOMANDA != NRCOMANDA)
                continue;
            ShareLabel label;
            label.part = i + 1;
            label.parts = parts;
            if (row.NRCOMANDAORI.isEmpty()) {
                label.sourceItem = row.NRPRODORIG;
            } else {
                label.sourceItem = row.NRPRODCOMORI;
                // fromComanda stays empty for a split made inside this comanda. Otherwise it takes
                // DSCOMANDAORI, or the origin's number when that description is empty.
                if (row.NRCOMANDAORI != NRCOMANDA)
                    label.fromComanda =
                        row.DSCOMANDAORI.isEmpty() ? row.NRCOMANDAORI : row.DSCOMANDAORI;
            }
            // QHash::insert replaces, so an NRPRODCOMVEN found in two groups keeps the label of
            // whichever group is visited last.
            labels.insert(row.NRPRODCOMVEN, label);
        }
    }
    return labels;
}

QHash<QString, ShareLabel> getShareLabels(const QString& CDFILIAL, const QString& NRVENDAREST,
                                          const QString& NRCOMANDA)
{
    if (rdmDividirConta == nullptr || !rdmDividirConta->adcDividirConta.isOpen())
        return {};
    try {
        Connection& connection = rdmDividirConta->adcDividirConta;
        const StatementDef& def = findStatementDef(QStringLiteral("adqShareOrigins"));
        // Read once per confirm, undo or start-up: not worth a member of the data module.
        Statement query(def.name, def.kind, engineLines(def, connection.dialect()), def.params);
        query.setConnection(&connection);
        reopen(query, {{QStringLiteral("CDFILIAL"), CDFILIAL},
                       {QStringLiteral("NRVENDAREST"), NRVENDAREST},
                       {QStringLiteral("NRCOMANDA"), NRCOMANDA}});
        QList<ShareOriginRow> rows;
        for (query.first(); !query.eof(); query.next()) {
            rows << ShareOriginRow{query.fieldAsString(QStringLiteral("NRCOMANDA")),
                                   query.fieldAsString(QStringLiteral("NRPRODCOMVEN")),
                                   query.fieldAsString(QStringLiteral("NRSEQPRODCUP")),
                                   query.fieldAsString(QStringLiteral("NRPRODORIG")),
                                   query.fieldAsString(QStringLiteral("NRCOMANDAORI")),
                                   query.fieldAsString(QStringLiteral("DSCOMANDAORI")),
                                   query.fieldAsString(QStringLiteral("NRPRODCOMORI"))};
        }
        query.close();
        return labelShares(rows, NRCOMANDA);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace dc
