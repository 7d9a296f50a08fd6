// The split and the undo of the service on the embedded SQLite file and on a PostgreSQL server
// over its local socket, side by side, with the statements each call runs and the cost of one
// round trip on each engine; and the same server behind a proxy that holds every packet for
// DC_BENCH_DELAY_MS (0.5 by default) each way, as a till's network does, counting the round
// trips of each call. The server is named by DC_TEST_POSTGRES or DC_TEST_POSTGRES_FILE
// (`make bench-server` starts a private one); without it only SQLite runs.

#include "db/SaleSchema.h"
#include "platform/db/Connection.h"
#include "platform/db/FaultInjection.h"
#include "platform/db/Statement.h"
#include "platform/hostlib/HostHooks.h"
#include "service/DataModule.h"
#include "service/Split.h"
#include "service/Undo.h"
#include "shared/DataPacket.h"
#include "shared/RowLayouts.h"
#include "tests/support/DelayProxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace dc::bench {

using test::DelayProxy;

namespace {

// The fixture files every sale and comanda under this branch code, and the split, undo and
// round-trip benchmarks all pass it.
const QString Branch = QStringLiteral("0001");

// One measured size: a comanda of items items split across positions places, on the sale and
// comanda numbers buildFixture gives it. The shares are items × positions, e.g. 100 × 20 = 2000.
struct SplitCase
{
    int items;
    int positions;
    QString sale;
    QString comanda;
};

const QList<SplitCase>& splitCases()
{
    // Each case has its own sale and comanda numbers, so no case touches another's rows; the
    // fixture, the benchmarks and main all read this one list.
    static const QList<SplitCase> cases = {
        {1, 2, QStringLiteral("0000000001"), QStringLiteral("0000000101")},
        {10, 4, QStringLiteral("0000000002"), QStringLiteral("0000000201")},
        {50, 10, QStringLiteral("0000000003"), QStringLiteral("0000000301")},
        {100, 20, QStringLiteral("0000000004"), QStringLiteral("0000000401")},
    };
    return cases;
}

QString serverConnection()
{
    // DC_TEST_POSTGRES wins; the file DC_TEST_POSTGRES_FILE names is read only when the variable
    // is empty, and only its first line is used. An empty result, including from an unreadable
    // file, means no server.
    QString server = qEnvironmentVariable("DC_TEST_POSTGRES").trimmed();
    QFile file(qEnvironmentVariable("DC_TEST_POSTGRES_FILE"));
    if (server.isEmpty() && !file.fileName().isEmpty() && file.open(QIODevice::ReadOnly))
        server = QString::fromUtf8(file.readLine()).trimmed();
    return server;
}

// The engine key of the proxied connection: it serves as a map key, as part of benchmark names and
// in the round-trip checks, so these must all use this one constant.
const char* const Delayed = "postgresql-delayed";

double oneWayDelayMs()
{
    bool ok = false;
    const double delay = qEnvironmentVariable("DC_BENCH_DELAY_MS").toDouble(&ok);
    // A missing, non-numeric or negative value falls back to 0.5 ms; "0" parses and is kept,
    // giving a proxy that holds nothing.
    return ok && delay >= 0 ? delay : 0.5;
}

// The server's Unix socket, from a connection string whose Data Source is FOLDER:PORT; empty
// when the server is reached some other way.
std::string serverSocket(const QString& server)
{
    // A folder starting with '/' followed by ':' and a port, e.g. "Data Source=/tmp/pg:5433" gives
    // "/tmp/pg/.s.PGSQL.5433"; a host name or TCP address does not match.
    static const QRegularExpression source(QStringLiteral("Data Source=(/[^;]*):(\\d+)"));
    const QRegularExpressionMatch match = source.match(server);
    if (!match.hasMatch())
        return {};
    return (match.captured(1) + QStringLiteral("/.s.PGSQL.") + match.captured(2)).toStdString();
}

void run(Connection& connection, const QString& sql)
{
    connection.execDirect(sql);
}

// The sale tables and one comanda per case: items of 3 x 12.50, discount 1.00, surcharge 0.50
// (none divides evenly, so every split corrects its last share), two components each.
void buildFixture(Connection& connection)
{
    // The schema script commits in its own transaction, so the tables exist before the row
    // transaction below opens.
    createSaleSchema(connection);
    // 161 items over the four cases make 483 item and component rows; with the sale, comanda and
    // product rows, all 492 inserts commit once.
    connection.beginTransaction();
    run(connection, QStringLiteral("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, "
                                   "IDCOBTXSERV) VALUES ('0000000001', '1001', 'Prato', 'S')"));
    for (const SplitCase& c : splitCases()) {
        // Positional insert: the values follow VENDAREST's column order in the schema script, and
        // c.positions goes into its last column.
        run(connection, QStringLiteral("INSERT INTO VENDAREST VALUES ('0001', '%1', '01', 1, %2)")
                            .arg(c.sale)
                            .arg(c.positions));
        run(connection,
            QStringLiteral("INSERT INTO COMANDAVEN VALUES ('0001', '%1', '%2', '%2', '1')")
                .arg(c.sale, c.comanda));
        for (int i = 1; i <= c.items; ++i) {
            // Item numbers are six digits, zero-padded: item 7 becomes "000007".
            const QString number = QString::number(i).rightJustified(6, QLatin1Char('0'));
            run(connection,
                QStringLiteral(
                    "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, "
                    "CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, "
                    "VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, "
                    "NRSEQPRODCOM, NRSEQPRODCUP, IDDIVIDECONTA, NRPEDIDOPIM) VALUES ('0001', "
                    "'%1', '%2', '%3', '0000000001', 3, 12.5, 'texto', '1', 1.0, '01', "
                    "'2026-12-12T19:00:00.000', 'S', '01', 0.5, '', '0000000001', 'N', 1)")
                    .arg(c.sale, c.comanda, number));
            // Two component rows per item, so the 100-item case has 200 of them.
            for (const char* component : {"0000000002", "0000000003"})
                run(connection,
                    QStringLiteral("INSERT INTO ITCOMANDAEST VALUES ('0001', '%1', '%2', '%3', "
                                   "'%4', 1, 0, 0.10, 'Arroz', '')")
                        .arg(c.sale, c.comanda, number, QLatin1String(component)));
        }
    }
    connection.commit();
}

// One database per engine; the data module connects to one of them at a time.
class Engines
{
public:
    // Builds every fixture before any benchmark runs: a fresh SQLite file, and with a server a
    // database named after the process id, e.g. dc_bench_4242. The proxied entry is added only
    // after the fixture loop, so that database is filled once, through the direct connection.
    Engines()
    {
        m_connections["sqlite"] =
            QStringLiteral("Provider=SQLite;Data Source=") + m_folder.filePath("bench.db");
        const QString server = serverConnection();
        if (!server.isEmpty()) {
            m_database = QStringLiteral("dc_bench_%1").arg(QCoreApplication::applicationPid());
            // The bench database is created from a temporary admin connection to "postgres" that
            // lives only for this statement.
            admin(server)->execDirect(QStringLiteral("CREATE DATABASE ") + m_database);
            m_connections["postgresql"] = server + QStringLiteral(";Initial Catalog=") + m_database;
        }
        // Each fixture connection is local to one pass of the loop and goes at its end, before the
        // data module connects.
        for (const auto& [engine, text] : m_connections) {
            Connection connection;
            connection.setConnectionString(text);
            connection.open();
            buildFixture(connection);
        }
        // The same database through the proxy, over TCP as a till reaches its server.
        const std::string socket = serverSocket(server);
        // The proxy is built only when a server database exists and its Data Source is a socket
        // folder; otherwise proxy() stays null and no delayed engine is listed.
        if (!m_database.isEmpty() && !socket.empty()) {
            m_proxy = std::make_unique<DelayProxy>(socket, oneWayDelayMs());
            QString text = m_connections["postgresql"];
            text.replace(QRegularExpression(QStringLiteral("Data Source=[^;]*")),
                         QStringLiteral("Data Source=127.0.0.1:%1").arg(m_proxy->port()));
            m_connections[Delayed] = text;
        }
    }

    ~Engines()
    {
        // The data module is dropped before the database, so its connection does not stay on it;
        // FORCE ends any session still open there, and the server string is read again from the
        // environment.
        resetDataModule();
        if (!m_database.isEmpty())
            admin(serverConnection())
                ->execDirect(
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
    }

    QStringList names() const
    {
        // SQLite comes first, then "postgresql" and the delayed engine in this fixed order, each
        // only when its connection was built; main registers benchmarks in this order.
        QStringList names{QStringLiteral("sqlite")};
        for (const char* engine : {"postgresql", Delayed})
            if (m_connections.count(engine))
                names << QString::fromLatin1(engine);
        return names;
    }

    DelayProxy* proxy() const { return m_proxy.get(); }

    // Forgets the data module, so the next call connects again.
    void disconnect()
    {
        resetDataModule();
        m_connected.clear();
    }

    // The data module on `engine`'s database, as a host connects it.
    TrdmDividirConta& module(const std::string& engine)
    {
        // The module reconnects only when the engine changes, so a benchmark's repeated calls
        // share one open connection; disconnect() clears m_connected to force a new one.
        if (m_connected != engine) {
            const QString text = QString(m_connections.at(engine));
            // The hook answers every request with this engine's string; it is installed before the
            // module is rebuilt below.
            connectionStringHook.install([text](const QString&) { return text; });
            resetDataModule();
            ensureDataModule().adcDividirConta.open();
            m_connected = engine;
        }
        return ensureDataModule();
    }

private:
    // A connection to the server's "postgres" database, used only to create and drop the bench
    // database, which cannot be dropped from a session on itself.
    static std::unique_ptr<Connection> admin(const QString& server)
    {
        auto connection = std::make_unique<Connection>();
        connection->setConnectionString(server + QStringLiteral(";Initial Catalog=postgres"));
        connection->open();
        return connection;
    }

    // QTemporaryDir replaces XXXXXX with a unique suffix and removes the folder, with bench.db in
    // it, when Engines is destroyed.
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/dividirconta-server-bench-XXXXXX")};
    // Engine key to connection string: "sqlite", plus "postgresql" and the delayed key when a
    // server is available.
    std::map<std::string, QString> m_connections;
    QString m_database;
    // The engine the data module is connected to now; empty after disconnect().
    std::string m_connected;
    std::unique_ptr<DelayProxy> m_proxy;
};

// main points this at its Engines for the run and clears it afterwards; the benchmark functions
// receive only their registered arguments, so they reach the engines through it.
Engines* engines = nullptr;

void resetRoundTrips(const std::string& engine)
{
    // Only the proxied engine has a counter to reset; for the others nothing happens.
    if (engine == Delayed)
        engines->proxy()->resetRoundTrips();
}

long roundTripsOf(const std::string& engine)
{
    // -1 marks an engine without a counter; report() and connectBench then leave the roundtrips
    // counter out.
    return engine == Delayed ? engines->proxy()->roundTrips() : -1;
}

QVariant markedItems(TrdmDividirConta& module, const SplitCase& c)
{
    // Any answer that is not a packet is thrown as text, so the benchmark is skipped with that
    // message.
    const QVariant answer = module.getItProdVend(Branch, c.sale, c.comanda);
    if (!DataPacket::isPacket(answer))
        throw std::runtime_error("items: " + answer.toString().toStdString());
    const DataPacket packet = DataPacket::fromVariant(answer);
    const int check = packet.fieldIndex(QStringLiteral("IDCHECK"));
    QList<QVariantList> rows = packet.rows();
    // Every row gets IDCHECK = "S", so the split covers all items of the comanda.
    for (QVariantList& row : rows)
        row[check] = QStringLiteral("S");
    return DataPacket(packet.fields(), rows).toVariant();
}

QVariant positions(const SplitCase& c)
{
    QList<QVariantList> rows;
    for (int p = 1; p <= c.positions; ++p)
        rows << QVariantList{QStringLiteral("S"), QString::number(p).rightJustified(2, '0')};
    return DataPacket(positionRowFields(), rows).toVariant();
}

void split(const QVariant& items, const QVariant& targets)
{
    const QVariant answer = setDividirConta(items, targets);
    // A good answer is a list whose second entry is an empty string; a non-list answer or a
    // non-empty second entry is thrown with the answer's text.
    if (answer.typeId() != QMetaType::QVariantList ||
        !answer.toList().value(1).toString().isEmpty())
        throw std::runtime_error("split: " + answer.toString().toStdString());
}

void undo(const SplitCase& c)
{
    QVariantList holder;
    const QVariant answer = setCancelaDivisao(Branch, c.sale, c.comanda, holder);
    // Only the value true counts as success; the contents of holder are not read here.
    if (answer != QVariant(true))
        throw std::runtime_error("undo: " + answer.toString().toStdString());
}

// Numbers start again from the items' own, so every iteration writes the same rows.
void resetCounters(TrdmDividirConta& module)
{
    // LAST_NUMBER is reset on every row of PIMPROXCODIGO, through the module's own connection.
    module.adcDividirConta.execDirect(QStringLiteral("UPDATE PIMPROXCODIGO SET LAST_NUMBER = 0"));
}

// Round trips are counted only where the proxy sees them.
void report(benchmark::State& state, const SplitCase& c, int statements, long roundTrips)
{
    if (roundTrips >= 0)
        state.counters["roundtrips"] = static_cast<double>(roundTrips);
    state.counters["statements"] = statements;
    state.counters["shares"] = c.items * c.positions;
    // e.g. 100 items over 20 places make 2000 shares; 6000 statements would show 3.0 per share.
    state.counters["statements/share"] = static_cast<double>(statements) / (c.items * c.positions);
}

// Times the split alone. A first split and undo outside the loop leave the comanda as it began,
// and each timed split is followed by an untimed undo and counter reset, so every iteration starts
// from the same rows.
void splitBench(benchmark::State& state, const std::string& engine, const SplitCase& c)
{
    try {
        TrdmDividirConta& module = engines->module(engine);
        const QVariant items = markedItems(module, c);
        const QVariant targets = positions(c);
        split(items, targets); // prepares every statement once
        undo(c);
        resetCounters(module);
        int statements = 0;
        long roundTrips = -1;
        for (auto _ : state) {
            // Both counters are zeroed just before the timed split, so only its statements and
            // round trips count; the values reported are the last iteration's.
            fault::resetCount();
            resetRoundTrips(engine);
            split(items, targets);
            state.PauseTiming();
            statements = fault::executionCount();
            roundTrips = roundTripsOf(engine);
            undo(c);
            resetCounters(module);
            state.ResumeTiming();
        }
        report(state, c, statements, roundTrips);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// Times the undo alone: the split that gives it work runs with the timer paused, and the reported
// counts are the last iteration's.
void undoBench(benchmark::State& state, const std::string& engine, const SplitCase& c)
{
    try {
        TrdmDividirConta& module = engines->module(engine);
        const QVariant items = markedItems(module, c);
        const QVariant targets = positions(c);
        split(items, targets);
        undo(c);
        resetCounters(module);
        int statements = 0;
        long roundTrips = -1;
        for (auto _ : state) {
            state.PauseTiming();
            split(items, targets);
            // Zeroed after the untimed split, or that split's statements and round trips would be
            // counted with the undo's.
            fault::resetCount();
            resetRoundTrips(engine);
            state.ResumeTiming();
            undo(c);
            state.PauseTiming();
            statements = fault::executionCount();
            roundTrips = roundTripsOf(engine);
            resetCounters(module);
            state.ResumeTiming();
        }
        report(state, c, statements, roundTrips);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// Connecting the data module and reading one comanda's items: what every call of a host or of
// the command line pays before it splits.
void connectBench(benchmark::State& state, const std::string& engine)
{
    try {
        const SplitCase& c = splitCases().first();
        long roundTrips = -1;
        for (auto _ : state) {
            state.PauseTiming();
            // Dropping the module here makes module() below reconnect inside the timed part.
            engines->disconnect();
            resetRoundTrips(engine);
            state.ResumeTiming();
            // The timed part covers both the new connection made inside module() and the read of
            // the first case's single item.
            markedItems(engines->module(engine), c);
            state.PauseTiming();
            roundTrips = roundTripsOf(engine);
            state.ResumeTiming();
        }
        if (roundTrips >= 0)
            state.counters["roundtrips"] = static_cast<double>(roundTrips);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// One prepared statement that reads one row: what any statement costs at least.
void roundTripBench(benchmark::State& state, const std::string& engine)
{
    try {
        TrdmDividirConta& module = engines->module(engine);
        // The first case's sale has exactly one VENDAREST row, so each open below runs one query
        // and fetches one row over the module's connection.
        Statement one(QStringLiteral("roundTrip"), StatementKind::Query,
                      {QStringLiteral("SELECT NRPESMESAVEN FROM VENDAREST WHERE CDFILIAL = "
                                      ":CDFILIAL AND NRVENDAREST = :NRVENDAREST")},
                      {{QStringLiteral("CDFILIAL"), ParamType::Text},
                       {QStringLiteral("NRVENDAREST"), ParamType::Text}});
        one.setConnection(&module.adcDividirConta);
        one.setParam(QStringLiteral("CDFILIAL"), Branch);
        one.setParam(QStringLiteral("NRVENDAREST"), splitCases().first().sale);
        for (auto _ : state) {
            one.open();
            // DoNotOptimize keeps the fetched value live, so the read is not optimised away.
            benchmark::DoNotOptimize(one.fieldAsFloat(QStringLiteral("NRPESMESAVEN")));
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

} // namespace dc::bench

int main(int argc, char** argv)
{
    using namespace dc::bench;
    // Builds the fixtures once, registers every benchmark against them and runs them; a failure
    // while building the fixtures ends with status 1.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int status = 0;
    try {
        Engines workspace;
        // Set before any benchmark runs and cleared before workspace is destroyed at the end of
        // the try block.
        engines = &workspace;
        // Engine beside engine for each measure.
        const QStringList names = workspace.names();
        for (const QString& name : names)
            benchmark::RegisterBenchmark(("roundtrip/" + name.toStdString()).c_str(),
                                         roundTripBench, name.toStdString())
                ->Unit(benchmark::kMicrosecond);
        for (const QString& name : names)
            benchmark::RegisterBenchmark(("connect+items/" + name.toStdString()).c_str(),
                                         connectBench, name.toStdString())
                ->Unit(benchmark::kMillisecond);
        if (workspace.proxy() != nullptr)
            std::printf("%s: the same server through a proxy holding each packet %.2f ms each "
                        "way\n",
                        Delayed, workspace.proxy()->oneWayDelayMs());
        for (const SplitCase& c : splitCases()) {
            // e.g. "100x20", giving names such as "split/postgresql/100x20".
            const std::string size = std::to_string(c.items) + "x" + std::to_string(c.positions);
            for (const auto& [operation, function] :
                 {std::pair{"split/", &splitBench}, std::pair{"undo/", &undoBench}}) {
                for (const QString& name : names) {
                    auto* bench = benchmark::RegisterBenchmark(
                        (operation + name.toStdString() + "/" + size).c_str(), function,
                        name.toStdString(), c);
                    bench->Unit(benchmark::kMillisecond);
                    // Behind the proxy a large split takes seconds, and every undo iteration
                    // runs one untimed: a few iterations say enough.
                    if (name == QLatin1String(Delayed))
                        bench->Iterations(c.items >= 50 ? 1 : 5);
                }
            }
        }
        benchmark::RunSpecifiedBenchmarks();
        engines = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dividirconta-server-bench: %s\n", error.what());
        status = 1;
    }
    // Reached both after a normal run and after an exception.
    benchmark::Shutdown();
    return status;
}
