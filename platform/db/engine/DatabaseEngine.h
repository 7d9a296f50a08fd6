#pragma once

#include "platform/db/ParamType.h"
#include "platform/db/SqlDialect.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;

namespace dc {

class ConnectionString;

// One prepared text on an engine, with "?" placeholders in order. A run binds every placeholder,
// then send() hands the run to the server and collect() takes its answer: rows for a query, the
// changed-row count for a command. The two halves are apart so that an engine able to send
// several runs before it reads any answer can queue in send() and wait in collect(); the
// engines here run the statement in send() and collect() only reads what came back.
// Failures throw DatabaseError with the text the operator reads.
class PreparedStatement
{
public:
    virtual ~PreparedStatement() = default;

    // The engine checks the count of placeholders against the text it prepared.
    virtual void bind(int position, const QVariant& value, ParamType type) = 0;
    virtual void send() = 0;
    // The answer of a query: column names as the statement text spells them, and every row.
    virtual void collectRows(QStringList& columns, QList<QVariantList>& rows) = 0;
    // The answer of a command (or of a query whose rows nobody reads): the rows it changed, -1
    // when the engine cannot tell.
    virtual int collectChanges() = 0;
};

// One open connection to one database engine: SQLite, PostgreSQL or SQL Server. Made by
// openEngine() from parsed settings; closing it (or destroying it) rolls back what is open.
// Every failure throws DatabaseError in the module's language, the driver's own text after it.
class DatabaseEngine
{
public:
    virtual ~DatabaseEngine() = default;

    virtual SqlDialect dialect() const = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // One transaction level; the connection keeps the count.
    virtual void begin() = 0;
    // A failed commit throws; afterwards inTransaction() says whether the transaction is still
    // open (and can be rolled back) or is gone.
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Inside a transaction: the module's other writers of the same scope wait until this
    // transaction ends. Engines whose transaction already excludes every other writer do nothing.
    virtual void serializeWriters(const QString& scope) = 0;

    // Runs the per-session statements again (they ran when the engine opened).
    virtual void applySessionSettings() {}

    // Runs one parameterless text as it stands (schema scripts, session settings).
    virtual void execDirect(const QString& sql) = 0;

    // Prepares an SQL Server text whose parameters are "?" in order, rewritten for this engine.
    virtual std::unique_ptr<PreparedStatement>
    prepare(const QString& positionalText, const QList<ParamType>& placeholderTypes) = 0;

    // Whether a run sent now is answered only when collected, so runs sent one after another
    // travel together; elsewhere send() runs the statement at once.
    virtual bool sendsAhead() const { return false; }

    // The Qt connection underneath, for tests and tools that read a database directly.
    virtual QSqlDatabase database() const = 0;
    // The SQLite handle on the embedded engine, else null (benchmarks compare with the C API).
    virtual sqlite3* sqliteHandle() const { return nullptr; }
};

// The dialect a provider name speaks; throws DatabaseError for a provider no engine serves.
// "SQLite"; "PostgreSQL"; SQL Server's OLE DB names, with or without a version ("SQLOLEDB.1",
// "MSOLEDBSQL", "SQLNCLI11").
SqlDialect dialectOfProvider(const QString& provider);

// Opens the engine the provider names on a Qt connection called `connectionName`.
std::unique_ptr<DatabaseEngine> openEngine(const QString& provider,
                                           const ConnectionString& settings,
                                           const QString& connectionName);

} // namespace dc
