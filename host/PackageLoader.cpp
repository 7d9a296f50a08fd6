#include "host/PackageLoader.h"

#include "platform/hostlib/ConnectionConfig.h"
#include "platform/hostlib/ProgramInfo.h"

#include <QDir>
#include <QFileInfo>

namespace dc {

QString packageFileName()
{
    return QStringLiteral("Pkg_Vok00110.so");
}

QString findPackageFile(QStringList* searched)
{
    QStringList places;
    const QString named = qEnvironmentVariable("DIVIDIRCONTA_PACKAGE");
    if (!named.isEmpty())
        places << named;
    const QDir folder(programFolder());
    places << folder.filePath(packageFileName())
           << folder.filePath(QStringLiteral("../package/") + packageFileName())
           << folder.filePath(QStringLiteral(DIVIDIRCONTA_INSTALL_LIBDIR "/") + packageFileName());
    for (const QString& place : std::as_const(places)) {
        if (QFileInfo(place).isFile())
            return QDir::cleanPath(place);
    }
    if (searched)
        *searched = places;
    return QString();
}

void handConnectionToPackage(const QString& connectionString)
{
    const QString key = connectionKeyForProgram(programFilePath());
    const QByteArray variable = key.isEmpty()
                                    ? QByteArray("DIVIDIRCONTA_CONEXAO")
                                    : QByteArray("DIVIDIRCONTA_CONEXAO_") + key.toLatin1();
    qputenv(variable.constData(), connectionString.toUtf8());
}

bool LoadedPackage::load(const QString& path, QString* error)
{
    m_library.setFileName(path);
    if (!m_library.load()) {
        if (error)
            *error = QStringLiteral("não foi possível carregar o pacote %1: %2")
                         .arg(QDir::toNativeSeparators(path), m_library.errorString());
        return false;
    }
    m_entry = reinterpret_cast<Entry>(m_library.resolve("DividirConta"));
    if (!m_entry) {
        if (error)
            *error = QStringLiteral("o pacote %1 não exporta DividirConta")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool LoadedPackage::DividirConta(const QVariant& items, const QVariantList& arguments) const
{
    return m_entry(items, QVariant(arguments));
}

} // namespace dc
