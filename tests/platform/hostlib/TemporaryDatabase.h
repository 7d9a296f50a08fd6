#pragma once

#include "db/SaleSchema.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

// dc_db is a static library, so the linker drops its compiled-in scripts unless something
// references them. Remove once db/ registers them itself.
inline void registerSaleSchemaScripts()
{
    Q_INIT_RESOURCE(db);
}

namespace dc::test {

// A fresh SQLite file holding only the sale tables, and an open connection to it.
class TemporaryDatabase
{
public:
    TemporaryDatabase()
    {
        EXPECT_TRUE(m_folder.isValid());
        registerSaleSchemaScripts();
        connection = openConnection();
        createSaleSchema(*connection);
    }

    QString connectionString() const
    {
        return QStringLiteral("Provider=SQLite;Data Source=") + m_folder.filePath("sale.db");
    }

    // A further connection to the same file, for tests of concurrent writers.
    std::unique_ptr<Connection> openConnection() const
    {
        auto result = std::make_unique<Connection>();
        result->setConnectionString(connectionString());
        result->open();
        return result;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<Connection> connection;
};

} // namespace dc::test
