/*
 * Turns QVariant cells into text, doubles, 64-bit integers, flags and date-times under the three
 * strictness levels. Each reader first sorts the variant's type id into the private type groups
 * below. Strict then accepts only the matching group. Textual also converts other number types and
 * parses trimmed invariant text. Lenient hands the value to QVariant's own conversion. A value
 * that does not fit comes back as std::nullopt, never as an exception.
 */
#include "ValueReading.h"

#include <cmath>
#include <limits>

namespace dc {

namespace {

// Bool and the character types are outside this group, so Strict number reads reject them.
bool isWholeNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFractionType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

// Every type a driver or a host may hand over as a number, flags and characters included.
bool isAnyNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return isWholeNumberType(typeId) || isFractionType(typeId);
    }
}

// QByteArray and QChar count as text next to QString, and all three are read through toString().
bool isTextType(int typeId)
{
    return typeId == QMetaType::QString || typeId == QMetaType::QByteArray ||
           typeId == QMetaType::QChar;
}

// The invariant format the database uses ("1.5", never "1,5").
std::optional<double> numberInText(const QVariant& value)
{
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    // A text that parses to an infinity or NaN is refused too, so a Textual float read from text
    // is always finite.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// A double holds an integer exactly when it has no fraction and lies inside qint64.
std::optional<qint64> exactInteger(double d)
{
    // 2^63 is exact in a double, so the upper bound is exclusive and 2^63 itself fails. -2^63
    // passes, because it is qint64's minimum.
    constexpr double limit = 9223372036854775808.0; // 2^63
    // trunc(d) != d rejects a value with a fraction, such as 2.5. NaN and infinities are caught
    // before that comparison.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -limit || d >= limit)
        return std::nullopt;
    return static_cast<qint64>(d);
}

// Every whole number type but an unsigned one beyond qint64.
std::optional<qint64> wholeNumber(const QVariant& value)
{
    // A ULongLong above 2^63-1 does not fit in qint64, so it is refused rather than converted.
    if (value.typeId() == QMetaType::ULongLong &&
        value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return value.toLongLong();
}

// Host programs hand dates over as OLE dates: days since 1899-12-30.
QDateTime fromOleDate(double days)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // The day count is taken to milliseconds and rounded to the nearest one: 1.5 days is 129600000
    // ms, which gives 1899-12-31 12:00, and -1 gives 1899-12-29.
    return epoch.addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
}

std::optional<QDateTime> validOnly(const QDateTime& stamp)
{
    if (!stamp.isValid())
        return std::nullopt;
    return stamp;
}

} // namespace

bool isNullValue(const QVariant& value)
{
    // Covers both a variant with no type at all and a typed variant that holds a null.
    return !value.isValid() || value.isNull();
}

std::optional<QString> readText(const QVariant& value, Strictness strictness)
{
    switch (strictness) {
    case Strictness::Strict:
        if (!isTextType(value.typeId()))
            return std::nullopt;
        break;
    case Strictness::Textual:
        // Textual takes anything QVariant can turn into a string, numbers and dates included, so
        // an int 42 reads as "42".
        if (!value.canConvert<QString>())
            return std::nullopt;
        break;
    case Strictness::Lenient:
        // Lenient never fails here. A value with no string form reads as an empty text.
        break;
    }
    return value.toString();
}

std::optional<double> readFloat(const QVariant& value, Strictness strictness)
{
    const int typeId = value.typeId();
    switch (strictness) {
    case Strictness::Strict:
        // A whole number becomes a double even past 2^53, where its last digits may not survive.
        if (isWholeNumberType(typeId))
            return value.toDouble();
        if (isFractionType(typeId) && std::isfinite(value.toDouble()))
            return value.toDouble();
        return std::nullopt;
    case Strictness::Textual:
        // Under Textual a flag reads as 1.0 or 0.0, and a char reads as its numeric code.
        if (isAnyNumberType(typeId))
            return value.toDouble();
        if (isTextType(typeId))
            return numberInText(value);
        return std::nullopt;
    case Strictness::Lenient:
        break;
    }
    return value.toDouble();
}

std::optional<qint64> readInteger(const QVariant& value, Strictness strictness)
{
    const int typeId = value.typeId();
    switch (strictness) {
    case Strictness::Strict:
        if (isWholeNumberType(typeId))
            return wholeNumber(value);
        // Under Strict a float or double passes only when it already holds a whole value: 3.0
        // reads as 3, and 3.5 fails.
        if (isFractionType(typeId))
            return exactInteger(value.toDouble());
        return std::nullopt;
    case Strictness::Textual:
        if (isWholeNumberType(typeId))
            return wholeNumber(value);
        // Textual rounds half away from zero before the range check: 2.5 gives 3 and -2.5 gives
        // -3.
        if (isFractionType(typeId))
            return exactInteger(std::round(value.toDouble()));
        if (isTextType(typeId)) {
            bool ok = false;
            // toLongLong takes digits only, so text such as "1.5" or "1e3" fails as an integer
            // under Textual, even though a float value of 1.5 would be rounded.
            const qint64 number = value.toString().trimmed().toLongLong(&ok);
            if (ok)
                return number;
        }
        return std::nullopt;
    case Strictness::Lenient:
        break;
    }
    return value.toLongLong();
}

std::optional<bool> readBoolean(const QVariant& value, Strictness strictness)
{
    const int typeId = value.typeId();
    switch (strictness) {
    case Strictness::Strict:
        // Strict answers a flag only for a variant whose type is Bool.
        if (typeId != QMetaType::Bool)
            return std::nullopt;
        break;
    case Strictness::Textual:
        // Textual reads a flag from any number type, with non-zero meaning true. Text such as
        // "true" is refused.
        if (!isAnyNumberType(typeId))
            return std::nullopt;
        break;
    case Strictness::Lenient:
        break;
    }
    return value.toBool();
}

std::optional<QDateTime> readDateTime(const QVariant& value, Strictness strictness)
{
    const int typeId = value.typeId();
    // A QDateTime passes as it is. Outside Lenient an invalid one is refused.
    if (typeId == QMetaType::QDateTime)
        return strictness == Strictness::Lenient ? value.toDateTime()
                                                 : validOnly(value.toDateTime());
    // A QDate becomes the start of that day in local time. Under Lenient this branch is skipped
    // and QVariant's toDateTime handles the date.
    if (typeId == QMetaType::QDate && strictness != Strictness::Lenient)
        return validOnly(value.toDate().startOfDay());
    switch (strictness) {
    case Strictness::Strict:
        return std::nullopt;
    case Strictness::Textual:
        if (isAnyNumberType(typeId))
            return validOnly(fromOleDate(value.toDouble()));
        if (isTextType(typeId))
            return validOnly(QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs));
        return std::nullopt;
    case Strictness::Lenient:
        break;
    }
    return value.toDateTime();
}

} // namespace dc
