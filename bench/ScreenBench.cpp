// The split-bill window with a busy table: start-up plus first paint, mark all and unmark all
// through the mark column's title, the screen's own work in a confirm, and the preview brought
// up to date after one mark, each on 500 items. Goals: 100 ms, 16 ms (one frame), 16 ms, 16 ms.
//
// The confirm is timed without the service: this program defines the two split operations
// itself, answering at once with the refreshed list the service would send (every item
// replaced by two shares), so the service's object is never linked in. The service itself
// has its own benchmarks in dividirconta-bench.

#include "db/SaleSchema.h"
#include "platform/db/Connection.h"
#include "platform/hostlib/HostHooks.h"
#include "platform/hostlib/Numbers.h"
#include "screen/TfrmDividirConta.h"
#include "screen/window/ScreenGrid.h"
#include "screen/window/SplitBillWindow.h"
#include "service/DataModule.h"
#include "service/Split.h"
#include "shared/DataPacket.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

namespace dc {

namespace {
QVariant splitAnswer; // [refreshed items, refused products], set up before it is asked for
} // namespace

QVariant setDividirConta(const QVariant&, const QVariant&)
{
    return splitAnswer;
}

QVariant setDividirContaCMD(const QVariant&, const QVariant&, const QString&)
{
    return splitAnswer;
}

} // namespace dc

namespace dc::bench {

namespace {

constexpr int itemCount = 500;
const QString sale = QStringLiteral("0000000001");
const QString comanda = QStringLiteral("0000000901");

// The demo restaurant plus one comanda of 500 items, the parameters file beside a pretend
// host program, and the module connected to it.
class BusyTable
{
public:
    BusyTable()
    {
        if (!m_folder.isValid())
            throw std::runtime_error("no temporary folder");
        QDir(m_folder.path()).mkpath(QStringLiteral("program"));
        const QString database = m_folder.filePath(QStringLiteral("bench.db"));
        createDemoDatabase(database, true);
        QFile parameters(m_folder.filePath(QStringLiteral("program/PARAMETROSPIM.CDS")));
        if (!parameters.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the parameters file");
        parameters.write(R"({"fields":[{"name":"CDFILIAL","type":"string","size":4},
            {"name":"CDLOJA","type":"string","size":4},
            {"name":"CDPRODCOUVER","type":"string","size":10},
            {"name":"CDPRODCONSUM","type":"string","size":10},
            {"name":"CDPRODCONSUF","type":"string","size":10}],
            "rows":[["0001","01","0000000009","",""]]})");
        parameters.close();
        m_program.emplace(programPathHook,
                          [this] { return m_folder.filePath(QStringLiteral("program/KLT.EXE")); });
        m_connection.emplace(connectionStringHook, [database](const QString&) {
            return QStringLiteral("Provider=SQLite;Data Source=") + database;
        });
        resetDataModule();
        Connection& connection = ensureDataModule().adcDividirConta;
        connection.open();
        fill(connection);
        items = ensureDataModule().getItProdVend(QStringLiteral("0001"), sale, comanda);
        if (DataPacket::fromVariant(items).rowCount() != itemCount)
            throw std::runtime_error("the busy comanda did not load");
        splitAnswer = QVariantList{sharesOf(items), QString()};
    }
    ~BusyTable()
    {
        splitAnswer = QVariant();
        resetDataModule();
    }

    QVariant items;

private:
    static void fill(Connection& connection)
    {
        connection.beginTransaction();
        connection.execDirect(
            QStringLiteral(
                "INSERT INTO COMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, DSCOMANDA, IDSTCOMANDA) "
                "VALUES ('0001', '%1', '%2', '0000000090', '1')")
                .arg(sale, comanda));
        const char* products[] = {"0000000001", "0000000002", "0000000003", "0000000004",
                                  "0000000005", "0000000006", "0000000010", "0000000011"};
        for (int n = 1; n <= itemCount; ++n) {
            connection.execDirect(
                QStringLiteral(
                    "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, "
                    "CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, "
                    "VRDESCCOMVEN, NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, "
                    "NRSEQPRODCOM, NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, "
                    "CDVENDEDOR, CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, IDDIVIDECONTA, "
                    "NRPEDIDOPIM, NRMESADSCOMORIT) VALUES ('0001', '%1', '%2', '%3', '%4', 1, "
                    "12.5, '', '1', 0, '%5', '2026-12-12T19:30:00.000', 'S', '01', 0, '', "
                    "'0000000001', '0001', 12.5, '', '0007', '', '', 'C', 'N', 1, 'Mesa 90')")
                    .arg(sale, comanda, Ajusta(QString::number(n), 6),
                         QLatin1String(products[n % 8]), Ajusta(QString::number(n % 4 + 1), 2)));
        }
        connection.commit();
    }

    // What the service answers once every item has been split between two positions.
    static QVariant sharesOf(const QVariant& items)
    {
        const DataPacket packet = DataPacket::fromVariant(items);
        const int number = packet.fieldIndex(QStringLiteral("NRPRODCOMVEN"));
        const int quantity = packet.fieldIndex(QStringLiteral("QTPRODCOMVEN"));
        const int position = packet.fieldIndex(QStringLiteral("NRLUGARMESA"));
        const int split = packet.fieldIndex(QStringLiteral("IDDIVIDECONTA"));
        QList<QVariantList> shares;
        int next = itemCount;
        for (const QVariantList& row : packet.rows()) {
            for (const char* seat : {"01", "02"}) {
                QVariantList share = row;
                share[number] = Ajusta(QString::number(++next), 6);
                share[quantity] = 0.5;
                share[position] = QString::fromLatin1(seat);
                share[split] = QStringLiteral("S");
                shares.append(share);
            }
        }
        return DataPacket(packet.fields(), shares).toVariant();
    }

    QTemporaryDir m_folder;
    std::optional<ProgramPathHook::Scoped> m_program;
    std::optional<ConnectionStringHook::Scoped> m_connection;
};

BusyTable* busyTable = nullptr;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Paints the window now, as the first frame after an operator's action would.
void paintNow(SplitBillWindow& window)
{
    window.repaint();
    QApplication::processEvents();
}

void clickMarkTitle(SplitBillWindow& window)
{
    ScreenGrid& grid = *window.itemGrid();
    Q_EMIT grid.horizontalHeader()->sectionClicked(grid.logicalIndexOf(QStringLiteral("IDCHECK")));
}

// A started screen in its shown window, as the entry leaves it for the operator.
struct ShownScreen
{
    ShownScreen()
    {
        screen.InicializaForm(busyTable->items, comanda, QStringLiteral("2"));
        screen.dsComanda = QStringLiteral("0000000090");
        window = std::make_unique<SplitBillWindow>(screen);
        window->show();
        paintNow(*window);
    }

    TfrmDividirConta screen;
    std::unique_ptr<SplitBillWindow> window;
};

void BM_StartUpAndFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            ShownScreen shown;
            state.SetIterationTime(secondsSince(start));
        }
    }
    state.counters["items"] = itemCount;
}

void BM_MarkAll(benchmark::State& state)
{
    ShownScreen shown;
    for (auto _ : state) {
        const auto start = Clock::now();
        clickMarkTitle(*shown.window);
        paintNow(*shown.window);
        state.SetIterationTime(secondsSince(start));
        if (shown.screen.nrProdMarcados != itemCount)
            state.SkipWithError("not every item was marked");
        clickMarkTitle(*shown.window); // back to nothing marked, untimed
        paintNow(*shown.window);
    }
}

void BM_UnmarkAll(benchmark::State& state)
{
    ShownScreen shown;
    for (auto _ : state) {
        clickMarkTitle(*shown.window); // everything marked, untimed
        paintNow(*shown.window);
        const auto start = Clock::now();
        clickMarkTitle(*shown.window);
        paintNow(*shown.window);
        state.SetIterationTime(secondsSince(start));
        if (shown.screen.nrProdMarcados != 0)
            state.SkipWithError("items stayed marked");
    }
}

// The screen's work in a confirm among two positions: checks, the promotion copy, both
// packets, the reload of the 1000 shares and the redraw. The service answers at once.
void BM_ConfirmScreenWork(benchmark::State& state)
{
    ShownScreen shown;
    TfrmDividirConta& screen = shown.screen;
    screen.runEvent([&] { screen.dbgProdutoTitleClick(QStringLiteral("IDCHECK")); });
    const QVariant marked = screen.cdsItProdVend.data();
    screen.runEvent([&] { screen.dbgPosicaoTitleClick(QStringLiteral("IDCHECK")); });
    for (auto _ : state) {
        screen.cdsItProdVend.loadFromVariant(marked); // untimed: the marks back
        paintNow(*shown.window);
        const auto start = Clock::now();
        QMetaObject::invokeMethod(shown.window->findChild<QObject*>(QStringLiteral("sbtConfirmar")),
                                  "click");
        paintNow(*shown.window);
        state.SetIterationTime(secondsSince(start));
        if (screen.cdsItProdVend.recordCount() != 2 * itemCount)
            state.SkipWithError("the shares did not load");
    }
}

// The same confirm on the screen's logic alone, with no window: what the window adds is the
// difference.
void BM_ConfirmLogicOnly(benchmark::State& state)
{
    TfrmDividirConta screen;
    screen.InicializaForm(busyTable->items, comanda, QStringLiteral("2"));
    screen.runEvent([&] { screen.dbgProdutoTitleClick(QStringLiteral("IDCHECK")); });
    const QVariant marked = screen.cdsItProdVend.data();
    screen.runEvent([&] { screen.dbgPosicaoTitleClick(QStringLiteral("IDCHECK")); });
    for (auto _ : state) {
        screen.cdsItProdVend.loadFromVariant(marked);
        const auto start = Clock::now();
        screen.runEvent(&TfrmDividirConta::sbtConfirmarClick);
        state.SetIterationTime(secondsSince(start));
        if (screen.cdsItProdVend.recordCount() != 2 * itemCount)
            state.SkipWithError("the shares did not load");
    }
}

// One mark with every position chosen: the share arithmetic over the 500 items, the summary,
// rounding and position amounts, and the redraw they bring.
void BM_PreviewUpdate(benchmark::State& state)
{
    ShownScreen shown;
    TfrmDividirConta& screen = shown.screen;
    screen.runEvent([&] { screen.dbgProdutoTitleClick(QStringLiteral("IDCHECK")); });
    screen.runEvent([&] { screen.dbgPosicaoTitleClick(QStringLiteral("IDCHECK")); });
    screen.runEvent(&TfrmDividirConta::sbtPosicaoClick);
    paintNow(*shown.window);
    const double before = screen.preview().markedTotal;
    for (auto _ : state) {
        const auto start = Clock::now();
        screen.runEvent(&TfrmDividirConta::dbgProdutoDblClick);
        paintNow(*shown.window);
        state.SetIterationTime(secondsSince(start));
        if (screen.preview().markedTotal == before)
            state.SkipWithError("the preview did not follow the mark");
        screen.runEvent(&TfrmDividirConta::dbgProdutoDblClick); // marked again, untimed
        paintNow(*shown.window);
    }
    state.counters["items"] = itemCount;
    state.counters["targets"] = screen.preview().targets;
}

// The share arithmetic's part of it alone, with no window.
void BM_PreviewLogicOnly(benchmark::State& state)
{
    TfrmDividirConta screen;
    screen.InicializaForm(busyTable->items, comanda, QStringLiteral("2"));
    screen.runEvent([&] { screen.dbgProdutoTitleClick(QStringLiteral("IDCHECK")); });
    screen.runEvent([&] { screen.dbgPosicaoTitleClick(QStringLiteral("IDCHECK")); });
    for (auto _ : state) {
        const auto start = Clock::now();
        screen.refreshPreview();
        state.SetIterationTime(secondsSince(start));
    }
}

BENCHMARK(BM_StartUpAndFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkAll)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnmarkAll)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmScreenWork)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmLogicOnly)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewUpdate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLogicOnly)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

} // namespace dc::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        dc::bench::BusyTable table;
        dc::bench::busyTable = &table;
        benchmark::RunSpecifiedBenchmarks();
        dc::bench::busyTable = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
