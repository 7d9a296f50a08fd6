#include "platform/db/Connection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/TemporaryDatabase.h"

#include <QDir>

#include <gtest/gtest.h>

namespace dc {
namespace {

using test::TemporaryDatabaseTest;

// Warnings Qt prints while a test runs, e.g. "connection ... is still in use".
class WarningCatcher
{
public:
    // The constructor swaps in handle and keeps the old handler, and the destructor puts it back.
    // Messages are not forwarded while a catcher lives, so it must stay scoped inside one test.
    WarningCatcher() { s_previous = qInstallMessageHandler(&WarningCatcher::handle); }
    ~WarningCatcher() { qInstallMessageHandler(s_previous); }
    // The function-local static list is shared by every catcher and is not cleared on
    // construction, so a test clears it itself.
    static QStringList& warnings()
    {
        static QStringList list;
        return list;
    }

private:
    // Every message type except debug and info is kept, and nothing is passed on to the previous
    // handler.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            warnings() << text;
    }
    static inline QtMessageHandler s_previous = nullptr;
};

class ConnectionTest : public TemporaryDatabaseTest
{
protected:
    // Seeds the rows 001=1 and 002=2 that the expected strings in the tests below are built from.
    void createItems(Connection& connection)
    {
        connection.execDirect(
            QStringLiteral("CREATE TABLE ITEM (NR TEXT PRIMARY KEY, QT REAL NOT NULL)"));
        connection.execDirect(QStringLiteral("INSERT INTO ITEM VALUES ('001', 1), ('002', 2)"));
    }
    // Joins rows ordered by NR as "NR=QT" with ';', for example "001=1.0;002=2.0". QT is REAL, so
    // SQLite prints 1.0. GROUP_CONCAT gives NULL over no rows, and IFNULL turns that into an empty
    // string.
    static QString itemsAsText(Connection& connection)
    {
        return scalar(connection, QStringLiteral("SELECT IFNULL(GROUP_CONCAT(NR || '=' || QT, "
                                                 "';'), '') FROM (SELECT * FROM ITEM ORDER BY NR)"))
            .toString();
    }
};

TEST_F(ConnectionTest, OpensSqliteDurablyAndReopensWithANewGeneration)
{
    Connection connection;
    // Before any string is set, provider() reports SQLOLEDB.1. After setConnectionString, the
    // Provider key of the string answers.
    EXPECT_EQ(connection.provider(), QStringLiteral("SQLOLEDB.1"));
    connection.setConnectionString(connectionString());
    EXPECT_EQ(connection.provider(), QStringLiteral("SQLite"));
    EXPECT_FALSE(connection.isOpen());
    connection.open();
    ASSERT_TRUE(connection.isOpen());
    EXPECT_EQ(connection.dialect(), SqlDialect::Sqlite);
    EXPECT_EQ(scalar(connection, QStringLiteral("PRAGMA journal_mode")).toString(),
              QStringLiteral("wal"));
    EXPECT_EQ(scalar(connection, QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    EXPECT_EQ(scalar(connection, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    const quint64 first = connection.generation();

    // Opening an open connection keeps its generation. Only a real close and open gives a higher
    // one.
    connection.open(); // already open: nothing happens
    EXPECT_EQ(connection.generation(), first);
    connection.close();
    EXPECT_FALSE(connection.isOpen());
    connection.open();
    EXPECT_GT(connection.generation(), first);
    EXPECT_EQ(scalar(connection, QStringLiteral("PRAGMA synchronous")).toInt(), 2);
}

// A provider set with setProvider applies only when the string names none. A Provider key in the
// string overrides it, and an unknown provider fails with its name in the message but without the
// password, leaving the connection closed.
TEST_F(ConnectionTest, ConnectionStringProviderWinsOverTheDefault)
{
    Connection connection;
    connection.setProvider(QStringLiteral("SQLite"));
    connection.setConnectionString(QStringLiteral("Data Source=") + path());
    connection.open(); // no provider in the string: the default one applies
    EXPECT_EQ(connection.dialect(), SqlDialect::Sqlite);
    connection.close();

    connection.setConnectionString(
        QStringLiteral("Provider=Oracle;Password=Secret77;Data Source=") + path());
    EXPECT_EQ(connection.provider(), QStringLiteral("Oracle"));
    try {
        connection.open();
        FAIL() << "opened with an unknown provider";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("Oracle"))) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(QLatin1String("Secret77")));
    }
    EXPECT_FALSE(connection.isOpen());
}

TEST_F(ConnectionTest, FailedOpenThrowsAndLeavesTheConnectionClosed)
{
    // The rows are: no Data Source at all, a file in a directory that does not exist, a
    // non-numeric Busy Timeout, an unclosed quote before the path, and an unreachable server.
    const QString cases[] = {
        QStringLiteral("Provider=SQLite"),
        QStringLiteral("Provider=SQLite;Data Source=") + filePath("missing/dir/pdv.db"),
        QStringLiteral("Provider=SQLite;Busy Timeout=soon;Data Source=") + path(),
        QStringLiteral("Provider=SQLite;Data Source=\"") + path(),
        // Nothing listens on port 1: the ODBC driver's failure must not carry the password.
        QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;Initial Catalog=pdv;"
                       "User ID=sa;Password=Secret77"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        // A fresh Connection for each row, so no state from one failed open reaches the next.
        Connection connection;
        connection.setConnectionString(text);
        try {
            connection.open();
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(e.text().isEmpty());
            EXPECT_FALSE(e.text().contains(QLatin1String("Secret77"))) << e.text().toStdString();
        }
        EXPECT_FALSE(connection.isOpen());
    }
}

// beforeConnect runs while the connection is still closed and may replace the string, here
// swapping one without a Data Source for the test database's. afterConnect runs once open and can
// already execute statements. The second open() on an open connection runs neither hook, so calls
// records a single pair.
TEST_F(ConnectionTest, HooksRunAroundOpenAndBeforeConnectMayChangeTheString)
{
    Connection connection;
    connection.setConnectionString(QStringLiteral("Provider=SQLite"));
    QStringList calls;
    connection.beforeConnect = [&](Connection& c) {
        calls << QStringLiteral("before");
        EXPECT_FALSE(c.isOpen());
        c.setConnectionString(connectionString());
    };
    connection.afterConnect = [&](Connection& c) {
        calls << QStringLiteral("after");
        c.execDirect(QStringLiteral("CREATE TABLE IF NOT EXISTS T (A)"));
    };
    connection.open();
    connection.open();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
}

// Calls on a closed connection throw. commit and rollback without begin throw, and a nested begin
// throws but leaves the first transaction active. A failing statement carries SQLite's own message
// and does not end the transaction, so the rollback below still works.
TEST_F(ConnectionTest, TransactionCallsOutOfOrderAndBadStatementsThrow)
{
    Connection closed;
    EXPECT_THROW(closed.beginTransaction(), DatabaseError);
    EXPECT_THROW(closed.execDirect(QStringLiteral("SELECT 1")), DatabaseError);

    auto connection = openConnection();
    EXPECT_THROW(connection->commit(), DatabaseError);
    EXPECT_THROW(connection->rollback(), DatabaseError);
    connection->beginTransaction();
    EXPECT_THROW(connection->beginTransaction(), DatabaseError);
    EXPECT_TRUE(connection->inTransaction());
    try {
        connection->execDirect(QStringLiteral("SELECT * FROM NOPE"));
        FAIL() << "ran";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("no such table: NOPE")))
            << e.text().toStdString();
    }
    connection->rollback();
    EXPECT_FALSE(connection->inTransaction());
}

// One rollback undoes an insert, an update and a delete together. The commit then changes 002 to
// 1.5, which a new connection must see.
TEST_F(ConnectionTest, RollbackRestoresAndCommitPersistsAcrossReopen)
{
    auto connection = openConnection();
    createItems(*connection);
    const QString before = itemsAsText(*connection);

    connection->beginTransaction();
    connection->execDirect(QStringLiteral("INSERT INTO ITEM VALUES ('003', 3)"));
    connection->execDirect(QStringLiteral("UPDATE ITEM SET QT = QT / 2"));
    connection->execDirect(QStringLiteral("DELETE FROM ITEM WHERE NR = '001'"));
    connection->rollback();
    EXPECT_EQ(itemsAsText(*connection), before);

    connection->beginTransaction();
    connection->execDirect(QStringLiteral("UPDATE ITEM SET QT = 1.5 WHERE NR = '002'"));
    connection->commit();
    EXPECT_FALSE(connection->inTransaction());
    // The first connection is destroyed before reopening, so the final check reads the file
    // through a different connection.
    connection.reset();

    auto reopened = openConnection();
    EXPECT_EQ(itemsAsText(*reopened), QStringLiteral("001=1.0;002=1.5"));
}

// close() inside a transaction ends it and drops the uncommitted DELETE, so both seeded rows are
// back after the reopen.
TEST_F(ConnectionTest, ClosingInsideATransactionRollsItBack)
{
    auto connection = openConnection();
    createItems(*connection);
    connection->beginTransaction();
    connection->execDirect(QStringLiteral("DELETE FROM ITEM"));
    connection->close();
    EXPECT_FALSE(connection->inTransaction());
    connection->open();
    EXPECT_EQ(itemsAsText(*connection), QStringLiteral("001=1.0;002=2.0"));
}

TEST_F(ConnectionTest, SecondWriterCannotBeginWhileTheFirstHoldsTheLock)
{
    auto first = openConnection();
    createItems(*first);
    // The second connection's Busy Timeout makes its begin give up after a short wait instead of
    // blocking the test.
    auto second = openConnection(QStringLiteral("Busy Timeout=100"));

    first->beginTransaction(); // immediate: the write lock is taken here, before any write
    // This fails even though the first connection has written nothing yet, because the lock was
    // taken at begin. The failed begin leaves the second connection outside any transaction.
    EXPECT_THROW(second->beginTransaction(), DatabaseError);
    EXPECT_FALSE(second->inTransaction());
    // Reading still works beside the writer (WAL).
    EXPECT_EQ(scalar(*second, QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), 2);

    // With the lock released by the commit, the second connection can begin and write.
    first->commit();
    second->beginTransaction();
    second->execDirect(QStringLiteral("INSERT INTO ITEM VALUES ('003', 3)"));
    second->commit();
}

// A deferred foreign key makes COMMIT itself fail: the transaction then stays open.
TEST_F(ConnectionTest, FailedCommitKeepsTheTransactionOpenForRollback)
{
    auto connection = openConnection();
    connection->execDirect(QStringLiteral("CREATE TABLE COMANDA (NR TEXT PRIMARY KEY)"));
    // Because the foreign key check waits until COMMIT, the insert of the dangling reference
    // '0099' succeeds and only commit() fails.
    connection->execDirect(
        QStringLiteral("CREATE TABLE ITEM (NR TEXT, COMANDA TEXT REFERENCES COMANDA(NR) "
                       "DEFERRABLE INITIALLY DEFERRED)"));
    connection->beginTransaction();
    connection->execDirect(QStringLiteral("INSERT INTO ITEM VALUES ('001', '0099')"));
    try {
        connection->commit();
        FAIL() << "committed a dangling reference";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("FOREIGN KEY"))) << e.text().toStdString();
    }
    // ASSERT, not EXPECT, because the rollback below would itself throw if no transaction were
    // open.
    ASSERT_TRUE(connection->inTransaction());
    connection->rollback();
    EXPECT_FALSE(connection->inTransaction());
    EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), 0);
}

// A guard that finds no transaction begins one and owns it, and it rolls back on leaving scope
// unless commit() was called. A guard inside an outer transaction owns nothing: its commit() does
// not commit, and its scope end does not roll back. The outer rollback therefore undoes the inner
// DELETE.
TEST_F(ConnectionTest, GuardRollsBackWhatItOpenedAndLeavesOuterTransactionsAlone)
{
    auto connection = openConnection();
    createItems(*connection);
    {
        TransactionGuard guard(*connection);
        EXPECT_TRUE(guard.ownsTransaction());
        connection->execDirect(QStringLiteral("DELETE FROM ITEM"));
    }
    EXPECT_FALSE(connection->inTransaction());
    EXPECT_EQ(itemsAsText(*connection), QStringLiteral("001=1.0;002=2.0"));

    {
        TransactionGuard guard(*connection);
        connection->execDirect(QStringLiteral("DELETE FROM ITEM WHERE NR = '001'"));
        guard.commit();
    }
    EXPECT_EQ(itemsAsText(*connection), QStringLiteral("002=2.0"));

    connection->beginTransaction();
    {
        TransactionGuard inner(*connection);
        EXPECT_FALSE(inner.ownsTransaction());
        connection->execDirect(QStringLiteral("DELETE FROM ITEM"));
        inner.commit(); // the outer owner decides
    }
    EXPECT_TRUE(connection->inTransaction());
    connection->rollback();
    EXPECT_EQ(itemsAsText(*connection), QStringLiteral("002=2.0"));
}

TEST_F(ConnectionTest, ClosingAndDestroyingWithPreparedStatementsIsClean)
{
    WarningCatcher catcher;
    // The warning list is static and shared, so it is emptied before this test's own steps.
    WarningCatcher::warnings().clear();
    auto connection = openConnection();
    createItems(*connection);
    // The arguments are a name, a kind, the SQL text and the parameter list, which is empty here.
    Statement count(QStringLiteral("CONTA"), StatementKind::Query,
                    {QStringLiteral("SELECT COUNT(*) AS N FROM ITEM")}, {});
    count.setConnection(connection.get());
    count.open();

    connection->close();
    connection->open();
    // The statement was prepared on the old connection, and opening it again after the reopen must
    // work and count the two seeded rows.
    count.open(); // prepares again on the new connection
    EXPECT_EQ(count.fieldAsFloat(QStringLiteral("N")), 2.0);

    // The connection is destroyed while the statement lives. The statement is then detached
    // (connection() is null) and execute throws instead of touching freed state.
    connection.reset();
    EXPECT_EQ(count.connection(), nullptr);
    EXPECT_THROW(count.execute(), DatabaseError);
    EXPECT_TRUE(WarningCatcher::warnings().isEmpty())
        << WarningCatcher::warnings().join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace dc
