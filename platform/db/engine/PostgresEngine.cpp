#include "PostgresEngine.h"

#include "CallRewrite.h"
#include "DriverText.h"
#include "PostgresFunctions.h"
#include "PostgresValues.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DatabaseError.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QTimeZone>

#include <algorithm>
#include <deque>
#include <libpq-fe.h>

namespace dc {

namespace {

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
    QString text = settings.firstValue({"Data Source", "Host", "Server"}).trimmed();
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

// A statement run through libpq with its parameters apart from the text. Its runs are answered
// in the order they were sent.
class PostgresStatement final : public PreparedStatement
{
public:
    PostgresStatement(PostgresEngine& engine, const QString& text, qsizetype placeholders)
        : m_engine(engine), m_text(text), m_numbered(postgresNumberedPlaceholders(text).toUtf8()),
          m_values(placeholders)
    {}
    ~PostgresStatement() override
    {
        for (const quint64 ticket : m_sent)
            m_engine.pipeline().forget(ticket);
    }
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    void bind(int position, const QVariant& value, ParamType type) override
    {
        if (position < 0 || position >= m_values.size())
            throw DatabaseError(QStringLiteral("Parameter count mismatch"));
        m_values[position] = postgresParameterText(value, type);
    }

    void send() override
    {
        try {
            m_sent.push_back(
                m_engine.pipeline().send(m_numbered, m_values, !m_engine.inTransaction()));
        } catch (const QSqlError& error) {
            m_engine.fail(error);
        }
    }

    void collectRows(QStringList& columns, QList<QVariantList>& rows) override
    {
        const PostgresResult result = answer();
        const int columnCount = PQnfields(result.get());
        const int rowCount = PQntuples(result.get());
        QStringList names;
        names.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c)
            names << QString::fromUtf8(PQfname(result.get(), c));
        QList<QVariantList> read;
        read.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r) {
            QVariantList row;
            row.reserve(columnCount);
            for (int c = 0; c < columnCount; ++c)
                row << postgresValue(result.get(), r, c);
            read << std::move(row);
        }
        columns = m_engine.columnNames(names, m_text);
        rows = std::move(read);
    }

    int collectChanges() override
    {
        const PostgresResult result = answer();
        return QByteArray(PQcmdTuples(result.get())).toInt();
    }

private:
    PostgresResult answer()
    {
        if (m_sent.empty())
            throw DatabaseError(QStringLiteral("Nenhuma execução deste comando foi enviada"));
        const quint64 ticket = m_sent.front();
        m_sent.pop_front();
        PostgresPipeline::Answer answer = m_engine.pipeline().collect(ticket);
        if (answer.error.isValid())
            m_engine.fail(answer.error);
        return answer.result;
    }

    PostgresEngine& m_engine;
    QString m_text;
    QByteArray m_numbered;
    QList<QByteArray> m_values;
    std::deque<quint64> m_sent;
};

// libpq's handle under the Qt connection; Qt names its type after libpq's struct.
PGconn* libpqHandle(const QSqlDatabase& db)
{
    if (PGconn* handle = driverHandle<PGconn>(db, "pg_conn*"))
        return handle;
    return driverHandle<PGconn>(db, "PGconn*");
}

} // namespace

QString postgresWriterLockText()
{
    return QStringLiteral(
        "SELECT pg_advisory_xact_lock(('x' || SUBSTR(MD5(?), 1, 16))::BIT(64)::BIGINT)");
}

QString postgresConnectOptions(const ConnectionString& settings)
{
    const int lockTimeout = settings.busyTimeoutMs();
    // lock_timeout=0 would wait for ever; a time-out of 0 means not to wait, as on SQLite.
    QString options = QStringLiteral("-c lock_timeout=%1 -c client_min_messages=warning")
                          .arg(std::max(lockTimeout, 1));
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    static const QRegularExpression plainZone(QStringLiteral("^[A-Za-z0-9_+/-]+$"));
    if (plainZone.match(QString::fromLatin1(zone)).hasMatch())
        options += QStringLiteral(" -c TimeZone=") + QString::fromLatin1(zone);
    return QStringLiteral("options='%1';connect_timeout=%2;application_name=dividirconta")
        .arg(options)
        .arg(settings.connectTimeoutSeconds());
}

PostgresEngine::PostgresEngine(QString connectionName, const ConnectionString& settings)
    : QtSqlEngine(std::move(connectionName))
{
    const PostgresServer server = postgresServer(settings);
    const QString database = settings.firstValue({"Initial Catalog", "Database"}).trimmed();
    const QString user = settings.firstValue({"User ID", "UID", "User", "Username"});
    const QString password = settings.firstValue({"Password", "PWD"});
    const QString options = postgresConnectOptions(settings);
    const QString pipelining = settings.value(QStringLiteral("Pipelining")).trimmed().toLower();
    m_sendsAhead = !(pipelining == QLatin1String("false") || pipelining == QLatin1String("no") ||
                     pipelining == QLatin1String("0"));
    m_opening = true; // until the functions are there too
    openDriver(QStringLiteral("QPSQL"), [&](QSqlDatabase& db) {
        db.setHostName(server.host);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        if (server.port > 0)
            db.setPort(server.port);
        db.setConnectOptions(options);
    });
    m_opening = true;
    m_pipeline.setConnection(libpqHandle(this->database()));
    try {
        ensurePostgresFunctions(*this);
    } catch (const DatabaseError&) {
        close();
        throw;
    }
    m_opening = false;
}

PostgresEngine::~PostgresEngine()
{
    m_writersLock.reset();
}

void PostgresEngine::close()
{
    m_writersLock.reset();
    m_pipeline.settle();
    m_pipeline.setConnection(nullptr);
    QtSqlEngine::close();
}

void PostgresEngine::execDirect(const QString& sql)
{
    m_pipeline.settle();
    QtSqlEngine::execDirect(sql);
}

// The server's default level, READ COMMITTED, on purpose. Terminals of one branch take turns
// (serializeWriters, the first thing a split or undo does), and each statement then sees what
// the terminal before it committed. Under REPEATABLE READ or SERIALIZABLE the snapshot would be
// taken before the wait, so every wait would end in a serialization failure instead of a fresh
// read. Rows another program may change while the split decides are read FOR UPDATE (its items),
// and the numbering counter is moved in one locking statement. A wait longer than the busy
// time-out (lock_timeout) fails the statement, and the operation rolls back.
void PostgresEngine::begin()
{
    m_pipeline.settle();
    QSqlDatabase db = database();
    if (!db.transaction())
        fail(db.lastError());
    m_inTransaction = true;
}

void PostgresEngine::commit()
{
    m_pipeline.settle();
    QSqlDatabase db = database();
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        // A broken connection took the transaction with it, and whether the server committed
        // before it broke is unknown; otherwise the server refused the commit and the
        // transaction is still there to roll back.
        m_inTransaction = !connectionBroken();
        throw DatabaseError(
            failureText(failureKind(error), FailureMoment::Committing, serverTextOf(error)));
    }
    m_inTransaction = false;
}

void PostgresEngine::rollback()
{
    m_pipeline.settle();
    QSqlDatabase db = database();
    const bool ok = db.rollback();
    m_inTransaction = false; // nothing more to try on this connection but to reopen it
    if (!ok)
        fail(db.lastError());
}

void PostgresEngine::serializeWriters(const QString& scope)
{
    if (!m_writersLock)
        m_writersLock = prepare(postgresWriterLockText(), {ParamType::Text});
    m_writersLock->bind(0, QStringLiteral("dividirconta:") + scope, ParamType::Text);
    m_writersLock->send();
    m_writersLock->collectChanges();
}

std::unique_ptr<PreparedStatement> PostgresEngine::prepare(const QString& positionalText,
                                                           const QList<ParamType>& placeholderTypes)
{
    static const QRegularExpression preparable(
        QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|MERGE|VALUES|WITH)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (placeholderTypes.isEmpty() && !preparable.match(positionalText).hasMatch())
        return unprepared(engineText(positionalText));
    if (!isOpen())
        fail(QSqlError());
    return std::make_unique<PostgresStatement>(*this, engineText(positionalText),
                                               placeholderTypes.size());
}

bool PostgresEngine::connectionBroken() const
{
    if (!isOpen())
        return true;
    PGconn* handle = libpqHandle(database());
    return handle && PQstatus(handle) == CONNECTION_BAD;
}

FailureKind PostgresEngine::failureKind(const QSqlError& error) const
{
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("55P03"))
        return FailureKind::LockTimedOut;
    if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
        return FailureKind::Deadlock;
    if (code == QLatin1String("28P01") || code == QLatin1String("28000"))
        return FailureKind::Authentication;
    if (code == QLatin1String("3D000"))
        return FailureKind::UnknownDatabase;
    // admin_shutdown, crash_shutdown, cannot_connect_now, and the connection exceptions.
    if (code.startsWith(QLatin1String("57P")) || code.startsWith(QLatin1String("08")))
        return FailureKind::ConnectionLost;
    const QString text = serverTextOf(error);
    // libpq's texts, which come without a code.
    if (text.contains(QLatin1String("timeout expired")))
        return FailureKind::TimedOut;
    if (text.contains(QLatin1String("password authentication failed")) ||
        text.contains(QLatin1String("no password supplied")))
        return FailureKind::Authentication;
    if (text.contains(QLatin1String("does not exist")) &&
        text.contains(QLatin1String("database")) && m_opening)
        return FailureKind::UnknownDatabase;
    if (m_opening && !isOpen() &&
        (text.contains(QLatin1String("Connection refused")) ||
         text.contains(QLatin1String("No such file or directory")) ||
         text.contains(QLatin1String("could not translate host name")) ||
         text.contains(QLatin1String("No route to host"))))
        return FailureKind::Refused;
    if (connectionBroken() || text.contains(QLatin1String("server closed the connection")) ||
        text.contains(QLatin1String("no connection to the server")) ||
        text.contains(QLatin1String("terminating connection")))
        return FailureKind::ConnectionLost;
    return FailureKind::Other;
}

QStringList PostgresEngine::columnNames(const QStringList& driverNames, const QString& text) const
{
    return columnNamesAsWritten(driverNames, text);
}

QString PostgresEngine::engineText(const QString& positionalText) const
{
    return rewriteSqlServerCalls(positionalText, false);
}

} // namespace dc
