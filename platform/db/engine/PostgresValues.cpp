/*
 * Converts between Qt values and the server's text format. Parameters become text bytes, result
 * fields become QVariants typed by the column's type number, and "?" placeholders are renumbered
 * as "$n". metaTypeOf picks the Qt type for a column, and postgresValue parses the field text by
 * that choice, passing timestamps through dateTimeOf. A column type not listed in metaTypeOf is
 * read as a UTF-8 string.
 */
#include "PostgresValues.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace dc {

namespace {

// Type numbers of the server's built-in types (pg_type.oid), fixed since the first release.
enum : Oid
{
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700,
};

QMetaType::Type metaTypeOf(Oid type)
{
    switch (type) {
    case BoolOid:
        return QMetaType::Bool;
    case ByteaOid:
        return QMetaType::QByteArray;
    case Int8Oid:
        return QMetaType::LongLong;
    case Int2Oid:
    case Int4Oid:
        return QMetaType::Int;
    case OidOid:
        return QMetaType::UInt;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return QMetaType::Double;
    case DateOid:
        return QMetaType::QDate;
    case TimeOid:
        return QMetaType::QTime;
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType::QDateTime;
    default:
        return QMetaType::QString;
    }
}

// Takes the server's timestamp text of the shape "YYYY-MM-DD hh:mm:ss[.fff][+zz[:mm]]" and makes
// it ISO by putting 'T' in place of the space.
QDateTime dateTimeOf(QString text, bool withZone)
{
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    if (withZone) {
        // "+01" for a whole-hour zone; Qt reads "+01:00".
        const qsizetype sign = text.size() - 3;
        if (sign > 0 && (text.at(sign) == QLatin1Char('+') || text.at(sign) == QLatin1Char('-')))
            text += QStringLiteral(":00");
        // A zoned value is converted to local time. Text without an offset is read by Qt as local
        // time already.
        return QDateTime::fromString(text, Qt::ISODateWithMs).toLocalTime();
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

// The ParamType is ignored, and the value's own type decides the text. An invalid or null value
// gives a null QByteArray, which PostgresPipeline::send binds as NULL.
QByteArray postgresParameterText(const QVariant& value, ParamType type)
{
    Q_UNUSED(type)
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // FloatingPointShortest writes the fewest digits that read back as the same double: 0.1
        // becomes "0.1", not "0.10000000000000001".
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        // The text carries no offset, so the server reads it in the session's time zone.
        return value.toDateTime()
            .toLocalTime()
            .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
            .toLatin1();
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODateWithMs).toLatin1();
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    default:
        // Other types, such as integers and strings, use QVariant's own string conversion and are
        // sent as UTF-8.
        return value.toString().toUtf8();
    }
}

QVariant postgresValue(const PGresult* result, int row, int column)
{
    // The type is chosen before the null check, so a null still carries the column's Qt type.
    const QMetaType::Type type = metaTypeOf(PQftype(result, column));
    if (PQgetisnull(result, row, column))
        return QVariant(QMetaType(type));
    const char* text = PQgetvalue(result, row, column);
    // fromRawData does not copy; the bytes stay valid only while the result lives, which covers
    // this call.
    const QByteArray bytes = QByteArray::fromRawData(text, PQgetlength(result, row, column));
    switch (type) {
    case QMetaType::Bool:
        // Booleans arrive in text format as "t" or "f". Any other text reads as false.
        return QVariant(bytes == "t");
    case QMetaType::QByteArray: {
        size_t length = 0;
        // bytea text comes escaped and must be unescaped. The libpq buffer is copied into the
        // QByteArray before PQfreemem releases it.
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        QByteArray value(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(length));
        PQfreemem(raw);
        return value;
    }
    case QMetaType::LongLong:
        // Text that does not parse yields 0 for this and the other number conversions.
        return QVariant(bytes.toLongLong());
    case QMetaType::Int:
        return QVariant(bytes.toInt());
    case QMetaType::UInt:
        return QVariant(bytes.toUInt());
    case QMetaType::Double:
        return QVariant(bytes.toDouble());
    case QMetaType::QDate:
        return QVariant(QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate));
    case QMetaType::QTime:
        return QVariant(QTime::fromString(QString::fromLatin1(bytes), Qt::ISODateWithMs));
    case QMetaType::QDateTime:
        return QVariant(
            dateTimeOf(QString::fromLatin1(bytes), PQftype(result, column) == TimestampTzOid));
    default:
        return QVariant(QString::fromUtf8(bytes));
    }
}

// Renumbers placeholders while copying the text. Example: "SELECT '?', ? -- ?\n" becomes "SELECT
// '?', $1 -- ?\n", because only the bare "?" is outside quotes and comments.
QString postgresNumberedPlaceholders(const QString& positionalText)
{
    QString out;
    out.reserve(positionalText.size() + 16);
    int number = 0;
    QChar quote; // inside '...' or "..."
    bool lineComment = false;
    int blockComment = 0;
    for (qsizetype i = 0; i < positionalText.size(); ++i) {
        const QChar c = positionalText.at(i);
        const QChar next = i + 1 < positionalText.size() ? positionalText.at(i + 1) : QChar();
        if (lineComment) {
            // The newline that ends a line comment is copied, and scanning resumes normally after
            // it.
            lineComment = c != QLatin1Char('\n');
        } else if (blockComment > 0) {
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                --blockComment;
                out += c;
                out += next;
                ++i;
                continue;
            }
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and opens again
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            lineComment = true;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            ++blockComment;
            out += c;
            out += next;
            ++i;
            continue;
        } else if (c == QLatin1Char('?')) {
            // The continue skips copying the '?' itself.
            out += QLatin1Char('$') + QString::number(++number);
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace dc
