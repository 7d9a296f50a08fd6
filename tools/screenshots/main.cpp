// Renders the split-bill window and the host windows on the demo restaurant into PNG files:
//
//     dc_screenshots [folder]                    writes the pictures (default folder: docs)
//     dc_screenshots --show [mode] [comanda]     opens the real screen on the demo database
//
// --show starts DividirConta as the host would (mode "2" on comanda 0000000101 unless told
// otherwise) and, once the screen closes, lists the comanda's items as they were left.

#include "PickerScreenshot.h"
#include "db/SaleSchema.h"
#include "platform/db/Connection.h"
#include "platform/hostlib/HostHooks.h"
#include "platform/hostlib/MessageService.h"
#include "platform/keypad/KeypadShareLine.h"
#include "platform/widgets/KeypadDialog.h"
#include "platform/widgets/MessageBoxWindow.h"
#include "screen/DividirContaEntry.h"
#include "screen/ScreenMessages.h"
#include "screen/TfrmDividirConta.h"
#include "screen/window/ScreenWindow.h"
#include "screen/window/SplitBillWindow.h"
#include "service/DataModule.h"
#include "shared/DataPacket.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

using namespace dc;

const QString branch = QStringLiteral("0001");

// The demo restaurant in a temporary folder, with the parameters file beside a pretend host
// program, as a till would have it.
class DemoRestaurant
{
public:
    DemoRestaurant()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("program"));
        const QString database = m_folder.filePath(QStringLiteral("demo.db"));
        createDemoDatabase(database, true);
        QFile parameters(m_folder.filePath(QStringLiteral("program/PARAMETROSPIM.CDS")));
        if (parameters.open(QIODevice::WriteOnly)) {
            parameters.write(R"({"fields":[
                {"name":"CDFILIAL","type":"string","size":4},
                {"name":"CDLOJA","type":"string","size":4},
                {"name":"CDPRODCOUVER","type":"string","size":10},
                {"name":"CDPRODCONSUM","type":"string","size":10},
                {"name":"CDPRODCONSUF","type":"string","size":10}],
                "rows":[["0001","01","0000000009","",""]]})");
        }
        programPathHook.install(
            [this] { return m_folder.filePath(QStringLiteral("program/KLT.EXE")); });
        connectionStringHook.install([database](const QString&) {
            return QStringLiteral("Provider=SQLite;Data Source=") + database;
        });
    }
    ~DemoRestaurant()
    {
        resetDataModule();
        programPathHook.install({});
        connectionStringHook.install({});
    }

    QVariant items(const QString& sale, const QString& comanda)
    {
        TrdmDividirConta& module = ensureDataModule();
        if (!module.adcDividirConta.isOpen())
            module.adcDividirConta.open();
        QVariant answer = module.getItProdVend(branch, sale, comanda);
        if (!DataPacket::isPacket(answer))
            throw std::runtime_error(answer.toString().toStdString());
        return answer;
    }

private:
    QTemporaryDir m_folder;
};

bool save(QWidget& window, const QString& folder, const QString& name)
{
    window.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    window.hide();
    return true;
}

void toggleItem(TfrmDividirConta& screen, const QString& number)
{
    if (screen.cdsItProdVend.locate(QStringLiteral("NRPRODCOMVEN"), number))
        screen.runEvent(&TfrmDividirConta::dbgProdutoDblClick);
}

void togglePosition(TfrmDividirConta& screen, const QString& position)
{
    if (screen.cdsPosicao.locate(QStringLiteral("NRLUGARMESA"), position))
        screen.runEvent(&TfrmDividirConta::dbgPosicaoDblClick);
}

bool saveScreens(DemoRestaurant& demo, const QString& folder)
{
    bool ok = true;
    {
        // Among positions: two dishes marked, the couvert greyed, the cursor on a drink.
        TfrmDividirConta screen;
        screen.InicializaForm(
            demo.items(QStringLiteral("0000000001"), QStringLiteral("0000000101")),
            QStringLiteral("0000000101"), QStringLiteral("2"));
        screen.dsComanda = QStringLiteral("0000000012");
        toggleItem(screen, QStringLiteral("000001"));
        toggleItem(screen, QStringLiteral("000002"));
        screen.cdsItProdVend.locate(QStringLiteral("NRPRODCOMVEN"), QStringLiteral("000003"));
        SplitBillWindow window(screen);
        ok &= save(window, folder, QStringLiteral("dividir-conta-posicoes.png"));

        // Three seats: each one's amount beside it, and the two cents the picanha's shares
        // drop in the heading.
        screen.runEvent(&TfrmDividirConta::sbtPosicaoClick);
        togglePosition(screen, QStringLiteral("01"));
        togglePosition(screen, QStringLiteral("02"));
        togglePosition(screen, QStringLiteral("03"));
        ok &= save(window, folder, QStringLiteral("dividir-conta-painel-posicoes.png"));

        // The panel confirmed: the chosen seats stay in sight on the summary line.
        screen.runEvent(&TfrmDividirConta::sbtConfirmarPosClick);
        ok &= save(window, folder, QStringLiteral("dividir-conta-arredondamento.png"));
    }
    {
        // Into comandas, on a comanda an earlier split left shares in: the undo is enabled.
        TfrmDividirConta screen;
        screen.InicializaForm(
            demo.items(QStringLiteral("0000000001"), QStringLiteral("0000000102")),
            QStringLiteral("0000000102"), QStringLiteral("1"));
        screen.dsComanda = QStringLiteral("0000000013");
        toggleItem(screen, QStringLiteral("000004"));
        SplitBillWindow window(screen);
        ok &= save(window, folder, QStringLiteral("dividir-conta-comandas.png"));
    }
    return ok;
}

// The same split confirmed: the view scrolled to the new shares, marked, and the result line.
bool saveSplitResult(DemoRestaurant& demo, const QString& folder)
{
    TfrmDividirConta screen;
    screen.InicializaForm(demo.items(QStringLiteral("0000000001"), QStringLiteral("0000000101")),
                          QStringLiteral("0000000101"), QStringLiteral("2"));
    screen.dsComanda = QStringLiteral("0000000012");
    SplitBillWindow window(screen);
    window.show(); // the new shares are scrolled into a view that is on screen
    QApplication::processEvents();
    toggleItem(screen, QStringLiteral("000001"));
    toggleItem(screen, QStringLiteral("000002"));
    for (const QString& position :
         {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")})
        togglePosition(screen, position);
    screen.runEvent(&TfrmDividirConta::sbtConfirmarClick);
    return save(window, folder, QStringLiteral("dividir-conta-depois-da-divisao.png"));
}

// Another terminal changed a seat's share of comanda 0000000013's portion, so its undo is
// refused: once the notice is closed, the strip names the item and what its shares add up to.
bool saveUndoRefused(DemoRestaurant& demo, const QString& folder)
{
    // The notice itself has a picture of its own; here it is answered without a window.
    struct NoticeClosed : MessageService
    {
        bool show(const MessageCall&) override { return true; }
    } notices;
    const ScopedMessageService closed(notices);

    TfrmDividirConta screen;
    screen.InicializaForm(demo.items(QStringLiteral("0000000001"), QStringLiteral("0000000102")),
                          QStringLiteral("0000000102"), QStringLiteral("2"));
    screen.dsComanda = QStringLiteral("0000000013");
    ensureDataModule().adcDividirConta.execDirect(
        QStringLiteral("UPDATE ITCOMANDAVEN SET QTPRODCOMVEN = 0.4 WHERE CDFILIAL = '0001' AND "
                       "NRCOMANDA = '0000000102' AND NRPRODCOMVEN = '000002'"));
    SplitBillWindow window(screen);
    screen.runEvent(&TfrmDividirConta::sbtCancelarClick);
    return save(window, folder, QStringLiteral("dividir-conta-desfazer-recusado.png"));
}

// A screen splitting comanda 0000000012 into comandas with the picanha and the beers marked:
// what the picker and the people keypad show beside their own choices.
struct MarkedForComandas
{
    explicit MarkedForComandas(DemoRestaurant& demo)
    {
        screen.InicializaForm(
            demo.items(QStringLiteral("0000000001"), QStringLiteral("0000000101")),
            QStringLiteral("0000000101"), QStringLiteral("1"));
        screen.dsComanda = QStringLiteral("0000000012");
        toggleItem(screen, QStringLiteral("000001"));
        toggleItem(screen, QStringLiteral("000002"));
    }
    TfrmDividirConta screen;
};

bool saveHostWindows(DemoRestaurant& demo, const QString& folder)
{
    const TMessages messages = splitScreenMessages();
    bool ok = true;
    {
        QString text = messages.Msg(msgkey::DIVISAO_INV);
        text.replace(QStringLiteral("%s"),
                     QStringLiteral("\r\r0000000006 - Água mineral\r0000000011 - Executivo - suco "
                                    "natural\r"));
        MessageBoxWindow box(MessageBoxWindow::Shape::Notice, QString(), text);
        ok &= save(box, folder, QStringLiteral("mensagem-aviso.png"));
    }
    {
        MessageBoxWindow box(MessageBoxWindow::Shape::Question, QString(),
                             messages.Msg(msgkey::CONF_DIV_PROMO));
        ok &= save(box, folder, QStringLiteral("mensagem-pergunta.png"));
    }
    {
        // The people keypad with the share line the screen lends it.
        MarkedForComandas marked(demo);
        const KeypadShareLineHook::Scoped line(keypadShareLine, [&](const QString& typed) {
            return marked.screen.peopleShareLine(typed);
        });
        KeypadDialog keypad(messages.Msg(msgkey::DIV_CONTA), messages.Msg(msgkey::INF_QTD_DIV),
                            messages.Msg(msgkey::QTD_DEVE), 2);
        keypad.setValue(QStringLiteral("3"));
        ok &= save(keypad, folder, QStringLiteral("teclado-pessoas.png"));
    }
    return ok;
}

// ---- the pictures of other windows ------------------------------------------------------
// Each window library that has a picture to show adds one call here.
void saveOtherWindows(DemoRestaurant& demo, const QString& folder)
{
    MarkedForComandas marked(demo);
    savePickerScreenshot(folder,
                         [&](int comandas) { return marked.screen.comandaAmounts(comandas); });
}

int showScreen(DemoRestaurant& demo, const QString& mode, const QString& comanda)
{
    installScreenWindow();
    installHostWindows();
    const bool shown = DividirConta(demo.items(QStringLiteral("0000000001"), comanda),
                                    QVariantList{comanda, QStringLiteral("0000000012"), mode});
    uninstallHostWindows();
    uninstallScreenWindow();

    QTextStream out(stdout);
    out << "DividirConta: " << (shown ? "true" : "false") << '\n';
    const DataPacket items =
        DataPacket::fromVariant(demo.items(QStringLiteral("0000000001"), comanda));
    const QStringList fields{QStringLiteral("NRPRODCOMVEN"), QStringLiteral("NMPRODUTO"),
                             QStringLiteral("QTPRODCOMVEN"), QStringLiteral("NRLUGARMESA"),
                             QStringLiteral("IDDIVIDECONTA")};
    for (const QVariantList& row : items.rows()) {
        QStringList cells;
        for (const QString& field : fields)
            cells << row.value(items.fieldIndex(field)).toString();
        out << cells.join(QStringLiteral(" | ")) << '\n';
    }
    return shown ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool show = argc > 1 && QByteArray(argv[1]) == "--show";
    if (!show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);

    try {
        DemoRestaurant demo;
        if (show)
            return showScreen(demo, arguments.value(1, QStringLiteral("2")),
                              arguments.value(2, QStringLiteral("0000000101")));

        const QString folder = arguments.value(0, QStringLiteral("docs"));
        QDir().mkpath(folder);
        bool ok = saveScreens(demo, folder);
        ok &= saveHostWindows(demo, folder);
        saveOtherWindows(demo, folder);
        // Last: these write into the demo database.
        ok &= saveSplitResult(demo, folder);
        ok &= saveUndoRefused(demo, folder);
        return ok ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
