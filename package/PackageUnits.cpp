#include "package/PackageUnits.h"

#include "picker/window/PickerWindow.h"
#include "screen/TfrmDividirConta.h"
#include "screen/window/ScreenWindow.h"
#include "service/DataModule.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <array>
#include <functional>

namespace dc {

namespace {

// Quiet unless a host asks ("dividirconta.units.info=true"): a till's console is not ours.
Q_LOGGING_CATEGORY(unitLog, "dividirconta.units", QtWarningMsg)

// The data module's connection lives in Qt Sql, whose globals go at process exit before the
// loader shuts down a package the host linked and never unloaded. So the module also goes
// with the application object, while Qt is whole; the shut-down then finds nothing to free.
void releaseDataModule()
{
    resetDataModule();
}

struct Unit
{
    const char* name;
    std::function<void()> startUp;
    std::function<void()> shutDown;
    bool started = false;
};

// Pkg_Vok00110 puts the real windows behind the host hooks; the screen unit clears boCriado;
// the service unit leaves rdmDividirConta empty until the first call creates it.
std::array<Unit, 4>& units()
{
    static std::array<Unit, 4> list{{
        {"Pkg_Vok00110",
         [] {
             installHostWindows();
             installPickerWindow();
             installScreenWindow();
         },
         [] {
             uninstallScreenWindow();
             uninstallPickerWindow();
             uninstallHostWindows();
         }},
        {"Cli_Vok00111", [] {}, [] {}},
        {"Cli_Vok00110", [] { startScreenUnit(); }, [] {}},
        {"Srv_Vok00110", [] { qAddPostRoutine(releaseDataModule); },
         [] {
             qRemovePostRoutine(releaseDataModule);
             resetDataModule();
         }},
    }};
    return list;
}

QStringList& trace()
{
    static QStringList ran;
    return ran;
}

} // namespace

void startPackageUnits()
{
    for (Unit& unit : units()) {
        if (unit.started)
            continue;
        unit.started = true;
        unit.startUp();
        trace() << QStringLiteral("start %1").arg(QLatin1String(unit.name));
        qCInfo(unitLog, "start %s", unit.name);
    }
}

void stopPackageUnits()
{
    for (auto unit = units().rbegin(); unit != units().rend(); ++unit) {
        if (!unit->started)
            continue;
        unit->started = false;
        unit->shutDown();
        trace() << QStringLiteral("stop %1").arg(QLatin1String(unit->name));
        qCInfo(unitLog, "stop %s", unit->name);
    }
}

QStringList startedUnits()
{
    return trace();
}

} // namespace dc
