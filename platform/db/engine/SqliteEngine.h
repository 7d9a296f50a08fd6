#pragma once

#include "QtSqlEngine.h"

#include <memory>

namespace dc {

class SqliteStatement;

// The embedded database: a file opened through Qt's SQLite driver, in WAL mode with
// synchronous=FULL, with ROUND(x, d, f) and CHARINDEX registered. Statements, BEGIN IMMEDIATE,
// COMMIT and ROLLBACK run on SQLite's own C API: Qt's driver costs as much per call as SQLite's
// work on a small statement.
class SqliteEngine final : public QtSqlEngine
{
public:
    SqliteEngine(QString connectionName, const ConnectionString& settings);
    ~SqliteEngine() override;

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    // Asked before every statement: the handle says it without a look-up of the Qt connection.
    bool isOpen() const override { return m_handle != nullptr; }
    void close() override;
    // A write transaction takes the whole file at once (BEGIN IMMEDIATE): a deferred one that
    // read first would fail at its first write if another writer went ahead in between.
    void begin() override;
    void commit() override;
    void rollback() override;
    // The write transaction already excludes every other writer.
    void serializeWriters(const QString& scope) override { Q_UNUSED(scope) }
    std::unique_ptr<PreparedStatement> prepare(const QString& positionalText,
                                               const QList<ParamType>& placeholderTypes) override;
    sqlite3* sqliteHandle() const override { return m_handle; }

    FailureKind failureKind(const QSqlError& error) const override;
    QString engineText(const QString& positionalText) const override;

private:
    void endTransaction(std::unique_ptr<SqliteStatement>& statement, const char* text);
    void runTransactionStatement(std::unique_ptr<SqliteStatement>& statement, const char* text);

    sqlite3* m_handle = nullptr;
    std::unique_ptr<SqliteStatement> m_begin;
    std::unique_ptr<SqliteStatement> m_commit;
    std::unique_ptr<SqliteStatement> m_rollback;
};

// SQLite's result codes that mean another connection holds the database: BUSY, LOCKED and the
// extended BUSY codes. Their text is the lock conflict the operator can simply repeat.
bool isSqliteLockConflict(int resultCode);

// Registers ROUND(x, d, f) (f <> 0 truncates the decimal value) and
// CHARINDEX(needle, haystack[, start]) on one SQLite handle.
void registerSqliteFunctions(sqlite3* handle);

} // namespace dc
