#pragma once

#include "QtSqlEngine.h"

#include <memory>

namespace dc {

// SQL Server through Qt's ODBC driver (FreeTDS unless the string names another driver). No
// server runs where this module is built: the texts below are what it sends, each reachable on
// its own so tests and the T-SQL check can read them, with the reasoning next to the code.
class SqlServerEngine final : public QtSqlEngine
{
public:
    SqlServerEngine(QString connectionName, const ConnectionString& settings);
    ~SqlServerEngine() override;

    SqlDialect dialect() const override { return SqlDialect::MsSql; }
    void close() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void serializeWriters(const QString& scope) override;
    void applySessionSettings() override;

    FailureKind failureKind(const QSqlError& error) const override;
    QString engineText(const QString& positionalText) const override;

private:
    QStringList m_sessionSetup;
    QString m_writersLockText;
    std::unique_ptr<PreparedStatement> m_writersLock;
};

// The ODBC connection text for an ADO-style one: Driver (FreeTDS by default, with TDS 7.4 and
// UTF-8), Server and Port, Database, UID, PWD.
QString sqlServerOdbcConnectionText(const ConnectionString& settings);

// The statements every new session runs: dates read as year-month-day, a failed statement rolls
// the whole transaction back (XACT_ABORT), and a lock wait ends after Busy Timeout
// (LOCK_TIMEOUT, in milliseconds; 0 does not wait).
QStringList sqlServerSessionSetup(const ConnectionString& settings);

// The transaction statements, run as T-SQL with ODBC left in autocommit mode.
QString sqlServerBeginText();    // BEGIN TRANSACTION
QString sqlServerCommitText();   // COMMIT TRANSACTION
QString sqlServerRollbackText(); // ROLLBACK TRANSACTION when one is open

// Makes the branch's other writers wait: an exclusive application lock owned by the open
// transaction, waited for at most `lockTimeoutMs`, answering sp_getapplock's status as RESULT.
// One parameter: the scope.
QString sqlServerWriterLockText(int lockTimeoutMs);

// The table hint of reads whose rows the split decides from: update locks held to the end of
// the transaction, on the rows read only.
QString sqlServerUpdateLockHint();

// The text prepared for an SQL Server text with "?" placeholders: a placeholder given as an
// argument of CHARINDEX becomes CAST(? AS NVARCHAR(MAX)). Qt's ODBC driver binds a long text as a
// long text type, which the server takes as ntext, and CHARINDEX refuses ntext.
QString sqlServerText(const QString& positionalText);

// The text as the driver sends it to the server: the placeholders named @P1, @P2, ... in order.
QString sqlServerSentText(const QString& positionalText);

// How an error of SQL Server or of its ODBC driver reads (native error number, SQLSTATE or the
// message), given whether the connection was being opened.
FailureKind sqlServerFailureKind(const QString& nativeCode, const QString& message, bool opening);

} // namespace dc
