// A host that calls the package once, on the demo database, and ends with the package still
// loaded, as a till does when it is shut down. It reads the comanda's items through the
// package's own exports (one data module, one connection in the process), prints
// DividirConta's answer, and the process must then end normally. Built twice: loading the
// package at run time as `dividirconta show` does (LoadedPackage), and linked against it with
// nothing but its installed header (LINKED_PACKAGE), where the loader shuts it down at a
// different point of the exit.
//
//     dc_package_exiting_host <package file> <demo database to create>

#include "db/SaleSchema.h"

#ifdef LINKED_PACKAGE
#include "package/Pkg_Vok00110.h"
#else
#include "host/PackageLoader.h"
#endif

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString database = QString::fromLocal8Bit(argv[2]);
    dc::createDemoDatabase(database, true);
    qputenv("DIVIDIRCONTA_CONEXAO",
            (QStringLiteral("Provider=SQLite;Data Source=") + database).toUtf8());

    // The items of demo comanda 0000000012, read as a till reads them.
    QString error;
#ifdef LINKED_PACKAGE
    dc::TrdmDividirConta* module = dc::ConnectDataModule(&error);
    const QVariant items =
        module ? module->getItProdVend("0001", "0000000001", "0000000101") : QVariant();
    const auto entry = [](const QVariant& packet, const QVariant& arguments) {
        return DividirConta(packet, arguments);
    };
#else
    dc::LoadedPackage package;
    const bool connected =
        package.load(QString::fromLocal8Bit(argv[1]), &error) && package.connectDataModule(&error);
    const QVariant items =
        connected ? package.getItProdVend("0001", "0000000001", "0000000101") : QVariant();
    const auto entry = [&package](const QVariant& packet, const QVariant& arguments) {
        return package.DividirConta(packet, arguments.toList());
    };
#endif
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    // The operator closes the screen as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* screen = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Anything but the screen is a notice that something went wrong: say what.
            if (screen->windowTitle() != QLatin1String("Dividir Conta"))
                for (const QLabel* label : screen->findChildren<QLabel*>())
                    std::fprintf(stderr, "%s\n", qPrintable(label->text()));
            screen->reject();
        }
    });
    closer.start(20);
    const bool shown = entry(items, QVariantList{"0000000101", "0000000012", "2"});
    std::printf("%s\n", shown ? "true" : "false");
    return 0;
}
