// Round trips of one whole command-line call on a PostgreSQL server, connection included,
// counted on the wire by a proxy in front of the server's socket: each request the program
// must wait for costs a till one network round trip, and the branch's writer lock is held
// through all of them. The counts are bounded, the times are not measured here (make
// bench-server measures them). Registered on PostgreSQL only.

#include "db/SaleSchema.h"
#include "host/CommandLine.h"
#include "service/DataModule.h"
#include "tests/support/DelayProxy.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryDatabase.h"

#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace dc::test {
namespace {

const QString Branch = QStringLiteral("0001");

// The proxy holds each packet this long, so the pieces of one batch that the client's socket
// sends a moment apart (more of them in a slow build) reach the server together: each wait for
// an answer counts once, however the batch was cut.
constexpr double CoalescingDelayMs = 5.0;

struct Comanda
{
    QString sale;
    QString comanda;
    int items;
    int positions;
};

const Comanda Warmup{QStringLiteral("0000000001"), QStringLiteral("0000000101"), 1, 2};
const Comanda TenByFour{QStringLiteral("0000000002"), QStringLiteral("0000000201"), 10, 4};
const Comanda FiftyByTen{QStringLiteral("0000000003"), QStringLiteral("0000000301"), 50, 10};

QString itemNumber(int i)
{
    return QString::number(i).rightJustified(6, QLatin1Char('0'));
}

class RoundTrips : public ::testing::Test
{
protected:
    RoundTrips() : m_database(TemporaryDatabase::Content::SaleTables, Backend::Postgres) {}

    void SetUp() override
    {
        Connection& c = *m_database.connection;
        c.beginTransaction();
        c.execDirect(QStringLiteral("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, "
                                    "IDCOBTXSERV) VALUES ('0000000001', '1001', 'Prato', 'S')"));
        for (const Comanda& comanda : {Warmup, TenByFour, FiftyByTen})
            addComanda(c, comanda);
        c.commit();
        m_database.connection->close();

        // The server's socket, from Data Source=FOLDER:PORT; the program reaches it over TCP.
        const QString direct = m_database.connectionString();
        static const QRegularExpression source(QStringLiteral("Data Source=(/[^;]*):(\\d+)"));
        const QRegularExpressionMatch match = source.match(direct);
        ASSERT_TRUE(match.hasMatch()) << direct.toStdString();
        m_proxy = std::make_unique<DelayProxy>(
            (match.captured(1) + QStringLiteral("/.s.PGSQL.") + match.captured(2)).toStdString(),
            CoalescingDelayMs);
        m_viaProxy = direct;
        m_viaProxy.replace(match.capturedStart(0), match.capturedLength(0),
                           QStringLiteral("Data Source=127.0.0.1:%1").arg(m_proxy->port()));

        // The first calls on a database create the module's functions and numbering table:
        // what is counted is every later call.
        split(Warmup);
        undo(Warmup);
    }

    void TearDown() override { resetDataModule(); }

    // Items of 3 x 12.50 with a discount and a surcharge that divide unevenly, two components
    // each.
    static void addComanda(Connection& c, const Comanda& comanda)
    {
        c.execDirect(QStringLiteral("INSERT INTO VENDAREST VALUES ('0001', '%1', '01', 1, %2)")
                         .arg(comanda.sale)
                         .arg(comanda.positions));
        c.execDirect(QStringLiteral("INSERT INTO COMANDAVEN VALUES ('0001', '%1', '%2', '%2', '1')")
                         .arg(comanda.sale, comanda.comanda));
        for (int i = 1; i <= comanda.items; ++i) {
            c.execDirect(
                QStringLiteral(
                    "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, "
                    "CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, "
                    "VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, "
                    "NRSEQPRODCOM, NRSEQPRODCUP, IDDIVIDECONTA, NRPEDIDOPIM) VALUES ('0001', "
                    "'%1', '%2', '%3', '0000000001', 3, 12.5, 'texto', '1', 1.0, '01', "
                    "'2026-12-12T19:00:00.000', 'S', '01', 0.5, '', '0000000001', 'N', 1)")
                    .arg(comanda.sale, comanda.comanda, itemNumber(i)));
            for (const char* component : {"0000000002", "0000000003"})
                c.execDirect(QStringLiteral("INSERT INTO ITCOMANDAEST VALUES ('0001', '%1', '%2', "
                                            "'%3', '%4', 1, 0, 0.10, 'Arroz', '')")
                                 .arg(comanda.sale, comanda.comanda, itemNumber(i),
                                      QLatin1String(component)));
        }
    }

    // Runs one call of the command line through the proxy; its round trips, or -1 when it
    // failed (the failure is reported).
    long roundTripsOf(const QStringList& arguments)
    {
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        m_proxy->resetRoundTrips();
        const int code = runCommandLine(arguments, outStream, errStream);
        resetDataModule(); // the connection closes: a later call connects again
        outStream.flush();
        errStream.flush();
        const long counted = m_proxy->roundTrips();
        EXPECT_EQ(code, 0) << arguments.join(QLatin1Char(' ')).toStdString() << "\n"
                           << (out + err).toStdString();
        return code == 0 ? counted : -1;
    }

    long split(const Comanda& comanda)
    {
        QStringList items;
        for (int i = 1; i <= comanda.items; ++i)
            items << itemNumber(i);
        QStringList positions;
        for (int p = 1; p <= comanda.positions; ++p)
            positions << QString::number(p).rightJustified(2, QLatin1Char('0'));
        return roundTripsOf({QStringLiteral("split-positions"), QStringLiteral("--connection"),
                             m_viaProxy, Branch, comanda.sale, comanda.comanda,
                             QStringLiteral("--mark"), items.join(','), QStringLiteral("--to"),
                             positions.join(',')});
    }

    long undo(const Comanda& comanda)
    {
        return roundTripsOf({QStringLiteral("undo"), QStringLiteral("--connection"), m_viaProxy,
                             QStringLiteral("--mode"), QStringLiteral("positions"), Branch,
                             comanda.sale, comanda.comanda});
    }

    TemporaryDatabase m_database;
    std::unique_ptr<DelayProxy> m_proxy;
    QString m_viaProxy;
};

// Round trips one whole call may take at most, connection included.
struct Goal
{
    const char* call;
    long limit;
};

void check(const Goal& goal, long counted)
{
    ASSERT_GE(counted, 0) << goal.call << " failed";
    ::testing::Test::RecordProperty(goal.call, static_cast<int>(counted));
    std::printf("%s: %ld round trips (goal %ld)\n", goal.call, counted, goal.limit);
    EXPECT_LE(counted, goal.limit) << goal.call;
}

TEST_F(RoundTrips, SplitTenItemsAmongFourPositions)
{
    check({"split 10x4", 60}, split(TenByFour));
}

TEST_F(RoundTrips, SplitFiftyItemsAmongTenPositions)
{
    check({"split 50x10", 250}, split(FiftyByTen));
}

// The proxy can only count too many (a batch the client's socket sends in pieces far enough
// apart, on a loaded machine, for the server to answer in between), never too few: of three
// calls the fewest is what the undo itself waits for.
TEST_F(RoundTrips, UndoOfTheLargestSplit)
{
    long fewest = -1;
    for (int call = 0; call < 3; ++call) {
        ASSERT_GE(split(FiftyByTen), 0);
        const long counted = undo(FiftyByTen);
        ASSERT_GE(counted, 0);
        fewest = fewest < 0 ? counted : std::min(fewest, counted);
    }
    check({"undo after 50x10", 20}, fewest);
}

} // namespace
} // namespace dc::test
