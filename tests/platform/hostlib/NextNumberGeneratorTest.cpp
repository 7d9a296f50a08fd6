/*
 * Tests TdtmPimProxCodigo against each database engine under test. PrxItemComanda reserves count
 * consecutive item numbers for a branch and comanda and returns the first as six digits.
 * PrxItComandaVen returns the next ten-digit number of a branch. The counters live in
 * PIMPROXCODIGO, which is created on first use, and an item number also stays above every numeric
 * value already in ITCOMANDAVEN and ITCMDVENORIG for that branch and comanda. A reservation runs
 * inside the caller's transaction when there is one, and otherwise in its own transaction, which
 * it commits on success and undoes on failure.
 */
#include "platform/hostlib/NextNumberGenerator.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FaultInjection.h"
#include "tests/support/TemporaryDatabase.h"

#include <QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace dc {
namespace {

class NextNumberGenerator : public ::testing::Test
{
protected:
    // Disarms fault injection so a failing test cannot leave a failure armed for the next one.
    void TearDown() override { fault::disarm(); }

    Connection& connection() { return *m_database.connection; }

    void addRow(const char* table, const char* branch, const char* sale, const char* comanda,
                const char* itemNumber)
    {
        connection().execDirect(
            QStringLiteral("INSERT INTO %1 (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN)"
                           " VALUES ('%2', '%3', '%4', '%5')")
                .arg(QString::fromUtf8(table), QString::fromUtf8(branch), QString::fromUtf8(sale),
                     QString::fromUtf8(comanda), QString::fromUtf8(itemNumber)));
    }

    // Lets tests see whether the generator has already created its counter table.
    bool hasCounterTable()
    {
        return test::TemporaryDatabase::hasTable(connection(), QStringLiteral("PIMPROXCODIGO"));
    }

    // Registered once per engine: numbering is what terminals on one server share.
    test::TemporaryDatabase m_database{test::TemporaryDatabase::Content::SaleTables,
                                       test::backendUnderTest()};
};

TEST_F(NextNumberGenerator, StartsOnADatabaseWithOnlyTheSaleTables)
{
    EXPECT_FALSE(hasCounterTable());
    TdtmPimProxCodigo generator(connection());
    // Reserving 3 at 000002 takes 2, 3 and 4, so the next reservation starts at 000005.
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000001");
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 3), "000002");
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000005");
    EXPECT_EQ(generator.PrxItemComanda("0001", "0043", 1), "000001") << "each comanda counts";
    EXPECT_EQ(generator.PrxItemComanda("0002", "0042", 1), "000001") << "each branch counts";

    // The ten-digit sequence counts per branch only.
    EXPECT_EQ(generator.PrxItComandaVen("0001"), "0000000001");
    EXPECT_EQ(generator.PrxItComandaVen("0001"), "0000000002");
    EXPECT_EQ(generator.PrxItComandaVen("0002"), "0000000001");

    EXPECT_TRUE(hasCounterTable());
    EXPECT_FALSE(connection().inTransaction()) << "its own transaction was committed";
}

TEST_F(NextNumberGenerator, FollowsTheNumbersHeldByItemsAndSavedRowsOfTheComanda)
{
    addRow("ITCOMANDAVEN", "0001", "0000000001", "0042", "000007");
    addRow("ITCMDVENORIG", "0001", "0000000002", "0042", "000011"); // another sale
    addRow("ITCMDVENORIG", "0001", "0000000002", "0042", "12");     // read as a number
    addRow("ITCOMANDAVEN", "0001", "0000000001", "0042", "00A900"); // not a number
    addRow("ITCOMANDAVEN", "0001", "0000000001", "0043", "000500"); // other comanda
    addRow("ITCOMANDAVEN", "0002", "0000000001", "0042", "000600"); // other branch

    TdtmPimProxCodigo generator(connection());
    // The highest numeric value for branch 0001 and comanda 0042 is 12: "12" is read as a number,
    // "00A900" is ignored and the sale number does not matter. So 2 numbers start at 000013.
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 2), "000013");
    EXPECT_EQ(generator.PrxItemComanda("0001", "0043", 1), "000501");
    EXPECT_EQ(generator.PrxItemComanda("0002", "0042", 1), "000601");

    addRow("ITCOMANDAVEN", "0001", "0000000003", "0042", "000020");
    // The counter was at 15, but a new row holding 20 moves the next number to 000021.
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000021");
}

TEST_F(NextNumberGenerator, NeverHandsANumberOutAgainAfterItsRowWasDeleted)
{
    TdtmPimProxCodigo generator(connection());
    const QString first = generator.PrxItemComanda("0001", "0042", 1);
    addRow("ITCOMANDAVEN", "0001", "0000000001", "0042", "000001");
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000002");
    connection().execDirect(QStringLiteral("DELETE FROM ITCOMANDAVEN"));
    // The counter lives in the database, so deleted rows do not lower it, and a second generator
    // on the same connection goes on at 000004.
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000003");

    TdtmPimProxCodigo anotherGenerator(connection());
    EXPECT_EQ(anotherGenerator.PrxItemComanda("0001", "0042", 1), "000004");
}

TEST_F(NextNumberGenerator, RunsInsideTheCallersTransactionWithoutCommittingIt)
{
    TdtmPimProxCodigo generator(connection());
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000001");

    connection().beginTransaction();
    // The reservation takes numbers 2 and 3 inside the caller's transaction and does not commit.
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 2), "000002");
    EXPECT_EQ(generator.PrxItComandaVen("0001"), "0000000001");
    EXPECT_TRUE(connection().inTransaction());
    // The rows that would use the numbers go with the rollback, so the numbers may too.
    connection().rollback();
    // The rollback also undid the counters, so the same numbers come out again.
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000002");
    EXPECT_EQ(generator.PrxItComandaVen("0001"), "0000000001");

    connection().beginTransaction();
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000003");
    connection().commit();
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000004");
}

// A table created inside a transaction that rolls back is gone again.
TEST_F(NextNumberGenerator, RecoversWhenTheFirstUseWasRolledBack)
{
    TdtmPimProxCodigo generator(connection());
    connection().beginTransaction();
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000001");
    connection().rollback();
    EXPECT_FALSE(hasCounterTable());
    // The table is created again after the rollback, so its earlier creation was not remembered.
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000001");
    EXPECT_TRUE(hasCounterTable());
}

TEST_F(NextNumberGenerator, RejectsAnEmptyReservation)
{
    TdtmPimProxCodigo generator(connection());
    // A count of zero or less throws and takes nothing, so the next reservation still gets 000001.
    for (int count : {0, -1})
        EXPECT_THROW(generator.PrxItemComanda("0001", "0042", count), DatabaseError) << count;
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000001");
}

TEST_F(NextNumberGenerator, FailsPastTheLastSixDigitNumber)
{
    addRow("ITCOMANDAVEN", "0001", "0000000001", "0042", "999998");
    TdtmPimProxCodigo generator(connection());
    // Two numbers from 999999 would need seven digits, so the whole reservation is refused and
    // leaves no transaction open.
    EXPECT_THROW(generator.PrxItemComanda("0001", "0042", 2), DatabaseError);
    EXPECT_FALSE(connection().inTransaction());
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "999999")
        << "a failed reservation takes nothing";
    try {
        generator.PrxItemComanda("0001", "0042", 1);
        FAIL() << "expected the numbers to run out";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(
            error.text(),
            QStringLiteral("Numeração de itens esgotada para a comanda 0042 da filial 0001."));
    }
    // Running out of numbers for one comanda leaves the others usable.
    EXPECT_EQ(generator.PrxItemComanda("0001", "0043", 1), "000001");
}

// Failing each statement of a reservation in turn must leave the counters as they were.
TEST_F(NextNumberGenerator, AFailedStatementLeavesTheCounterUntouched)
{
    TdtmPimProxCodigo generator(connection());
    generator.PrxItemComanda("0001", "0042", 1);
    // The second reservation counts how many statements one reservation executes.
    fault::resetCount();
    generator.PrxItemComanda("0001", "0042", 1);
    const int statements = fault::executionCount();
    ASSERT_GT(statements, 0);

    for (int k = 1; k <= statements; ++k) {
        // Makes the k-th statement fail. Each failure must throw and leave no transaction open, so
        // three successful reservations end at 000003.
        fault::failExecution(k);
        EXPECT_THROW(generator.PrxItemComanda("0001", "0042", 1), DatabaseError) << k;
        fault::disarm();
        EXPECT_FALSE(connection().inTransaction()) << k;
    }
    EXPECT_EQ(generator.PrxItemComanda("0001", "0042", 1), "000003");
}

TEST_F(NextNumberGenerator, TwoConnectionsReservingAtOnceNeverOverlap)
{
    constexpr int Reservations = 150;
    struct Taken
    {
        std::vector<std::pair<int, int>> items; // first number, count
        std::vector<QString> sequence;
        QString error;
    };
    Taken taken[2];
    // Each thread opens its own connection and records its error text instead of asserting, so
    // failures are checked after both threads join.
    auto reserve = [this](Taken& result) {
        try {
            auto ownConnection = m_database.openConnection();
            TdtmPimProxCodigo generator(*ownConnection);
            for (int i = 0; i < Reservations; ++i) {
                // Counts cycle through 1, 2 and 3, and each range is stored as its first number
                // and length so every reserved number can be checked.
                const int count = 1 + i % 3;
                result.items.emplace_back(generator.PrxItemComanda("0001", "0042", count).toInt(),
                                          count);
                result.sequence.push_back(generator.PrxItComandaVen("0001"));
            }
        } catch (const DatabaseError& error) {
            result.error = error.text();
        }
    };
    std::thread first(reserve, std::ref(taken[0]));
    std::thread second(reserve, std::ref(taken[1]));
    first.join();
    second.join();

    QSet<int> itemNumbers;
    QSet<QString> sequenceNumbers;
    int expectedItems = 0;
    for (const Taken& result : taken) {
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        for (const auto& [start, count] : result.items) {
            // Every number in every range, from both threads, must be new.
            for (int number = start; number < start + count; ++number) {
                EXPECT_FALSE(itemNumbers.contains(number)) << "number " << number << " twice";
                itemNumbers.insert(number);
                ++expectedItems;
            }
        }
        for (const QString& number : result.sequence) {
            EXPECT_FALSE(sequenceNumbers.contains(number)) << number.toStdString() << " twice";
            sequenceNumbers.insert(number);
        }
    }
    EXPECT_EQ(itemNumbers.size(), expectedItems);
    EXPECT_EQ(sequenceNumbers.size(), 2 * Reservations);
}

} // namespace
} // namespace dc
