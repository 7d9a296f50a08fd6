#include "screen/ParametersFile.h"

#include "platform/errors/ModuleError.h"
#include "platform/hostlib/ProgramInfo.h"
#include "shared/MemoryTable.h"
#include "shared/SavedTable.h"

#include <QDir>
#include <QFile>

namespace dc {

QString parametersFilePath()
{
    return QDir(programFolder()).filePath(QString::fromLatin1(parametersFileName));
}

bool readParametersFile(MemoryTable& table, PimParameters& parameters)
{
    const QString path = parametersFilePath();
    if (!fileExists(path))
        return false;
    // A till may keep the file in our JSON form or in the XML data-packet form.
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw PacketError(file.errorString());
        table.loadPacket(dataPacketFromSavedTable(file.readAll()));
    } catch (const std::exception& error) {
        throw ModuleError(
            ModuleError::Kind::BadPacket,
            QStringLiteral("Não foi possível ler o arquivo de parâmetros %1: %2")
                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.what())));
    }
    table.first();
    auto text = [&](const char* field) {
        const QString name = QString::fromLatin1(field);
        if (table.fieldIndex(name) < 0)
            throw ModuleError(ModuleError::Kind::BadPacket,
                              QStringLiteral("O arquivo de parâmetros %1 não tem o campo %2.")
                                  .arg(QDir::toNativeSeparators(path), name));
        return table.asString(name);
    };
    // Read in this order so a file lacking several fields names the first the screen needs.
    PimParameters read;
    read.CDPRODCONSUM = text("CDPRODCONSUM");
    read.CDPRODCONSUF = text("CDPRODCONSUF");
    read.CDPRODCOUVER = text("CDPRODCOUVER");
    read.CDFILIAL = text("CDFILIAL");
    read.CDLOJA = text("CDLOJA");
    parameters = read;
    return true;
}

} // namespace dc
