#pragma once

#include <QString>

#include <functional>

namespace dc {

// The running program's file path. Comes from a replaceable provider so tests can pretend
// to be another program; the default asks QCoreApplication when an application object
// exists, else reads /proc/self/exe.
QString programFilePath();
// An empty function restores the default provider.
void setProgramFilePathProvider(std::function<QString()> provider);

// The folder holding the running program, without a trailing separator.
QString programFolder();

// True when `path` names an existing file (a folder does not count).
bool fileExists(const QString& path);

} // namespace dc
