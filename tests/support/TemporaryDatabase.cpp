#include "TemporaryDatabase.h"

#include "db/SaleSchema.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FaultInjection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// dc_db is a static library, so the linker drops its compiled-in scripts unless something
// references them.
static void registerSaleSchemaScripts()
{
    Q_INIT_RESOURCE(db);
}

namespace dc::test {

TemporaryDatabase::TemporaryDatabase(Content content)
{
    EXPECT_TRUE(m_folder.isValid());
    if (content == Content::SaleTables) {
        registerSaleSchemaScripts();
        connection = openConnection();
        createSaleSchema(*connection);
    }
}

QString TemporaryDatabase::path() const
{
    return filePath(QStringLiteral("sale.db"));
}

QString TemporaryDatabase::filePath(const QString& name) const
{
    return m_folder.filePath(name);
}

QString TemporaryDatabase::connectionString(const QString& extra) const
{
    QString text = QStringLiteral("Provider=SQLite;Data Source=") + path();
    if (!extra.isEmpty())
        text += QLatin1Char(';') + extra;
    return text;
}

std::unique_ptr<Connection> TemporaryDatabase::openConnection(const QString& extra) const
{
    auto result = std::make_unique<Connection>();
    result->setConnectionString(connectionString(extra));
    result->open();
    return result;
}

QVariant TemporaryDatabase::scalar(Connection& connection, const QString& sql)
{
    QSqlQuery query(connection.database());
    if (!query.exec(sql) || !query.next())
        throw DatabaseError(sql);
    return query.value(0);
}

QStringList TemporaryDatabase::rows(Connection& connection, const QString& sql)
{
    QSqlQuery query(connection.database());
    if (!query.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
    QStringList lines;
    while (query.next()) {
        QStringList cells;
        for (int c = 0; c < query.record().count(); ++c) {
            const QVariant v = query.value(c);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

QString TemporaryDatabase::snapshot(Connection& connection)
{
    QString text;
    const QStringList tables =
        rows(connection,
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (const QString& table : tables) {
        QStringList lines = rows(connection, QStringLiteral("SELECT * FROM ") + table);
        lines.sort();
        text += QStringLiteral("== ") + table + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) +
                QLatin1Char('\n');
    }
    return text;
}

void TemporaryDatabaseTest::SetUp()
{
    fault::disarm();
}

void TemporaryDatabaseTest::TearDown()
{
    fault::disarm();
}

} // namespace dc::test
