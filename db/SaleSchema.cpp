#include "db/SaleSchema.h"

#include "db/SqlScript.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

#include <QFile>
#include <QFileInfo>

// Resources of a static library are registered only when asked for.
static void registerScripts()
{
    Q_INIT_RESOURCE(db);
}

namespace dc {

QString bundledScript(const QString& name)
{
    registerScripts();
    QFile file(QStringLiteral(":/db/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Script %1 não encontrado.").arg(name));
    return QString::fromUtf8(file.readAll());
}

void createSaleSchema(Connection& connection)
{
    const QString script = connection.dialect() == SqlDialect::MsSql
                               ? bundledScript(QStringLiteral("mssql/schema.sql"))
                               : bundledScript(QStringLiteral("sqlite/schema.sql"));
    runSqlScript(connection, script);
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

} // namespace dc
