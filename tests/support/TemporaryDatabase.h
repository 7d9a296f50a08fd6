#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace dc::test {

// A fresh SQLite file in a temporary folder of its own, removed with the object. With the sale
// tables, `connection` is open on them; an empty database has no file until a connection
// opens it.
class TemporaryDatabase
{
public:
    enum class Content
    {
        Empty,
        SaleTables
    };

    explicit TemporaryDatabase(Content content = Content::SaleTables);

    QString path() const;
    // Another file in the same folder.
    QString filePath(const QString& name) const;
    // Further settings ("Busy Timeout=100") are appended.
    QString connectionString(const QString& extra = {}) const;
    // A further connection to the same file, for tests of concurrent writers.
    std::unique_ptr<Connection> openConnection(const QString& extra = {}) const;

    // Reading a database as text, to compare whole states.
    static QVariant scalar(Connection& connection, const QString& sql); // throws DatabaseError
    // The rows of one query as "a|b|c" lines in the query's order; a null reads "<null>".
    static QStringList rows(Connection& connection, const QString& sql);
    // Every row of every table, sorted, one line each.
    static QString snapshot(Connection& connection);

    std::unique_ptr<Connection> connection; // open on the sale tables; none when Empty

private:
    QTemporaryDir m_folder;
};

// A test on a fresh empty database file, with no failure armed before or after it.
class TemporaryDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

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

    TemporaryDatabase m_database{TemporaryDatabase::Content::Empty};
};

} // namespace dc::test
