/*
 * Builds and resets the SQLite database that the split benchmarks run against. buildSaleFixture
 * creates the schema through the product's Connection, then reopens the file with a raw handle
 * from openDurable. In one immediate transaction it adds the counter table, seven products and,
 * for each split case, a sale, a comanda, a counter row and its items with their components,
 * written through ItemWriter. addUnrelatedItems pads an existing file with other sales' rows while
 * journaling is off, and copyDatabase clones a closed file. resetStateSql and settleLog put a
 * case's counters back and checkpoint the log between timed calls; failures throw
 * std::runtime_error carrying SQLite's message.
 */
#include "SaleFixture.h"

#include "db/SaleSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/engine/SqliteEngine.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace dc::bench {

namespace {

// The generator's counter table exactly as it creates it on SQLite: created here so that
// no timed split pays for (or is re-prepared by) its creation.
const char CounterTable[] = "CREATE TABLE IF NOT EXISTS PIMPROXCODIGO (\n"
                            "    COUNTER_NAME VARCHAR(20) NOT NULL,\n"
                            "    CDFILIAL     VARCHAR(10) NOT NULL,\n"
                            "    COUNTER_KEY  VARCHAR(20) NOT NULL,\n"
                            "    LAST_NUMBER  BIGINT      NOT NULL,\n"
                            "    PRIMARY KEY (COUNTER_NAME, CDFILIAL, COUNTER_KEY)\n"
                            ")";

// Only ?1 to ?9 vary; ?7 is bound once and fills both VRPRECCOMVEN and VRPRECCLCOMVEN, and every
// other column is a literal.
const char ItemInsert[] =
    "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, "
    "QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, NRLUGARMESA, "
    "DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, NRSEQPRODCOM, NRSEQPRODCUP, "
    "CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, "
    "IDORIGPEDCMD, IDDIVIDECONTA, NRPEDIDOPIM) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
    "'Sem cebola', '1', ?8, '01', '2026-12-12T19:00:00.000', 'S', '01', ?9, '', '0000000001', "
    "'0001', ?7, '', '0007', '', '', 'C', 'N', 1)";

const char ComponentInsert[] =
    "INSERT INTO ITCOMANDAEST (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, CDPRODUTO, "
    "QTPROCOMEST, VRPRECCOMEST, VRDESITCOMEST, TXPRODCOMVENEST, DSOBSPEDDIGEST) "
    "VALUES (?1, ?2, ?3, ?4, ?5, 3, 0.5, 0.10, 'Arroz', '')";

// Appends SQLite's last error for the handle, or "no handle" when an open left it null.
[[noreturn]] void fail(sqlite3* handle, const std::string& what)
{
    throw std::runtime_error(what + ": " + (handle ? sqlite3_errmsg(handle) : "no handle"));
}

sqlite3_stmt* prepare(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    // A length of -1 makes SQLite read the SQL up to its terminating NUL; a failed prepare throws
    // with the full SQL text.
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK)
        fail(handle, std::string("prepare ") + sql);
    return statement;
}

void bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as productFor's result or
    // a converted literal may die right after the bind.
    sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

void stepDone(sqlite3* handle, sqlite3_stmt* statement)
{
    // Any result other than SQLITE_DONE throws, a returned row included; the reset lets the same
    // statement be stepped again with fresh bindings.
    if (sqlite3_step(statement) != SQLITE_DONE)
        fail(handle, "step");
    sqlite3_reset(statement);
}

// Inserts one item row and its components; amounts are the benchmark's fixed ones.
class ItemWriter
{
public:
    // Both statements are prepared once per writer and reused for every row, so the writer must be
    // destroyed before its handle is closed.
    explicit ItemWriter(sqlite3* handle)
        : m_handle(handle), m_item(prepare(handle, ItemInsert)),
          m_component(prepare(handle, ComponentInsert))
    {}
    ~ItemWriter()
    {
        sqlite3_finalize(m_item);
        sqlite3_finalize(m_component);
    }
    ItemWriter(const ItemWriter&) = delete;
    ItemWriter& operator=(const ItemWriter&) = delete;

    void write(const QByteArray& sale, const QByteArray& comanda, const QByteArray& number,
               const QByteArray& product, int components)
    {
        bindText(m_item, 1, Branch);
        bindText(m_item, 2, sale);
        bindText(m_item, 3, comanda);
        bindText(m_item, 4, number);
        bindText(m_item, 5, product);
        sqlite3_bind_double(m_item, 6, ItemQuantity);
        sqlite3_bind_double(m_item, 7, ItemPrice);
        sqlite3_bind_double(m_item, 8, ItemDiscount);
        sqlite3_bind_double(m_item, 9, ItemSurcharge);
        stepDone(m_handle, m_item);
        for (int c = 0; c < components; ++c) {
            bindText(m_component, 1, Branch);
            bindText(m_component, 2, sale);
            bindText(m_component, 3, comanda);
            bindText(m_component, 4, number);
            // The first component of an item gets product 0000000030 and any later one 0000000031,
            // so ComponentsPerItem of 2 gives one of each; zero components writes none.
            bindText(m_component, 5, c == 0 ? "0000000030" : "0000000031");
            stepDone(m_handle, m_component);
        }
    }

private:
    sqlite3* m_handle;
    sqlite3_stmt* m_item;
    sqlite3_stmt* m_component;
};

QByteArray productFor(int index)
{
    // Cycles through products 1 to 5: index 7 gives 1 + 7 % 5 = 3, which becomes "0000000003".
    return QStringLiteral("%1").arg(1 + index % 5, 10, 10, QLatin1Char('0')).toLatin1();
}

} // namespace

const QList<SplitCase>& splitCases()
{
    // Built on the first call and shared afterwards; each entry is items, positions, sale,
    // comanda.
    static const QList<SplitCase> cases{
        {1, 2, QStringLiteral("0000000001"), QStringLiteral("0000000101")},
        {10, 4, QStringLiteral("0000000002"), QStringLiteral("0000000201")},
        {50, 10, QStringLiteral("0000000003"), QStringLiteral("0000000301")},
        {100, 20, QStringLiteral("0000000004"), QStringLiteral("0000000401")},
    };
    return cases;
}

QString itemNumber(int index)
{
    // Width 6 is a minimum: 42 gives "000042", while an index above 999999 gets more digits.
    return QStringLiteral("%1").arg(index, 6, 10, QLatin1Char('0'));
}

sqlite3* openDurable(const QString& path)
{
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, which must be closed; a null handle means SQLite
        // could not allocate one.
        const std::string text = handle ? sqlite3_errmsg(handle) : "out of memory";
        sqlite3_close(handle);
        throw std::runtime_error("open " + path.toStdString() + ": " + text);
    }
    // Waits up to 5000 ms on a locked database instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(handle, 5000);
    execOrThrow(handle, "PRAGMA journal_mode=WAL");
    execOrThrow(handle, "PRAGMA synchronous=FULL");
    execOrThrow(handle, "PRAGMA foreign_keys=ON");
    registerSqliteFunctions(handle);
    return handle;
}

void closeHandle(sqlite3* handle)
{
    // close_v2 defers the real close until every statement on the handle is finalized.
    sqlite3_close_v2(handle);
}

void execOrThrow(sqlite3* handle, const char* sql)
{
    char* message = nullptr;
    // sqlite3_exec runs every statement in the text, so multi-statement strings such as
    // resetStateSql's work here.
    if (sqlite3_exec(handle, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(std::string(sql) + ": " + text);
    }
}

void buildSaleFixture(const QString& path)
{
    {
        // The schema as the product creates it, through its own connection.
        Connection creator;
        // The product's connection is closed at the end of this block, before the raw handle opens
        // the same file.
        creator.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path);
        creator.open();
        createSaleSchema(creator);
        creator.close();
    }
    sqlite3* handle = openDurable(path);
    // BEGIN IMMEDIATE takes the write lock up front, and the whole fixture goes into one
    // transaction, so there is a single sync at COMMIT.
    execOrThrow(handle, "BEGIN IMMEDIATE");
    execOrThrow(handle, CounterTable);
    execOrThrow(handle, "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, IDCOBTXSERV) VALUES "
                        "('0000000001', '1001', 'Picanha na chapa', 'S'),"
                        "('0000000002', '1002', 'Cerveja long neck', 'S'),"
                        "('0000000003', '1003', 'Refrigerante lata', 'S'),"
                        "('0000000004', '1004', 'Batata frita', 'S'),"
                        "('0000000005', '1005', 'Caipirinha de limao', 'S'),"
                        "('0000000030', '3001', 'Arroz branco', 'N'),"
                        "('0000000031', '3002', 'Farofa da casa', 'N')");
    {
        ItemWriter writer(handle);
        for (const SplitCase& splitCase : splitCases()) {
            const QByteArray sale = splitCase.sale.toLatin1();
            const QByteArray comanda = splitCase.comanda.toLatin1();
            // For the 10x4 case this inserts sale 0000000002 with NRPOSICAOMESA 4 and a head count
            // of 1, comanda 0000000201, and its ITEMCOMANDA counter at 0; items 000001 to 000010
            // follow.
            const QByteArray inserts =
                QStringLiteral(
                    "INSERT INTO VENDAREST (CDFILIAL, NRVENDAREST, CDLOJA, NRPESMESAVEN, "
                    "NRPOSICAOMESA) VALUES ('%1', '%2', '01', 1, %3);"
                    "INSERT INTO COMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, "
                    "DSCOMANDA, IDSTCOMANDA) VALUES ('%1', '%2', '%4', '%4', '1');"
                    "INSERT INTO PIMPROXCODIGO VALUES ('ITEMCOMANDA', '%1', '%4', 0);")
                    .arg(QLatin1String(Branch), splitCase.sale)
                    .arg(splitCase.positions)
                    .arg(splitCase.comanda)
                    .toLatin1();
            execOrThrow(handle, inserts.constData());
            for (int i = 1; i <= splitCase.items; ++i)
                writer.write(sale, comanda, itemNumber(i).toLatin1(), productFor(i),
                             ComponentsPerItem);
        }
    }
    // One branch-wide counter keyed '*', written once after all cases.
    execOrThrow(handle, "INSERT INTO PIMPROXCODIGO VALUES ('ITCOMANDAVEN', '0001', '*', 0)");
    execOrThrow(handle, "COMMIT");
    // A TRUNCATE checkpoint moves the log into the main file and empties it, so the closed file
    // needs no side files to be copied.
    execOrThrow(handle, "PRAGMA wal_checkpoint(TRUNCATE)");
    closeHandle(handle);
}

void addUnrelatedItems(const QString& path, int rows)
{
    constexpr int ItemsPerSale = 100;
    sqlite3* handle = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so the file must already hold the fixture.
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        fail(handle, "open " + path.toStdString());
    // A throwaway build: no journal and no syncs; the file goes back to WAL at the end.
    execOrThrow(handle, "PRAGMA journal_mode=OFF");
    execOrThrow(handle, "PRAGMA synchronous=OFF");
    // A negative cache_size counts KiB: -262144 is 256 MiB of page cache.
    execOrThrow(handle, "PRAGMA cache_size=-262144");
    execOrThrow(handle, "BEGIN");
    {
        ItemWriter writer(handle);
        sqlite3_stmt* sale = prepare(handle, "INSERT INTO VENDAREST (CDFILIAL, NRVENDAREST, "
                                             "CDLOJA, NRPESMESAVEN, NRPOSICAOMESA) "
                                             "VALUES ('0001', ?1, '01', 4, 4)");
        sqlite3_stmt* comanda =
            prepare(handle, "INSERT INTO COMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, "
                            "DSCOMANDA, IDSTCOMANDA) VALUES ('0001', ?1, ?2, ?2, '2')");
        QByteArray saleNumber;
        QByteArray comandaNumber;
        for (int row = 0; row < rows; ++row) {
            // Rows go 100 to a sale: row 250 gives saleIndex 2 and itemIndex 51, in sale
            // "1000000002" and comanda "2000000002".
            const int saleIndex = row / ItemsPerSale;
            const int itemIndex = row % ItemsPerSale + 1;
            // A sale and its comanda are inserted only at the first item of each group, before any
            // item that names them.
            if (itemIndex == 1) {
                saleNumber =
                    QStringLiteral("1%1").arg(saleIndex, 9, 10, QLatin1Char('0')).toLatin1();
                comandaNumber =
                    QStringLiteral("2%1").arg(saleIndex, 9, 10, QLatin1Char('0')).toLatin1();
                bindText(sale, 1, saleNumber);
                stepDone(handle, sale);
                bindText(comanda, 1, saleNumber);
                bindText(comanda, 2, comandaNumber);
                stepDone(handle, comanda);
            }
            writer.write(saleNumber, comandaNumber, itemNumber(itemIndex).toLatin1(),
                         productFor(row), row % 4 == 0 ? 1 : 0);
        }
        sqlite3_finalize(sale);
        sqlite3_finalize(comanda);
    }
    execOrThrow(handle, "COMMIT");
    // WAL mode is stored in the file, so later connections open it in WAL again.
    execOrThrow(handle, "PRAGMA journal_mode=WAL");
    closeHandle(handle);
}

void copyDatabase(const QString& from, const QString& to)
{
    // Clears the target and any leftover -wal or -shm files first: QFile::copy refuses to
    // overwrite an existing file, and a stale log must not be applied to the new copy.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(to + suffix);
    if (!QFile::copy(from, to))
        throw std::runtime_error("copy " + from.toStdString() + " to " + to.toStdString());
}

QByteArray resetStateSql(const SplitCase& splitCase)
{
    // Within one transaction, sets the case's ITEMCOMANDA counter and the branch ITCOMANDAVEN
    // counter back to 0 and the sale's head count back to 1, the values buildSaleFixture wrote.
    return QStringLiteral("BEGIN IMMEDIATE;"
                          "UPDATE PIMPROXCODIGO SET LAST_NUMBER = 0 WHERE CDFILIAL = '%1' AND "
                          "((COUNTER_NAME = 'ITEMCOMANDA' AND COUNTER_KEY = '%3') OR "
                          "COUNTER_NAME = 'ITCOMANDAVEN');"
                          "UPDATE VENDAREST SET NRPESMESAVEN = 1 WHERE CDFILIAL = '%1' AND "
                          "NRVENDAREST = '%2';"
                          "COMMIT;")
        .arg(QLatin1String(Branch), splitCase.sale, splitCase.comanda)
        .toLatin1();
}

void settleLog(sqlite3* handle)
{
    // RESTART waits for readers to finish, so the next writer starts the log again from its
    // beginning.
    execOrThrow(handle, "PRAGMA wal_checkpoint(RESTART)");
}

} // namespace dc::bench
