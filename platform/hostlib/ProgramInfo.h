#pragma once

#include <QString>

namespace dc {

// The running program's file path, through programPathHook (HostHooks.h) so tests can
// pretend to be another program.
QString programFilePath();
// What the running process is: QCoreApplication's answer when an application object exists,
// else /proc/self/exe.
QString processFilePath();

// The folder holding the running program, without a trailing separator.
QString programFolder();

// True when `path` names an existing file (a folder does not count).
bool fileExists(const QString& path);

} // namespace dc
