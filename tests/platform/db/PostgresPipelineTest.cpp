// Statements sent together on PostgreSQL: a failure among them is the one every later answer
// reports (not the server's "aborted" notes), the transaction rolls back as ever, and the
// connection takes ordinary calls again. Registered for PostgreSQL only.

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryDatabase.h"

#include <gtest/gtest.h>

namespace dc {
namespace {

// Each test gets a fresh table T and two statements on one connection. m_insert sends rows without
// waiting for answers, and m_count reads the row count back.
class PostgresPipeline : public test::TemporaryDatabaseTest
{
protected:
    PostgresPipeline() : TemporaryDatabaseTest(test::Backend::Postgres) {}

    void SetUp() override
    {
        TemporaryDatabaseTest::SetUp();
        m_connection = openConnection();
        m_connection->execDirect(QStringLiteral("CREATE TABLE T (K VARCHAR(4) PRIMARY KEY, "
                                                "V NUMERIC(12, 2), W TIMESTAMP)"));
        // The statements are members built before SetUp, so they can only be bound here, once the
        // connection exists.
        m_insert.setConnection(m_connection.get());
        m_count.setConnection(m_connection.get());
    }

    // Reopens the count query on each call and converts its float field N to int.
    int rowCount()
    {
        m_count.open();
        return static_cast<int>(m_count.fieldAsFloat(QStringLiteral("N")));
    }

    // Binds all three parameters and sends without reading the answer. The tests below match each
    // send with a later finishSent or drop it with discardSent. The 5 ms in the time checks that
    // milliseconds survive.
    void sendInsert(const QString& key, double value)
    {
        m_insert.setParam(QStringLiteral("K"), key);
        m_insert.setParam(QStringLiteral("V"), value);
        m_insert.setParam(QStringLiteral("W"), QDateTime(QDate(2026, 12, 12), QTime(19, 0, 0, 5)));
        m_insert.send();
    }

    std::unique_ptr<Connection> m_connection;
    Statement m_insert{QStringLiteral("insert"),
                       StatementKind::Command,
                       {QStringLiteral("INSERT INTO T (K, V, W) VALUES (:K, :V, :W)")},
                       {{QStringLiteral("K"), ParamType::Text},
                        {QStringLiteral("V"), ParamType::Float},
                        {QStringLiteral("W"), ParamType::DateTime}}};
    Statement m_count{QStringLiteral("count"),
                      StatementKind::Query,
                      {QStringLiteral("SELECT COUNT(*) AS N FROM T")},
                      {}};
};

TEST_F(PostgresPipeline, SentRunsAreAnsweredInOrderAndWriteTheirValues)
{
    m_connection->beginTransaction();
    sendInsert(QStringLiteral("a"), 1.25);
    sendInsert(QStringLiteral("b"), 0.1);
    sendInsert(QStringLiteral("c"), 12345.67);
    // The three answers are read in send order, and each reports one inserted row. The expected
    // strings show NUMERIC(12, 2) keeping 0.1 and 12345.67 exactly and the timestamp keeping .005.
    for (int i = 0; i < 3; ++i) {
        m_insert.finishSent();
        EXPECT_EQ(m_insert.rowsAffected(), 1);
    }
    m_connection->commit();
    EXPECT_EQ(test::TemporaryDatabase::rows(*m_connection,
                                            QStringLiteral("SELECT K, V, W FROM T ORDER BY K")),
              (QStringList{"a|1.25|2026-12-12T19:00:00.005", "b|0.1|2026-12-12T19:00:00.005",
                           "c|12345.67|2026-12-12T19:00:00.005"}));
}

TEST_F(PostgresPipeline, TheFirstFailureAnswersForEveryRunAfterItAndRollsBack)
{
    m_connection->beginTransaction();
    sendInsert(QStringLiteral("a"), 1);
    sendInsert(QStringLiteral("a"), 2); // the key is taken
    sendInsert(QStringLiteral("b"), 3); // skipped by the server
    // The first answer, for the first 'a', succeeds. The second reports the duplicate key.
    m_insert.finishSent();
    QString first;
    try {
        m_insert.finishSent();
        ADD_FAILURE() << "the duplicate key was accepted";
    } catch (const DatabaseError& error) {
        first = error.text();
    }
    EXPECT_TRUE(first.contains(QStringLiteral("duplicate key"))) << first.toStdString();
    // The third run was skipped by the server, and its answer must repeat the first failure's text
    // rather than a note that the transaction was aborted.
    try {
        m_insert.finishSent();
        ADD_FAILURE() << "a skipped run answered success";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.text(), first);
    }
    // The rollback also removes the first 'a', which had been accepted, so the table is empty.
    m_connection->rollback();
    EXPECT_EQ(rowCount(), 0);
    // Ordinary calls again, through the module and through Qt's driver.
    sendInsert(QStringLiteral("c"), 4);
    m_insert.finishSent();
    EXPECT_EQ(test::TemporaryDatabase::scalar(*m_connection, QStringLiteral("SELECT K FROM T")),
              QVariant(QStringLiteral("c")));
}

// Two answers, one of them a duplicate-key failure, are still pending at the rollback. After
// discardSent, the next finishSent must answer for the new send alone and not raise the old
// failure.
TEST_F(PostgresPipeline, AnswersLeftUnreadAreDroppedByTheRollbackNotReportedLater)
{
    m_connection->beginTransaction();
    sendInsert(QStringLiteral("a"), 1);
    sendInsert(QStringLiteral("a"), 2);
    m_connection->rollback(); // the caller gave up before reading them
    m_connection->beginTransaction();
    m_insert.discardSent();
    sendInsert(QStringLiteral("b"), 1);
    EXPECT_NO_THROW(m_insert.finishSent());
    m_connection->commit();
    EXPECT_EQ(rowCount(), 1);
}

} // namespace
} // namespace dc
