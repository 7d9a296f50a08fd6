#pragma once

#include <QList>
#include <QSqlDriver>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace dc::tsql {

// Stands in for Qt's ODBC driver: every connection "opens", every text the database layer
// prepares or runs is kept as the driver would receive it, and nothing reaches a server.
// Queries answer the rows set with answerQueriesWith (none by default).
class RecordingSqlDriver : public QSqlDriver
{
public:
    using QSqlDriver::QSqlDriver;

    // Replaces the "QODBC" driver of this process; connections added afterwards record.
    static void installAsOdbcDriver();

    // The texts received since the last take, in order.
    static QStringList takeTexts();
    static void answerQueriesWith(const QStringList& columns, const QList<QVariantList>& rows);

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& db, const QString& user, const QString& password, const QString& host,
              int port, const QString& options) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override { return true; }
    bool commitTransaction() override { return true; }
    bool rollbackTransaction() override { return true; }
};

} // namespace dc::tsql
