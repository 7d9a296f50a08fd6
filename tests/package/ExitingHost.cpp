// A host that calls the package once, on the demo database, and ends with the package still
// loaded, as a till does when it is shut down. Prints DividirConta's answer; the process must
// then end normally. Built twice: loading the package at run time, and linked against it
// (LINKED_PACKAGE), where the loader shuts it down at a different point of the exit.
//
//     dc_package_exiting_host <package file> <demo database to create>

#include "db/SaleSchema.h"
#include "platform/hostlib/HostHooks.h"
#include "service/DataModule.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLibrary>
#include <QTimer>

#include <cstdio>

#ifdef LINKED_PACKAGE
#include "package/Pkg_Vok00110.h"
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString database = QString::fromLocal8Bit(argv[2]);
    const QString connection = QStringLiteral("Provider=SQLite;Data Source=") + database;
    dc::createDemoDatabase(database, true);

    // The items of demo comanda 0000000012, read as a till reads them, then let go.
    dc::connectionStringHook.install([connection](const QString&) { return connection; });
    dc::TrdmDividirConta& module = dc::ensureDataModule();
    module.adcDividirConta.open();
    const QVariant items = module.getItProdVend("0001", "0000000001", "0000000101");
    dc::resetDataModule();

    qputenv("DIVIDIRCONTA_CONEXAO", connection.toUtf8());
    using Entry = bool (*)(const QVariant&, const QVariant&);
#ifdef LINKED_PACKAGE
    const Entry entry = &DividirConta;
#else
    QLibrary package(QString::fromLocal8Bit(argv[1]));
    if (!package.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(package.errorString()));
        return 2;
    }
    const auto entry = reinterpret_cast<Entry>(package.resolve("DividirConta"));
#endif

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
