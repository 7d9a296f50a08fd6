/*
 * Exercises Statement against a fresh SQLite table. It covers named parameters and their type
 * checks, queries that buffer their rows on open, driver errors and the state they leave, replaced
 * text, and a fault injector that fails the k-th execution. Each statement is built from a name, a
 * kind, text lines and declared parameters, then attached to the fixture's connection. The last
 * test combines TransactionGuard with fault::failExecution to show that an operation leaves
 * nothing behind when any of its steps fails.
 */
#include "platform/db/Statement.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FaultInjection.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/TemporaryDatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace dc {
namespace {

class StatementTest : public test::TemporaryDatabaseTest
{
protected:
    void SetUp() override
    {
        TemporaryDatabaseTest::SetUp();
        m_connection = openConnection();
        // NR is a text key for the duplicate-key test. NOTE is never set by the inserts, so only
        // direct SQL fills it.
        m_connection->execDirect(QStringLiteral(
            "CREATE TABLE ITEM (NR TEXT PRIMARY KEY, TX TEXT, QT REAL, DT TEXT, NOTE TEXT)"));
    }

    std::unique_ptr<Statement> statement(const QString& name, StatementKind kind,
                                         const QStringList& lines,
                                         const QList<ParamDef>& params = {})
    {
        auto s = std::make_unique<Statement>(name, kind, lines, params);
        s->setConnection(m_connection.get());
        return s;
    }

    std::unique_ptr<Statement> insertItem()
    {
        // Declares each parameter's type; values set on it are checked against that type.
        return statement(QStringLiteral("INSERE_ITEM"), StatementKind::Command,
                         {QStringLiteral("INSERT INTO ITEM (NR, TX, QT, DT)"),
                          QStringLiteral("VALUES (:NR, :TX, :QT, :DT)")},
                         {{QStringLiteral("NR"), ParamType::Text},
                          {QStringLiteral("TX"), ParamType::Text},
                          {QStringLiteral("QT"), ParamType::Float},
                          {QStringLiteral("DT"), ParamType::DateTime}});
    }

    // Sets only NR and QT, so TX and DT bind null, as unset names do.
    void insert(const QString& nr, double qt)
    {
        auto s = insertItem();
        s->setParam(QStringLiteral("NR"), nr);
        s->setParam(QStringLiteral("QT"), qt);
        s->execute();
    }

    int itemCount()
    {
        return scalar(*m_connection, QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt();
    }

    std::unique_ptr<Connection> m_connection;
};

TEST_F(StatementTest, RepeatedNameBindsEveryPlaceAndUnsetNamesBindNull)
{
    // A appears three times and must take one value everywhere. :B inside a literal, the time
    // 12:30 and :D in a comment are not parameters. C is declared but never set.
    auto s = statement(QStringLiteral("REPETE"), StatementKind::Query,
                       {QStringLiteral("SELECT :A AS A1, :B AS B, :A || '-' || :A AS A2,"),
                        QStringLiteral("       ':B' AS LIT, '12:30' AS HORA, :C IS NULL AS C_NULO"),
                        QStringLiteral("-- :D in a comment is no parameter")},
                       {{QStringLiteral("A"), ParamType::Text},
                        {QStringLiteral("B"), ParamType::Float},
                        {QStringLiteral("C"), ParamType::Float}});
    s->setParam(QStringLiteral("A"), QStringLiteral("x"));
    s->setParam(QStringLiteral("B"), 2.5);
    s->open();
    // Field names match without regard to case, so the alias A1 is read as a1.
    EXPECT_EQ(s->fieldAsString(QStringLiteral("a1")), QStringLiteral("x"));
    EXPECT_EQ(s->fieldAsFloat(QStringLiteral("B")), 2.5);
    EXPECT_EQ(s->fieldAsString(QStringLiteral("A2")), QStringLiteral("x-x"));
    EXPECT_EQ(s->fieldAsString(QStringLiteral("LIT")), QStringLiteral(":B"));
    EXPECT_EQ(s->fieldAsString(QStringLiteral("HORA")), QStringLiteral("12:30"));
    // Unset C binds null, so C IS NULL yields 1.
    EXPECT_EQ(s->fieldAsFloat(QStringLiteral("C_NULO")), 1.0);
    // D occurs only in a comment, so the statement has no parameter D and setting it throws.
    EXPECT_THROW(s->setParam(QStringLiteral("D"), 1), DatabaseError);

    // A null value and a cleared one both bind null, and the statement runs again.
    s->setParam(QStringLiteral("A"), QVariant());
    // An invalid QVariant binds null, and the statement reopens without being rebuilt.
    s->open();
    EXPECT_TRUE(s->fieldValue(QStringLiteral("A1")).isNull());
    // clearParams drops every value, so B, still 2.5 before this, is null on this run.
    s->clearParams();
    s->open();
    EXPECT_TRUE(s->fieldValue(QStringLiteral("B")).isNull());
    // A null field reads as 0.0 as a float and as an empty string as text.
    EXPECT_EQ(s->fieldAsFloat(QStringLiteral("B")), 0.0);
    EXPECT_EQ(s->fieldAsString(QStringLiteral("B")), QString());
}

TEST_F(StatementTest, ParameterNamesAndValuesAreChecked)
{
    auto s = insertItem();
    // Returns the DatabaseError text, or the sentinel when setParam accepts the value.
    const auto failure = [&](const char* name, const QVariant& value) {
        try {
            s->setParam(QString::fromUtf8(name), value);
        } catch (const DatabaseError& e) {
            return e.text();
        }
        return QStringLiteral("no error");
    };
    // Parameter names are exact-case, unlike field names; the error names both the statement and
    // the parameter.
    const QString unknown = failure("nr", QStringLiteral("1")); // names are exact-case
    EXPECT_TRUE(unknown.contains(QLatin1String("INSERE_ITEM")) &&
                unknown.contains(QLatin1String("nr")))
        << unknown.toStdString();
    // The message names the parameter and quotes the refused value.
    EXPECT_EQ(failure("QT", QStringLiteral("abc")),
              QStringLiteral("parâmetro QT: 'abc' não é um número"));
    // A comma decimal is refused, a list cannot become text, and a word cannot become a date-time.
    EXPECT_NE(failure("QT", QStringLiteral("1,5")), QStringLiteral("no error"));
    EXPECT_NE(failure("TX", QVariantList{1, 2}), QStringLiteral("no error"));
    EXPECT_NE(failure("DT", QStringLiteral("ontem")), QStringLiteral("no error"));

    // Values are converted to the declared type on the way in. The integer 7 is stored as the text
    // 7 and 1.15 as the text 1.15. ' 1.5 ', with its spaces, is stored as the number 1.5.
    s->setParam(QStringLiteral("NR"), 7); // a number bound as text
    s->setParam(QStringLiteral("TX"), 1.15);
    s->setParam(QStringLiteral("QT"), QStringLiteral(" 1.5 "));
    s->setParam(QStringLiteral("DT"), QStringLiteral("2024-03-01T20:15:00"));
    s->execute();
    EXPECT_EQ(s->rowsAffected(), 1);

    auto read = statement(QStringLiteral("LE_ITEM"), StatementKind::Query,
                          {QStringLiteral("SELECT NR, TX, QT, DT FROM ITEM")});
    read.get()->open();
    EXPECT_EQ(read->fieldAsString(QStringLiteral("NR")), QStringLiteral("7"));
    EXPECT_EQ(read->fieldAsString(QStringLiteral("TX")), QStringLiteral("1.15"));
    EXPECT_EQ(read->fieldAsFloat(QStringLiteral("QT")), 1.5);
    // DT comes back as ISO text that parses to the same date-time.
    EXPECT_EQ(QDateTime::fromString(read->fieldAsString(QStringLiteral("DT")), Qt::ISODateWithMs),
              QDateTime(QDate(2024, 3, 1), QTime(20, 15)));
    // Reading a column the query lacks throws.
    EXPECT_THROW(read->fieldAsString(QStringLiteral("NOPE")), DatabaseError);
}

TEST_F(StatementTest, QueryBuffersRowsAndWalksThem)
{
    insert(QStringLiteral("002"), 2.0);
    // Inserted out of order, so ORDER BY decides the walk; 0.1 + 0.2 is the double
    // 0.30000000000000004.
    insert(QStringLiteral("001"), 0.1 + 0.2);
    m_connection->execDirect(QStringLiteral("UPDATE ITEM SET NOTE = 'abc' WHERE NR = '001'"));
    auto s = statement(QStringLiteral("LISTA"), StatementKind::Query,
                       {QStringLiteral("SELECT NR, QT, NOTE FROM ITEM ORDER BY NR")});
    // A statement that was never opened reports eof.
    EXPECT_TRUE(s->eof());
    s->open();
    EXPECT_TRUE(s->isOpen());
    EXPECT_EQ(s->columnNames(),
              (QStringList{QStringLiteral("NR"), QStringLiteral("QT"), QStringLiteral("NOTE")}));
    QStringList seen;
    for (; !s->eof(); s->next())
        seen << s->fieldAsString(QStringLiteral("nr")) + QLatin1Char('=') +
                    s->fieldAsString(QStringLiteral("QT"));
    // Floats are written out to full precision, and whole numbers without decimals, so 2.0 becomes
    // 2.
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("001=0.30000000000000004"), QStringLiteral("002=2")}));
    // first rewinds the buffered rows after the walk reached the end.
    s->first();
    EXPECT_EQ(s->fieldAsString(QStringLiteral("NR")), QStringLiteral("001"));
    // A text that is not a number cannot be read as a float.
    EXPECT_THROW(s->fieldAsFloat(QStringLiteral("NOTE")), DatabaseError);
    s->close();
    // close drops the buffer: eof again and no rows.
    EXPECT_TRUE(s->eof());
    EXPECT_EQ(s->rowCount(), 0);
}

// An open query must hold no read cursor: another connection's commit would otherwise leave
// this connection on an old snapshot, unable to write.
TEST_F(StatementTest, OpenQueryBlocksNeitherOtherWritersNorLaterWrites)
{
    insert(QStringLiteral("001"), 1);
    insert(QStringLiteral("002"), 2);
    auto list = statement(QStringLiteral("LISTA"), StatementKind::Query,
                          {QStringLiteral("SELECT NR FROM ITEM ORDER BY NR")});
    list->open();
    ASSERT_FALSE(list->eof());

    // Busy Timeout=100 keeps any lock wait short, so a blocked write fails quickly instead of
    // hanging the test.
    auto other = openConnection(QStringLiteral("Busy Timeout=100"));
    other->beginTransaction();
    other->execDirect(QStringLiteral("INSERT INTO ITEM (NR, QT) VALUES ('003', 3)"));
    other->commit();

    m_connection->beginTransaction();
    insert(QStringLiteral("004"), 4);
    m_connection->commit();
    // The table now has four rows, yet the open query still holds the two it buffered when it
    // opened.
    EXPECT_EQ(itemCount(), 4);
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_TRUE(list->isOpen());
}

TEST_F(StatementTest, DriverErrorsComeThroughAndTheTransactionStaysUsable)
{
    insert(QStringLiteral("001"), 1);
    m_connection->beginTransaction();
    try {
        // The duplicate fails inside an open transaction, and the error carries SQLite's own
        // message.
        insert(QStringLiteral("001"), 2);
        FAIL() << "inserted a duplicate key";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("UNIQUE constraint failed")))
            << e.text().toStdString();
    }
    // The same transaction accepts a later insert and commits, so the failed statement did not end
    // it.
    insert(QStringLiteral("002"), 2);
    m_connection->commit();
    EXPECT_EQ(itemCount(), 2);

    auto bad = statement(QStringLiteral("RUIM"), StatementKind::Query,
                         {QStringLiteral("SELECT NOPE FROM ITEM")});
    EXPECT_THROW(bad->open(), DatabaseError);
    // A failed open leaves the statement closed.
    EXPECT_FALSE(bad->isOpen());
}

TEST_F(StatementTest, NewLinesPrepareAgain)
{
    insert(QStringLiteral("001"), 1);
    auto s = statement(QStringLiteral("VALOR"), StatementKind::Query,
                       {QStringLiteral("SELECT QT AS V FROM ITEM WHERE NR = :NR")});
    // NR is set once, before the text changes, and the second open reuses that value with the new
    // text.
    s->setParam(QStringLiteral("NR"), QStringLiteral("001"));
    s->open();
    EXPECT_EQ(s->fieldAsFloat(QStringLiteral("V")), 1.0);
    s->setLines({QStringLiteral("SELECT QT * 10 AS V FROM ITEM WHERE NR = :NR")});
    s->open();
    EXPECT_EQ(s->fieldAsFloat(QStringLiteral("V")), 10.0);
}

TEST_F(StatementTest, FaultInjectionFailsTheKthExecutionOnly)
{
    // Arms a failure for the third execution counted from here.
    fault::failExecution(3);
    insert(QStringLiteral("001"), 1);
    insert(QStringLiteral("002"), 2);
    try {
        insert(QStringLiteral("003"), 3);
        FAIL() << "the third execution ran";
    } catch (const DatabaseError& e) {
        // The message names the statement that would have run.
        EXPECT_EQ(e.text(), QStringLiteral("Falha simulada na execução de INSERE_ITEM"));
    }
    insert(QStringLiteral("004"), 4);
    // The failed execution still counts, so four inserts give 4, and 003 never reached the table.
    EXPECT_EQ(fault::executionCount(), 4);
    EXPECT_EQ(scalar(*m_connection, QStringLiteral("SELECT GROUP_CONCAT(NR) FROM ITEM")).toString(),
              QStringLiteral("001,002,004"));

    fault::failExecution(1);
    fault::disarm();
    // Disarming cancels the armed failure, so 005 is inserted.
    insert(QStringLiteral("005"), 5);
    fault::failExecution(0);
    // Arming 0 fails nothing, so 006 is inserted too.
    insert(QStringLiteral("006"), 6);
    EXPECT_EQ(fault::executionCount(), 1);
    fault::resetCount();
    // resetCount brings the count back to 0.
    EXPECT_EQ(fault::executionCount(), 0);
}

// The pattern the service tests follow: fail each step of an operation in turn and check the
// database is exactly as before.
TEST_F(StatementTest, FailingAnyStepOfAGuardedOperationLeavesNoTrace)
{
    insert(QStringLiteral("001"), 3);
    const auto snapshot = [&] {
        // The table as one ordered text, so any leftover row or changed quantity shows in the
        // comparison.
        return scalar(*m_connection,
                      QStringLiteral("SELECT GROUP_CONCAT(NR || ':' || QT, ';') FROM "
                                     "(SELECT * FROM ITEM ORDER BY NR)"))
            .toString();
    };
    const QString before = snapshot();
    // Only QT is declared, yet setting NR, which occurs in the text, does not throw. If it did,
    // the final unarmed run would fail too.
    auto split = statement(QStringLiteral("DIVIDE"), StatementKind::Command,
                           {QStringLiteral("UPDATE ITEM SET QT = QT - :QT WHERE NR = :NR")},
                           {{QStringLiteral("QT"), ParamType::Float}});
    const auto operation = [&] {
        // The guard's scope spans all three executions, and leaving it by an exception before
        // commit must roll everything back.
        TransactionGuard guard(*m_connection);
        split->setParam(QStringLiteral("NR"), QStringLiteral("001"));
        split->setParam(QStringLiteral("QT"), 1.0);
        split->execute();
        insert(QStringLiteral("002"), 1);
        insert(QStringLiteral("003"), 1);
        guard.commit();
    };
    // k picks which execution fails: the update, the first insert or the second.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        fault::failExecution(k);
        EXPECT_THROW(operation(), DatabaseError);
        // After each failure the guard has ended the transaction and the table matches the
        // snapshot.
        EXPECT_FALSE(m_connection->inTransaction());
        EXPECT_EQ(snapshot(), before);
    }
    fault::disarm();
    operation();
    // The unarmed run commits: 3 - 1 leaves 2.0 on 001, and SQLite writes the REAL quantities with
    // .0.
    EXPECT_EQ(snapshot(), QStringLiteral("001:2.0;002:1.0;003:1.0"));
}

} // namespace
} // namespace dc
