// Opens the real comanda picker on a fresh demo restaurant (branch 0001, store 01), the way
// the split-bill screen's comanda button opens it, for driving by hand or with xdotool under
// Xvfb (drive-under-xvfb.sh). When the picker closes it prints what it handed back: the
// chosen comandas as JSON, or "nulo".
//
//     dc_picker_window_driver [main comanda label]     (default 0000000012)

#include "db/SaleSchema.h"
#include "picker/PickerParameters.h"
#include "picker/window/PickerWindow.h"
#include "platform/hostlib/HostHooks.h"
#include "platform/widgets/WidgetMessageService.h"
#include "service/DataModule.h"
#include "shared/DataPacket.h"
#include "shared/FieldDef.h"
#include "shared/MemoryTable.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace dc;
    QApplication app(argc, argv);
    const QString label = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("0000000012");

    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("demo.db"));
    createDemoDatabase(database, true);
    connectionStringHook.install([database](const QString&) {
        return QStringLiteral("Provider=SQLite;Data Source=") + database;
    });
    // The split-bill screen's start-up connects the data module before the picker can open.
    ensureDataModule().adcDividirConta.open();

    MemoryTable parameters(QStringLiteral("cdsParametrosPim"));
    parameters.setFields({FieldDef::text(QStringLiteral("CDFILIAL"), 4),
                          FieldDef::text(QStringLiteral("CDLOJA"), 4)});
    parameters.open();
    parameters.append();
    parameters.setValue(QStringLiteral("CDFILIAL"), QStringLiteral("0001"));
    parameters.setValue(QStringLiteral("CDLOJA"), QStringLiteral("01"));
    parameters.post();
    splitScreenParameters.install([&parameters] { return &parameters; });

    WidgetMessageService messages;
    messageHook.install(showingWith(messages));
    installPickerWindow();

    const QVariant chosen = comandaPickerHook(label);
    if (chosen.isNull())
        std::printf("nulo\n");
    else
        std::printf("%s\n", DataPacket::fromVariant(chosen).toJson().constData());

    messageHook.install({});
    splitScreenParameters.install({});
    resetDataModule();
    return 0;
}
