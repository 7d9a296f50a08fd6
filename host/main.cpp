#include "host/CommandLine.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = dc::runCommandLine(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
