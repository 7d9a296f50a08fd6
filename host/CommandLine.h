#pragma once

#include <QStringList>

class QTextStream;

namespace dc {

// Exit codes of the command line.
enum ExitCode
{
    ExitAnswer = 0,
    ExitErrorAnswer = 1,
    ExitUsage = 2,
    // A split was committed, but the comanda's items could not be read again afterwards.
    ExitSavedNotReread = 3
};

// Runs one `dividirconta` command. `arguments` excludes the program name. Answers go to
// `out` as JSON; usage errors and failures to reach the database go to `err` as one line.
int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The help text.
QString commandLineUsage();

} // namespace dc
