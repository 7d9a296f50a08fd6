#pragma once

#include "SqlDialect.h"
#include "Statement.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace dc {

class ConnectionString;
class Statement;

// One database connection (the module's adcDividirConta). Owns a uniquely named
// QSqlDatabase. Every failure throws DatabaseError with the driver's text.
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
    // embedded database file named by Data Source, in WAL mode with synchronous=FULL and
    // the dialect functions registered; "SQLOLEDB.1"/"SQLOLEDB"/"MSOLEDBSQL" open SQL
    // Server through ODBC; "PostgreSQL" opens Data Source=host[:port] (or a socket folder),
    // Initial Catalog=database, creating the dialect's functions when the database lacks them.
    void open();
    void close();
    bool isOpen() const;

    SqlDialect dialect() const;
    const QString& name() const { return m_name; }
    QSqlDatabase database() const;
    // Bumped by every open, so prepared statements know to prepare again.
    quint64 generation() const { return m_generation; }
    // The driver's SQLite handle while the connection is open on the embedded database, else
    // null. Statements prepared on it must be finalized before the connection closes, which
    // close() does through the statements registered here.
    sqlite3* sqliteHandle() const { return m_sqlite; }

    // One transaction level. On SQLite a transaction is BEGIN IMMEDIATE.
    bool inTransaction() const { return m_inTransaction; }
    void beginTransaction();
    void commit();
    void rollback();

    // Inside a transaction: makes the module's other writers of the same scope (a branch) wait
    // until this transaction ends, so each sees the rows the one before it committed. On
    // PostgreSQL a transaction-level advisory lock, waited for at most the busy time-out; SQLite
    // needs none, its write transaction already holds the whole file.
    void serializeWriters(const QString& scope);

    // Runs one parameterless statement text as it stands (schema scripts, pragmas).
    void execDirect(const QString& sql);

    // A statement owned by the connection, made on first request and kept under its name, so
    // users that live for one call (the number generator) still prepare it only once.
    Statement& sharedStatement(const QString& name, StatementKind kind, const QStringList& lines,
                               const QList<ParamDef>& params);

private:
    friend class Statement; // statements register so close() can release their queries

    std::map<QString, std::unique_ptr<Statement>> m_sharedStatements;

    void openSqlite(const ConnectionString& settings);
    void endSqliteTransaction(const QString& statement); // COMMIT or ROLLBACK
    void openOdbc(const ConnectionString& settings);
    void openPostgres(const ConnectionString& settings);
    void openDatabase(const QString& driver, const ConnectionString& settings,
                      const std::function<void(QSqlDatabase&)>& configure);
    void releaseStatements();
    void requireOpen(const char* action) const;
    [[noreturn]] void fail(const QString& text) const;

    QList<Statement*> m_statements;
    QString m_openedPassword; // scrubbed from driver texts, in case a driver echoes it
    QString m_name;
    QString m_provider;
    QString m_connectionString;
    SqlDialect m_dialect = SqlDialect::MsSql;
    sqlite3* m_sqlite = nullptr;
    bool m_inTransaction = false;
    quint64 m_generation = 0;
};

} // namespace dc
