#include "DataPacket.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <cmath>
#include <limits>

namespace dc {

namespace {

// Registered once so queued connections and QVariant conversions know the type by name too.
[[maybe_unused]] const int packetMetaTypeId = qRegisterMetaType<DataPacket>("dc::DataPacket");

bool isNullValue(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

QString describeValue(const QVariant& value)
{
    QString typeName = QString::fromLatin1(value.metaType().name());
    if (value.canConvert<QString>())
        return QStringLiteral("%1 \"%2\"").arg(typeName, value.toString());
    return typeName;
}

[[noreturn]] void refuse(const FieldDef& field, const QVariant& value)
{
    throw PacketError(QStringLiteral("field %1 (%2) cannot hold the value %3")
                          .arg(field.name, fieldTypeName(field.type), describeValue(value)));
}

bool isIntegerType(int typeId)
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

// A double holds an integer exactly when it has no fraction and lies inside qint64.
bool doubleToInteger(double d, qint64* out)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(d) || std::trunc(d) != d || d < -limit || d >= limit)
        return false;
    *out = static_cast<qint64>(d);
    return true;
}

void checkFields(const FieldList& fields)
{
    QSet<QString> seen;
    for (const FieldDef& field : fields) {
        if (field.name.isEmpty())
            throw PacketError(QStringLiteral("a field has no name"));
        if (seen.contains(field.name))
            throw PacketError(QStringLiteral("duplicate field name %1").arg(field.name));
        seen.insert(field.name);
    }
}

// ---- JSON writing -------------------------------------------------------------------------
// Written by hand so the key order stays name, type, size as people read and diff these files.

void appendJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += QByteArray::number(u, 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendJsonCell(QByteArray& out, const FieldDef& field, const QVariant& value)
{
    if (isNullValue(value)) {
        out += "null";
        return;
    }
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        appendJsonString(out, value.toString());
        break;
    case FieldType::Float:
        out += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case FieldType::Integer:
        out += QByteArray::number(value.toLongLong());
        break;
    case FieldType::Boolean:
        out += value.toBool() ? "true" : "false";
        break;
    case FieldType::DateTime:
        appendJsonString(out, value.toDateTime().toString(Qt::ISODateWithMs));
        break;
    }
}

void appendJsonField(QByteArray& out, const FieldDef& field, bool indented)
{
    const char* sep = indented ? ": " : ":";
    const char* comma = indented ? ", " : ",";
    out += "{\"name\"";
    out += sep;
    appendJsonString(out, field.name);
    out += comma;
    out += "\"type\"";
    out += sep;
    appendJsonString(out, fieldTypeName(field.type));
    if (field.type == FieldType::String || field.type == FieldType::Memo) {
        out += comma;
        out += "\"size\"";
        out += sep;
        out += QByteArray::number(field.size);
    }
    out += '}';
}

// ---- JSON reading -------------------------------------------------------------------------

QString jsonKind(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("the number %1").arg(value.toDouble());
    case QJsonValue::String:
        return QStringLiteral("the text \"%1\"").arg(value.toString());
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QVariant cellFromJson(const FieldDef& field, const QJsonValue& cell, int rowNumber)
{
    if (cell.isNull())
        return QVariant();
    auto fail = [&](const QString& expected) -> PacketError {
        return PacketError(QStringLiteral("row %1, field %2: expected %3, found %4")
                               .arg(rowNumber)
                               .arg(field.name, expected, jsonKind(cell)));
    };
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        if (!cell.isString())
            throw fail(QStringLiteral("text"));
        return cell.toString();
    case FieldType::Float:
        if (!cell.isDouble())
            throw fail(QStringLiteral("a number"));
        return cell.toDouble();
    case FieldType::Integer: {
        // toInteger() answers its default for anything that is not a whole number, so two
        // different defaults tell a real integer apart from a fraction.
        const qint64 a = cell.toInteger(0);
        const qint64 b = cell.toInteger(1);
        if (!cell.isDouble() || a != b)
            throw fail(QStringLiteral("a whole number"));
        return a;
    }
    case FieldType::Boolean:
        if (!cell.isBool())
            throw fail(QStringLiteral("true or false"));
        return cell.toBool();
    case FieldType::DateTime: {
        const QDateTime dt = cell.isString()
                                 ? QDateTime::fromString(cell.toString(), Qt::ISODateWithMs)
                                 : QDateTime();
        if (!dt.isValid())
            throw fail(QStringLiteral("an ISO 8601 date and time"));
        return dt;
    }
    }
    throw fail(QStringLiteral("a known type"));
}

FieldDef fieldFromJson(const QJsonValue& value, int fieldNumber)
{
    const QString where = QStringLiteral("field %1").arg(fieldNumber);
    if (!value.isObject())
        throw PacketError(where + QStringLiteral(": expected an object"));
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(QLatin1String("name"));
    if (!name.isString() || name.toString().isEmpty())
        throw PacketError(where + QStringLiteral(": missing \"name\""));
    const QString fieldName = name.toString();
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        throw PacketError(QStringLiteral("field %1: missing \"type\"").arg(fieldName));

    FieldDef field;
    field.name = fieldName;
    try {
        field.type = fieldTypeFromName(type.toString());
    } catch (const PacketError& e) {
        throw PacketError(QStringLiteral("field %1: %2").arg(fieldName, e.text()));
    }
    const QJsonValue size = object.value(QLatin1String("size"));
    if (!size.isUndefined() && (field.type == FieldType::String || field.type == FieldType::Memo)) {
        const qint64 n = size.toInteger(-1);
        if (!size.isDouble() || n < 0 || n > std::numeric_limits<int>::max())
            throw PacketError(
                QStringLiteral("field %1: \"size\" must be a whole number of 0 or more")
                    .arg(fieldName));
        field.size = static_cast<int>(n);
    }
    return field;
}

} // namespace

DataPacket::DataPacket(FieldList fields, QList<QVariantList> rows) : m_fields(std::move(fields))
{
    checkFields(m_fields);
    m_rows.reserve(rows.size());
    for (const QVariantList& row : std::as_const(rows))
        appendRow(row);
}

int DataPacket::fieldIndex(const QString& name) const
{
    return indexOfField(m_fields, name);
}

QVariant DataPacket::value(int row, const QString& field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw PacketError(QStringLiteral("the packet has no field %1").arg(field));
    if (row < 0 || row >= rowCount())
        throw PacketError(
            QStringLiteral("the packet has no row %1 (it has %2)").arg(row).arg(rowCount()));
    return m_rows.at(row).at(column);
}

void DataPacket::appendRow(const QVariantList& row)
{
    const int rowNumber = rowCount() + 1;
    if (row.size() != m_fields.size())
        throw PacketError(QStringLiteral("row %1 has %2 values for %3 fields")
                              .arg(rowNumber)
                              .arg(row.size())
                              .arg(m_fields.size()));
    QVariantList converted = row;
    try {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Values that already have the field's type are kept as they are (no detach).
            const QVariant& cell = row.at(i);
            QVariant fitted = coerceToField(m_fields.at(i), cell);
            if (fitted.metaType() != cell.metaType())
                converted[i] = std::move(fitted);
        }
    } catch (const PacketError& e) {
        throw PacketError(QStringLiteral("row %1, %2").arg(rowNumber).arg(e.text()));
    }
    m_rows.append(std::move(converted));
}

QByteArray DataPacket::toJson(bool indented) const
{
    QByteArray out;
    out.reserve(64 + 32 * m_fields.size() + 16 * m_fields.size() * m_rows.size());
    const char* open = indented ? "\n        " : "";
    const char* comma = indented ? ", " : ",";

    out += indented ? "{\n    \"fields\": [" : "{\"fields\":[";
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += open;
        appendJsonField(out, m_fields.at(i), indented);
    }
    if (indented && !m_fields.isEmpty())
        out += "\n    ";
    out += indented ? "],\n    \"rows\": [" : "],\"rows\":[";
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        if (r > 0)
            out += ',';
        out += open;
        out += '[';
        const QVariantList& row = m_rows.at(r);
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += comma;
            appendJsonCell(out, m_fields.at(i), row.at(i));
        }
        out += ']';
    }
    if (indented && !m_rows.isEmpty())
        out += "\n    ";
    out += indented ? "]\n}\n" : "]}";
    return out;
}

DataPacket DataPacket::fromJson(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw PacketError(QStringLiteral("malformed packet JSON at offset %1: %2")
                              .arg(parseError.offset)
                              .arg(parseError.errorString()));
    if (!document.isObject())
        throw PacketError(QStringLiteral("a packet must be a JSON object"));
    const QJsonObject root = document.object();
    const QJsonValue fieldsValue = root.value(QLatin1String("fields"));
    if (!fieldsValue.isArray())
        throw PacketError(QStringLiteral("the packet has no \"fields\" array"));
    const QJsonValue rowsValue = root.value(QLatin1String("rows"));
    if (!rowsValue.isArray())
        throw PacketError(QStringLiteral("the packet has no \"rows\" array"));

    FieldList fields;
    const QJsonArray fieldArray = fieldsValue.toArray();
    fields.reserve(fieldArray.size());
    for (qsizetype i = 0; i < fieldArray.size(); ++i)
        fields.append(fieldFromJson(fieldArray.at(i), static_cast<int>(i + 1)));
    checkFields(fields);

    DataPacket packet;
    packet.m_fields = std::move(fields);
    const QJsonArray rowArray = rowsValue.toArray();
    packet.m_rows.reserve(rowArray.size());
    for (qsizetype r = 0; r < rowArray.size(); ++r) {
        const int rowNumber = static_cast<int>(r + 1);
        const QJsonValue rowValue = rowArray.at(r);
        if (!rowValue.isArray())
            throw PacketError(QStringLiteral("row %1 is not an array").arg(rowNumber));
        const QJsonArray cells = rowValue.toArray();
        if (cells.size() != packet.m_fields.size())
            throw PacketError(QStringLiteral("row %1 has %2 values for %3 fields")
                                  .arg(rowNumber)
                                  .arg(cells.size())
                                  .arg(packet.m_fields.size()));
        QVariantList row;
        row.reserve(cells.size());
        for (qsizetype i = 0; i < cells.size(); ++i)
            row.append(cellFromJson(packet.m_fields.at(i), cells.at(i), rowNumber));
        packet.m_rows.append(std::move(row));
    }
    return packet;
}

DataPacket DataPacket::fromJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PacketError(
            QStringLiteral("cannot read packet file %1: %2").arg(path, file.errorString()));
    const QByteArray json = file.readAll();
    try {
        return fromJson(json);
    } catch (const PacketError& e) {
        throw PacketError(QStringLiteral("packet file %1: %2").arg(path, e.text()));
    }
}

bool DataPacket::isPacket(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<DataPacket>();
}

DataPacket DataPacket::fromVariant(const QVariant& value)
{
    if (!isPacket(value))
        throw PacketError(QStringLiteral("the value is not a data packet (it holds %1)")
                              .arg(value.isValid() ? QString::fromLatin1(value.typeName())
                                                   : QStringLiteral("nothing")));
    return value.value<DataPacket>();
}

bool operator==(const DataPacket& a, const DataPacket& b)
{
    if (a.m_fields.size() != b.m_fields.size())
        return false;
    for (qsizetype i = 0; i < a.m_fields.size(); ++i) {
        const FieldDef& x = a.m_fields.at(i);
        const FieldDef& y = b.m_fields.at(i);
        if (x.name != y.name || x.type != y.type || x.size != y.size)
            return false;
    }
    return a.m_rows == b.m_rows;
}

QVariant coerceToField(const FieldDef& field, const QVariant& value)
{
    if (isNullValue(value))
        return QVariant();
    const int typeId = value.metaType().id();
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        if (typeId == QMetaType::QString)
            return value;
        if (typeId == QMetaType::QChar || typeId == QMetaType::QByteArray)
            return value.toString();
        break;
    case FieldType::Float:
        if (typeId == QMetaType::Double) {
            if (!std::isfinite(value.toDouble()))
                break;
            return value;
        }
        if (typeId == QMetaType::Float) {
            if (!std::isfinite(value.toFloat()))
                break;
            return value.toDouble();
        }
        if (isIntegerType(typeId))
            return value.toDouble();
        break;
    case FieldType::Integer:
        if (typeId == QMetaType::LongLong)
            return value;
        if (typeId == QMetaType::ULongLong) {
            if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                break;
            return value.toLongLong();
        }
        if (isIntegerType(typeId))
            return value.toLongLong();
        if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            qint64 n = 0;
            if (doubleToInteger(value.toDouble(), &n))
                return n;
        }
        break;
    case FieldType::Boolean:
        if (typeId == QMetaType::Bool)
            return value;
        break;
    case FieldType::DateTime:
        if (typeId == QMetaType::QDateTime && value.toDateTime().isValid())
            return value;
        if (typeId == QMetaType::QDate && value.toDate().isValid())
            return value.toDate().startOfDay();
        break;
    }
    refuse(field, value);
}

} // namespace dc
