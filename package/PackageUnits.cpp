#include "package/PackageUnits.h"

#include "picker/window/PickerWindow.h"
#include "screen/TfrmDividirConta.h"
#include "screen/window/ScreenWindow.h"
#include "service/DataModule.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlDatabase>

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

// Post routines run last registered first, and Qt Sql closes every connection in one of its
// own, registered when its driver list is first used. A package the host links starts before
// that, so the module's release would come after Qt Sql had closed the connection under the
// module's prepared statements: SQLite refuses such a close and the connection is lost
// unclosed (LeakSanitizer reports its memory). Asking for the driver list first puts the
// release ahead of Qt Sql's.
void releaseDataModuleBeforeQtSql()
{
    (void)QSqlDatabase::drivers();
    qAddPostRoutine(releaseDataModule);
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
        {"Srv_Vok00110", [] { releaseDataModuleBeforeQtSql(); },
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
