/*
 * Converts field types to and from their lowercase names and finds a field by position in a field
 * list. Name lookup goes through fieldTypeName, so a name is accepted exactly as fieldTypeName
 * spells it; any other spelling or case throws PacketError.
 */
#include "FieldDef.h"

#include "DataPacket.h"

namespace dc {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return QStringLiteral("string");
    case FieldType::Memo:
        return QStringLiteral("memo");
    case FieldType::Float:
        return QStringLiteral("float");
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    }
    return QString();
}

FieldType fieldTypeFromName(const QString& name)
{
    // Must list every enumerator: a type left out here could be written by fieldTypeName but never
    // read back.
    static const FieldType all[] = {FieldType::String,  FieldType::Memo,    FieldType::Float,
                                    FieldType::Integer, FieldType::Boolean, FieldType::DateTime};
    for (FieldType type : all) {
        if (fieldTypeName(type) == name)
            return type;
    }
    throw PacketError(QStringLiteral("tipo de campo desconhecido \"%1\"").arg(name));
}

int indexOfField(const FieldList& fields, const QString& name)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name == name)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace dc
