/*
 * Answers where the running program's file and folder are, either as the process sees itself or
 * through the replaceable hook. Also checks whether a path names a file.
 */
#include "platform/hostlib/ProgramInfo.h"

#include "platform/hostlib/HostHooks.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace dc {

QString processFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object, the /proc/self/exe link is resolved to the executable's path.
    // Where the link does not exist, canonicalFilePath answers an empty text.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString programFilePath()
{
    return programPathHook();
}

QString programFolder()
{
    return QFileInfo(programFilePath()).absolutePath();
}

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace dc
