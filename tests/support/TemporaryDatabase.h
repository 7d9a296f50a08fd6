#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace dc::test {

// The engine a database test runs on. Tests written for every engine take it from
// backendUnderTest(): SQLite, unless the environment variable DC_TEST_BACKEND says
// "postgresql"; the build registers those tests once per engine.
enum class Backend
{
    Sqlite,
    Postgres
};

Backend backendUnderTest();
const char* backendName(Backend backend);

// The PostgreSQL server the tests use, as a connection string without a database: the variable
// DC_TEST_POSTGRES, else the first line of the file DC_TEST_POSTGRES_FILE names (written by the
// script that starts the tests' own server). Empty when neither says anything.
QString testPostgresServer();

// A fresh database of its own, removed with the object: a SQLite file in a temporary folder, or
// a new database on the tests' PostgreSQL server. With the sale tables, `connection` is open on
// them; an empty SQLite database has no file until a connection opens it.
class TemporaryDatabase
{
public:
    enum class Content
    {
        Empty,
        SaleTables
    };

    explicit TemporaryDatabase(Content content = Content::SaleTables,
                               Backend backend = Backend::Sqlite);
    ~TemporaryDatabase();
    TemporaryDatabase(const TemporaryDatabase&) = delete;
    TemporaryDatabase& operator=(const TemporaryDatabase&) = delete;

    Backend backend() const { return m_backend; }
    // The SQLite file (also for PostgreSQL, where nothing is there unless a test puts it).
    QString path() const;
    // Another file in the same temporary folder.
    QString filePath(const QString& name) const;
    // Further settings ("Busy Timeout=100") are appended.
    QString connectionString(const QString& extra = {}) const;
    // A further connection to the same database, for tests of concurrent writers.
    std::unique_ptr<Connection> openConnection(const QString& extra = {}) const;

    // Reading a database as text, to compare whole states.
    static QVariant scalar(Connection& connection, const QString& sql); // throws DatabaseError
    // The rows of one query as "a|b|c" lines in the query's order; a null reads "<null>".
    static QStringList rows(Connection& connection, const QString& sql);
    // Every row of every table, sorted, one line each.
    static QString snapshot(Connection& connection);
    // Whether the connected database has a table of that name (in any letter case).
    static bool hasTable(Connection& connection, const QString& name);

    std::unique_ptr<Connection> connection; // open on the sale tables; none when Empty

private:
    QTemporaryDir m_folder;
    Backend m_backend;
    QString m_postgresDatabase; // the database made for this object on the server
};

// A test on a fresh empty database, with no failure armed before or after it. SQLite unless the
// derived fixture asks for backendUnderTest().
class TemporaryDatabaseTest : public ::testing::Test
{
protected:
    explicit TemporaryDatabaseTest(Backend backend = Backend::Sqlite)
        : m_database(TemporaryDatabase::Content::Empty, backend)
    {}

    void SetUp() override;
    void TearDown() override;

    Backend backend() const { return m_database.backend(); }
    QString path() const { return m_database.path(); }
    QString filePath(const QString& name) const { return m_database.filePath(name); }
    QString connectionString(const QString& extra = {}) const
    {
        return m_database.connectionString(extra);
    }
    std::unique_ptr<Connection> openConnection(const QString& extra = {}) const
    {
        return m_database.openConnection(extra);
    }
    static QVariant scalar(Connection& connection, const QString& sql)
    {
        return TemporaryDatabase::scalar(connection, sql);
    }

    TemporaryDatabase m_database;
};

} // namespace dc::test
