/*
 * Builds and fills the sale tables on the SQLite, PostgreSQL or SQL Server dialect, from scripts
 * compiled into the program's resources. createSaleSchema and loadDemoData read a bundled script
 * by name and hand it to runSqlScript, which applies it in one transaction; the schema script is
 * chosen by the connection's dialect. createDemoDatabase always writes a new SQLite file, removing
 * an existing one and its side files only when forced. fillDemoDatabase works on any engine: it
 * looks up which sale tables exist and, only when forced, drops them and the numbering table
 * before creating the schema and loading the demo rows again.
 */
#include "db/SaleSchema.h"

#include "db/SqlScript.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"
#include "platform/db/TransactionGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

// Resources of a static library are registered only when asked for.
static void registerScripts()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this free function outside
    // dc.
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
    static const QMap<SqlDialect, QString> names{
        {SqlDialect::MsSql, QStringLiteral("mssql/schema.sql")},
        {SqlDialect::Postgres, QStringLiteral("postgresql/schema.sql")},
        {SqlDialect::Sqlite, QStringLiteral("sqlite/schema.sql")},
    };
    // A dialect not listed here gives an empty name.
    return names.value(dialect);
}

QString dropTableText(SqlDialect dialect, const QString& table)
{
    // DROP TABLE IF EXISTS needs SQL Server 2016; OBJECT_ID works on every version.
    static const QMap<SqlDialect, QString> texts{
        {SqlDialect::MsSql, QStringLiteral("IF OBJECT_ID('%1', 'U') IS NOT NULL DROP TABLE %1")},
        {SqlDialect::Postgres, QStringLiteral("DROP TABLE IF EXISTS %1")},
        {SqlDialect::Sqlite, QStringLiteral("DROP TABLE IF EXISTS %1")},
    };
    // e.g. Postgres with "VENDAREST" gives "DROP TABLE IF EXISTS VENDAREST"; the MsSql form fills
    // %1 twice. An unlisted dialect gives empty text.
    return texts.value(dialect).arg(table);
}

void createSaleSchema(Connection& connection)
{
    runSqlScript(connection, bundledScript(saleSchemaScriptName(connection.dialect())));
}

QStringList existingSaleTables(Connection& connection)
{
    // The quoted IN list is built only from SaleTables: 'COMANDAVEN', 'ITCMDESTORIG' and so on.
    const QString names =
        QLatin1Char('\'') + SaleTables.join(QStringLiteral("', '")) + QLatin1Char('\'');
    // Names are compared upper-cased because PostgreSQL folds unquoted names to lower case; the
    // schema filters leave out tables of other schemas.
    static const QMap<SqlDialect, QString> texts{
        {SqlDialect::Sqlite, QStringLiteral("SELECT UPPER(name) FROM sqlite_master"
                                            " WHERE type = 'table' AND UPPER(name) IN (%1)")},
        {SqlDialect::Postgres,
         QStringLiteral("SELECT UPPER(TABLE_NAME) FROM INFORMATION_SCHEMA.TABLES"
                        " WHERE UPPER(TABLE_NAME) IN (%1) AND TABLE_SCHEMA = current_schema()")},
        {SqlDialect::MsSql,
         QStringLiteral("SELECT UPPER(TABLE_NAME) FROM INFORMATION_SCHEMA.TABLES"
                        " WHERE UPPER(TABLE_NAME) IN (%1) AND TABLE_SCHEMA = SCHEMA_NAME()")},
    };
    const QString sql = texts.value(connection.dialect());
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
            // The empty suffix is the database file itself; the first file that cannot be removed
            // stops the call before anything new is written.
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
    // Only the seven sale tables are looked for; PIMPROXCODIGO alone does not trigger the refusal,
    // but it is dropped along with them.
    const QStringList existing = existingSaleTables(connection);
    if (!existing.isEmpty()) {
        if (!force)
            throw DatabaseError(QStringLiteral("O banco já tem as tabelas de venda (%1); use "
                                               "--force para substituí-las.")
                                    .arg(existing.join(QStringLiteral(", "))));
        // The counters belong to the rows that go: they go with them.
        TransactionGuard transaction(connection);
        // All drops run in one transaction, which is committed before the schema is created again.
        for (const QString& table : existing + QStringList{QStringLiteral("PIMPROXCODIGO")})
            connection.execDirect(dropTableText(connection.dialect(), table));
        transaction.commit();
    }
    createSaleSchema(connection);
    loadDemoData(connection);
    connection.close();
}

} // namespace dc
