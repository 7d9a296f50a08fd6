#include "SqliteEngine.h"

#include "CallRewrite.h"
#include "DriverText.h"
#include "SqliteStatement.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DatabaseError.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace dc {

namespace {

constexpr int DefaultBusyTimeoutMs = 5000;

// A statement prepared on SQLite's handle.
class SqlitePreparedStatement final : public PreparedStatement
{
public:
    SqlitePreparedStatement(sqlite3* handle, const QString& text, qsizetype placeholders)
        : m_statement(handle, text)
    {
        // As the driver does, a text whose placeholders SQLite counts differently is refused.
        if (m_statement.parameterCount() != placeholders)
            throw DatabaseError(QStringLiteral("Parameter count mismatch"));
    }

    // An unset value is an invalid variant, which binds null as a typed null does.
    void bind(int position, const QVariant& value, ParamType type) override
    {
        Q_UNUSED(type)
        m_statement.bind(position, value);
    }

    void send() override { m_row = m_statement.step(); }

    void collectRows(QStringList& columns, QList<QVariantList>& rows) override
    {
        QStringList names = m_statement.columnNames();
        QList<QVariantList> read;
        // A statement without columns runs once and lists nothing, as with the driver. A step
        // that fails half-way resets the statement and throws: a failed open.
        for (bool row = m_row && !names.isEmpty(); row; row = m_statement.step())
            read << m_statement.row();
        m_statement.reset(); // an "open" query holds no lock
        columns = std::move(names);
        rows = std::move(read);
    }

    int collectChanges() override
    {
        const int changed = m_statement.changes();
        m_statement.reset();
        return changed;
    }

private:
    SqliteStatement m_statement;
    bool m_row = false;
};

} // namespace

bool isSqliteLockConflict(int resultCode)
{
    // BUSY, LOCKED and the extended BUSY codes (RECOVERY, SNAPSHOT, TIMEOUT).
    return resultCode == SQLITE_BUSY || resultCode == SQLITE_LOCKED ||
           (resultCode & 0xFF) == SQLITE_BUSY || (resultCode & 0xFF) == SQLITE_LOCKED;
}

SqliteEngine::SqliteEngine(QString connectionName, const ConnectionString& settings)
    : QtSqlEngine(std::move(connectionName))
{
    const QString file = settings.value(QStringLiteral("Data Source")).trimmed();
    if (file.isEmpty())
        throw DatabaseError(QStringLiteral("The SQLite connection string names no Data Source"));
    int busyTimeout = DefaultBusyTimeoutMs;
    if (settings.contains(QStringLiteral("Busy Timeout"))) {
        bool ok = false;
        busyTimeout = settings.value(QStringLiteral("Busy Timeout")).trimmed().toInt(&ok);
        if (!ok || busyTimeout < 0)
            throw DatabaseError(QStringLiteral("Busy Timeout must be a number of milliseconds"));
    }
    openDriver(QStringLiteral("QSQLITE"), [&](QSqlDatabase& db) {
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout));
    });

    QString error;
    {
        QSqlDatabase db = database();
        QSqlQuery query(db);
        // WAL with synchronous=FULL: a split shown as done survives a power cut.
        // NOLINTNEXTLINE(bugprone-branch-clone): two steps that fail alike
        if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()) {
            error = driverErrorText(query.lastError());
        } else if (const QString mode = query.value(0).toString();
                   mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0 &&
                   file != QLatin1String(":memory:")) {
            error = QStringLiteral("The database %1 cannot run in WAL mode (journal mode %2)")
                        .arg(file, mode);
        } else if (!query.exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
                   !query.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
            error = driverErrorText(query.lastError());
        } else {
            query.finish();
            try {
                registerSqliteFunctions(driverHandle<sqlite3>(db, "sqlite3*"));
                m_handle = driverHandle<sqlite3>(db, "sqlite3*");
            } catch (const DatabaseError& e) {
                error = e.text();
            }
        }
    }
    if (!error.isEmpty()) {
        close();
        throw DatabaseError(error);
    }
}

SqliteEngine::~SqliteEngine()
{
    close();
}

void SqliteEngine::close()
{
    // SQLite's own statements go before the handle does.
    m_begin.reset();
    m_commit.reset();
    m_rollback.reset();
    m_handle = nullptr;
    QtSqlEngine::close();
}

void SqliteEngine::runTransactionStatement(std::unique_ptr<SqliteStatement>& statement,
                                           const char* text)
{
    if (!m_handle)
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados não está aberta."));
    if (!statement)
        statement = std::make_unique<SqliteStatement>(m_handle, QString::fromLatin1(text));
    statement->step(); // a failing step resets the statement and throws
    statement->reset();
}

void SqliteEngine::begin()
{
    runTransactionStatement(m_begin, "BEGIN IMMEDIATE");
    m_inTransaction = true;
}

void SqliteEngine::endTransaction(std::unique_ptr<SqliteStatement>& statement, const char* text)
{
    try {
        runTransactionStatement(statement, text);
    } catch (const DatabaseError&) {
        // A failed COMMIT may leave the transaction open; SQLite itself says whether it is, so
        // the caller can still roll back.
        m_inTransaction = m_handle && sqlite3_get_autocommit(m_handle) == 0;
        throw;
    }
    m_inTransaction = false;
}

void SqliteEngine::commit()
{
    endTransaction(m_commit, "COMMIT");
}

void SqliteEngine::rollback()
{
    endTransaction(m_rollback, "ROLLBACK");
}

std::unique_ptr<PreparedStatement> SqliteEngine::prepare(const QString& positionalText,
                                                         const QList<ParamType>& placeholderTypes)
{
    if (!m_handle)
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados não está aberta."));
    return std::make_unique<SqlitePreparedStatement>(m_handle, engineText(positionalText),
                                                     placeholderTypes.size());
}

FailureKind SqliteEngine::failureKind(const QSqlError& error) const
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && isSqliteLockConflict(code) ? FailureKind::LockTimedOut : FailureKind::Other;
}

QString SqliteEngine::engineText(const QString& positionalText) const
{
    return rewriteSqlServerCalls(positionalText, true);
}

} // namespace dc
