/*
 * Reads the exact-cents flag from the host's parameters file. Every missing or unreadable case
 * answers false before the first record is looked at.
 */
#include "service/ExactCentsSetting.h"

#include "platform/hostlib/ProgramInfo.h"
#include "shared/MemoryTable.h"

#include <QDir>

namespace dc {

bool exactCentsInParametersFile(const QString& path)
{
    if (!fileExists(path))
        return false;
    MemoryTable parameters;
    try {
        parameters.loadFromFile(path);
    } catch (const std::exception&) {
        return false;
    }
    const QString field = QString::fromLatin1(exactCentsFlagField);
    // The field is checked first so asString never meets an unknown field; an empty table has no
    // first record to read.
    if (parameters.fieldIndex(field) < 0 || parameters.isEmpty())
        return false;
    parameters.first();
    return parameters.asString(field) == QLatin1String("S");
}

bool exactCentsFromProgramFolder()
{
    return exactCentsInParametersFile(
        QDir(programFolder()).filePath(QString::fromLatin1(pimParametersFile)));
}

} // namespace dc
