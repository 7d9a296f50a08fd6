/*
 * Builds a sale in the database, records each item as it was written, and checks later states
 * against that record. The constructor inserts the products, the two sales with their comandas,
 * and `count` items, each with zero to two component rows. It then reads the components back into
 * the ledger. inspect reads the item rows, the saved copies and both component tables, and matches
 * each row to one ledger item as whole or split. Any row that no item claims is reported.
 * integrity and saleRows take static snapshots of the file for use between kills and after the
 * final undo.
 */
#include "SaleLedger.h"

#include "platform/db/Connection.h"
#include "tests/support/ItemRows.h"
#include "tests/support/TemporaryDatabase.h"

#include <QMap>

#include <cmath>

namespace dc::test {

namespace {

// One ITCOMANDAVEN row as inspect reads it: split holds IDDIVIDECONTA, and each origin field is ''
// when the column is NULL, because the query wraps it in IFNULL.
struct ItemRow
{
    QString sale, comanda, number, split, originItem, originComanda, originComandaItem;
    double quantity = 0, discount = 0, surcharge = 0;
};

// Each line from TemporaryDatabase::rows is split on '|' into its columns, so every caller indexes
// columns in the order of its SELECT list.
QList<QStringList> table(Connection& connection, const QString& sql)
{
    QList<QStringList> out;
    for (const QString& line : TemporaryDatabase::rows(connection, sql))
        out << line.split(QLatin1Char('|'));
    return out;
}

// Component rows by "sale/comanda/item", each row past its keys.
QMap<QString, QStringList> componentsByItem(Connection& connection, const QString& table_)
{
    // The key is the three item columns joined with '/', and the value lists that item's component
    // rows, one joined line each.
    QMap<QString, QStringList> map;
    for (const QStringList& row :
         table(connection, QStringLiteral("SELECT NRVENDAREST || '/' || NRCOMANDA || '/' || "
                                          "NRPRODCOMVEN, CDPRODUTO, QTPROCOMEST, VRPRECCOMEST, "
                                          "VRDESITCOMEST, TXPRODCOMVENEST, DSOBSPEDDIGEST FROM %1")
                               .arg(table_)))
        map[row.first()] << row.mid(1).join(QLatin1Char('|'));
    // Sorting lets a list compare equal with == whatever order SQLite returned the rows in.
    for (QStringList& rows : map)
        rows.sort();
    return map;
}

// The product code is the first field of each component line, because CDPRODUTO comes first after
// the key in componentsByItem's SELECT. The codes are sorted so that two items with the same
// products compare equal.
QStringList productsOf(const QStringList& components)
{
    QStringList products;
    for (const QString& line : components)
        products << line.section(QLatin1Char('|'), 0, 0);
    products.sort();
    return products;
}

// The tolerance is 1e-9 relative to b, with a floor of 1e-9 absolute. For b = 0.33 the sum may
// differ by 1e-9, and for b = 3 by 3e-9. This absorbs rounding when shares such as thirds are
// added back up.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

} // namespace

SaleLedger::SaleLedger(Connection& connection, int count)
{
    // These rows must go in before any item row, because the items and their components name these
    // products, sales and comandas.
    const QStringList setup = {
        "INSERT INTO PRODUTO VALUES ('0000000001', '1001', 'Picanha', 'S')",
        "INSERT INTO PRODUTO VALUES ('0000000002', '1002', 'Cerveja', 'S')",
        "INSERT INTO PRODUTO VALUES ('0000000003', '1003', 'Farofa', 'N')",
        "INSERT INTO PRODUTO VALUES ('0000000004', '1004', 'Arroz', 'N')",
        "INSERT INTO VENDAREST VALUES ('0001', '0000000001', '01', 2, 4)",
        "INSERT INTO VENDAREST VALUES ('0001', '0000000002', '01', 2, 4)",
        "INSERT INTO COMANDAVEN VALUES ('0001', '0000000001', '0000000101', '0000000012', '1')",
        "INSERT INTO COMANDAVEN VALUES ('0001', '0000000002', '0000000201', '0000000021', '1')",
    };
    for (const QString& sql : setup)
        connection.execDirect(sql);

    // The arrays have 6, 5, 4 and 5 entries, so the values cycle at different rates. For example,
    // i = 5 gives quantity 0.7, price 3.00, discount 0.10, surcharge 0, position "03", product
    // 0000000002 and two component rows.
    const double quantities[] = {1, 2, 0.5, 3, 1.25, 0.7};
    const double prices[] = {3.00, 7.50, 12.90, 1.99, 25.00};
    const double discounts[] = {0, 0.10, 0.33, 0};
    const double surcharges[] = {0, 0.05, 0, 0.17, 0};
    for (int i = 0; i < count; ++i) {
        LedgerItem item;
        // The number is zero-padded to six digits, so i = 0 becomes "000001" and keys sort in item
        // order.
        item.number = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        item.quantity = quantities[i % 6];
        item.discount = discounts[i % 4];
        item.surcharge = surcharges[i % 5];
        ItemSpec row{.number = item.number,
                     .quantity = item.quantity,
                     .price = prices[i % 5],
                     .discount = item.discount,
                     .surcharge = item.surcharge,
                     .position = QStringLiteral("%1").arg(i % 3 + 1, 2, 10, QLatin1Char('0')),
                     .product =
                         i % 2 == 0 ? QStringLiteral("0000000001") : QStringLiteral("0000000002")};
        connection.execDirect(itemInsert(Sale, Comanda, row));
        // Item i gets i % 3 component rows. Row c uses product 000000000(3 + c) and quantity c +
        // 1, and only the first row carries a discount of 0.1.
        for (int c = 0; c < i % 3; ++c) {
            connection.execDirect(
                QStringLiteral("INSERT INTO ITCOMANDAEST VALUES ('0001', '0000000001', "
                               "'0000000101', '%1', '000000000%2', %3, 1.5, %4, 'acomp', '')")
                    .arg(item.number)
                    .arg(3 + c)
                    .arg(c + 1)
                    .arg(c == 0 ? QStringLiteral("0.1") : QStringLiteral("0")));
        }
        m_items << item;
    }
    // The components are read back from the database rather than built here, so inspect later
    // compares text in the form SQLite prints it, e.g. for 1.5.
    const QMap<QString, QStringList> components = componentsByItem(connection, "ITCOMANDAEST");
    for (LedgerItem& item : m_items) {
        item.components =
            components.value(QStringLiteral("%1/%2/%3").arg(Sale, Comanda, item.number));
        item.products = productsOf(item.components);
    }
}

SaleLedger::Inspection SaleLedger::inspect(Connection& connection) const
{
    Inspection result;
    auto problem = [&](const QString& text) { result.problems << text; };

    // Every item row is read, so rows of the other sale's comanda are checked too.
    QList<ItemRow> rows;
    for (const QStringList& r : table(
             connection,
             "SELECT NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, IDDIVIDECONTA, IFNULL(NRPRODORIG, ''), "
             "IFNULL(NRCOMANDAORI, ''), IFNULL(NRPRODCOMORI, ''), QTPRODCOMVEN, VRDESCCOMVEN, "
             "VRACRCOMVEN FROM ITCOMANDAVEN")) {
        rows << ItemRow{
            r[0],           r[1], r[2], r[3], r[4], r[5], r[6], r[7].toDouble(), r[8].toDouble(),
            r[9].toDouble()};
    }
    // The saved copies in ITCMDVENORIG are keyed like components and hold quantity, discount and
    // surcharge, in the same order that inspect compares them.
    QMap<QString, QList<double>> saved;
    for (const QStringList& r :
         table(connection, "SELECT NRVENDAREST || '/' || NRCOMANDA || '/' || NRPRODCOMVEN, "
                           "QTPRODCOMVEN, VRDESCCOMVEN, VRACRCOMVEN FROM ITCMDVENORIG"))
        saved[r[0]] = {r[1].toDouble(), r[2].toDouble(), r[3].toDouble()};
    const QMap<QString, QStringList> components = componentsByItem(connection, "ITCOMANDAEST");
    const QMap<QString, QStringList> savedComponents = componentsByItem(connection, "ITCMDESTORIG");

    // claimed marks the item rows matched to some ledger item. claimedComponents and claimedSaved
    // collect matched keys, and whatever is left unmatched at the end is reported as belonging to
    // no item.
    QList<bool> claimed(rows.size(), false);
    QStringList claimedComponents;
    QStringList claimedSaved;
    for (const LedgerItem& item : m_items) {
        const QString key = QStringLiteral("%1/%2/%3").arg(Sale, Comanda, item.number);
        const QString name = QStringLiteral("item %1: ").arg(item.number);
        // own is the item's own row, if it is still there. shares are the rows marked 'S' whose
        // origin names this item, either by NRPRODORIG in the same comanda or by NRCOMANDAORI and
        // NRPRODCOMORI from any sale.
        int own = -1;
        QList<int> shares;
        for (int i = 0; i < rows.size(); ++i) {
            const ItemRow& r = rows[i];
            if (r.sale == Sale && r.comanda == Comanda && r.number == item.number)
                own = i;
            const bool byPosition =
                r.sale == Sale && r.comanda == Comanda && r.originItem == item.number;
            const bool byComanda = r.originComanda == Comanda && r.originComandaItem == item.number;
            if (r.split == QLatin1String("S") && (byPosition || byComanda))
                shares << i;
        }
        if (own >= 0) {
            claimed[own] = true;
            claimedComponents << key;
            const ItemRow& r = rows[own];
            // A whole item must be untouched, so its values are compared exactly rather than with
            // near. Leftover shares are still claimed below, so they are not reported a second
            // time as orphans.
            if (r.split != QLatin1String("N") || r.quantity != item.quantity ||
                r.discount != item.discount || r.surcharge != item.surcharge)
                problem(name + QStringLiteral("its row changed (%1 %2 %3 %4)")
                                   .arg(r.split)
                                   .arg(r.quantity)
                                   .arg(r.discount)
                                   .arg(r.surcharge));
            if (components.value(key) != item.components)
                problem(name + QStringLiteral("component rows changed: ") +
                        components.value(key).join(QLatin1String(", ")));
            if (saved.contains(key) || savedComponents.contains(key))
                problem(name + QStringLiteral("whole, yet saved rows remain"));
            if (!shares.isEmpty())
                problem(name + QStringLiteral("whole, yet %1 shares remain").arg(shares.size()));
            for (int s : shares)
                claimed[s] = true;
            result.whole << item.number;
            continue;
        }
        // The key is claimed before the saved copy is checked, so a missing or changed copy is
        // reported once here and never again as an orphan.
        claimedSaved << key;
        if (!saved.contains(key)) {
            problem(name + QStringLiteral("gone without a saved row"));
            continue;
        }
        const QList<double> copy = saved.value(key);
        if (copy != QList<double>{item.quantity, item.discount, item.surcharge})
            problem(name + QStringLiteral("saved row changed"));
        if (savedComponents.value(key) != item.components)
            problem(name + QStringLiteral("saved component rows differ: ") +
                    savedComponents.value(key).join(QLatin1String(", ")));
        if (shares.isEmpty()) {
            problem(name + QStringLiteral("saved, but no share holds it"));
            continue;
        }
        // q, d and a add up the shares' quantity, discount and surcharge. For example, two shares
        // of 0.5 must sum to an item quantity of 1.
        double q = 0, d = 0, a = 0;
        for (int s : shares) {
            const ItemRow& r = rows[s];
            claimed[s] = true;
            q += r.quantity;
            d += r.discount;
            a += r.surcharge;
            const QString shareKey = QStringLiteral("%1/%2/%3").arg(r.sale, r.comanda, r.number);
            claimedComponents << shareKey;
            // Only the product codes of a share's components are compared with the item's, not
            // their quantities or values.
            if (productsOf(components.value(shareKey)) != item.products)
                problem(name + QStringLiteral("share %1 lacks component rows").arg(shareKey));
        }
        if (!near(q, item.quantity) || !near(d, item.discount) || !near(a, item.surcharge))
            problem(name + QStringLiteral("shares add up to %1 %2 %3, not %4 %5 %6")
                               .arg(q, 0, 'g', 17)
                               .arg(d, 0, 'g', 17)
                               .arg(a, 0, 'g', 17)
                               .arg(item.quantity)
                               .arg(item.discount)
                               .arg(item.surcharge));
        result.split << item.number;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (!claimed[i])
            problem(QStringLiteral("row %1/%2/%3 belongs to no item")
                        .arg(rows[i].sale, rows[i].comanda, rows[i].number));
    }
    for (const QString& key : components.keys()) {
        if (!claimedComponents.contains(key))
            problem(QStringLiteral("component rows of %1 belong to no item row").arg(key));
    }
    // The two key lists are concatenated, so a key that is unclaimed in both saved tables is
    // reported twice.
    for (const QString& key : saved.keys() + savedComponents.keys()) {
        if (!claimedSaved.contains(key))
            problem(QStringLiteral("saved rows of %1 belong to no split item").arg(key));
    }
    return result;
}

QString SaleLedger::integrity(Connection& connection)
{
    return TemporaryDatabase::rows(connection, "PRAGMA integrity_check").join(QLatin1Char('\n'));
}

QString SaleLedger::saleRows(Connection& connection)
{
    QStringList lines;
    // Each table's rows are sorted and headed by "== name" with every column included, so two
    // snapshots compare equal when the contents match, whatever the row order.
    for (const char* tableName : {"ITCOMANDAVEN", "ITCOMANDAEST", "ITCMDVENORIG", "ITCMDESTORIG"}) {
        QStringList rows = TemporaryDatabase::rows(
            connection, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tableName)));
        rows.sort();
        lines << QStringLiteral("== %1").arg(QLatin1String(tableName)) << rows;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace dc::test
