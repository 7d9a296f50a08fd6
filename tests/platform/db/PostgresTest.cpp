// What only the PostgreSQL server shows: the connection string's forms, the functions the
// module creates, lock waits, time zones and the case of names. Registered for PostgreSQL only.

#include "db/SaleSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Statement.h"
#include "platform/db/engine/EngineFailure.h"
#include "platform/db/engine/PostgresFunctions.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

namespace dc {
namespace {

// Counts the functions in pg_proc whose comment equals PostgresFunctionsMark, so that only the
// ones the module tagged are counted.
const QString InstalledFunctions =
    QStringLiteral("SELECT COUNT(*) FROM pg_proc WHERE obj_description(oid, 'pg_proc') = '%1'")
        .arg(QLatin1String(PostgresFunctionsMark));

class Postgres : public test::TemporaryDatabaseTest
{
protected:
    Postgres() : TemporaryDatabaseTest(test::Backend::Postgres) {}

    // The server part of the tests' connection string, e.g. "/tmp/folder:5432".
    static QString dataSource()
    {
        // "Data Source=" is 12 characters, so start is the first character of its value. mid stops
        // at the next ';', or takes the rest when indexOf finds none and returns -1.
        const QString server = test::testPostgresServer();
        const qsizetype start = server.indexOf(QLatin1String("Data Source=")) + 12;
        return server.mid(start, server.indexOf(QLatin1Char(';'), start) - start);
    }
};

TEST_F(Postgres, DataSourceNamesTheServerWithOrWithoutItsPort)
{
    // The host and port are split at the last colon, so a host part containing colons stays whole.
    const QString source = dataSource();
    const qsizetype colon = source.lastIndexOf(QLatin1Char(':'));
    ASSERT_GT(colon, 0) << source.toStdString();
    const QString host = source.left(colon);
    const QString port = source.mid(colon + 1);
    const QString base = connectionString();
    for (const QString& server : {host + QLatin1Char(':') + port, host + QLatin1Char(',') + port,
                                  host + QStringLiteral(";Port=") + port}) {
        Connection connection;
        // The extra Data Source is appended after the base string's own, and the last value for a
        // repeated key is the one read.
        connection.setConnectionString(base + QStringLiteral(";Data Source=") + server);
        EXPECT_NO_THROW(connection.open()) << server.toStdString();
        EXPECT_EQ(connection.dialect(), SqlDialect::Postgres);
    }
    // A non-numeric port and port 0 must both fail and leave the connection closed.
    for (const QString& bad : {host + QStringLiteral(";Port=cinco"), host + QStringLiteral(":0")}) {
        Connection connection;
        connection.setConnectionString(base + QStringLiteral(";Data Source=") + bad);
        EXPECT_THROW(connection.open(), DatabaseError) << bad.toStdString();
        EXPECT_FALSE(connection.isOpen());
    }
}

TEST_F(Postgres, ConnectingCreatesTheFunctionsOnlyWhereTheyAreMissing)
{
    auto first = openConnection();
    // Five tagged functions exist after the first connect.
    EXPECT_EQ(scalar(*first, InstalledFunctions).toInt(), 5);
    // xmin of a pg_proc row changes whenever the row is rewritten. So identical strings from both
    // connections show that the second one found the functions and did not replace them.
    const QString versions =
        QStringLiteral("SELECT string_agg(xmin::text, ',' ORDER BY oid) FROM pg_proc"
                       " WHERE obj_description(oid, 'pg_proc') = '%1'")
            .arg(QLatin1String(PostgresFunctionsMark));
    const QString created = scalar(*first, versions).toString();
    {
        auto second = openConnection();
        EXPECT_EQ(scalar(*second, versions).toString(), created) << "found, not made again";
    }
    // After charindex alone is dropped, the next connection brings the count back to five.
    // CHARINDEX('b', 'abc') gives the 1-based position 2.
    first->execDirect(QStringLiteral("DROP FUNCTION charindex(text, text, integer)"));
    auto third = openConnection();
    EXPECT_EQ(scalar(*third, InstalledFunctions).toInt(), 5);
    EXPECT_EQ(scalar(*third, QStringLiteral("SELECT CHARINDEX('b', 'abc')")).toInt(), 2);
}

TEST_F(Postgres, TerminalsConnectingAtOnceToANewDatabaseAllSucceed)
{
    constexpr int Terminals = 6;
    // Each thread writes only its own slot, so no locking is needed, and all slots are checked
    // once every thread has joined.
    std::vector<QString> errors(Terminals);
    std::vector<std::thread> threads;
    for (int t = 0; t < Terminals; ++t) {
        threads.emplace_back([this, &errors, t] {
            try {
                auto connection = openConnection();
                // ISNULL is one of the module's functions, so this query only succeeds if each
                // racing connection ends up with the functions in place.
                test::TemporaryDatabase::scalar(*connection,
                                                QStringLiteral("SELECT ISNULL(NULL, 1)"));
            } catch (const DatabaseError& error) {
                errors[t] = error.text();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < Terminals; ++t)
        EXPECT_TRUE(errors[t].isEmpty()) << t << ": " << errors[t].toStdString();
}

TEST_F(Postgres, AUserWhoMayNotCreateTheFunctionsIsToldInPortuguese)
{
    // The role name carries the process id, so that separate test runs do not collide on the same
    // role.
    const QString role = QStringLiteral("dc_clerk_%1").arg(QCoreApplication::applicationPid());
    auto owner = openConnection();
    owner->execDirect(QStringLiteral("DROP ROLE IF EXISTS ") + role);
    owner->execDirect(QStringLiteral("CREATE ROLE ") + role + QStringLiteral(" LOGIN"));
    // Dropping two of the functions forces the clerk's connect to try to create them, which the
    // clerk has no privilege to do.
    for (const char* function :
         {"isnull(anycompatible, anycompatible)", "charindex(text, text, integer)"})
        owner->execDirect(QStringLiteral("DROP FUNCTION ") + QLatin1String(function));
    {
        Connection clerk;
        clerk.setConnectionString(connectionString(QStringLiteral("User ID=") + role));
        try {
            clerk.open();
            ADD_FAILURE() << "the clerk connected without the functions";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.text().startsWith(
                QStringLiteral("As funções de que o módulo precisa não existem neste banco "
                               "PostgreSQL e não puderam ser criadas: ")))
                << error.text().toStdString();
        }
        EXPECT_FALSE(clerk.isOpen());
    }
    // Once the owner made them (by connecting), the clerk needs no privilege.
    auto again = openConnection();
    Connection clerk;
    clerk.setConnectionString(connectionString(QStringLiteral("User ID=") + role));
    EXPECT_NO_THROW(clerk.open());
    clerk.close();
    owner->execDirect(QStringLiteral("DROP ROLE ") + role);
}

TEST_F(Postgres, AWriterWaitingLongerThanTheBusyTimeoutGetsThePortugueseText)
{
    auto holder = openConnection();
    holder->execDirect(QStringLiteral("CREATE TABLE ITEM (NR VARCHAR(3) PRIMARY KEY, QT FLOAT)"));
    holder->execDirect(QStringLiteral("INSERT INTO ITEM VALUES ('001', 1)"));
    holder->beginTransaction();
    // The holder takes the writer lock for branch "0001" and then a row lock through the UPDATE,
    // both held until its commit.
    holder->serializeWriters(QStringLiteral("0001"));
    holder->execDirect(QStringLiteral("UPDATE ITEM SET QT = 2"));

    auto waiter = openConnection(QStringLiteral("Busy Timeout=200"));
    // The waiter's Busy Timeout of 200 bounds each wait, and both the branch lock and the row lock
    // must fail with the same lockTimedOutText.
    const QString waitedTooLong = lockTimedOutText();
    for (const QString& step : {QStringLiteral("branch"), QStringLiteral("row")}) {
        waiter->beginTransaction();
        try {
            if (step == QLatin1String("branch"))
                waiter->serializeWriters(QStringLiteral("0001"));
            else
                waiter->execDirect(QStringLiteral("UPDATE ITEM SET QT = 3"));
            ADD_FAILURE() << step.toStdString() << ": no wait";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.text(), waitedTooLong) << step.toStdString();
        }
        // A failed statement leaves a PostgreSQL transaction unusable, so each attempt is rolled
        // back before the next begin.
        waiter->rollback();
    }
    // Another branch does not wait for this one.
    waiter->beginTransaction();
    EXPECT_NO_THROW(waiter->serializeWriters(QStringLiteral("0002")));
    waiter->commit();
    holder->commit();
    // Both of the waiter's updates failed, so the holder's 2 is what remains.
    EXPECT_EQ(scalar(*waiter, QStringLiteral("SELECT QT FROM ITEM")).toDouble(), 2.0);
}

// An administrator ends the terminal's backend inside its transaction, just before its commit, and
// right after it: nothing half-written, and each answer says what the operator can rely on.
TEST_F(Postgres, ABackendTerminatedInsideAtOrAfterTheTransactionIsToldApart)
{
    auto admin = openConnection();
    admin->execDirect(QStringLiteral("CREATE TABLE ITEM (NR VARCHAR(3) PRIMARY KEY, QT FLOAT)"));
    admin->execDirect(QStringLiteral("INSERT INTO ITEM VALUES ('001', 1)"));
    // Reads the backend pid through the terminal's own connection. The admin then ends that
    // backend, waiting up to 5000 ms for it to exit.
    const auto terminate = [&admin](Connection& terminal) {
        const QString pid = scalar(terminal, QStringLiteral("SELECT pg_backend_pid()")).toString();
        admin->execDirect(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid));
    };
    // Returns the error text, or a fixed marker when the step succeeds, so an unexpected success
    // appears in the assertion message.
    const auto failureOf = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const DatabaseError& error) {
            return error.text();
        }
        return QStringLiteral("<no failure>");
    };
    // A fragment of the server's own termination message, which the module's text is expected to
    // keep.
    const QString administrator = QStringLiteral("terminating connection");

    {
        auto terminal = openConnection();
        terminal->beginTransaction();
        terminal->execDirect(QStringLiteral("UPDATE ITEM SET QT = 2"));
        terminate(*terminal);
        const QString inside =
            failureOf([&] { terminal->execDirect(QStringLiteral("UPDATE ITEM SET QT = 3")); });
        // A statement inside the open transaction fails with the lost-connection text for the
        // inside-transaction case, followed by the server's reason.
        EXPECT_TRUE(inside.startsWith(
            failureText(FailureKind::ConnectionLost, FailureMoment::InsideTransaction, {})))
            << inside.toStdString();
        EXPECT_TRUE(inside.contains(administrator)) << inside.toStdString();
    }
    {
        auto terminal = openConnection();
        terminal->beginTransaction();
        terminal->execDirect(QStringLiteral("UPDATE ITEM SET QT = 4"));
        terminate(*terminal);
        const QString atCommit = failureOf([&] { terminal->commit(); });
        // When the backend dies before the commit, the result of the commit cannot be known. The
        // connection no longer counts itself as inside a transaction.
        EXPECT_TRUE(atCommit.startsWith(commitOutcomeUnknownText())) << atCommit.toStdString();
        EXPECT_FALSE(terminal->inTransaction());
    }
    {
        auto terminal = openConnection();
        terminal->beginTransaction();
        terminal->execDirect(QStringLiteral("UPDATE ITEM SET QT = 5"));
        terminal->commit();
        terminate(*terminal);
        Statement reread(QStringLiteral("releitura"), StatementKind::Query,
                         {QStringLiteral("SELECT QT FROM ITEM")}, {});
        reread.setConnection(terminal.get());
        const QString rereadFailure = failureOf([&] { reread.open(); });
        // The loss is noticed only at the next read, after the commit, so the text is the one for
        // the outside-transaction case.
        EXPECT_TRUE(rereadFailure.startsWith(
            failureText(FailureKind::ConnectionLost, FailureMoment::OutsideTransaction, {})))
            << rereadFailure.toStdString();
    }
    // Only the committed change stands.
    EXPECT_EQ(scalar(*admin, QStringLiteral("SELECT QT FROM ITEM")).toDouble(), 5.0);
}

TEST_F(Postgres, DatesKeepTheTerminalsLocalTimeWhateverTheServersZone)
{
    // The previous TZ is kept so it can be restored, and tzset() makes the C library reread TZ
    // after each change.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    {
        auto connection = openConnection();
        // The session is set to UTC and then reconnected. This shows that the module sets the
        // terminal's own zone at login instead of keeping the server's.
        connection->execDirect(QStringLiteral("SET TIME ZONE 'UTC'")); // as a server might be
        connection->close();
        connection->open(); // the terminal's zone comes with the login
        connection->execDirect(QStringLiteral("CREATE TABLE T (DTHR TIMESTAMP)"));
        Statement insert(QStringLiteral("insere"), StatementKind::Command,
                         {QStringLiteral("INSERT INTO T (DTHR) VALUES (:DTHR)")},
                         {{QStringLiteral("DTHR"), ParamType::DateTime}});
        insert.setConnection(connection.get());
        const QDateTime stamp(QDate(2026, 12, 12), QTime(19, 30, 5));
        insert.setParam(QStringLiteral("DTHR"), stamp);
        insert.execute();
        // The stored wall-clock time must read back as 19:30:05 on the server, and round-trip to
        // the same QDateTime. EXPECT, not ASSERT, so a mismatch still reaches the restore of TZ
        // below.
        EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT to_char(DTHR, 'HH24:MI:SS') FROM T"))
                      .toString(),
                  QStringLiteral("19:30:05"));
        EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT DTHR FROM T")).toDateTime(), stamp);
    }
    // An empty previous value is treated as no TZ at all and unset.
    if (previous.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}

TEST_F(Postgres, ColumnsComeBackSpelledAsTheStatementWritesThem)
{
    auto connection = openConnection();
    Statement query(QStringLiteral("colunas"), StatementKind::Query,
                    {QStringLiteral("SELECT 1 AS NRPRODCOMVEN, 2.5 AS VrTotal, COUNT(*)"
                                    " FROM (SELECT 1) AS T")},
                    {});
    query.setConnection(connection.get());
    query.open();
    // PostgreSQL folds unquoted names to lower case, yet the columns come back as written in the
    // SQL. COUNT(*) comes back as "COUNT", and fieldAsFloat finds VrTotal from "vrtotal".
    EXPECT_EQ(query.columnNames(), (QStringList{"NRPRODCOMVEN", "VrTotal", "COUNT"}));
    EXPECT_EQ(query.fieldAsFloat(QStringLiteral("vrtotal")), 2.5);
}

TEST_F(Postgres, TheFunctionsHaveOneTextWhichTheSchemaScriptNames)
{
    // The sale schema script for PostgreSQL defines no functions itself but refers to the
    // functions script. That script holds exactly the five definitions counted by
    // InstalledFunctions.
    const QString schema = bundledScript(saleSchemaScriptName(SqlDialect::Postgres));
    EXPECT_FALSE(schema.contains(QLatin1String("CREATE OR REPLACE FUNCTION")));
    EXPECT_TRUE(schema.contains(QLatin1String("platform/db/engine/postgresql-functions.sql")));
    EXPECT_EQ(postgresFunctionsScript().count(QLatin1String("CREATE OR REPLACE FUNCTION")), 5);
}

} // namespace
} // namespace dc
