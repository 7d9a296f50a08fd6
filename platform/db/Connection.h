#pragma once

#include "SqlDialect.h"
#include "Statement.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <map>
#include <memory>

struct sqlite3;

namespace dc {

class DatabaseEngine;
class Statement;

// One database connection (the module's adcDividirConta): its name, settings and statements,
// and while open the engine that serves the provider (engine/). Every failure throws
// DatabaseError in the module's language, the driver's own text after it.
class Connection
{
public:
    explicit Connection(const QString& name = QString());
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Provider used when the connection string names none ("SQLOLEDB.1" at creation).
    void setProvider(const QString& provider);
    QString provider() const; // the effective provider: the string's, else the default one
    void setConnectionString(const QString& text);
    QString connectionString() const;

    // Called right before the connection opens (may change the connection string)
    // and right after it opened.
    std::function<void(Connection&)> beforeConnect;
    std::function<void(Connection&)> afterConnect;

    // Opens the connection; does nothing when already open. Provider "SQLite" opens the
    // embedded database file named by Data Source (engine/SqliteEngine.h); "SQLOLEDB.1",
    // "SQLOLEDB", "MSOLEDBSQL" open SQL Server through ODBC (engine/SqlServerEngine.h);
    // "PostgreSQL" opens Data Source=host[:port] (or a socket folder), Initial Catalog=database
    // (engine/PostgresEngine.h).
    void open();
    void close();
    bool isOpen() const;

    SqlDialect dialect() const;
    const QString& name() const { return m_name; }
    QSqlDatabase database() const;
    // Bumped by every open, so prepared statements know to prepare again.
    quint64 generation() const { return m_generation; }
    // The driver's SQLite handle while the connection is open on the embedded database, else
    // null (benchmarks compare with the C API on it).
    sqlite3* sqliteHandle() const;
    // The open engine; null while closed.
    DatabaseEngine* engine() const { return m_engine.get(); }

    // One transaction level. On SQLite a transaction is BEGIN IMMEDIATE.
    bool inTransaction() const;
    void beginTransaction();
    void commit();
    void rollback();

    // Inside a transaction: makes the module's other writers of the same scope (a branch) wait
    // until this transaction ends, so each sees the rows the one before it committed, waiting at
    // most the busy time-out. Each engine says how (DatabaseEngine::serializeWriters).
    void serializeWriters(const QString& scope);

    // Runs the engine's per-session statements again (SQL Server's SET statements). Nothing
    // from inside afterConnect: the engine has just run them as it opened.
    void applySessionSettings();

    // Runs one parameterless statement text as it stands (schema scripts, pragmas).
    void execDirect(const QString& sql);

    // A statement owned by the connection, made on first request and kept under its name, so
    // users that live for one call (the number generator) still prepare it only once.
    Statement& sharedStatement(const QString& name, StatementKind kind, const QStringList& lines,
                               const QList<ParamDef>& params);

private:
    friend class Statement; // statements register so close() can release their queries

    std::map<QString, std::unique_ptr<Statement>> m_sharedStatements;

    void releaseStatements();
    DatabaseEngine& requireOpen(const char* action) const;
    // Runs a call of the engine, hiding the opened password in what it throws.
    template <typename Call> void masked(Call call) const;

    QList<Statement*> m_statements;
    QString m_openedPassword; // scrubbed from driver texts, in case a driver echoes it
    bool m_inAfterConnect = false;
    QString m_name;
    QString m_provider;
    QString m_connectionString;
    SqlDialect m_dialect = SqlDialect::MsSql; // of the last engine opened
    std::unique_ptr<DatabaseEngine> m_engine;
    quint64 m_generation = 0;
};

} // namespace dc
