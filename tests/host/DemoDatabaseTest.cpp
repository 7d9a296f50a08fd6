// demo-db given a connection string: the sale tables and the demo rows on any engine, refusing a
// database that already holds sale tables unless told to replace them. Registered once per
// engine.

#include "db/SaleSchema.h"
#include "host/CommandLine.h"
#include "service/DataModule.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryDatabase.h"

#include <QTextStream>

#include <gtest/gtest.h>

namespace dc::test {
namespace {

class DemoDatabase : public TemporaryDatabaseTest
{
protected:
    DemoDatabase() : TemporaryDatabaseTest(backendUnderTest()) {}

    // Runs the command line in this process; its answer and error lines together.
    int run(const QStringList& arguments, QString* output = nullptr)
    {
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int code = runCommandLine(arguments, outStream, errStream);
        outStream.flush();
        errStream.flush();
        resetDataModule();
        if (output)
            *output = out + err;
        return code;
    }
};

TEST_F(DemoDatabase, FillsTheConnectedDatabaseAndReplacesSaleTablesOnlyWhenForced)
{
    const QString connection = connectionString();
    EXPECT_EQ(run({"demo-db", "--connection", connection}), 0);
    auto reader = openConnection();
    EXPECT_EQ(existingSaleTables(*reader), SaleTables);
    reader->execDirect(QStringLiteral("UPDATE PRODUTO SET NMPRODUTO = 'mudado'"));
    const QString changed =
        QStringLiteral("SELECT COUNT(*) FROM PRODUTO WHERE NMPRODUTO = 'mudado'");
    QString refusal;
    EXPECT_EQ(run({"demo-db", "--connection", connection}, &refusal), 1);
    EXPECT_TRUE(refusal.contains(QStringLiteral("use --force"))) << refusal.toStdString();
    EXPECT_EQ(scalar(*reader, changed).toInt(), 12) << "nothing replaced";

    // A split first, so the numbering table has counters that belong to the old rows.
    EXPECT_EQ(run({"split-positions", "--connection", connection, "0001", "0000000001",
                   "0000000101", "--mark", "000001", "--to", "01,02"}),
              0);
    reader->close();
    EXPECT_EQ(run({"demo-db", "--connection", connection, "--force"}), 0);
    reader->open();
    EXPECT_EQ(scalar(*reader, changed).toInt(), 0);
    EXPECT_FALSE(TemporaryDatabase::hasTable(*reader, QStringLiteral("PIMPROXCODIGO")));
    QString listing;
    EXPECT_EQ(
        run({"items", "--connection", connection, "0001", "0000000001", "0000000101"}, &listing),
        0);
    EXPECT_TRUE(listing.contains(QStringLiteral("Picanha na chapa"))) << listing.toStdString();
    // The demo's own two shares, none of the split made before.
    EXPECT_EQ(scalar(*reader, QStringLiteral("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE "
                                             "IDDIVIDECONTA = 'S'"))
                  .toInt(),
              2);
}

} // namespace
} // namespace dc::test
