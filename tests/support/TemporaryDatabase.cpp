/*
 * Makes throwaway databases for tests on SQLite or PostgreSQL, and reads their contents back as
 * text. The constructor creates a new PostgreSQL database through a short-lived admin connection
 * to the maintenance database; for SQLite the temporary folder is enough. With the sale tables it
 * then opens `connection` and builds the schema on it. The destructor closes that connection
 * before dropping the server database. rows(), snapshot() and hasTable() share one query-to-text
 * path, and the fixture disarms fault injection around each test.
 */
#include "TemporaryDatabase.h"

#include "db/SaleSchema.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FaultInjection.h"

#include <QCoreApplication>
#include <QFile>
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

namespace {

const QString PostgresMaintenanceDatabase = QStringLiteral("postgres");

// A connection to the server's maintenance database, to make and drop the tests' databases.
std::unique_ptr<Connection> postgresAdmin()
{
    // Both the variable and the file are empty or unreadable here, so no server can be reached.
    const QString server = testPostgresServer();
    if (server.isEmpty())
        throw DatabaseError(QStringLiteral(
            "PostgreSQL tests need DC_TEST_POSTGRES or DC_TEST_POSTGRES_FILE to name a server"));
    auto admin = std::make_unique<Connection>(QStringLiteral("test.admin"));
    admin->setConnectionString(server + QStringLiteral(";Initial Catalog=") +
                               PostgresMaintenanceDatabase);
    admin->open();
    return admin;
}

QString newPostgresDatabaseName()
{
    // The name is unique per process through the pid and across objects through this counter, e.g.
    // pid 4321 on its second call gives "dc_test_4321_2".
    static int made = 0;
    return QStringLiteral("dc_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
}

} // namespace

Backend backendUnderTest()
{
    const QString wanted = qEnvironmentVariable("DC_TEST_BACKEND").trimmed().toLower();
    // Anything but "postgresql" after trimming and lowering, including an unset variable, means
    // SQLite.
    return wanted == QLatin1String("postgresql") ? Backend::Postgres : Backend::Sqlite;
}

const char* backendName(Backend backend)
{
    return backend == Backend::Postgres ? "PostgreSQL" : "SQLite";
}

QString testPostgresServer()
{
    QString server = qEnvironmentVariable("DC_TEST_POSTGRES").trimmed();
    if (!server.isEmpty())
        return server;
    QFile file(qEnvironmentVariable("DC_TEST_POSTGRES_FILE"));
    // An unset variable gives an empty file name, and an unreadable file gives an empty server.
    // Only the first line is read.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readLine()).trimmed();
}

TemporaryDatabase::TemporaryDatabase(Content content, Backend backend) : m_backend(backend)
{
    EXPECT_TRUE(m_folder.isValid());
    if (m_backend == Backend::Postgres) {
        m_postgresDatabase = newPostgresDatabaseName();
        // The admin connection lives only for this statement: its unique_ptr is destroyed at the
        // end of the full expression.
        postgresAdmin()->execDirect(QStringLiteral("CREATE DATABASE ") + m_postgresDatabase);
    }
    if (content == Content::SaleTables) {
        // This keeps the compiled-in schema scripts linked in before the schema is built from
        // them.
        registerSaleSchemaScripts();
        connection = openConnection();
        createSaleSchema(*connection);
    }
}

TemporaryDatabase::~TemporaryDatabase()
{
    // The connection is closed first so that this object holds no session on the database being
    // dropped. A SQLite file goes with the temporary folder afterwards.
    connection.reset();
    if (m_postgresDatabase.isEmpty())
        return;
    try {
        // FORCE ends sessions a failed test left open.
        postgresAdmin()->execDirect(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_postgresDatabase));
    } catch (const DatabaseError& error) {
        // A failure is recorded rather than rethrown, because an exception must not leave a
        // destructor.
        ADD_FAILURE() << "dropping " << m_postgresDatabase.toStdString() << ": "
                      << error.text().toStdString();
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
    // For example, "<server>;Initial Catalog=dc_test_4321_1" or "Provider=SQLite;Data
    // Source=<folder>/sale.db"; an extra "Busy Timeout=100" is appended after a ';'.
    QString text =
        m_backend == Backend::Postgres
            ? testPostgresServer() + QStringLiteral(";Initial Catalog=") + m_postgresDatabase
            : QStringLiteral("Provider=SQLite;Data Source=") + path();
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
    // A query that returns no row throws too. The error carries the SQL text.
    if (!query.exec(sql) || !query.next())
        throw DatabaseError(sql);
    return query.value(0);
}

QStringList TemporaryDatabase::rows(Connection& connection, const QString& sql)
{
    QSqlQuery query(connection.database());
    // A failed query is reported but not thrown. next() then finds nothing, so an empty list is
    // returned.
    if (!query.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
    QStringList lines;
    while (query.next()) {
        QStringList cells;
        for (int c = 0; c < query.record().count(); ++c) {
            const QVariant v = query.value(c);
            // A row (1, NULL, 'x') becomes "1|<null>|x".
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

namespace {

QStringList tableNames(Connection& connection)
{
    // Names are upper-cased so that sorting and hasTable() ignore letter case. On PostgreSQL only
    // the current schema's tables count.
    const QString sql =
        connection.dialect() == SqlDialect::Sqlite
            ? QStringLiteral("SELECT UPPER(name) FROM sqlite_master WHERE type = 'table'")
            : QStringLiteral("SELECT UPPER(TABLE_NAME) FROM INFORMATION_SCHEMA.TABLES"
                             " WHERE TABLE_SCHEMA = current_schema()");
    QStringList names = TemporaryDatabase::rows(connection, sql);
    names.sort();
    return names;
}

} // namespace

QString TemporaryDatabase::snapshot(Connection& connection)
{
    QString text;
    for (const QString& table : tableNames(connection)) {
        QStringList lines = rows(connection, QStringLiteral("SELECT * FROM ") + table);
        // Both tables and rows are sorted, so two databases with the same rows compare equal
        // whatever order the engine returns.
        lines.sort();
        text += QStringLiteral("== ") + table + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) +
                QLatin1Char('\n');
    }
    return text;
}

bool TemporaryDatabase::hasTable(Connection& connection, const QString& name)
{
    return tableNames(connection).contains(name.toUpper());
}

void TemporaryDatabaseTest::SetUp()
{
    // Disarming before and after keeps a fault armed by one test from reaching the next.
    fault::disarm();
}

void TemporaryDatabaseTest::TearDown()
{
    fault::disarm();
}

} // namespace dc::test
