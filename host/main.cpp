#include "host/CommandLine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// `show` opens windows and needs a display; a command that answers in text keeps to a core
// application, so it runs anywhere (a server, a script, CI).
bool wantsWindows(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "show") == 0;
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display `show` still checks its arguments and then says what is missing,
    // where QApplication would abort.
    std::unique_ptr<QCoreApplication> app;
    if (wantsWindows(argc, argv) && hasDisplay())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = dc::runCommandLine(app->arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
