#pragma once

#include <QString>

struct sqlite3;

namespace dc {

// Statement texts are written once, in the SQL Server dialect. Other engines get a
// small rewrite at prepare time.
enum class SqlDialect
{
    MsSql,
    Sqlite,
    Postgres
};

QString dialectName(SqlDialect dialect);

// Rewrites an SQL Server text for the given dialect; MsSql returns it unchanged.
// Sqlite: ISNULL( -> IFNULL(, CONVERT(VARCHAR, x) -> SUBSTR(CAST(x AS TEXT), 1, 30).
QString rewriteForDialect(const QString& mssqlText, SqlDialect dialect);

// Registers ROUND(x, d, f) (f <> 0 truncates the decimal value) and
// CHARINDEX(needle, haystack) on one SQLite handle.
void registerSqliteFunctions(sqlite3* handle);

} // namespace dc
