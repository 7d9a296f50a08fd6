// Connections that fail or break: what the operator reads, on each engine's driver.

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/engine/EngineFailure.h"
#include "platform/db/engine/SqlServerEngine.h"
#include "tests/support/FakePostgresServer.h"

#include <gtest/gtest.h>

namespace dc {
namespace {

// Words of Qt's own that must never reach the operator.
void expectOperatorText(const QString& text)
{
    // Operator text must say something, and it must carry none of Qt's own driver wording.
    EXPECT_FALSE(text.trimmed().isEmpty());
    for (const char* qtWording : {"QSqlQuery", "QPSQL", "QODBC", "Unable to", "not open",
                                  "database not open", "Driver not loaded"})
        EXPECT_FALSE(text.contains(QLatin1String(qtWording))) << text.toStdString();
}

// Returns the error text of a failed open, after checking that the connection was not left open;
// an open that succeeds is a test failure and gives an empty string.
QString openingFailure(const QString& connectionString)
{
    Connection connection;
    connection.setConnectionString(connectionString);
    try {
        connection.open();
    } catch (const DatabaseError& error) {
        EXPECT_FALSE(connection.isOpen());
        return error.text();
    }
    ADD_FAILURE() << "opened";
    return QString();
}

TEST(ConnectionFailure, AServerThatClosesAfterTheLoginIsAConnectionLostWhileOpening)
{
    // At the first query, and after each of the first set-up queries.
    for (int setUp = 0; setUp <= 4; ++setUp) {
        SCOPED_TRACE(setUp);
        // Five servers, with setUp from 0 to 4, each closing at a different point of the opening
        // sequence described above.
        test::FakePostgresServer server(setUp);
        const QString text = openingFailure(server.connectionString());
        expectOperatorText(text);
        // The expected prefix is the sentence built with no driver text, so the driver's own words
        // may follow it.
        EXPECT_TRUE(text.startsWith(
            failureText(FailureKind::ConnectionLost, FailureMoment::Opening, QString())))
            << text.toStdString();
    }
}

TEST(ConnectionFailure, NobodyListeningIsARefusal)
{
    // A port with no listener, so opening must be classed as a refusal.
    const int port = test::FakePostgresServer::unusedPort();
    const QString text = openingFailure(
        QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:%1;Initial Catalog=pdv")
            .arg(port));
    expectOperatorText(text);
    EXPECT_TRUE(
        text.startsWith(failureText(FailureKind::Refused, FailureMoment::Opening, QString())))
        << text.toStdString();
}

TEST(ConnectionFailure, EachKindHasItsSentenceAndTheDriversTextAfterIt)
{
    // Worked case: a lost connection inside a transaction gives the fixed sentence followed by the
    // driver's text in parentheses.
    const QString lost =
        failureText(FailureKind::ConnectionLost, FailureMoment::InsideTransaction, "EOF");
    EXPECT_EQ(lost, QStringLiteral("A conexão com o banco de dados caiu durante a operação; nada "
                                   "foi gravado. (EOF)"));
    // A commit whose answer never came: neither saved nor rolled back, but unknown.
    for (const FailureKind kind : {FailureKind::ConnectionLost, FailureKind::TimedOut}) {
        EXPECT_TRUE(failureText(kind, FailureMoment::Committing, "x")
                        .startsWith(QStringLiteral("não foi possível confirmar se a divisão foi "
                                                   "gravada; atualize a comanda")));
    }
    // A server that refuses a commit says why; its text stands.
    EXPECT_EQ(failureText(FailureKind::Other, FailureMoment::Committing, "deferred check"),
              QStringLiteral("deferred check"));
    // Lock conflicts read the same on every engine, with nothing after them.
    EXPECT_EQ(failureText(FailureKind::LockTimedOut, FailureMoment::InsideTransaction, "55P03"),
              lockTimedOutText());
    // Lock timeouts and deadlocks ignore the driver's code and give only the shared texts.
    EXPECT_EQ(failureText(FailureKind::Deadlock, FailureMoment::InsideTransaction, "1205"),
              deadlockText());
    // Never an empty text, whatever the driver said.
    for (const FailureKind kind :
         {FailureKind::Refused, FailureKind::Authentication, FailureKind::UnknownDatabase,
          FailureKind::TimedOut, FailureKind::ConnectionLost, FailureKind::Other}) {
        // Every kind at every moment, even with an empty driver text, still yields a sentence.
        for (const FailureMoment moment :
             {FailureMoment::Opening, FailureMoment::OutsideTransaction,
              FailureMoment::InsideTransaction, FailureMoment::Committing})
            EXPECT_FALSE(failureText(kind, moment, QString()).isEmpty());
    }
}

TEST(ConnectionFailure, SqlServerErrorsReadByNumberStateOrWords)
{
    struct Case
    {
        const char* code;
        const char* message;
        bool opening;
        FailureKind kind;
    };
    // Each case pairs a driver code and message with whether the failure came while opening. The
    // row with an empty code must be classed from the message words alone.
    const Case cases[] = {
        {"1222", "[FreeTDS][SQL Server]Lock request time out period exceeded.", false,
         FailureKind::LockTimedOut},
        {"1205", "[FreeTDS][SQL Server]Transaction (Process ID 52) was deadlocked", false,
         FailureKind::Deadlock},
        {"18456", "[FreeTDS][SQL Server]Login failed for user 'caixa'.", true,
         FailureKind::Authentication},
        {"4060", "[FreeTDS][SQL Server]Cannot open database \"pdv\"", true,
         FailureKind::UnknownDatabase},
        {"20009", "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable", true,
         FailureKind::Refused},
        {"", "[unixODBC][FreeTDS][SQL Server]Unable to connect to data source 08001", true,
         FailureKind::Refused},
        {"20004", "[FreeTDS][SQL Server]Read from the server failed", false,
         FailureKind::ConnectionLost},
        {"08S01", "Communication link failure", false, FailureKind::ConnectionLost},
        {"HYT00", "Timeout expired", false, FailureKind::TimedOut},
        {"2627", "Violation of PRIMARY KEY constraint", false, FailureKind::Other},
    };
    for (const Case& c : cases) {
        // The message is streamed on failure, so the report names the case that failed.
        EXPECT_EQ(sqlServerFailureKind(QString::fromLatin1(c.code), QString::fromLatin1(c.message),
                                       c.opening),
                  c.kind)
            << c.message;
    }
}

} // namespace
} // namespace dc
