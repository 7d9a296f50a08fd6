#include "Connection.h"

#include "ConnectionString.h"
#include "DatabaseError.h"
#include "DriverError.h"
#include "PostgresFunctions.h"
#include "Statement.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

namespace dc {

namespace {

std::atomic<quint64> connectionCounter{0};

constexpr int DefaultBusyTimeoutMs = 5000;
constexpr int DefaultConnectTimeoutSeconds = 10;

enum class Engine
{
    Sqlite,
    SqlServer,
    Postgres,
    Unknown
};

Engine engineFor(const QString& provider)
{
    QString p = provider.trimmed().toUpper();
    if (p == QLatin1String("SQLITE"))
        return Engine::Sqlite;
    if (p == QLatin1String("POSTGRESQL"))
        return Engine::Postgres;
    // OLE DB names may carry a version: SQLOLEDB.1, MSOLEDBSQL.1, SQLNCLI11.1.
    static const QRegularExpression version(QStringLiteral("\\.\\d+$"));
    p.remove(version);
    if (p == QLatin1String("SQLOLEDB") || p == QLatin1String("MSOLEDBSQL") ||
        p == QLatin1String("SQLNCLI11"))
        return Engine::SqlServer;
    return Engine::Unknown;
}

QString firstValue(const ConnectionString& settings, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString k = QString::fromLatin1(key);
        if (settings.contains(k))
            return settings.value(k);
    }
    return QString();
}

QString passwordOf(const ConnectionString& settings)
{
    return firstValue(settings, {"Password", "PWD"});
}

struct PostgresServer
{
    QString host; // a name, an address, or the folder of a local socket
    int port = -1;
};

// "host", "host:5432", "[::1]:5432", "/var/run/postgresql" or "host,5432"; a Port setting
// wins over a port in the Data Source.
PostgresServer postgresServer(const ConnectionString& settings)
{
    PostgresServer server;
    QString text = firstValue(settings, {"Data Source", "Host", "Server"}).trimmed();
    static const QRegularExpression withPort(QStringLiteral("^(.*)[:,](\\d+)$"));
    const QRegularExpressionMatch match = withPort.match(text);
    // A bare IPv6 address ("::1") holds colons but names no port.
    if (match.hasMatch() &&
        (text.startsWith(QLatin1Char('[')) || text.count(QLatin1Char(':')) <= 1)) {
        text = match.captured(1).trimmed();
        server.port = match.captured(2).toInt();
    }
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    server.host = text;
    if (settings.contains(QStringLiteral("Port"))) {
        bool ok = false;
        server.port = settings.value(QStringLiteral("Port")).trimmed().toInt(&ok);
        if (!ok || server.port <= 0)
            server.port = 0;
    }
    if (server.port == 0 || server.port > 65535)
        throw DatabaseError(QStringLiteral("A porta do servidor deve ser um número de 1 a 65535"));
    return server;
}

int millisecondsSetting(const ConnectionString& settings, const char* key, int fallback)
{
    const QString name = QString::fromLatin1(key);
    if (!settings.contains(name))
        return fallback;
    bool ok = false;
    const int value = settings.value(name).trimmed().toInt(&ok);
    if (!ok || value < 0)
        throw DatabaseError(QStringLiteral("%1 deve ser um número de milissegundos").arg(name));
    return value;
}

// Session settings sent with the login, so they hold from the first statement: a lock wait ends
// after the busy time-out (as SQLite's busy handler does); dates travel in the terminal's own
// time zone, since the sale's date-time columns hold the restaurant's local time; notices
// ("already exists, skipping") stay on the server.
QString postgresSessionOptions(const ConnectionString& settings)
{
    const int lockTimeout = millisecondsSetting(settings, "Busy Timeout", DefaultBusyTimeoutMs);
    // lock_timeout=0 would wait for ever; a time-out of 0 means not to wait, as on SQLite.
    QString options = QStringLiteral("-c lock_timeout=%1 -c client_min_messages=warning")
                          .arg(std::max(lockTimeout, 1));
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    static const QRegularExpression plainZone(QStringLiteral("^[A-Za-z0-9_+/-]+$"));
    if (plainZone.match(QString::fromLatin1(zone)).hasMatch())
        options += QStringLiteral(" -c TimeZone=") + QString::fromLatin1(zone);
    int connectTimeout = DefaultConnectTimeoutSeconds;
    if (settings.contains(QStringLiteral("Connect Timeout"))) {
        bool ok = false;
        connectTimeout = settings.value(QStringLiteral("Connect Timeout")).trimmed().toInt(&ok);
        if (!ok || connectTimeout < 0)
            throw DatabaseError(QStringLiteral("Connect Timeout deve ser um número de segundos"));
    }
    return QStringLiteral("options='%1';connect_timeout=%2;application_name=dividirconta")
        .arg(options)
        .arg(connectTimeout);
}

// ODBC attribute values holding separators must be braced, with '}' doubled.
QString odbcValue(const QString& value)
{
    static const QRegularExpression special(QStringLiteral("[;{}=]|^\\s|\\s$"));
    if (!value.contains(special))
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

sqlite3* driverHandle(const QSqlDatabase& db)
{
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

} // namespace

Connection::Connection(const QString& name)
    // Qt Sql names connections process-wide, and a host that links this layer may load the
    // package, which carries its own copy: the counter's address tells the copies apart.
    : m_name(QStringLiteral("%1#%2@%3")
                 .arg(name.isEmpty() ? QStringLiteral("dc.connection") : name)
                 .arg(++connectionCounter)
                 .arg(reinterpret_cast<quintptr>(&connectionCounter), 0, 16)),
      m_provider(QString::fromLatin1(ConnectionString::DefaultProvider))
{}

Connection::~Connection()
{
    m_sharedStatements.clear();
    releaseStatements();
    m_sqlite = nullptr;
    for (Statement* statement : std::as_const(m_statements))
        statement->m_connection = nullptr;
    m_statements.clear();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

void Connection::setProvider(const QString& provider)
{
    m_provider = provider;
}

QString Connection::provider() const
{
    try {
        QString named = ConnectionString::parse(m_connectionString).provider();
        if (!named.isEmpty())
            return named;
    } catch (const DatabaseError&) {
        // A malformed string is reported by open(); here the default provider stands.
    }
    return m_provider;
}

void Connection::setConnectionString(const QString& text)
{
    m_connectionString = text;
}

QString Connection::connectionString() const
{
    return m_connectionString;
}

void Connection::open()
{
    if (isOpen())
        return;
    if (beforeConnect)
        beforeConnect(*this);
    const ConnectionString settings = ConnectionString::parse(m_connectionString);
    const QString effective = settings.provider().isEmpty() ? m_provider : settings.provider();
    m_openedPassword = passwordOf(settings);
    switch (engineFor(effective)) {
    case Engine::Sqlite:
        openSqlite(settings);
        m_dialect = SqlDialect::Sqlite;
        break;
    case Engine::SqlServer:
        openOdbc(settings);
        m_dialect = SqlDialect::MsSql;
        break;
    case Engine::Postgres:
        openPostgres(settings);
        m_dialect = SqlDialect::Postgres;
        break;
    case Engine::Unknown:
        throw DatabaseError(QStringLiteral("Unknown database provider \"%1\"").arg(effective));
    }
    m_inTransaction = false;
    ++m_generation;
    if (afterConnect)
        afterConnect(*this);
}

void Connection::openDatabase(const QString& driver, const ConnectionString& settings,
                              const std::function<void(QSqlDatabase&)>& configure)
{
    releaseStatements();
    m_sqlite = nullptr;
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
        if (!db.isValid()) {
            error = QStringLiteral("Database driver %1 is not available").arg(driver);
        } else {
            configure(db);
            if (!db.open()) {
                error = driverErrorText(db.lastError());
                db.close();
                if (error.isEmpty())
                    error = QStringLiteral("Could not connect to %1").arg(settings.masked());
            }
        }
    }
    if (!error.isEmpty()) {
        QSqlDatabase::removeDatabase(m_name);
        fail(error);
    }
}

void Connection::openSqlite(const ConnectionString& settings)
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
    openDatabase(QStringLiteral("QSQLITE"), settings, [&](QSqlDatabase& db) {
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout));
    });

    QString error;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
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
                registerSqliteFunctions(driverHandle(db));
                m_sqlite = driverHandle(db);
            } catch (const DatabaseError& e) {
                error = e.text();
            }
        }
    }
    if (!error.isEmpty()) {
        close();
        fail(error);
    }
}

void Connection::openOdbc(const ConnectionString& settings)
{
    QString driver = settings.value(QStringLiteral("Driver")).trimmed();
    if (driver.isEmpty())
        driver = QStringLiteral("{FreeTDS}");
    if (!driver.startsWith(QLatin1Char('{')))
        driver = QLatin1Char('{') + driver + QLatin1Char('}');
    const bool freeTds = driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive);

    QString server =
        firstValue(settings, {"Data Source", "Server", "Address", "Addr", "Network Address"})
            .trimmed();
    QString port = settings.value(QStringLiteral("Port")).trimmed();
    // FreeTDS takes the port apart; Microsoft's driver understands "host,port" itself.
    if (freeTds && server.contains(QLatin1Char(','))) {
        const qsizetype comma = server.indexOf(QLatin1Char(','));
        if (port.isEmpty())
            port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }

    QStringList parts{QStringLiteral("Driver=") + driver};
    const auto add = [&parts](const char* key, const QString& value) {
        if (!value.isEmpty())
            parts << QString::fromLatin1(key) + QLatin1Char('=') + odbcValue(value);
    };
    add("Server", server);
    add("Port", port);
    add("Database", firstValue(settings, {"Initial Catalog", "Database"}));
    add("UID", firstValue(settings, {"User ID", "UID", "User"}));
    add("PWD", passwordOf(settings));
    if (freeTds) {
        const QString tds = settings.value(QStringLiteral("TDS_Version")).trimmed();
        add("TDS_Version", tds.isEmpty() ? QStringLiteral("7.4") : tds);
        add("ClientCharset", QStringLiteral("UTF-8"));
    }
    const QString odbc = parts.join(QLatin1Char(';'));
    openDatabase(QStringLiteral("QODBC"), settings,
                 [&](QSqlDatabase& db) { db.setDatabaseName(odbc); });
}

void Connection::openPostgres(const ConnectionString& settings)
{
    const PostgresServer server = postgresServer(settings);
    const QString database = firstValue(settings, {"Initial Catalog", "Database"}).trimmed();
    const QString user = firstValue(settings, {"User ID", "UID", "User", "Username"});
    const QString password = passwordOf(settings);
    const QString options = postgresSessionOptions(settings);
    openDatabase(QStringLiteral("QPSQL"), settings, [&](QSqlDatabase& db) {
        db.setHostName(server.host);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        if (server.port > 0)
            db.setPort(server.port);
        db.setConnectOptions(options);
    });
    m_dialect = SqlDialect::Postgres; // the functions are checked with the dialect's own calls
    try {
        ensurePostgresFunctions(*this);
    } catch (const DatabaseError& error) {
        close();
        fail(error.text());
    }
}

void Connection::close()
{
    releaseStatements();
    m_sqlite = nullptr;
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close(); // an open transaction rolls back with the connection
    }
    m_inTransaction = false;
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

SqlDialect Connection::dialect() const
{
    if (isOpen())
        return m_dialect; // what the open connection speaks, whatever the string says now
    switch (engineFor(provider())) {
    case Engine::Sqlite:
        return SqlDialect::Sqlite;
    case Engine::SqlServer:
        return SqlDialect::MsSql;
    case Engine::Postgres:
        return SqlDialect::Postgres;
    case Engine::Unknown:
        break;
    }
    return m_dialect;
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::beginTransaction()
{
    requireOpen("start a transaction");
    if (m_inTransaction)
        throw DatabaseError(QStringLiteral("A transaction is already open on this connection"));
    if (m_dialect == SqlDialect::Sqlite) {
        // Take the write lock now: a deferred transaction that reads first would fail at its
        // first write if another writer went ahead in between.
        execDirect(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        // The server's default level, READ COMMITTED, on purpose. Terminals of one branch take
        // turns (serializeWriters, the first thing a split or undo does), and each statement
        // then sees what the terminal before it committed. Under REPEATABLE READ or
        // SERIALIZABLE the snapshot would be taken before the wait, so every wait would end in
        // a serialization failure instead of a fresh read. Rows another program may change
        // while the split decides are read FOR UPDATE (its items), and the numbering counter is
        // moved in one locking statement. A wait longer than the busy time-out (lock_timeout)
        // fails the statement, and the operation rolls back.
        QSqlDatabase db = database();
        if (!db.transaction())
            fail(driverErrorText(db.lastError()));
    }
    m_inTransaction = true;
}

void Connection::commit()
{
    requireOpen("commit");
    if (!m_inTransaction)
        throw DatabaseError(QStringLiteral("No transaction is open on this connection"));
    if (m_dialect == SqlDialect::Sqlite) {
        endSqliteTransaction(QStringLiteral("COMMIT"));
        return;
    }
    QSqlDatabase db = database();
    if (!db.commit())
        fail(driverErrorText(db.lastError())); // still in the transaction: roll back
    m_inTransaction = false;
}

void Connection::rollback()
{
    requireOpen("roll back");
    if (!m_inTransaction)
        throw DatabaseError(QStringLiteral("No transaction is open on this connection"));
    if (m_dialect == SqlDialect::Sqlite) {
        endSqliteTransaction(QStringLiteral("ROLLBACK"));
        return;
    }
    QSqlDatabase db = database();
    const bool ok = db.rollback();
    m_inTransaction = false; // nothing more to try on this connection but to reopen it
    if (!ok)
        fail(driverErrorText(db.lastError()));
}

void Connection::endSqliteTransaction(const QString& statement)
{
    QString error;
    {
        QSqlQuery query(database());
        if (!query.exec(statement))
            error = driverErrorText(query.lastError());
    }
    if (!error.isEmpty()) {
        // A failed COMMIT may leave the transaction open; SQLite itself says whether it is,
        // so the caller can still roll back.
        sqlite3* handle = driverHandle(database());
        m_inTransaction = handle && sqlite3_get_autocommit(handle) == 0;
        fail(error);
    }
    m_inTransaction = false;
}

void Connection::execDirect(const QString& sql)
{
    requireOpen("run a statement");
    QString error;
    {
        QSqlQuery query(database());
        if (!query.exec(sql))
            error = driverErrorText(query.lastError());
    }
    if (!error.isEmpty())
        fail(error);
}

Statement& Connection::sharedStatement(const QString& name, StatementKind kind,
                                       const QStringList& lines, const QList<ParamDef>& params)
{
    std::unique_ptr<Statement>& statement = m_sharedStatements[name];
    if (!statement) {
        statement = std::make_unique<Statement>(name, kind, lines, params);
        statement->setConnection(this);
    }
    return *statement;
}

void Connection::releaseStatements()
{
    for (Statement* statement : std::as_const(m_statements))
        statement->releaseQuery();
}

void Connection::requireOpen(const char* action) const
{
    if (!isOpen())
        throw DatabaseError(
            QStringLiteral("Cannot %1: the connection is not open").arg(QLatin1String(action)));
}

void Connection::fail(const QString& text) const
{
    throw DatabaseError(maskPasswords(text, {m_openedPassword}));
}

void Connection::serializeWriters(const QString& scope)
{
    requireOpen("lock for writing");
    if (!m_inTransaction)
        throw DatabaseError(QStringLiteral("Não há transação aberta para reservar a filial"));
    // SQLite's write transaction already holds the whole file. SQL Server (which nothing here
    // can run) keeps to the row locks its statements take.
    if (m_dialect != SqlDialect::Postgres)
        return;
    // A transaction-level advisory lock on a 64-bit key made from the scope's name: released by
    // the commit or rollback, waited for at most lock_timeout.
    Statement& lock = sharedStatement(
        QStringLiteral("writers.lock"), StatementKind::Query,
        {QStringLiteral("SELECT pg_advisory_xact_lock(('x' || SUBSTR(MD5(:SCOPE), 1, 16))"
                        "::BIT(64)::BIGINT)")},
        {{QStringLiteral("SCOPE"), ParamType::Text}});
    lock.setParam(QStringLiteral("SCOPE"), QStringLiteral("dividirconta:") + scope);
    lock.execute();
}

} // namespace dc
