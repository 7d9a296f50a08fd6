/*
 * Gives each test its own SQLite file in a temporary directory and opens connections to it through
 * the project's connection string, with optional extra settings appended after the file. Fault
 * injection is disarmed before and after every test, so an armed failure never carries into the
 * next test. scalar reads one value through Qt's SQL layer. It throws DatabaseError carrying the
 * SQL text when the query fails or returns no row.
 */
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FaultInjection.h"
#include "platform/db/Statement.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace dc::test {

// A fresh SQLite file per test, and helpers to open connections to it.
class SqliteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        fault::disarm();
    }
    void TearDown() override { fault::disarm(); }

    QString path() const { return m_dir.filePath(QStringLiteral("pdv.db")); }
    QString connectionString(const QString& extra = QString()) const
    {
        return QStringLiteral("Provider=SQLite;Data Source=%1;%2").arg(path(), extra);
    }

    // Each call opens a separate connection to the same file, which lets a test act as two
    // clients.
    std::unique_ptr<Connection> openConnection(const QString& extra = QString()) const
    {
        auto connection = std::make_unique<Connection>();
        connection->setConnectionString(connectionString(extra));
        connection->open();
        return connection;
    }

    static QVariant scalar(Connection& connection, const QString& sql)
    {
        QSqlQuery query(connection.database());
        if (!query.exec(sql) || !query.next())
            throw DatabaseError(sql);
        return query.value(0);
    }

    QTemporaryDir m_dir;
};

} // namespace dc::test
