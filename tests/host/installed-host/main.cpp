// A till's host built against the installed package alone: it makes and connects the
// package's data module, reads a comanda's items with the package's getItProdVend and hands
// them to DividirConta, closing the screen as soon as it shows. Prints "ok" and answers 0
// when all of that worked.
//
//     installed_host   (DIVIDIRCONTA_CONEXAO names the demo database)
#include "package/Pkg_Vok00110.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

// Every name the installed header declares, taken by address: a name it declares that the
// package does not export fails this program's link.
[[maybe_unused]] const void* const declared[] = {
    reinterpret_cast<const void*>(&DividirConta),
    reinterpret_cast<const void*>(&Initialize),
    reinterpret_cast<const void*>(&Finalize),
    reinterpret_cast<const void*>(
        static_cast<bool (*)(const QVariant&, const QVariant&)>(&dc::DividirConta)),
    reinterpret_cast<const void*>(&dc::ConnectDataModule),
    reinterpret_cast<const void*>(&dc::getNrPosMesa),
    reinterpret_cast<const void*>(&dc::getValComanda),
    reinterpret_cast<const void*>(&dc::Vd_ComandaOrigem),
    reinterpret_cast<const void*>(&dc::setDividirConta),
    reinterpret_cast<const void*>(&dc::setDividirContaCMD),
    reinterpret_cast<const void*>(&dc::setCancelaDivisao),
    reinterpret_cast<const void*>(&dc::setCancelaDivisaoCMD),
    reinterpret_cast<const void*>(&dc::SelecComanda),
    &dc::rdmDividirConta,
    &dc::frmDividirConta,
    &dc::boCriado,
    &dc::frmSelecComanda,
};
[[maybe_unused]] const auto itemsLookup = &dc::TrdmDividirConta::getItProdVend;
[[maybe_unused]] const auto itemUndo = &dc::TrdmDividirConta::setCancelaDivisaoItem;
[[maybe_unused]] const auto itemUndoCmd = &dc::TrdmDividirConta::setCancelaDivisaoItemCMD;

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!QFileInfo(QStringLiteral(PROGRAM_FILE)).isExecutable()) {
        std::printf("no program at %s\n", PROGRAM_FILE);
        return 1;
    }
    QString error;
    dc::TrdmDividirConta* module = dc::ConnectDataModule(&error);
    if (module == nullptr || module != dc::rdmDividirConta) {
        std::printf("the data module is not connected: %s\n", qPrintable(error));
        return 1;
    }
    const QVariant items = module->getItProdVend("0001", "0000000001", "0000000101");
    if (items.typeId() == QMetaType::QString) {
        std::printf("getItProdVend answered: %s\n", qPrintable(items.toString()));
        return 1;
    }
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* screen = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (screen->windowTitle() != QLatin1String("Dividir Conta"))
                std::printf("notice instead of the screen: %s\n",
                            qPrintable(screen->windowTitle()));
            screen->reject();
        }
    });
    closer.start(20);
    if (!DividirConta(items, QVariantList{"0000000101", "0000000012", "2"})) {
        std::printf("DividirConta answered false\n");
        return 1;
    }
    std::printf("ok\n");
    return 0;
}
