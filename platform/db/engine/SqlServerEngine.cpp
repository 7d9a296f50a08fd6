#include "SqlServerEngine.h"

#include "DriverText.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlText.h"

#include <QRegularExpression>

namespace dc {

namespace {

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

// The end of the argument that starts at `i` inside a call: the ',' or ')' at depth 0.
qsizetype argumentEnd(const QString& s, qsizetype i)
{
    int depth = 0;
    while (i < s.size()) {
        if (const qsizetype opaque = sqltext::skipOpaque(s, i); opaque >= 0) {
            i = opaque;
            continue;
        }
        const QChar c = s[i];
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth == 0)
                return i;
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            return i;
        }
        ++i;
    }
    return i;
}

} // namespace

QString sqlServerOdbcConnectionText(const ConnectionString& settings)
{
    QString driver = settings.value(QStringLiteral("Driver")).trimmed();
    if (driver.isEmpty())
        driver = QStringLiteral("{FreeTDS}");
    if (!driver.startsWith(QLatin1Char('{')))
        driver = QLatin1Char('{') + driver + QLatin1Char('}');
    const bool freeTds = driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive);

    QString server =
        settings.firstValue({"Data Source", "Server", "Address", "Addr", "Network Address"})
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
    add("Database", settings.firstValue({"Initial Catalog", "Database"}));
    add("UID", settings.firstValue({"User ID", "UID", "User"}));
    add("PWD", settings.password());
    if (freeTds) {
        const QString tds = settings.value(QStringLiteral("TDS_Version")).trimmed();
        add("TDS_Version", tds.isEmpty() ? QStringLiteral("7.4") : tds);
        add("ClientCharset", QStringLiteral("UTF-8"));
    }
    return parts.join(QLatin1Char(';'));
}

QStringList sqlServerSessionSetup(const ConnectionString& settings)
{
    return {QStringLiteral("SET DATEFORMAT ymd"), QStringLiteral("SET XACT_ABORT ON"),
            QStringLiteral("SET LOCK_TIMEOUT %1").arg(settings.busyTimeoutMs())};
}

// Transactions are T-SQL statements with ODBC in autocommit mode, not the driver's manual-commit
// mode: there the server transaction starts only at the first statement that implicitly opens
// one, and sp_getapplock (an EXEC, which does not) would find no transaction to own its lock.
// BEGIN TRANSACTION opens it at once. Under XACT_ABORT a failed statement has already rolled the
// transaction back, so the rollback asks first, instead of failing with "no corresponding BEGIN".
QString sqlServerBeginText()
{
    return QStringLiteral("BEGIN TRANSACTION");
}

QString sqlServerCommitText()
{
    return QStringLiteral("COMMIT TRANSACTION");
}

QString sqlServerRollbackText()
{
    return QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
}

// sp_getapplock does not raise on a time-out or as a deadlock victim: it answers a negative
// status (-1 time-out, -2 cancelled, -3 deadlock victim, -999 bad call), which the engine checks.
// The lock belongs to the transaction, so commit, rollback and a dropped connection all release
// it; no path can leave it behind. NOCOUNT keeps the procedure's own row counts from arriving
// ahead of the status row, which an ODBC driver would hand over as results of their own.
QString sqlServerWriterLockText(int lockTimeoutMs)
{
    return QStringLiteral("SET NOCOUNT ON;\n"
                          "DECLARE @result INT;\n"
                          "EXEC @result = sp_getapplock @Resource = ?, @LockMode = 'Exclusive',"
                          " @LockOwner = 'Transaction', @LockTimeout = %1;\n"
                          "SET NOCOUNT OFF;\n"
                          "SELECT @result AS RESULT")
        .arg(lockTimeoutMs);
}

QString sqlServerUpdateLockHint()
{
    return QStringLiteral("WITH (UPDLOCK, ROWLOCK)");
}

QString sqlServerText(const QString& positionalText)
{
    static const QString cast = QStringLiteral("CAST(? AS NVARCHAR(MAX))");
    const QString& s = positionalText;
    QString out;
    out.reserve(s.size() + 32);
    qsizetype i = 0;
    while (i < s.size()) {
        if (const qsizetype opaque = sqltext::skipOpaque(s, i); opaque >= 0) {
            out += QStringView(s).mid(i, opaque - i);
            i = opaque;
            continue;
        }
        if (!sqltext::isWordChar(s[i])) {
            out += s[i++];
            continue;
        }
        qsizetype end = i;
        while (end < s.size() && sqltext::isWordChar(s[end]))
            ++end;
        const QStringView word = QStringView(s).mid(i, end - i);
        out += word;
        i = end;
        qsizetype open = end;
        while (open < s.size() && s[open].isSpace())
            ++open;
        if (word.compare(QLatin1String("CHARINDEX"), Qt::CaseInsensitive) != 0 ||
            open >= s.size() || s[open] != QLatin1Char('('))
            continue;
        out += QStringView(s).mid(i, open + 1 - i);
        i = open + 1;
        // Each argument: a bare placeholder is cast, anything else copied as it stands.
        while (i < s.size()) {
            const qsizetype stop = argumentEnd(s, i);
            const QString argument = s.mid(i, stop - i);
            out += argument.trimmed() == QLatin1String("?")
                       ? QString(argument).replace(QLatin1Char('?'), cast)
                       : argument;
            i = stop;
            if (i >= s.size())
                break;
            out += s[i++];
            if (s[i - 1] == QLatin1Char(')'))
                break;
        }
    }
    return out;
}

QString sqlServerSentText(const QString& positionalText)
{
    QString out;
    int number = 0;
    qsizetype i = 0;
    const QString& s = positionalText;
    while (i < s.size()) {
        if (const qsizetype opaque = sqltext::skipOpaque(s, i); opaque >= 0) {
            out += QStringView(s).mid(i, opaque - i);
            i = opaque;
            continue;
        }
        if (s[i] == QLatin1Char('?'))
            out += QStringLiteral("@P") + QString::number(++number);
        else
            out += s[i];
        ++i;
    }
    return out;
}

FailureKind sqlServerFailureKind(const QString& nativeCode, const QString& message, bool opening)
{
    struct Known
    {
        const char* code; // SQL Server's error number, FreeTDS's, or an SQLSTATE
        FailureKind kind;
    };
    static const Known known[] = {
        {"1222", FailureKind::LockTimedOut},    // lock request time out period exceeded
        {"1205", FailureKind::Deadlock},        // chosen as deadlock victim
        {"40001", FailureKind::Deadlock},       // SQLSTATE serialization failure
        {"18456", FailureKind::Authentication}, // login failed
        {"18452", FailureKind::Authentication}, // untrusted domain login
        {"18488", FailureKind::Authentication}, // password must be changed
        {"28000", FailureKind::Authentication}, // SQLSTATE invalid authorization
        {"4060", FailureKind::UnknownDatabase}, // cannot open database
        {"20009", FailureKind::Refused},        // FreeTDS: server unavailable or does not exist
        {"08001", FailureKind::Refused},        // SQLSTATE unable to connect
        {"20003", FailureKind::TimedOut},       // FreeTDS: connection timed out
        {"HYT00", FailureKind::TimedOut},       // SQLSTATE timeout expired
        {"HYT01", FailureKind::TimedOut},       // SQLSTATE connection timeout expired
        {"20004", FailureKind::ConnectionLost}, // FreeTDS: read from the server failed
        {"20006", FailureKind::ConnectionLost}, // FreeTDS: write to the server failed
        {"20047", FailureKind::ConnectionLost}, // FreeTDS: the connection is dead
        {"08S01", FailureKind::ConnectionLost}, // SQLSTATE communication link failure
        {"08003", FailureKind::ConnectionLost}, // SQLSTATE connection not open
    };
    const QString code = nativeCode.trimmed();
    for (const Known& entry : known) {
        if (code == QLatin1String(entry.code))
            return entry.kind;
    }
    // Drivers that give no number still name the SQLSTATE or say it in words.
    static const QRegularExpression state(
        QStringLiteral("\\b(08S01|08001|08003|HYT0[01]|40001)\\b"));
    if (const QRegularExpressionMatch match = state.match(message); match.hasMatch())
        return sqlServerFailureKind(match.captured(1), QString(), opening);
    const auto says = [&message](const char* words) {
        return message.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    if (says("Lock request time out"))
        return FailureKind::LockTimedOut;
    if (says("deadlock"))
        return FailureKind::Deadlock;
    if (says("Login failed"))
        return FailureKind::Authentication;
    if (says("Cannot open database"))
        return FailureKind::UnknownDatabase;
    if (says("timed out") || says("timeout expired"))
        return FailureKind::TimedOut;
    if (says("Communication link failure") || says("Read from the server failed") ||
        says("Write to the server failed"))
        return FailureKind::ConnectionLost;
    if (opening && (says("Unable to connect") || says("unavailable or does not exist")))
        return FailureKind::Refused;
    return FailureKind::Other;
}

SqlServerEngine::SqlServerEngine(QString connectionName, const ConnectionString& settings)
    : QtSqlEngine(std::move(connectionName)), m_sessionSetup(sqlServerSessionSetup(settings)),
      m_writersLockText(sqlServerWriterLockText(settings.busyTimeoutMs()))
{
    const QString odbc = sqlServerOdbcConnectionText(settings);
    openDriver(QStringLiteral("QODBC"), [&](QSqlDatabase& db) { db.setDatabaseName(odbc); });
    m_opening = true;
    try {
        applySessionSettings();
    } catch (const DatabaseError&) {
        close();
        throw;
    }
    m_opening = false;
}

SqlServerEngine::~SqlServerEngine()
{
    m_writersLock.reset();
}

void SqlServerEngine::close()
{
    m_writersLock.reset();
    QtSqlEngine::close();
}

void SqlServerEngine::applySessionSettings()
{
    for (const QString& statement : std::as_const(m_sessionSetup))
        execDirect(statement);
}

void SqlServerEngine::begin()
{
    execDirect(sqlServerBeginText());
    m_inTransaction = true;
}

void SqlServerEngine::commit()
{
    QSqlError error;
    bool ok = false;
    {
        QSqlQuery query(database());
        ok = query.exec(sqlServerCommitText());
        if (!ok)
            error = query.lastError();
    }
    if (!ok) {
        // Still open on a live connection unless XACT_ABORT ended it; the rollback asks.
        m_inTransaction = isOpen();
        throw DatabaseError(
            failureText(failureKind(error), FailureMoment::Committing, serverTextOf(error)));
    }
    m_inTransaction = false;
}

void SqlServerEngine::rollback()
{
    m_inTransaction = false; // nothing more to try on this connection but to reopen it
    execDirect(sqlServerRollbackText());
}

void SqlServerEngine::serializeWriters(const QString& scope)
{
    if (!m_writersLock)
        m_writersLock = prepare(m_writersLockText, {ParamType::Text});
    m_writersLock->bind(0, QStringLiteral("dividirconta:") + scope, ParamType::Text);
    m_writersLock->send();
    QStringList columns;
    QList<QVariantList> rows;
    m_writersLock->collectRows(columns, rows);
    const int status = rows.isEmpty() ? -999 : rows.first().value(0).toInt();
    if (status >= 0) // 0 granted at once, 1 after a wait
        return;
    if (status == -1)
        throw DatabaseError(lockTimedOutText());
    if (status == -3)
        throw DatabaseError(deadlockText());
    throw DatabaseError(
        QStringLiteral("O servidor não reservou a filial para esta operação (sp_getapplock %1).")
            .arg(status));
}

FailureKind SqlServerEngine::failureKind(const QSqlError& error) const
{
    const FailureKind kind =
        sqlServerFailureKind(error.nativeErrorCode(), error.databaseText(), m_opening);
    if (kind == FailureKind::Other && !isOpen())
        return FailureKind::ConnectionLost;
    return kind;
}

QString SqlServerEngine::engineText(const QString& positionalText) const
{
    return sqlServerText(positionalText);
}

} // namespace dc
