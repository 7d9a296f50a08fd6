// Loads the installed package the way a till does and checks that its entry is the function
// the installed header declares. Prints "ok" and answers 0 when it is.
#include "package/Pkg_Vok00110.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!QFileInfo(QStringLiteral(PROGRAM_FILE)).isExecutable()) {
        std::printf("no program at %s\n", PROGRAM_FILE);
        return 1;
    }
    QLibrary package(QStringLiteral(PACKAGE_FILE));
    if (!package.load()) {
        std::printf("%s\n", qPrintable(package.errorString()));
        return 1;
    }
    using Entry = decltype(&DividirConta);
    const auto entry = reinterpret_cast<Entry>(package.resolve("DividirConta"));
    // Linked and loaded, the two are the same library, so the same function.
    if (entry == nullptr || entry != &DividirConta || !package.resolve("Initialize") ||
        !package.resolve("Finalize")) {
        std::printf("the package's exports do not match its header\n");
        return 1;
    }
    std::printf("ok\n");
    return 0;
}
