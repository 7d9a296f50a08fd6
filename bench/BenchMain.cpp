// Split and undo of the service against the same statement sequence through the raw SQLite
// API, on a small sale database and on one with a million unrelated item rows; and the share
// arithmetic alone, as the screen's preview runs it.

#include "RawSplit.h"
#include "SaleFixture.h"
#include "platform/hostlib/HostHooks.h"
#include "service/DataModule.h"
#include "service/ShareArithmetic.h"
#include "service/Split.h"
#include "service/SplitSupport.h"
#include "service/Undo.h"
#include "shared/DataPacket.h"
#include "shared/MemoryTable.h"
#include "shared/RowLayouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace dc::bench {

namespace {

enum class Db
{
    Small,
    Large
};

const char* dbName(Db db)
{
    return db == Db::Small ? "small" : "1M";
}

int fillerRows = 1000000;
// Multiplies the calls per case (--samples=N) for steadier figures.
int samplesScale = 1;

// The service's data module connected to one database file, as a host connects it.
class ModuleSide
{
public:
    explicit ModuleSide(const QString& path) : m_path(path) {}
    ~ModuleSide() { resetDataModule(); }
    ModuleSide(const ModuleSide&) = delete;
    ModuleSide& operator=(const ModuleSide&) = delete;

    void connect()
    {
        connectionStringHook.install([file = m_path](const QString&) {
            return QStringLiteral("Provider=SQLite;Data Source=") + file;
        });
        resetDataModule();
        ensureDataModule().adcDividirConta.open();
    }

    // Every item of the comanda, marked, as the screen sends it.
    QVariant items(const SplitCase& splitCase)
    {
        const QVariant answer = ensureDataModule().getItProdVend(QLatin1String(Branch),
                                                                 splitCase.sale, splitCase.comanda);
        if (!DataPacket::isPacket(answer))
            throw std::runtime_error("items lookup: " + answer.toString().toStdString());
        const DataPacket packet = DataPacket::fromVariant(answer);
        const int check = packet.fieldIndex(QStringLiteral("IDCHECK"));
        QList<QVariantList> rows = packet.rows();
        for (QVariantList& row : rows)
            row[check] = QStringLiteral("S");
        return DataPacket(packet.fields(), rows).toVariant();
    }

    static QVariant positions(const SplitCase& splitCase)
    {
        QList<QVariantList> rows;
        for (int p = 1; p <= splitCase.positions; ++p)
            rows << QVariantList{QStringLiteral("S"),
                                 QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'))};
        return DataPacket(positionRowFields(), rows).toVariant();
    }

    static void split(const QVariant& items, const QVariant& positions)
    {
        const QVariant answer = setDividirConta(items, positions);
        if (answer.typeId() != QMetaType::QVariantList)
            throw std::runtime_error("split: " + answer.toString().toStdString());
        const QString refused = answer.toList().value(1).toString();
        if (!refused.isEmpty())
            throw std::runtime_error("split refused: " + refused.toStdString());
    }

    static void undo(const SplitCase& splitCase)
    {
        QVariantList holder;
        const QVariant answer =
            setCancelaDivisao(QLatin1String(Branch), splitCase.sale, splitCase.comanda, holder);
        if (answer.typeId() != QMetaType::Bool || !answer.toBool())
            throw std::runtime_error("undo: " + answer.toString().toStdString());
    }

    // Through the module's own connection, as the raw side resets through its own: a write
    // from another connection would empty this one's page cache before every timed call.
    static void resetState(const SplitCase& splitCase)
    {
        settleLog(handle());
        execOrThrow(handle(), resetStateSql(splitCase).constData());
    }

    int shareCount(const SplitCase& splitCase)
    {
        QSqlQuery query(ensureDataModule().adcDividirConta.database());
        query.exec(QStringLiteral("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE NRVENDAREST = '%1' "
                                  "AND NRCOMANDA = '%2' AND IDDIVIDECONTA = 'S'")
                       .arg(splitCase.sale, splitCase.comanda));
        return query.next() ? query.value(0).toInt() : -1;
    }

private:
    static sqlite3* handle() { return ensureDataModule().adcDividirConta.sqliteHandle(); }

    QString m_path;
};

// Fixture files are built once per process and copied, one copy per side and database.
class Workspace
{
public:
    ModuleSide& module(Db db)
    {
        if (m_connected != db) {
            m_module.reset(); // one data module per process
            m_module = std::make_unique<ModuleSide>(workingCopy(db, "module"));
            m_module->connect();
            m_connected = db;
        }
        return *m_module;
    }

    RawSplit& raw(Db db)
    {
        auto& side = m_raw[db];
        if (!side)
            side = std::make_unique<RawSplit>(workingCopy(db, "raw"));
        return *side;
    }

    void release()
    {
        m_module.reset();
        m_raw.clear();
    }

private:
    QString fixture(Db db)
    {
        const QString small = m_folder.filePath(QStringLiteral("fixture-small.db"));
        const QString large = m_folder.filePath(QStringLiteral("fixture-1M.db"));
        if (!m_built.contains(Db::Small)) {
            buildSaleFixture(small);
            m_built.insert(Db::Small);
        }
        if (db == Db::Large && !m_built.contains(Db::Large)) {
            const auto start = std::chrono::steady_clock::now();
            copyDatabase(small, large);
            addUnrelatedItems(large, fillerRows);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::fprintf(stderr, "built the %d-row fixture in %.1f s\n", fillerRows, took.count());
            m_built.insert(Db::Large);
        }
        return db == Db::Small ? small : large;
    }

    QString workingCopy(Db db, const char* side)
    {
        QString path = m_folder.filePath(
            QStringLiteral("%1-%2.db").arg(QLatin1String(side), QLatin1String(dbName(db))));
        if (!m_copied.contains(path)) {
            copyDatabase(fixture(db), path);
            m_copied.insert(path);
        }
        return path;
    }

    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/dividirconta-bench-XXXXXX")};
    std::set<Db> m_built;
    std::set<QString> m_copied;
    std::unique_ptr<ModuleSide> m_module;
    std::optional<Db> m_connected;
    std::map<Db, std::unique_ptr<RawSplit>> m_raw;
};

std::string caseName(const char* operation, const char* side, Db db, const SplitCase& splitCase)
{
    return std::string(operation) + "/" + side + "/" + dbName(db) + "/" +
           std::to_string(splitCase.items) + "x" + std::to_string(splitCase.positions);
}

Workspace* workspace = nullptr;
// The first run of a case prepares its statements on every side and proves the request splits
// cleanly.
std::set<std::string> warmed;

bool warmOnce(const std::string& key)
{
    return warmed.insert(key).second;
}

// Wall time of every timed call, per case and side, for the table at the end.
std::map<std::string, std::vector<double>> callMs;

double timedCall(std::vector<double>& times, const std::function<void()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.push_back(ms);
    return ms;
}

// The mean of the middle 60 % of the calls. Sync stalls and preemptions on the shared machine
// throw single calls far out, which a plain mean takes in; the median does not, but the disk
// here completes syncs on 4 ms ticks, so small calls take one or two ticks and a median jumps
// between the two.
double middleMean(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t cut = values.size() / 5;
    double sum = 0;
    for (size_t i = cut; i < values.size() - cut; ++i)
        sum += values[i];
    return sum / static_cast<double>(values.size() - 2 * cut);
}

// One request on every side in turn, the order changing from one iteration to the next; each
// timed call adds its wall time to its side's list. The console line of a case shows the
// timed calls of all sides together per iteration, and each side's typical call.
struct Side
{
    const char* label;
    std::vector<double>* times;
    std::function<void()> timed;
    std::function<void()> untimed; // puts the case back where the next timed call expects it
};

void runSides(benchmark::State& state, std::vector<Side>& sides)
{
    size_t first = 0;
    for (auto _ : state) {
        double total = 0;
        for (size_t i = 0; i < sides.size(); ++i) {
            Side& side = sides[(first + i) % sides.size()];
            total += timedCall(*side.times, side.timed);
            side.untimed();
        }
        state.SetIterationTime(total / 1000);
        first = (first + 1) % sides.size();
    }
    for (const Side& side : sides) {
        if (!side.times->empty())
            state.counters[side.label] = middleMean(*side.times);
    }
}

// A split by positions on the module and on the raw sequence.
void splitBench(benchmark::State& state, Db db, const SplitCase& splitCase)
{
    try {
        ModuleSide& module = workspace->module(db);
        RawSplit& raw = workspace->raw(db);
        const QVariant items = module.items(splitCase);
        const QVariant positions = ModuleSide::positions(splitCase);
        const int shares = splitCase.items * splitCase.positions;
        if (warmOnce(caseName("split", "all", db, splitCase))) {
            ModuleSide::split(items, positions);
            if (module.shareCount(splitCase) != shares)
                throw std::runtime_error("the module wrote a wrong number of shares");
            ModuleSide::undo(splitCase);
            ModuleSide::resetState(splitCase);
            raw.split(splitCase);
            if (raw.shareCount(splitCase) != shares)
                throw std::runtime_error("the raw split wrote a wrong number of shares");
            raw.undo(splitCase);
            raw.resetState(splitCase);
        }
        std::vector<Side> sides{{"module_ms", &callMs[caseName("split", "module", db, splitCase)],
                                 [&] { ModuleSide::split(items, positions); },
                                 [&] {
                                     ModuleSide::undo(splitCase);
                                     ModuleSide::resetState(splitCase);
                                 }},
                                {"raw_ms", &callMs[caseName("split", "raw", db, splitCase)],
                                 [&] { raw.split(splitCase); },
                                 [&] {
                                     raw.undo(splitCase);
                                     raw.resetState(splitCase);
                                 }}};
        runSides(state, sides);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// The whole-comanda undo on the module and on the raw sequence. The split that prepares it
// and the reset (the undo reads neither counters nor head count) run untimed before it.
void undoBench(benchmark::State& state, Db db, const SplitCase& splitCase)
{
    try {
        ModuleSide& module = workspace->module(db);
        RawSplit& raw = workspace->raw(db);
        const QVariant items = module.items(splitCase);
        const QVariant positions = ModuleSide::positions(splitCase);
        ModuleSide::split(items, positions);
        ModuleSide::resetState(splitCase);
        raw.split(splitCase);
        raw.resetState(splitCase);
        std::vector<Side> sides{{"module_ms", &callMs[caseName("undo", "module", db, splitCase)],
                                 [&] { ModuleSide::undo(splitCase); },
                                 [&] {
                                     ModuleSide::split(items, positions);
                                     ModuleSide::resetState(splitCase);
                                 }},
                                {"raw_ms", &callMs[caseName("undo", "raw", db, splitCase)],
                                 [&] { raw.undo(splitCase); },
                                 [&] {
                                     raw.split(splitCase);
                                     raw.resetState(splitCase);
                                 }}};
        runSides(state, sides);
        // Leave the case unsplit, as the fixture has it.
        ModuleSide::undo(splitCase);
        ModuleSide::resetState(splitCase);
        raw.undo(splitCase);
        raw.resetState(splitCase);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// The share arithmetic the screen's preview runs on every mark and target change: a 500-item
// comanda, every item marked, read from the screen's item table and worked out for n targets.
void sharesBench(benchmark::State& state, int items, int targets)
{
    MemoryTable table;
    configureScreenItemTable(table);
    table.open();
    for (int i = 1; i <= items; ++i) {
        table.append();
        table.setValue(QStringLiteral("NRPRODCOMVEN"), itemNumberText(i));
        table.setValue(QStringLiteral("CDARVPROD"), QStringLiteral("1%1").arg(i));
        table.setValue(QStringLiteral("NMPRODUTO"), QStringLiteral("Produto %1").arg(i));
        table.setValue(QStringLiteral("QTPRODCOMVEN"), 1 + (i % 7) / 4.0);
        table.setValue(QStringLiteral("VRPRECCOMVEN"), 3.37 + (i % 50) * 1.13);
        table.setValue(QStringLiteral("VRDESCCOMVEN"), (i % 3) * 0.10);
        table.setValue(QStringLiteral("VRACRCOMVEN"), (i % 5) * 0.05);
        table.setValue(QStringLiteral("IDCHECK"), QStringLiteral("S"));
        table.setValue(QStringLiteral("NRSEQPRODCOM"),
                       i % 10 == 0 ? QStringLiteral("001") : QString());
        table.post();
    }
    for (auto _ : state) {
        ShareRequest request;
        request.items = shareItemsFromTable(table);
        request.targets = targets;
        request.marks = ShareMarks::AsConfirmed;
        request.exactCents = true;
        const SharePlan plan = planShares(request);
        benchmark::DoNotOptimize(plan.sharesTotal);
    }
}

// Iterations per case: enough calls for steady figures on a loaded machine. The small cases
// take a fraction of a millisecond, where one preemption moves a call by a tenth, so they
// take many more calls than their share of the time would give them.
int iterationsFor(const SplitCase& splitCase)
{
    const int shares = splitCase.items * splitCase.positions;
    if (shares <= 2)
        return 400 * samplesScale;
    if (shares <= 40)
        return 100 * samplesScale;
    if (shares <= 500)
        return 15 * samplesScale;
    return 9 * samplesScale;
}

void registerAll()
{
    for (const int targets : {2, 6, 20}) {
        benchmark::RegisterBenchmark(("shares/500x" + std::to_string(targets)).c_str(), sharesBench,
                                     500, targets)
            ->Unit(benchmark::kMillisecond);
    }
    using Fn = void (*)(benchmark::State&, Db, const SplitCase&);
    const std::pair<const char*, Fn> operations[] = {{"split", splitBench}, {"undo", undoBench}};
    // Grouped by database so the data module reconnects once.
    for (const Db db : {Db::Small, Db::Large}) {
        for (const SplitCase& splitCase : splitCases()) {
            const std::string size =
                std::to_string(splitCase.items) + "x" + std::to_string(splitCase.positions);
            for (const auto& [operation, fn] : operations) {
                benchmark::RegisterBenchmark(
                    (std::string(operation) + "/" + dbName(db) + "/" + size).c_str(), fn, db,
                    splitCase)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime() // the timed calls only, the wall time each took
                    ->Iterations(iterationsFor(splitCase));
            }
        }
    }
}

// The median of the ratios of the calls made in the same iteration. The two sides of a pair
// ran back to back, so the machine's drift over seconds, which moves both, drops out.
double pairedRatio(const std::vector<double>& module, const std::vector<double>& raw)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(module.size(), raw.size()); ++i)
        ratios.push_back(module[i] / raw[i]);
    std::sort(ratios.begin(), ratios.end());
    const size_t middle = ratios.size() / 2;
    return ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
}

// Prints, after the runs, the typical call of each case and side and the module/raw ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    static void printRatios()
    {
        std::printf("\n%-6s %-5s %-7s %10s %10s %7s\n", "op", "db", "m x n", "module ms", "raw ms",
                    "ratio");
        for (const char* operation : {"split", "undo"}) {
            for (const Db db : {Db::Small, Db::Large}) {
                for (const SplitCase& splitCase : splitCases()) {
                    const auto module = callMs.find(caseName(operation, "module", db, splitCase));
                    const auto raw = callMs.find(caseName(operation, "raw", db, splitCase));
                    if (module == callMs.end() || raw == callMs.end() || module->second.empty() ||
                        raw->second.empty())
                        continue;
                    const std::string size =
                        std::to_string(splitCase.items) + "x" + std::to_string(splitCase.positions);
                    std::printf("%-6s %-5s %-7s %10.2f %10.2f %7.2f", operation, dbName(db),
                                size.c_str(), middleMean(module->second), middleMean(raw->second),
                                pairedRatio(module->second, raw->second));
                    std::printf("\n");
                }
            }
        }
    }
};

} // namespace

} // namespace dc::bench

int main(int argc, char** argv)
{
    // SQLite allocates and frees buffers of 64 to 90 KB in many statements (b-tree balancing,
    // statement journals, temporary b-trees). Where earlier allocations left no hole large
    // enough, glibc serves them from the top of the heap and hands the top back to the kernel
    // when they are freed: two brk calls and a run of page faults per statement, about 200 per
    // request. Whether a side hits that depends on the heap's history in this process, not on
    // its own work, so the process keeps what it frees for both sides.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    // Our own flags go before benchmark sees the rest: --filler_rows=N for quicker trials,
    // --samples=N for N times the calls per case.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--filler_rows=", 14) == 0)
            dc::bench::fillerRows = std::atoi(argv[i] + 14);
        else if (std::strncmp(argv[i], "--samples=", 10) == 0)
            dc::bench::samplesScale = std::max(1, std::atoi(argv[i] + 10));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    dc::bench::Workspace workspace;
    dc::bench::workspace = &workspace;
    dc::bench::registerAll();
    dc::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    workspace.release();
    dc::bench::workspace = nullptr;
    benchmark::Shutdown();
    return 0;
}
