#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace dc {

// The one set of rules for reading a value as text, a number, a flag or a date and time. The
// data packet, the in-memory table, statement parameters and query columns all read through
// these; each picks the strictness it needs. A reading answers std::nullopt when the value
// does not fit, and the caller names the failure in its own terms. Nulls are the caller's to
// handle before reading: each layer has its own rule for them (null cell, 0, "", typed null).
enum class Strictness
{
    // Only a value that already has a fitting type: a finite number (not a flag or a
    // character) for a number, text for text, a flag for a flag, a valid date for a date.
    // What a packet cell or a table field may hold.
    Strict,
    // A value of any number type as it is (a flag counts 0 or 1, as drivers hand them over),
    // or text that spells the value in the invariant format, blanks around it allowed:
    // " 1.5 " (finite only), "42", "2026-12-12T19:00:00". A float read as a whole number is
    // rounded half away from zero; a number read as a date counts days since 1899-12-30, as
    // host programs send dates. What statement parameters, typed column reads and the
    // table's typed reads take.
    Textual,
    // Whatever QVariant makes of the value; what it cannot read becomes 0, "", false or an
    // invalid date, never a failure. How database rows are taken into a packet.
    Lenient,
};

// Invalid or null: a cell with nothing in it.
bool isNullValue(const QVariant& value);

std::optional<QString> readText(const QVariant& value, Strictness strictness);
std::optional<double> readFloat(const QVariant& value, Strictness strictness);
std::optional<qint64> readInteger(const QVariant& value, Strictness strictness);
std::optional<bool> readBoolean(const QVariant& value, Strictness strictness);
std::optional<QDateTime> readDateTime(const QVariant& value, Strictness strictness);

} // namespace dc
