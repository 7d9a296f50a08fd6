/*
 * Builds the demo parameters as a one-row data packet and writes its JSON to the path
 * parametersFilePath gives, replacing the file in one step.
 */
#include "host/DemoParameters.h"

#include "screen/ParametersFile.h"
#include "shared/DataPacket.h"

#include <QDir>
#include <QSaveFile>

namespace dc {

QByteArray demoParametersFile()
{
    // Five text fields in one row; the two consumption product codes are left empty.
    const DataPacket packet({FieldDef::text(QStringLiteral("CDFILIAL"), 4),
                             FieldDef::text(QStringLiteral("CDLOJA"), 4),
                             FieldDef::text(QStringLiteral("CDPRODCOUVER"), 10),
                             FieldDef::text(QStringLiteral("CDPRODCONSUM"), 10),
                             FieldDef::text(QStringLiteral("CDPRODCONSUF"), 10)},
                            {{QStringLiteral("0001"), QStringLiteral("01"),
                              QStringLiteral("0000000009"), QString(), QString()}});
    return packet.toJson(true);
}

bool writeDemoParametersFile(QString* path, QString* error)
{
    const QString target = parametersFilePath();
    // The path is reported even when writing fails, so the caller can name the file in its
    // message.
    if (path)
        *path = target;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile file(target);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(demoParametersFile());
        // Commit can fail after a successful open; both failures fall through to the same message
        // built from errorString().
        if (file.commit())
            return true;
    }
    if (error)
        *error = QStringLiteral("não foi possível gravar %1: %2")
                     .arg(QDir::toNativeSeparators(target), file.errorString());
    return false;
}

} // namespace dc
