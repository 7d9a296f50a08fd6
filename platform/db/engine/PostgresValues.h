#pragma once

#include "platform/db/ParamType.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <libpq-fe.h>

namespace dc {

// A parameter as text for the server, which reads it as the type the statement gives that
// place (as a literal would be read): numbers in their shortest exact form, date-times in the
// terminal's local time (the session's time zone is the terminal's). Null for a null value.
QByteArray postgresParameterText(const QVariant& value, ParamType type);

// One value of a result in text form, as the Qt driver gives it for the column's type: whole
// numbers, doubles for numeric and floating columns, dates and times, booleans, bytes; a null
// of the column's type for a null.
QVariant postgresValue(const PGresult* result, int row, int column);

// The text with its "?" placeholders (outside quotes and comments) numbered "$1", "$2", ...
QString postgresNumberedPlaceholders(const QString& positionalText);

} // namespace dc
