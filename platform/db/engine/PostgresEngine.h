#pragma once

#include "PostgresPipeline.h"
#include "QtSqlEngine.h"

#include <memory>

namespace dc {

// PostgreSQL: Data Source=host[:port] (or a socket folder), Initial Catalog=database; the
// functions the texts call are created where missing; a lock wait ends after Busy Timeout
// (lock_timeout); writers of one branch take turns on an advisory lock. Qt's QPSQL driver opens
// the connection and runs transactions and parameterless texts; prepared statements go to libpq
// itself on the same connection, so that runs sent one after another travel together
// (PostgresPipeline) and none costs a round trip of its own to prepare.
class PostgresEngine final : public QtSqlEngine
{
public:
    PostgresEngine(QString connectionName, const ConnectionString& settings);
    ~PostgresEngine() override;

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    void close() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void serializeWriters(const QString& scope) override;
    void execDirect(const QString& sql) override;
    // "Pipelining=False" in the settings sends every statement alone and waits for its answer,
    // as before the statements travelled together (to compare the two, or to rule it out).
    bool sendsAhead() const override { return m_sendsAhead; }
    // Texts the server does not take with parameters (DO blocks, DDL) run as they stand at every
    // execution.
    std::unique_ptr<PreparedStatement> prepare(const QString& positionalText,
                                               const QList<ParamType>& placeholderTypes) override;

    FailureKind failureKind(const QSqlError& error) const override;
    QStringList columnNames(const QStringList& driverNames, const QString& text) const override;
    QString engineText(const QString& positionalText) const override;

    // Reads what is due, for a call of the Qt driver on the same connection.
    PostgresPipeline& pipeline() { return m_pipeline; }

private:
    bool connectionBroken() const;

    PostgresPipeline m_pipeline;
    bool m_sendsAhead = true;

    std::unique_ptr<PreparedStatement> m_writersLock;
};

// The text that makes the branch's other writers wait: a transaction-level advisory lock on a
// 64-bit key made from the scope's name, released by the commit or rollback, waited for at most
// lock_timeout. One parameter: the scope.
QString postgresWriterLockText();

// The session settings sent with the login, so they hold from the first statement: a lock wait
// ends after the busy time-out (as SQLite's busy handler does); dates travel in the terminal's
// own time zone, since the sale's date-time columns hold the restaurant's local time; notices
// ("already exists, skipping") stay on the server. Throws DatabaseError for a bad setting.
QString postgresConnectOptions(const ConnectionString& settings);

} // namespace dc
