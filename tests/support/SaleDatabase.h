#pragma once

#include "platform/hostlib/HostHooks.h"
#include "tests/support/ItemRows.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryDatabase.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>

namespace dc {
class Connection;
class DataPacket;
class TrdmDividirConta;
} // namespace dc

namespace dc::test {

// The temporary database with the sale tables and the service's data module connected to
// it the way a host connects it (connection string from the host hook). The engine is
// backendUnderTest(): the service tests run once per engine.
class SaleDatabaseTest : public TemporaryDatabaseTest
{
protected:
    SaleDatabaseTest() : TemporaryDatabaseTest(backendUnderTest()) {}

    void SetUp() override;
    void TearDown() override;

    // Rebuilds the data module on this test's file, as a new process would.
    TrdmDividirConta& module();
    Connection& connection();

    // Runs statements as they stand, for arranging rows.
    void exec(const QString& sql);
    void loadDemo();

    // Every row of every table, sorted, one line each: compares whole databases.
    QString snapshot();
    // The rows of one query as text lines ("a|b|c"), in the query's order.
    QStringList rows(const QString& sql);
    QString scalar(const QString& sql);

private:
    // The module connects to this test's file, as a host program would point it there.
    std::optional<ConnectionStringHook::Scoped> m_connectionString;
};

// Request packets in the layouts the screen sends.

// The comanda's items as delivered by the items lookup, with IDCHECK "S" on the given numbers.
QVariant markedItems(TrdmDividirConta& module, const QString& filial, const QString& sale,
                     const QString& comanda, const QStringList& marked);
// Position rows "01".."NN"; the listed ones chosen.
QVariant positionRows(int count, const QStringList& chosen);
// Target comanda rows (CDFILIAL, NRVENDAREST, NRCOMANDA, DSCOMANDA).
QVariant targetRows(const QList<QStringList>& targets);

} // namespace dc::test
