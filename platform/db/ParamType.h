#pragma once

#include <QString>
#include <QVariant>

namespace dc {

// The declared type of a statement parameter.
enum class ParamType
{
    Text,
    Float,
    DateTime
};

QString paramTypeName(ParamType type); // "text", "float", "datetime"

// A null that still tells the driver its type (SQL Server wants one for a null parameter).
QVariant typedNull(ParamType type);

} // namespace dc
