#include "platform/hostlib/ProgramInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <mutex>

namespace dc {

namespace {

std::mutex providerMutex;
std::function<QString()> customProvider;

QString defaultProgramFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

QString programFilePath()
{
    std::function<QString()> provider;
    {
        const std::lock_guard lock(providerMutex);
        provider = customProvider;
    }
    return provider ? provider() : defaultProgramFilePath();
}

void setProgramFilePathProvider(std::function<QString()> provider)
{
    const std::lock_guard lock(providerMutex);
    customProvider = std::move(provider);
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
