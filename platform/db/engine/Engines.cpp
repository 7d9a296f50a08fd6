// The one place that maps a provider name to its engine and a dialect to its text rewrite.

#include "CallRewrite.h"
#include "DatabaseEngine.h"
#include "PostgresEngine.h"
#include "SqlServerEngine.h"
#include "SqliteEngine.h"
#include "platform/db/DatabaseError.h"

#include <QRegularExpression>

namespace dc {

// The match ignores surrounding spaces and letter case. For example, " sqloledb.1 " becomes
// "SQLOLEDB.1", loses ".1" and maps to MsSql. Only a trailing dot with digits is removed, so the
// 11 in "SQLNCLI11" stays.
SqlDialect dialectOfProvider(const QString& provider)
{
    QString p = provider.trimmed().toUpper();
    if (p == QLatin1String("SQLITE"))
        return SqlDialect::Sqlite;
    if (p == QLatin1String("POSTGRESQL"))
        return SqlDialect::Postgres;
    // OLE DB names may carry a version: SQLOLEDB.1, MSOLEDBSQL.1, SQLNCLI11.1.
    static const QRegularExpression version(QStringLiteral("\\.\\d+$"));
    p.remove(version);
    if (p == QLatin1String("SQLOLEDB") || p == QLatin1String("MSOLEDBSQL") ||
        p == QLatin1String("SQLNCLI11"))
        return SqlDialect::MsSql;
    // The message quotes the provider as the caller gave it, untrimmed and in its own case.
    throw DatabaseError(
        QStringLiteral("Provedor de banco de dados desconhecido: \"%1\"").arg(provider));
}

// An unknown provider throws in dialectOfProvider before any engine is built. The MsSql case
// breaks out of the switch, so the SQL Server engine is the one returned after it.
std::unique_ptr<DatabaseEngine>
openEngine(const QString& provider, const ConnectionString& settings, const QString& connectionName)
{
    switch (dialectOfProvider(provider)) {
    case SqlDialect::Sqlite:
        return std::make_unique<SqliteEngine>(connectionName, settings);
    case SqlDialect::Postgres:
        return std::make_unique<PostgresEngine>(connectionName, settings);
    case SqlDialect::MsSql:
        break;
    }
    return std::make_unique<SqlServerEngine>(connectionName, settings);
}

// Both SQLite and PostgreSQL get CONVERT rewritten, but only SQLite gets ISNULL turned into
// IFNULL, since PostgreSQL is given its own ISNULL function. SQL Server text passes through
// unchanged.
QString rewriteForDialect(const QString& mssqlText, SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::Sqlite:
        return rewriteSqlServerCalls(mssqlText, true);
    case SqlDialect::Postgres:
        return rewriteSqlServerCalls(mssqlText, false);
    case SqlDialect::MsSql:
        break;
    }
    return mssqlText;
}

} // namespace dc
