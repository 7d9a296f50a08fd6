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

// The loader runs the units' start-ups when it loads the package and their shut-downs when
// it unloads it. As the library's own constructor and destructor, they run before any object
// of the library is destroyed, whatever order its files are initialized in.
__attribute__((constructor)) static void packageLoaded()
{
    Initialize();
}

__attribute__((destructor)) static void packageUnloading()
{
    Finalize();
}
