#pragma once

#include <QList>
#include <QString>

namespace dc {

enum class FieldType
{
    String,
    Memo,
    Float,
    Integer,
    Boolean,
    DateTime
};

// "string", "memo", "float", "integer", "boolean", "datetime"
QString fieldTypeName(FieldType type);
// Throws PacketError for an unknown name.
FieldType fieldTypeFromName(const QString& name);

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // width of a text field; 0 for the others
    // Presentation only; never part of a packet.
    QString displayFormat; // "0.000", "0.00"
    QString displayLabel;
    int displayWidth = 0;
    bool calculated = false; // computed by a handler, never stored nor packed

    static FieldDef text(const QString& name, int size)
    {
        FieldDef f;
        f.name = name;
        f.size = size;
        return f;
    }
    static FieldDef number(const QString& name, const QString& format = QString())
    {
        FieldDef f;
        f.name = name;
        f.type = FieldType::Float;
        f.displayFormat = format;
        return f;
    }
};

using FieldList = QList<FieldDef>;

// Index of the field with that exact name, or -1.
int indexOfField(const FieldList& fields, const QString& name);

} // namespace dc
