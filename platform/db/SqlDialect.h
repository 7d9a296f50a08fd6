#pragma once

#include <QString>
#include <QStringList>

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
// Postgres: the CONVERT rewrite only; the other calls are functions of the database
// (PostgresFunctions.h).
QString rewriteForDialect(const QString& mssqlText, SqlDialect dialect);

// PostgreSQL folds unquoted names to lower case: gives each column name the spelling it has in
// the statement text ("vrtotal" -> "VRTOTAL" after "AS VRTOTAL"), upper case when the text does
// not name it (SELECT *, an unnamed expression), since the sale database's names are.
QStringList columnNamesAsWritten(const QStringList& columns, const QString& text);

// Registers ROUND(x, d, f) (f <> 0 truncates the decimal value) and
// CHARINDEX(needle, haystack) on one SQLite handle.
void registerSqliteFunctions(sqlite3* handle);

} // namespace dc
