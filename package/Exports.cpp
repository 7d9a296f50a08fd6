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

// The loader runs the units' start-ups when it loads the package and their shut-downs when
// it unloads it.
struct LoadedPackage
{
    LoadedPackage() { Initialize(); }
    ~LoadedPackage() { Finalize(); }
    LoadedPackage(const LoadedPackage&) = delete;
    LoadedPackage& operator=(const LoadedPackage&) = delete;
};

const LoadedPackage loaded;

} // namespace
