#include "package/PackageUnits.h"
#include "package/Pkg_Vok00110.h"
#include "screen/DividirContaEntry.h"

extern "C" {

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
