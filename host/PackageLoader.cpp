/*
 * Finds the package file, passes it its database through the process environment, and loads it
 * with QLibrary, resolving three exports by name. load keeps the entry and connect function
 * pointers and builds a member function pointer to the items lookup from its raw address.
 * connectDataModule must then succeed before getItProdVend, which calls through that pointer on
 * the module the package handed back. DividirConta wraps the argument list in a single QVariant
 * for the entry.
 */
#include "host/PackageLoader.h"

#include "platform/hostlib/ConnectionConfig.h"
#include "platform/hostlib/ProgramInfo.h"
#include "service/DataModule.h" // the same class the package's data module is

#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <cstring>

namespace dc {

QString packageFileName()
{
    return QStringLiteral("Pkg_Vok00110.so");
}

QString findPackageFile(QStringList* searched)
{
    // The environment variable comes first when it is set and non-empty; the fixed places follow,
    // each relative to the running program's folder.
    QStringList places;
    const QString named = qEnvironmentVariable("DIVIDIRCONTA_PACKAGE");
    if (!named.isEmpty())
        places << named;
    const QDir folder(programFolder());
    places << folder.filePath(packageFileName())
           << folder.filePath(QStringLiteral("../package/") + packageFileName())
           << folder.filePath(QStringLiteral(DIVIDIRCONTA_INSTALL_LIBDIR "/") + packageFileName());
    for (const QString& place : std::as_const(places)) {
        // Only regular files count; a folder with the same name is passed over.
        if (QFileInfo(place).isFile())
            return QDir::cleanPath(place);
    }
    // searched is filled only when no place had the file.
    if (searched)
        *searched = places;
    return QString();
}

void handConnectionToPackage(const QString& connectionString)
{
    const QString key = connectionKeyForProgram(programFilePath());
    // With no key for this program the plain variable is set; otherwise the key is appended after
    // an underscore.
    const QByteArray variable = key.isEmpty()
                                    ? QByteArray("DIVIDIRCONTA_CONEXAO")
                                    : QByteArray("DIVIDIRCONTA_CONEXAO_") + key.toLatin1();
    // Written as UTF-8, replacing any value the variable already had in this process.
    qputenv(variable.constData(), connectionString.toUtf8());
}

namespace {

// The decorated names of the exports a till calls (Pkg_Vok00110.h declares them).
constexpr char connectName[] = "_ZN2dc17ConnectDataModuleEP7QString";
constexpr char itemsName[] = "_ZN2dc16TrdmDividirConta13getItProdVendERK7QStringS3_S3_";

} // namespace

bool LoadedPackage::load(const QString& path, QString* error)
{
    m_library.setFileName(path);
    if (!m_library.load()) {
        if (error)
            *error = QStringLiteral("não foi possível carregar o pacote %1: %2")
                         .arg(QDir::toNativeSeparators(path), m_library.errorString());
        return false;
    }
    // The entry is exported under a plain name; the other two are found by their decorated C++
    // names.
    const auto entry = reinterpret_cast<Entry>(m_library.resolve("DividirConta"));
    const auto connect = reinterpret_cast<ConnectEntry>(m_library.resolve(connectName));
    const QFunctionPointer itemsAddress = m_library.resolve(itemsName);
    // The message names only the first missing export, checked in the order entry, connect, items
    // lookup.
    if (!entry || !connect || !itemsAddress) {
        if (error)
            *error = QStringLiteral("o pacote %1 não exporta %2")
                         .arg(QDir::toNativeSeparators(path),
                              !entry     ? QStringLiteral("DividirConta")
                              : !connect ? QStringLiteral("dc::ConnectDataModule")
                                         : QStringLiteral("dc::TrdmDividirConta::getItProdVend"));
        return false;
    }
    m_entry = entry;
    m_connect = connect;
    // A pointer to a non-virtual member function is, under the Itanium C++ ABI, the
    // function's address and a zero adjustment of the object pointer.
    const struct
    {
        QFunctionPointer address;
        std::ptrdiff_t adjustment;
    } member{itemsAddress, 0};
    static_assert(sizeof member == sizeof m_items);
    // Copied byte for byte because a plain function address cannot be cast to a member function
    // pointer; the static_assert stops the build when the two sizes differ.
    std::memcpy(&m_items, &member, sizeof m_items);
    return true;
}

bool LoadedPackage::connectDataModule(QString* error) const
{
    // Each call asks the package again and overwrites m_module, which is mutable so the method can
    // stay const.
    m_module = m_connect(error);
    return m_module != nullptr;
}

QVariant LoadedPackage::getItProdVend(const QString& CDFILIAL, const QString& NRVENDAREST,
                                      const QString& NRCOMANDA) const
{
    // m_module must not be null, so connectDataModule has to have succeeded first.
    return (m_module->*m_items)(CDFILIAL, NRVENDAREST, NRCOMANDA);
}

bool LoadedPackage::DividirConta(const QVariant& items, const QVariantList& arguments) const
{
    return m_entry(items, QVariant(arguments));
}

} // namespace dc
