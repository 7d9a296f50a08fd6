/*
 * Loads the built package through QLibrary, as a host loads it, and checks what a host relies on.
 * It checks the order of the units' start-ups and shut-downs, a split driven through the real
 * screens by key presses, that a process ending with the package still loaded exits normally, the
 * exact set of exported symbols, and the embedded clip. The Package fixture points the package at
 * the demo database through the environment and captures the units' log lines before loading it.
 * Tests that only run child processes or nm need no fixture.
 */
#include "service/DataModule.h"
#include "tests/screen/window/WindowDriver.h"
#include "tests/support/SaleDatabase.h"

#include <QDialog>
#include <QLibrary>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace dc::test {
namespace {

using Entry = bool (*)(const QVariant&, const QVariant&);
using UnitProcedure = void (*)();

// The units' start-ups and shut-downs as the package reports them while it is loaded.
QStringList unitTrace;

// Installed as the process's message handler while the package is loaded, so it sees every Qt
// message; it keeps only the text of the units category, and everything else is dropped rather
// than printed.
void recordUnits(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (QLatin1String(context.category) == QLatin1String("dividirconta.units"))
        unitTrace << text;
}

// The package loaded the way a host loads it; the demo sale database is where the package's
// own connection settings (the environment, as on a till) point it.
class Package : public SaleDatabaseTest
{
protected:
    void SetUp() override
    {
        SaleDatabaseTest::SetUp();
        loadDemo();
        qputenv("DIVIDIRCONTA_CONEXAO", connectionString().toUtf8());
        // The units log at info level, which is off by default, so without this rule the trace
        // stays empty and the order test fails.
        QLoggingCategory::setFilterRules(QStringLiteral("dividirconta.units.info=true"));
        unitTrace.clear();
        // The handler goes in before the load because the units report their start-ups while the
        // library loads; the previous handler is kept so TearDown can put it back.
        previousHandler = qInstallMessageHandler(recordUnits);
        library.setFileName(QStringLiteral(PACKAGE_FILE));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    }
    void TearDown() override
    {
        // Unloading comes before restoring the handler and the environment, so shut-downs reported
        // at unload still reach recordUnits and the package still sees its connection settings.
        library.unload();
        qInstallMessageHandler(previousHandler);
        qunsetenv("DIVIDIRCONTA_CONEXAO");
        SaleDatabaseTest::TearDown();
    }

    QLibrary library;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(Package, LoadingRunsEachUnitOnceInTheLoadersOrderAndFinalizeInReverse)
{
    // The loader's order: the package's own unit first, then the two client units, then the
    // service unit.
    const QStringList started{"start Pkg_Vok00110", "start Cli_Vok00111", "start Cli_Vok00110",
                              "start Srv_Vok00110"};
    EXPECT_EQ(unitTrace, started) << "loading starts the units";

    auto initialize = reinterpret_cast<UnitProcedure>(library.resolve("Initialize"));
    auto finalize = reinterpret_cast<UnitProcedure>(library.resolve("Finalize"));
    ASSERT_NE(initialize, nullptr);
    ASSERT_NE(finalize, nullptr);
    // Called twice, Initialize must leave the trace unchanged, so a unit already started is not
    // started again.
    initialize();
    initialize();
    EXPECT_EQ(unitTrace, started) << "each start-up runs once";

    // Finalize is also called twice, yet exactly four stops must follow the four starts, in the
    // reverse of the start order.
    finalize();
    finalize();
    EXPECT_EQ(unitTrace.mid(4), (QStringList{"stop Srv_Vok00110", "stop Cli_Vok00110",
                                             "stop Cli_Vok00111", "stop Pkg_Vok00110"}));
    initialize(); // back as loaded, for the unload
}

TEST_F(Package, DividirContaSplitsThroughTheRealWindowsDrivenByTheKeyboard)
{
    // The items are read through the test's own data module before it is reset, so the package
    // later reads the database through a connection of its own.
    const QVariant items = markedItems(module(), "0001", "0000000001", "0000000101", {});
    resetDataModule(); // the package works on its own connection
    auto entry = reinterpret_cast<Entry>(library.resolve("DividirConta"));
    ASSERT_NE(entry, nullptr);

    bool driven = false;
    // The callback runs once the modal screen shows, while entry below is still blocked inside the
    // screen; it marks item 000001, moves to the positions grid, marks two positions, confirms,
    // and leaves with Escape.
    whenShown<QDialog>([&](QDialog& screen) {
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("Dividir Conta"));
        press(screen, Qt::Key_Space); // item 000001
        press(screen, Qt::Key_P, Qt::AltModifier);
        QWidget* positions = screen.findChild<QWidget*>(QStringLiteral("dbgPosicao"));
        ASSERT_NE(positions, nullptr);
        // Alt+P only moves the focus some time later, so the test waits for the positions grid to
        // take it; keys pressed earlier would still reach the product grid.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.focusWidget() == positions; }, 3000));
        press(screen, Qt::Key_Space);
        press(screen, Qt::Key_Down);
        press(screen, Qt::Key_Space);
        press(screen, Qt::Key_Return);
        press(screen, Qt::Key_C, Qt::AltModifier);
        QWidget* undo = screen.findChild<QWidget*>(QStringLiteral("sbtCancelar"));
        ASSERT_NE(undo, nullptr);
        // The undo button becomes enabled only after the split has been recorded, so waiting for
        // it proves the confirmation took effect before Escape closes the screen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return undo->isEnabled(); }, 3000));
        press(screen, Qt::Key_Escape);
        driven = true;
    });
    EXPECT_TRUE(entry(items, QVariantList{"0000000101", "0000000012", "2"}));
    EXPECT_TRUE(driven);
    // The result is read back through the fixture's module, whose connection must be opened again
    // after the reset above.
    module().adcDividirConta.open();
    // printf formats the quantity as text, so the comparison does not depend on floating-point
    // spelling: one item split over two seats gives the rows 01|0.500 and 02|0.500, in
    // NRPRODCOMVEN order.
    EXPECT_EQ(rows("SELECT NRLUGARMESA, printf('%.3f', QTPRODCOMVEN) FROM ITCOMANDAVEN "
                   "WHERE NRCOMANDA = '0000000101' AND NRPRODORIG = '000001' "
                   "ORDER BY NRPRODCOMVEN"),
              (QStringList{"01|0.500", "02|0.500"}));
}

// A host that never unloads the package gets its shut-downs from the loader at process exit:
// loaded at run time, after every static object (the package's and Qt's) is gone; linked,
// after Qt Sql's globals are gone. Neither may crash the ending process.
TEST(PackageExit, AHostEndingWithThePackageLoadedEndsNormally)
{
    for (const char* program : {EXITING_HOST, EXITING_LINKED_HOST}) {
        QTemporaryDir folder;
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the hosts create their screens with no display attached.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(env);
        host.start(QString::fromLocal8Bit(program),
                   {QStringLiteral(PACKAGE_FILE), folder.filePath(QStringLiteral("demo.db"))});
        // A hang at exit shows up here as a timeout rather than blocking the suite.
        ASSERT_TRUE(host.waitForFinished(60000)) << program;
        // When the process crashes, the exit code printed is what QProcess reports for the crash,
        // and the host's stderr is included to show what went wrong.
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit)
            << program << ": signal " << host.exitCode() << "\n"
            << host.readAllStandardError().toStdString();
        EXPECT_EQ(host.exitCode(), 0) << program;
        // Each host prints DividirConta's answer; "true" means the items were read and the screen
        // was shown and closed before the exit is checked.
        EXPECT_EQ(host.readAllStandardOutput().trimmed(), QByteArray("true")) << program;
    }
}

TEST(PackageExports, OnlyTheDeclaredNames)
{
    QProcess nm;
    // nm -D --defined-only -C lists only the symbols the library defines in its dynamic table,
    // with C++ names demangled so they compare against readable signatures.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral("-C"), QStringLiteral(PACKAGE_FILE)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n')) {
        // Each line reads "address type name"; section from field 2 onward keeps the rest of the
        // line, so demangled names containing spaces, such as "dc::DividirConta(QVariant const&,
        // QVariant const&)", stay whole.
        const QString name = line.section(QLatin1Char(' '), 2);
        // The linker's own markers of the data segments are not names of ours.
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('_')))
            names << name;
    }
    names.removeDuplicates(); // constructors and destructors appear once per variant
    // Both lists are sorted, so the comparison ignores the order nm prints in, and any extra or
    // missing export fails it.
    names.sort();
    // What the installed header declares, and the screens' event handlers as symbols only.
    QStringList expected{
        "DividirConta",
        "Finalize",
        "Initialize",
        "dc::ConnectDataModule(QString*)",
        "dc::DividirConta(QVariant const&, QVariant const&)",
        "dc::SelecComanda(QString const&)",
        "dc::TrdmDividirConta::getItProdVend(QString const&, QString const&, QString const&)",
        "dc::TrdmDividirConta::setCancelaDivisaoItem(QString const&, QString const&, QString "
        "const&, QString const&)",
        "dc::TrdmDividirConta::setCancelaDivisaoItemCMD(QString const&, QString const&, QString "
        "const&, QString const&)",
        "dc::Vd_ComandaOrigem(QString const&, QString const&)",
        "dc::boCriado",
        "dc::frmDividirConta",
        "dc::frmSelecComanda",
        "dc::getNrPosMesa(QString const&, QString const&)",
        "dc::getValComanda(QString const&, QString const&, QString const&)",
        "dc::rdmDividirConta",
        "dc::setCancelaDivisao(QString const&, QString const&, QString const&, QList<QVariant>&)",
        "dc::setCancelaDivisaoCMD(QString const&, QString const&, QString const&, "
        "QList<QVariant>&)",
        "dc::setDividirConta(QVariant const&, QVariant const&)",
        "dc::setDividirContaCMD(QVariant const&, QVariant const&, QString const&)",
    };
    // The event handlers of the two screens are exported too; they are prefixed with their class
    // here rather than being written out in full.
    for (const char* handler : {"TfrmDividirConta(QObject*)",
                                "~TfrmDividirConta()",
                                "InicializaForm(QVariant const&, QString const&, QString const&)",
                                "FormClose()",
                                "sbtSairClick()",
                                "dbgProdutoDblClick()",
                                "dbgProdutoKeyDown(int)",
                                "dbgProdutoTitleClick(QString const&)",
                                "cdsItProdVendCalcFields(dc::CalcRow&) const",
                                "sbtPrimeiroClick()",
                                "sbtAnteriorClick()",
                                "sbtProximoClick()",
                                "sbtUltimoClick()",
                                "dbgPosicaoDblClick()",
                                "dbgPosicaoKeyDown(int)",
                                "dbgPosicaoTitleClick(QString const&)",
                                "sbtPrimeiroPosClick()",
                                "sbtAnteriorPosClick()",
                                "sbtProximoPosClick()",
                                "sbtUltimoPosClick()",
                                "sbtPosicaoClick()",
                                "sbtConfirmarPosClick()",
                                "sbtSairPosClick()",
                                "sbtConfirmarClick()",
                                "sbtCancelarClick()",
                                "sbtComandaClick()",
                                "dbgProdutoDrawColumnCell(int, QString const&) const",
                                "dbgPosicaoDrawColumnCell(int, QString const&) const"})
        expected << QStringLiteral("dc::TfrmDividirConta::") + QLatin1String(handler);
    for (const char* handler :
         {"TfrmSelecComanda(QObject*)", "InicializaForm()", "FormKeyPress(QChar)",
          "FormKeyDown(int)", "sbtDigitClick(int)", "sbtCorrigirClick()", "sbtAdicionarClick()",
          "sbtEnterClick()", "sbtSairClick()", "lstComandasClick(int)"})
        expected << QStringLiteral("dc::TfrmSelecComanda::") + QLatin1String(handler);
    expected.sort();
    EXPECT_EQ(names, expected);
}

TEST_F(Package, CarriesTheShowaviClip)
{
    // The clip is compiled into the package's resources, which become reachable under this path
    // once the library is loaded.
    QFile clip(QStringLiteral(":/SHOWAVI"));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray avi = clip.readAll();
    // Reads four bytes at the offset as a little-endian unsigned value, as RIFF stores numbers:
    // the bytes 10 00 00 00 give 16.
    auto u32 = [&](int at) {
        return quint32(quint8(avi[at])) | quint32(quint8(avi[at + 1])) << 8 |
               quint32(quint8(avi[at + 2])) << 16 | quint32(quint8(avi[at + 3])) << 24;
    };
    EXPECT_EQ(avi.mid(0, 4), "RIFF");
    EXPECT_EQ(avi.mid(8, 4), "AVI ");
    // A RIFF size field counts everything after the tag and the size itself, hence the whole file
    // minus 8 bytes.
    EXPECT_EQ(u32(4), quint32(avi.size() - 8));
    // The fields of avih start after its 4-byte tag and 4-byte size; the first field is the time
    // per frame in microseconds, so 12 frames per second gives 1000000 / 12 = 83333.
    const int header = avi.indexOf("avih") + 8;
    EXPECT_EQ(u32(header), 1000000u / 12) << "12 frames per second";
    EXPECT_EQ(u32(header + 16), 31u) << "frames";
    EXPECT_EQ(u32(header + 32), 145u);
    EXPECT_EQ(u32(header + 36), 5u);
    const int format = avi.indexOf("strf") + 8;
    EXPECT_EQ(u32(format + 16), 0u) << "uncompressed";
    // Every frame chunk carries the tag 00db once in the data and once in the index, so 31 frames
    // make 62 tags.
    EXPECT_EQ(avi.count("00db"), 2 * 31) << "each frame and its index entry";
}

} // namespace
} // namespace dc::test
