#include "db/SaleSchema.h"

#include "db/SqlScript.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"
#include "platform/db/TransactionGuard.h"

#include <QFile>
#include <QFileInfo>

// Resources of a static library are registered only when asked for.
static void registerScripts()
{
    Q_INIT_RESOURCE(db);
}

namespace dc {

const QStringList SaleTables = {QStringLiteral("COMANDAVEN"),   QStringLiteral("ITCMDESTORIG"),
                                QStringLiteral("ITCMDVENORIG"), QStringLiteral("ITCOMANDAEST"),
                                QStringLiteral("ITCOMANDAVEN"), QStringLiteral("PRODUTO"),
                                QStringLiteral("VENDAREST")};

QString bundledScript(const QString& name)
{
    registerScripts();
    QFile file(QStringLiteral(":/db/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Script %1 não encontrado.").arg(name));
    return QString::fromUtf8(file.readAll());
}

QString saleSchemaScriptName(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::MsSql:
        return QStringLiteral("mssql/schema.sql");
    case SqlDialect::Postgres:
        return QStringLiteral("postgresql/schema.sql");
    case SqlDialect::Sqlite:
        break;
    }
    return QStringLiteral("sqlite/schema.sql");
}

void createSaleSchema(Connection& connection)
{
    runSqlScript(connection, bundledScript(saleSchemaScriptName(connection.dialect())));
}

QStringList existingSaleTables(Connection& connection)
{
    const QString names =
        QLatin1Char('\'') + SaleTables.join(QStringLiteral("', '")) + QLatin1Char('\'');
    QString sql;
    switch (connection.dialect()) {
    case SqlDialect::Sqlite:
        sql = QStringLiteral("SELECT UPPER(name) FROM sqlite_master"
                             " WHERE type = 'table' AND UPPER(name) IN (%1)");
        break;
    case SqlDialect::Postgres:
        sql =
            QStringLiteral("SELECT UPPER(TABLE_NAME) FROM INFORMATION_SCHEMA.TABLES"
                           " WHERE UPPER(TABLE_NAME) IN (%1) AND TABLE_SCHEMA = current_schema()");
        break;
    case SqlDialect::MsSql:
        sql = QStringLiteral("SELECT UPPER(TABLE_NAME) FROM INFORMATION_SCHEMA.TABLES"
                             " WHERE UPPER(TABLE_NAME) IN (%1) AND TABLE_SCHEMA = SCHEMA_NAME()");
        break;
    }
    Statement query(QStringLiteral("existingSaleTables"), StatementKind::Query, {sql.arg(names)},
                    {});
    query.setConnection(&connection);
    query.open();
    QStringList found;
    for (query.first(); !query.eof(); query.next())
        found << query.fieldValue(query.columnNames().value(0)).toString();
    found.sort();
    return found;
}

void loadDemoData(Connection& connection)
{
    runSqlScript(connection, bundledScript(QStringLiteral("demo.sql")));
}

void createDemoDatabase(const QString& path, bool force)
{
    const QFileInfo info(path);
    if (info.exists()) {
        if (!force)
            throw DatabaseError(
                QStringLiteral("O arquivo %1 já existe; use --force para substituí-lo.").arg(path));
        // The WAL side files belong to the old database and must go with it.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFile::exists(path + suffix) && !QFile::remove(path + suffix))
                throw DatabaseError(
                    QStringLiteral("Não foi possível remover %1.").arg(path + suffix));
        }
    }
    Connection connection;
    connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path);
    connection.open();
    createSaleSchema(connection);
    loadDemoData(connection);
    connection.close();
}

void fillDemoDatabase(const QString& connectionString, bool force)
{
    Connection connection;
    connection.setConnectionString(connectionString);
    connection.open();
    const QStringList existing = existingSaleTables(connection);
    if (!existing.isEmpty()) {
        if (!force)
            throw DatabaseError(QStringLiteral("O banco já tem as tabelas de venda (%1); use "
                                               "--force para substituí-las.")
                                    .arg(existing.join(QStringLiteral(", "))));
        // The counters belong to the rows that go: they go with them.
        TransactionGuard transaction(connection);
        for (const QString& table : existing + QStringList{QStringLiteral("PIMPROXCODIGO")})
            connection.execDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        transaction.commit();
    }
    createSaleSchema(connection);
    loadDemoData(connection);
    connection.close();
}

} // namespace dc
