// The package's C entries and the one export it adds to the layers' own: making and
// connecting the data module from a host. The layers mark their exported names themselves;
// Pkg_Vok00110.h, the host's view of all of them, is not included here because it declares
// the data module as hosts see it (its operations only).
#include "package/PackageUnits.h"
#include "platform/errors/ModuleError.h"
#include "screen/DividirContaEntry.h"
#include "service/DataModule.h"
#include "shared/DividirContaExport.h"

extern "C" {

DIVIDIRCONTA_EXPORT bool DividirConta(const QVariant& items, const QVariant& arguments);
DIVIDIRCONTA_EXPORT void Initialize();
DIVIDIRCONTA_EXPORT void Finalize();

bool DividirConta(const QVariant& items, const QVariant& arguments)
{
    return dc::DividirConta(items, arguments);
}

void Initialize()
{
    dc::startPackageUnits();
}

void Finalize()
{
    dc::stopPackageUnits();
}
}

namespace dc {

DIVIDIRCONTA_EXPORT TrdmDividirConta* ConnectDataModule(QString* error);

// As the screen's start-up does: the instance made once, its connection opened by the
// module's own connection rules. An exception never crosses into the host.
TrdmDividirConta* ConnectDataModule(QString* error)
{
    try {
        TrdmDividirConta& module = ensureDataModule();
        module.adcDividirConta.open();
        return &module;
    } catch (const std::exception& failure) {
        if (error)
            *error = errorTextOf(failure);
        return nullptr;
    }
}

} // namespace dc

namespace {

// Unloading the package runs its destructor below first and its static destructors after,
// but at process exit every static destructor (this library's, Qt's) runs before it. Set once
// this library's statics are gone: the process is ending and the shut-downs would reach into
// destroyed objects, so they are skipped; the operating system takes the rest back, and a
// committed split is already on disk.
bool staticsGone = false;

struct StaticsSentinel
{
    StaticsSentinel() = default;
    StaticsSentinel(const StaticsSentinel&) = delete;
    StaticsSentinel& operator=(const StaticsSentinel&) = delete;
    ~StaticsSentinel() { staticsGone = true; }
} sentinel;

} // namespace

// The loader runs the units' start-ups when it loads the package and their shut-downs when
// it unloads it. As the library's own constructor and destructor, they run before any object
// of the library is destroyed, whatever order its files are initialized in.
__attribute__((constructor)) static void packageLoaded()
{
    Initialize();
}

__attribute__((destructor)) static void packageUnloading()
{
    if (!staticsGone)
        Finalize();
}
