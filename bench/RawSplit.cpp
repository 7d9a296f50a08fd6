/*
 * Replays the service's split and undo as plain statements on one SQLite connection. Statements
 * are prepared on first use by name, taken from the counter texts below or from the statement
 * catalogue rewritten for SQLite, and stay cached until the object is destroyed. Step wraps one
 * cached statement for a single use: it binds parameters by name, steps it, and resets it on scope
 * exit. Split and undo each run their writes inside one immediate transaction that rolls back and
 * rethrows on any failure, then reread the comanda's items outside it, as a screen refresh would.
 */
#include "RawSplit.h"

#include "platform/db/SqlDialect.h"
#include "platform/hostlib/Numbers.h"
#include "platform/values/Decimal.h"
#include "service/ShareArithmetic.h"
#include "service/SplitSupport.h"
#include "service/StatementCatalogue.h"
#include "service/Undo.h"

#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace dc::bench {

namespace {

// The generator's statements in their SQLite form; the module runs them inside the split's
// transaction on the same connection.
const std::map<std::string, const char*>& generatorTexts()
{
    // Built once on first call. statement() looks each name up here first; any other name falls
    // through to the statement catalogue.
    static const std::map<std::string, const char*> texts{
        {"gen.create", "CREATE TABLE IF NOT EXISTS PIMPROXCODIGO (\n"
                       "    COUNTER_NAME VARCHAR(20) NOT NULL,\n"
                       "    CDFILIAL     VARCHAR(10) NOT NULL,\n"
                       "    COUNTER_KEY  VARCHAR(20) NOT NULL,\n"
                       "    LAST_NUMBER  BIGINT      NOT NULL,\n"
                       "    PRIMARY KEY (COUNTER_NAME, CDFILIAL, COUNTER_KEY)\n"
                       ")"},
        {"gen.lock", "UPDATE PIMPROXCODIGO SET LAST_NUMBER = LAST_NUMBER WHERE COUNTER_NAME = "
                     ":COUNTER_NAME AND CDFILIAL = :CDFILIAL AND COUNTER_KEY = :COUNTER_KEY"},
        {"gen.read", "SELECT LAST_NUMBER FROM PIMPROXCODIGO WHERE COUNTER_NAME = :COUNTER_NAME "
                     "AND CDFILIAL = :CDFILIAL AND COUNTER_KEY = :COUNTER_KEY"},
        {"gen.update", "UPDATE PIMPROXCODIGO SET LAST_NUMBER = :LAST_NUMBER WHERE COUNTER_NAME = "
                       ":COUNTER_NAME AND CDFILIAL = :CDFILIAL AND COUNTER_KEY = :COUNTER_KEY"},
        {"gen.heldSequence", "SELECT MAX(NRSEQPRODCUP) AS NRSEQPRODCUP FROM ITCOMANDAVEN\n"
                             " WHERE CDFILIAL = :CDFILIAL\n"
                             "UNION ALL\n"
                             "SELECT MAX(NRSEQPRODCUP) AS NRSEQPRODCUP FROM ITCMDVENORIG\n"
                             " WHERE CDFILIAL = :CDFILIAL"},
        {"gen.held", "SELECT NRPRODCOMVEN FROM ITCOMANDAVEN\n"
                     " WHERE CDFILIAL = :CDFILIAL AND NRCOMANDA = :NRCOMANDA\n"
                     "UNION\n"
                     "SELECT NRPRODCOMVEN FROM ITCMDVENORIG\n"
                     " WHERE CDFILIAL = :CDFILIAL AND NRCOMANDA = :NRCOMANDA"},
    };
    return texts;
}

// Appends the connection's last SQLite error to the caller's text, which is a statement's SQL or
// name. Being noreturn, it can end a branch that would otherwise need a value.
[[noreturn]] void fail(sqlite3* handle, const std::string& what)
{
    throw std::runtime_error(what + ": " + sqlite3_errmsg(handle));
}

// The generator's reading of a stored item number: digits only, at most 999999.
qint64 heldNumber(const unsigned char* text, int bytes)
{
    // Null, empty and over-18-byte values give -1, and 18 digits always fit in qint64. Callers
    // take a max starting from 0, so -1 never counts. For example, "000123" gives 123, while "12a"
    // and "1000000" give -1.
    if (text == nullptr || bytes == 0 || bytes > 18)
        return -1;
    qint64 value = 0;
    for (int i = 0; i < bytes; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value <= 999999 ? value : -1;
}

// Compares the two values after RoundDec at the given places, so stored doubles that differ only
// below that precision count as equal.
bool sameAtPlaces(double a, double b, int places)
{
    return RoundDec(static_cast<long double>(a), places) ==
           RoundDec(static_cast<long double>(b), places);
}

} // namespace

// Binds by name, steps, and resets the statement when it goes out of scope.
class RawSplit::Step
{
public:
    // Does not own the statement, which stays in RawSplit's cache. The handle is used only for
    // error messages.
    Step(sqlite3* handle, sqlite3_stmt* statement) : m_handle(handle), m_statement(statement) {}
    // Runs on normal exit and during unwinding alike, so the next use() of the same cached
    // statement starts from the top with no leftover bindings.
    ~Step()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    Step& text(const char* name, const QByteArray& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary QByteArray may die before
        // the statement steps.
        sqlite3_bind_text(m_statement, index(name), value.constData(),
                          static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Step& number(const char* name, double value)
    {
        sqlite3_bind_double(m_statement, index(name), value);
        return *this;
    }
    // Binds the three keys under the given prefix. index() throws if any of them is missing, so
    // the statement must name all three, for example as :P_CDFILIAL when the prefix is ":P_".
    Step& keys(const QByteArray& sale, const QByteArray& comanda, const char* prefix = ":")
    {
        const std::string p(prefix);
        text((p + "CDFILIAL").c_str(), Branch);
        text((p + "NRVENDAREST").c_str(), sale);
        return text((p + "NRCOMANDA").c_str(), comanda);
    }
    void run()
    {
        // Steps through and discards every row. Any end other than SQLITE_DONE throws with the
        // statement's SQL.
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(m_statement);
        if (rc != SQLITE_DONE)
            fail(m_handle, sqlite3_sql(m_statement));
    }
    bool row()
    {
        // Steps once. It returns true while a row is available and false at the end; errors throw
        // instead.
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(m_handle, sqlite3_sql(m_statement));
        return rc == SQLITE_ROW;
    }
    double real(int column) const { return sqlite3_column_double(m_statement, column); }
    sqlite3_stmt* statement() const { return m_statement; }

private:
    int index(const char* name) const
    {
        // SQLite returns 0 for a name the statement does not have; throwing makes a misspelt
        // parameter show up instead of leaving it unbound.
        const int i = sqlite3_bind_parameter_index(m_statement, name);
        if (i == 0)
            throw std::runtime_error(std::string("no parameter ") + name + " in " +
                                     sqlite3_sql(m_statement));
        return i;
    }

    sqlite3* m_handle;
    sqlite3_stmt* m_statement;
};

RawSplit::RawSplit(const QString& path) : m_handle(openDurable(path)) {}

RawSplit::~RawSplit()
{
    // Every cached statement is finalized before the handle closes, since SQLite refuses to close
    // a connection that still has unfinalized statements.
    for (auto& [name, statement] : m_statements)
        sqlite3_finalize(statement);
    closeHandle(m_handle);
}

// Each name is prepared once per object, so after the warm-up call the timed calls exclude
// preparation.
sqlite3_stmt* RawSplit::statement(const char* name)
{
    const auto found = m_statements.find(name);
    if (found != m_statements.end())
        return found->second;
    QByteArray sql;
    const auto generator = generatorTexts().find(name);
    if (generator != generatorTexts().end()) {
        sql = generator->second;
    } else {
        // A catalogue statement's embedded-engine lines are joined with newlines and then
        // rewritten into the SQLite dialect.
        const QString text = embeddedEngineLines(findStatementDef(QString::fromLatin1(name)))
                                 .join(QLatin1Char('\n'));
        sql = rewriteForDialect(text, SqlDialect::Sqlite).toUtf8();
    }
    sqlite3_stmt* prepared = nullptr;
    // Passing the byte size saves SQLite from scanning for the terminator. A failed prepare throws
    // with the statement's name.
    if (sqlite3_prepare_v2(m_handle, sql.constData(), static_cast<int>(sql.size()), &prepared,
                           nullptr) != SQLITE_OK)
        fail(m_handle, std::string("prepare ") + name);
    m_statements.emplace(name, prepared);
    return prepared;
}

RawSplit::Step RawSplit::use(const char* name)
{
    return Step(m_handle, statement(name));
}

// Reads every column of every row: numbers are added into m_sink and text contributes its byte
// length. Every value is therefore fetched, not merely stepped past.
void RawSplit::drain(sqlite3_stmt* query)
{
    const int columns = sqlite3_column_count(query);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(query, c)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                m_sink += sqlite3_column_double(query, c);
                break;
            case SQLITE_TEXT:
                m_sink += sqlite3_column_bytes(query, c);
                break;
            default:
                break;
            }
        }
    }
    if (rc != SQLITE_DONE)
        fail(m_handle, sqlite3_sql(query));
}

// Hands out count consecutive numbers for one counter row and returns the first. Example:
// LAST_NUMBER 40, highest held number 52 and count 6 give first 53; 58 is stored and the caller
// uses 53 to 58. The lock and update statements run inside the caller's transaction.
qint64 RawSplit::reserve(const char* counter, const QByteArray& key, int count,
                         bool withHeldNumbers, const QByteArray& comanda)
{
    use("gen.create").run();
    use("gen.lock")
        .text(":COUNTER_NAME", counter)
        .text(":CDFILIAL", Branch)
        .text(":COUNTER_KEY", key)
        .run();
    qint64 last = 0;
    {
        Step read = use("gen.read");
        read.text(":COUNTER_NAME", counter).text(":CDFILIAL", Branch).text(":COUNTER_KEY", key);
        // The counter row must already exist; this code never inserts it.
        if (!read.row())
            throw std::runtime_error("the fixture holds every counter row");
        // LAST_NUMBER is read as a double and truncated to an integer.
        last = static_cast<qint64>(read.real(0));
    }
    qint64 highest = 0;
    // With held numbers, the item numbers of this comanda's current and saved rows are read with
    // the strict heldNumber rule. Otherwise the branch-wide maxima of NRSEQPRODCUP from both
    // tables are read, and any value that does not convert is skipped, such as the empty text of a
    // NULL maximum.
    if (withHeldNumbers) {
        Step held = use("gen.held");
        held.text(":CDFILIAL", Branch).text(":NRCOMANDA", comanda);
        while (held.row()) {
            highest = std::max(highest, heldNumber(sqlite3_column_text(held.statement(), 0),
                                                   sqlite3_column_bytes(held.statement(), 0)));
        }
    } else {
        Step held = use("gen.heldSequence");
        held.text(":CDFILIAL", Branch);
        while (held.row()) {
            const QByteArray text(
                reinterpret_cast<const char*>(sqlite3_column_text(held.statement(), 0)),
                sqlite3_column_bytes(held.statement(), 0));
            bool digits = false;
            const qint64 value = text.toLongLong(&digits);
            if (digits)
                highest = std::max(highest, value);
        }
    }
    const qint64 first = std::max(last, highest) + 1;
    use("gen.update")
        .number(":LAST_NUMBER", static_cast<double>(first + count - 1))
        .text(":COUNTER_NAME", counter)
        .text(":CDFILIAL", Branch)
        .text(":COUNTER_KEY", key)
        .run();
    return first;
}

// Writes items times positions shares. Example: 3 items on 2 positions write 6 shares, and the
// originals of those 3 items are removed.
void RawSplit::split(const SplitCase& splitCase)
{
    const QByteArray sale = splitCase.sale.toLatin1();
    const QByteArray comanda = splitCase.comanda.toLatin1();
    const int n = splitCase.positions;
    const int m = splitCase.items;
    struct Amounts
    {
        double quantity, discount, surcharge, price;
    };

    // IMMEDIATE takes the write lock before the first read, so the stored amounts and the counters
    // read next cannot change before the writes.
    execOrThrow(m_handle, "BEGIN IMMEDIATE");
    try {
        std::vector<QByteArray> items;
        std::vector<Amounts> stored;
        // Items are numbered 1 to m. Each must exist and keep the fixture's quantity at 3 places
        // and its discount and surcharge at 2; the price is kept as read.
        for (int i = 1; i <= m; ++i) {
            items.push_back(itemNumber(i).toLatin1());
            Step read = use("adqStoredItem");
            read.keys(sale, comanda).text(":NRPRODCOMVEN", items.back());
            if (!read.row())
                throw std::runtime_error("item missing");
            const Amounts amounts{read.real(0), read.real(1), read.real(2), read.real(3)};
            if (!sameAtPlaces(amounts.quantity, ItemQuantity, 3) ||
                !sameAtPlaces(amounts.discount, ItemDiscount, 2) ||
                !sameAtPlaces(amounts.surcharge, ItemSurcharge, 2))
                throw std::runtime_error("item changed");
            stored.push_back(amounts);
        }
        // All n*m item numbers are reserved at once for this comanda. One sequence number comes
        // from the branch-wide "*" counter and is passed through Ajusta with 10.
        int current = static_cast<int>(reserve("ITEMCOMANDA", comanda, n * m, true, comanda));
        const QByteArray sequence =
            Ajusta(QString::number(reserve("ITCOMANDAVEN", "*", 1, false, comanda)), 10).toLatin1();

        for (int i = 0; i < m; ++i) {
            const QByteArray& item = items[i];
            const Amounts& amounts = stored[i];
            // The shares' amounts as the module binds them: worked out in full beforehand.
            ShareRequest request;
            request.items = {ShareItem{QString::fromLatin1(item), QString(), QString(), QString(),
                                       amounts.quantity, amounts.price, amounts.discount,
                                       amounts.surcharge, true}};
            request.targets = n;
            const SharePlan plan = planShares(request);
            if (plan.refusedCount > 0)
                throw std::runtime_error("a share would be free; the fixture never refuses");
            // The three save statements run for the item, in this order, before any of its shares
            // is inserted.
            for (const char* save :
                 {"acmInsItCmdVenOrig", "acmDelSavedComponents", "acmInsItCmdEstOrig"})
                use(save).keys(sale, comanda).text(":NRPRODCOMVEN", item).run();

            // Positions are labelled with two zero-padded digits, so p = 3 gives "03". current
            // advances once per share across all items, which keeps it inside the reserved range.
            for (int p = 1; p <= n; ++p) {
                const QByteArray share = itemNumberText(current).toLatin1();
                const QByteArray position =
                    QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0')).toLatin1();
                // Each share gets its own timestamp, in ISO form with milliseconds.
                const QByteArray now =
                    QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1();
                use("acmInsItComandaVen")
                    .text(":NRPRODCOMVEN", share)
                    .number(":QTPRODCOMVEN", plan.shares[p - 1].QTPRODCOMVEN)
                    .number(":VRDESCCOMVEN", plan.shares[p - 1].VRDESCCOMVEN)
                    .text(":NRLUGARMESA", position)
                    .text(":DTHRINCOMVEN", now)
                    .number(":VRACRCOMVEN", plan.shares[p - 1].VRACRCOMVEN)
                    .text(":NRSEQPRODCUP", sequence)
                    .text(":NRPRODCOMVEN_OLD", item)
                    .keys(sale, comanda)
                    .run();
                // NRPOSICAO receives n, the number of positions, on every share of the item.
                use("acmInsItComandaEst")
                    .text(":NRPRODCOMVEN", share)
                    .number(":NRPOSICAO", n)
                    .keys(sale, comanda)
                    .text(":NRPRODCOMVEN_OLD", item)
                    .run();
                ++current;
            }

            // The original item's rows are deleted only after all its shares have been inserted,
            // the Est row before the Ven row.
            for (const char* remove : {"acmDelItComandaEst", "acmDelItComandaVen"})
                use(remove).keys(sale, comanda).text(":NRPRODCOMVEN", item).run();
        }
        // The head count is updated once per split, after every item has been processed.
        use("acmUpdNrPesMesaVen").keys(sale, comanda).run();
        execOrThrow(m_handle, "COMMIT");
    } catch (...) {
        // The rollback's own result is ignored, and the original exception is rethrown to the
        // caller.
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Runs after the commit and outside the transaction; these keys use the ":P_" prefix.
    Step refresh = use("adqItProdVend");
    refresh.keys(sale, comanda, ":P_");
    drain(refresh.statement());
}

void RawSplit::undo(const SplitCase& splitCase)
{
    const QByteArray sale = splitCase.sale.toLatin1();
    const QByteArray comanda = splitCase.comanda.toLatin1();
    // The module checks the sums before the transaction and again under the write lock, after
    // asking which kinds of split the comanda holds.
    auto checkSums = [&] {
        {
            // Column 0 and column 1 each count one kind of split. The fixture never holds both
            // kinds at once.
            Step kinds = use("adqShareKinds");
            kinds.keys(sale, comanda, ":P_");
            kinds.row();
            if (kinds.real(0) > 0 && kinds.real(1) > 0)
                throw std::runtime_error("the fixture holds one kind of split only");
        }
        double shares = 0;
        double saved = 0;
        {
            // Column 2 of each query is the summed quantity, first of the shares and then of the
            // saved rows. The two must agree.
            Step sums = use("adqValidaTotal");
            sums.keys(sale, comanda, ":P_").text(":P_NRPRODORIG", "T");
            sums.row();
            shares = sums.real(2);
        }
        {
            Step origin = use("adqValidaOrigem");
            origin.keys(sale, comanda, ":P_");
            origin.row();
            saved = origin.real(2);
        }
        if (!sameSummedQuantity(shares, saved))
            throw std::runtime_error("the shares no longer add up to the saved rows");
    };
    // The sums are checked once before the transaction and again under the write lock, as the
    // module does.
    checkSums();

    execOrThrow(m_handle, "BEGIN IMMEDIATE");
    try {
        checkSums();
        // The shares go first, then the orphaned components. The saved originals are copied back
        // before their saved copies are deleted; reversing those steps would lose the rows.
        for (const char* remove : {"acmDelItComandaEstDiv", "acmDelItensDivididos"})
            use(remove).keys(sale, comanda).text(":NRPRODORIG", "T").run();
        use("acmDelOrphanSavedComponents").keys(sale, comanda).run();
        for (const char* restore : {"acmInsItensOriginais", "acmInsItComandaEstOri",
                                    "acmDelItensOriginais", "acmDelSavedComponents"})
            use(restore).keys(sale, comanda).text(":NRPRODCOMVEN", "T").run();
        execOrThrow(m_handle, "COMMIT");
    } catch (...) {
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    Step refresh = use("adqItProdVend");
    refresh.keys(sale, comanda, ":P_");
    drain(refresh.statement());
}

// Settles the log and resets through this same connection, which keeps its page cache warm for the
// next timed call.
void RawSplit::resetState(const SplitCase& splitCase)
{
    settleLog(m_handle);
    execOrThrow(m_handle, resetStateSql(splitCase).constData());
}

// Prepared and finalized on each call rather than cached. The keys, branch included, are formatted
// into the SQL text, and -1 means no row came back.
int RawSplit::shareCount(const SplitCase& splitCase)
{
    sqlite3_stmt* query = nullptr;
    const QByteArray sql =
        QStringLiteral("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE CDFILIAL = '%1' AND NRVENDAREST "
                       "= '%2' AND NRCOMANDA = '%3' AND IDDIVIDECONTA = 'S'")
            .arg(QLatin1String(Branch), splitCase.sale, splitCase.comanda)
            .toLatin1();
    if (sqlite3_prepare_v2(m_handle, sql.constData(), -1, &query, nullptr) != SQLITE_OK)
        fail(m_handle, "count shares");
    const int count = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int(query, 0) : -1;
    sqlite3_finalize(query);
    return count;
}

} // namespace dc::bench
