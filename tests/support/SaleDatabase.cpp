/*
 * Test fixture over a temporary database with the sale schema. SetUp creates the schema and points
 * the connection string hook at the temporary database. It then opens the adcDividirConta
 * connection of a fresh data module, which every helper below runs its statements and queries on.
 * Three free helpers build the packets tests pass as arguments: item lists with some rows marked,
 * position rows and target rows.
 */
#include "tests/support/SaleDatabase.h"

#include "db/SaleSchema.h"
#include "platform/db/Connection.h"
#include "platform/hostlib/HostHooks.h"
#include "service/DataModule.h"
#include "shared/DataPacket.h"
#include "shared/RowLayouts.h"

namespace dc::test {

void SaleDatabaseTest::SetUp()
{
    TemporaryDatabaseTest::SetUp();
    {
        // The creator connection lives only in this block, so it is destroyed before the data
        // module opens its own.
        auto creator = openConnection();
        createSaleSchema(*creator);
    }
    // The hook returns the temporary database's connection string for any argument, captured by
    // value here.
    m_connectionString.emplace(connectionStringHook,
                               [text = connectionString()](const QString&) { return text; });
    // Resetting first means ensureDataModule builds a new module rather than reusing one from an
    // earlier test.
    resetDataModule();
    ensureDataModule().adcDividirConta.open();
}

void SaleDatabaseTest::TearDown()
{
    TemporaryDatabaseTest::TearDown();
    resetDataModule();
    m_connectionString.reset();
}

TrdmDividirConta& SaleDatabaseTest::module()
{
    return ensureDataModule();
}

Connection& SaleDatabaseTest::connection()
{
    return module().adcDividirConta;
}

void SaleDatabaseTest::exec(const QString& sql)
{
    connection().execDirect(sql);
}

void SaleDatabaseTest::loadDemo()
{
    loadDemoData(connection());
}

QStringList SaleDatabaseTest::rows(const QString& sql)
{
    return TemporaryDatabase::rows(connection(), sql);
}

QString SaleDatabaseTest::scalar(const QString& sql)
{
    const QStringList result = rows(sql);
    // A query with no rows gives an empty QString; otherwise the first row's text is returned.
    return result.isEmpty() ? QString() : result.first();
}

QString SaleDatabaseTest::snapshot()
{
    return TemporaryDatabase::snapshot(connection());
}

QVariant markedItems(TrdmDividirConta& module, const QString& filial, const QString& sale,
                     const QString& comanda, const QStringList& marked)
{
    const QVariant answer = module.getItProdVend(filial, sale, comanda);
    // EXPECT_TRUE lets the test go on after a non-packet answer, printing that answer.
    EXPECT_TRUE(DataPacket::isPacket(answer)) << answer.toString().toStdString();
    const DataPacket items = DataPacket::fromVariant(answer);
    const int check = items.fieldIndex(QStringLiteral("IDCHECK"));
    const int number = items.fieldIndex(QStringLiteral("NRPRODCOMVEN"));
    QList<QVariantList> rows = items.rows();
    for (QVariantList& row : rows) {
        // Rows whose NRPRODCOMVEN is in marked get IDCHECK "S", and all others keep the value
        // delivered.
        if (marked.contains(row[number].toString()))
            row[check] = QStringLiteral("S");
    }
    return DataPacket(items.fields(), rows).toVariant();
}

QVariant positionRows(int count, const QStringList& chosen)
{
    QList<QVariantList> rows;
    for (int p = 1; p <= count; ++p) {
        // Positions are two digits with a leading zero, so 3 gives "03" and chosen must use that
        // form.
        const QString position = QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
        rows << QVariantList{chosen.contains(position) ? QStringLiteral("S") : QStringLiteral("N"),
                             position};
    }
    return DataPacket(positionRowFields(), rows).toVariant();
}

QVariant targetRows(const QList<QStringList>& targets)
{
    QList<QVariantList> rows;
    for (const QStringList& target : targets)
        rows << QVariantList{target.value(0), target.value(1), target.value(2), target.value(3)};
    return DataPacket(comandaRowFields(), rows).toVariant();
}

} // namespace dc::test
