#pragma once

#include <QString>
#include <QStringList>

namespace dc {

// The SQL an engine speaks. Statement texts are written once, in the SQL Server dialect; each
// engine (engine/) rewrites them at prepare time. Per-dialect texts of a statement are looked up
// by this value; only engine/ decides anything else from it.
enum class SqlDialect
{
    MsSql,
    Sqlite,
    Postgres
};

QString dialectName(SqlDialect dialect);

// Rewrites an SQL Server text for the given dialect; MsSql returns it unchanged (the SQL Server
// engine still casts CHARINDEX's "?" arguments when it prepares, engine/SqlServerEngine.h).
// SQLite: ISNULL( -> IFNULL(, CONVERT(VARCHAR, x) -> SUBSTR(CAST(x AS TEXT), 1, 30).
// PostgreSQL: the CONVERT rewrite only; the other calls are functions of the database
// (engine/PostgresFunctions.h).
QString rewriteForDialect(const QString& mssqlText, SqlDialect dialect);

// PostgreSQL folds unquoted names to lower case: gives each column name the spelling it has in
// the statement text ("vrtotal" -> "VRTOTAL" after "AS VRTOTAL"), upper case when the text does
// not name it (SELECT *, an unnamed expression), since the sale database's names are.
QStringList columnNamesAsWritten(const QStringList& columns, const QString& text);

} // namespace dc
