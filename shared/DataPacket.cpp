/*
 * Holds a table of typed fields and rows of QVariant cells that fit those fields, and moves it to
 * and from a JSON form of "fields" then "rows". Field lists are checked for empty and repeated
 * names, both in the constructor and when read from JSON. Rows added through appendRow are fitted
 * cell by cell with fitsFieldAsItStands and coerceToField. Rows read from JSON are checked
 * strictly by cellFromJson and stored directly. Every failure is a PacketError whose text is
 * prefixed with the row, field or file it concerns.
 */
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
#include <type_traits>

namespace dc {

namespace {

// Registered once so queued connections and QVariant conversions know the type by name too.
[[maybe_unused]] const int packetMetaTypeId = qRegisterMetaType<DataPacket>("dc::DataPacket");

// For example, a double 2.5 is described as double "2.5"; a value that cannot become text shows
// only its type name.
QString describeValue(const QVariant& value)
{
    QString typeName = QString::fromLatin1(value.metaType().name());
    if (value.canConvert<QString>())
        return QStringLiteral("%1 \"%2\"").arg(typeName, value.toString());
    return typeName;
}

// Never returns, so coerceToField can end on it for an unknown field type.
[[noreturn]] void refuse(const FieldDef& field, const QVariant& value)
{
    throw PacketError(QStringLiteral("o campo %1 (%2) não aceita o valor %3")
                          .arg(field.name, fieldTypeName(field.type), describeValue(value)));
}

// Names compare case-sensitively; for ["A","B","A"] the third field throws "campo A repetido".
void checkFields(const FieldList& fields)
{
    // Every answer builds a packet: the few fields of a row layout are compared pairwise,
    // which costs less than hashing them; a set keeps long lists linear.
    constexpr qsizetype PairwiseUpTo = 64;
    // Filled only for lists longer than 64 fields; shorter lists never touch it.
    QSet<QString> seen;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& name = fields.at(i).name;
        if (name.isEmpty())
            throw PacketError(QStringLiteral("um campo não tem nome"));
        bool repeated = false;
        if (fields.size() <= PairwiseUpTo) {
            for (qsizetype j = 0; j < i && !repeated; ++j)
                repeated = fields.at(j).name == name;
        } else {
            repeated = seen.contains(name);
            seen.insert(name);
        }
        if (repeated)
            throw PacketError(QStringLiteral("campo %1 repetido").arg(name));
    }
}

// ---- JSON writing -------------------------------------------------------------------------
// Written by hand so the key order stays name, type, size as people read and diff these files.

void appendJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    // Bytes of multi-byte UTF-8 characters are at or above 0x80, so they fall through to the
    // default case and are copied unchanged.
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
    // A null cell is written as JSON null whatever the field type, and cellFromJson accepts null
    // for any type.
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
        // The shortest text that reads back to the same double, for example 0.1 rather than
        // 0.1000000000000000055.
        out += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case FieldType::Integer:
        out += QByteArray::number(value.toLongLong());
        break;
    case FieldType::Boolean:
        out += value.toBool() ? "true" : "false";
        break;
    case FieldType::DateTime:
        // Uses the same ISO format with milliseconds that cellFromJson reads back.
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
    // Only text fields carry "size"; fieldFromJson also reads it only for them.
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
    // Names what a JSON cell held, for cellFromJson's error text.
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("um valor lógico");
    case QJsonValue::Double:
        return QStringLiteral("o número %1").arg(value.toDouble());
    case QJsonValue::String:
        return QStringLiteral("o texto \"%1\"").arg(value.toString());
    case QJsonValue::Array:
        return QStringLiteral("uma lista");
    case QJsonValue::Object:
        return QStringLiteral("um objeto");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nada");
}

QVariant cellFromJson(const FieldDef& field, const QJsonValue& cell, int rowNumber)
{
    if (cell.isNull())
        return QVariant();
    auto fail = [&](const QString& expected) -> PacketError {
        return PacketError(QStringLiteral("linha %1, campo %2: esperava %3, encontrou %4")
                               .arg(rowNumber)
                               .arg(field.name, expected, jsonKind(cell)));
    };
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        if (!cell.isString())
            throw fail(QStringLiteral("um texto"));
        return cell.toString();
    case FieldType::Float:
        if (!cell.isDouble())
            throw fail(QStringLiteral("um número"));
        return cell.toDouble();
    case FieldType::Integer: {
        // toInteger() answers its default for anything that is not a whole number, so two
        // different defaults tell a real integer apart from a fraction.
        const qint64 a = cell.toInteger(0);
        // For example, 2.5 gives a = 0 and b = 1, so it is refused, while 3 gives 3 both times.
        const qint64 b = cell.toInteger(1);
        if (!cell.isDouble() || a != b)
            throw fail(QStringLiteral("um número inteiro"));
        return a;
    }
    case FieldType::Boolean:
        if (!cell.isBool())
            throw fail(QStringLiteral("true ou false"));
        return cell.toBool();
    case FieldType::DateTime: {
        // Anything but a string, or a string not in ISO form, leaves dt invalid and is refused.
        const QDateTime dt = cell.isString()
                                 ? QDateTime::fromString(cell.toString(), Qt::ISODateWithMs)
                                 : QDateTime();
        if (!dt.isValid())
            throw fail(QStringLiteral("uma data e hora ISO 8601"));
        return dt;
    }
    }
    // Reached only for a type value outside the enumeration.
    throw fail(QStringLiteral("um tipo conhecido"));
}

FieldDef fieldFromJson(const QJsonValue& value, int fieldNumber)
{
    // Fields are numbered from 1 until their name is known; later messages use the name.
    const QString where = QStringLiteral("campo %1").arg(fieldNumber);
    if (!value.isObject())
        throw PacketError(where + QStringLiteral(": esperava um objeto"));
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(QLatin1String("name"));
    if (!name.isString() || name.toString().isEmpty())
        throw PacketError(where + QStringLiteral(": falta \"name\""));
    const QString fieldName = name.toString();
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        throw PacketError(QStringLiteral("campo %1: falta \"type\"").arg(fieldName));

    FieldDef field;
    field.name = fieldName;
    try {
        field.type = fieldTypeFromName(type.toString());
    } catch (const PacketError& e) {
        throw PacketError(QStringLiteral("campo %1: %2").arg(fieldName, e.text()));
    }
    const QJsonValue size = object.value(QLatin1String("size"));
    // A "size" given on a non-text field is ignored, and the field keeps its default size.
    if (!size.isUndefined() && (field.type == FieldType::String || field.type == FieldType::Memo)) {
        // A fraction gives -1 here, so "size": 10.5 is refused along with negatives and values
        // above int's range.
        const qint64 n = size.toInteger(-1);
        if (!size.isDouble() || n < 0 || n > std::numeric_limits<int>::max())
            throw PacketError(
                QStringLiteral("campo %1: \"size\" deve ser um número inteiro de 0 ou mais")
                    .arg(fieldName));
        field.size = static_cast<int>(n);
    }
    return field;
}

} // namespace

// Fields are checked before any row, and each row then goes through appendRow, so a bad row throws
// from the constructor.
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
    // Throws for an unknown field or a row outside 0 to rowCount() - 1, rather than answering an
    // empty value.
    const int column = fieldIndex(field);
    if (column < 0)
        throw PacketError(QStringLiteral("o pacote não tem o campo %1").arg(field));
    if (row < 0 || row >= rowCount())
        throw PacketError(
            QStringLiteral("o pacote não tem a linha %1 (tem %2)").arg(row).arg(rowCount()));
    return m_rows.at(row).at(column);
}

void DataPacket::appendRow(const QVariantList& row)
{
    // Rows are numbered from 1 in messages: the row about to become row 1 of an empty packet.
    const int rowNumber = rowCount() + 1;
    if (row.size() != m_fields.size())
        throw PacketError(QStringLiteral("a linha %1 tem %2 valores para %3 campos")
                              .arg(rowNumber)
                              .arg(row.size())
                              .arg(m_fields.size()));
    // The copy shares the caller's data until a cell is replaced, so a row whose cells all fit
    // already is never duplicated.
    QVariantList converted = row;
    try {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Values that already have the field's type are kept as they are (no detach).
            const QVariant& cell = row.at(i);
            if (fitsFieldAsItStands(m_fields.at(i), cell))
                continue;
            QVariant fitted = coerceToField(m_fields.at(i), cell);
            // A coerced value of the same type as the cell is not stored, which leaves the copy
            // undetached.
            if (fitted.metaType() != cell.metaType())
                converted[i] = std::move(fitted);
        }
    } catch (const PacketError& e) {
        // Prefixes the row number to the cell's error.
        throw PacketError(QStringLiteral("linha %1, %2").arg(rowNumber).arg(e.text()));
    }
    m_rows.append(std::move(converted));
}

QByteArray DataPacket::toJson(bool indented) const
{
    QByteArray out;
    // A size hint only, for example 3 fields and 10 rows reserve 64 + 96 + 480 = 640 bytes.
    out.reserve(64 + 32 * m_fields.size() + 16 * m_fields.size() * m_rows.size());
    // Indented output puts each field and each row on its own line, eight spaces in; compact
    // output has no spaces or line breaks.
    const char* open = indented ? "\n        " : "";
    const char* comma = indented ? ", " : ",";

    out += indented ? "{\n    \"fields\": [" : "{\"fields\":[";
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += open;
        appendJsonField(out, m_fields.at(i), indented);
    }
    // The closing bracket gets its own line only after a non-empty list, so an empty list stays
    // "[]".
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

// Cells read here already have the types that fitsFieldAsItStands accepts (qint64, double,
// QString, bool, valid QDateTime, or null), so rows are stored without appendRow's coercion.
DataPacket DataPacket::fromJson(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw PacketError(QStringLiteral("JSON de pacote malformado na posição %1: %2")
                              .arg(parseError.offset)
                              .arg(parseError.errorString()));
    if (!document.isObject())
        throw PacketError(QStringLiteral("um pacote deve ser um objeto JSON"));
    const QJsonObject root = document.object();
    const QJsonValue fieldsValue = root.value(QLatin1String("fields"));
    if (!fieldsValue.isArray())
        throw PacketError(QStringLiteral("o pacote não tem a lista \"fields\""));
    const QJsonValue rowsValue = root.value(QLatin1String("rows"));
    if (!rowsValue.isArray())
        throw PacketError(QStringLiteral("o pacote não tem a lista \"rows\""));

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
            throw PacketError(QStringLiteral("a linha %1 não é uma lista").arg(rowNumber));
        const QJsonArray cells = rowValue.toArray();
        // Each row needs exactly one cell per field; there are no missing or extra cells.
        if (cells.size() != packet.m_fields.size())
            throw PacketError(QStringLiteral("a linha %1 tem %2 valores para %3 campos")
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
    // Both a failed read and a malformed packet name the file in their error.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PacketError(QStringLiteral("não foi possível ler o arquivo de pacote %1: %2")
                              .arg(path, file.errorString()));
    const QByteArray json = file.readAll();
    try {
        return fromJson(json);
    } catch (const PacketError& e) {
        throw PacketError(QStringLiteral("arquivo de pacote %1: %2").arg(path, e.text()));
    }
}

bool DataPacket::isPacket(const QVariant& value)
{
    // Only a QVariant holding exactly a DataPacket counts; no conversion is tried.
    return value.metaType() == QMetaType::fromType<DataPacket>();
}

DataPacket DataPacket::fromVariant(const QVariant& value)
{
    if (!isPacket(value))
        throw PacketError(QStringLiteral("o valor não é um pacote de dados (contém %1)")
                              .arg(value.isValid() ? QString::fromLatin1(value.typeName())
                                                   : QStringLiteral("nada")));
    return value.value<DataPacket>();
}

// Field order, names, types and sizes must all match before the rows are compared cell by cell
// with QVariant equality.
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

// Only the exact stored type fits; an int in an Integer field, a NaN double or an invalid date
// goes on to coerceToField.
bool fitsFieldAsItStands(const FieldDef& field, const QVariant& value)
{
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        return value.typeId() == QMetaType::QString;
    case FieldType::Float:
        return value.typeId() == QMetaType::Double &&
               std::isfinite(*static_cast<const double*>(value.constData()));
    case FieldType::Integer:
        return value.typeId() == QMetaType::LongLong;
    case FieldType::Boolean:
        return value.typeId() == QMetaType::Bool;
    case FieldType::DateTime:
        return value.typeId() == QMetaType::QDateTime &&
               static_cast<const QDateTime*>(value.constData())->isValid();
    }
    return false;
}

QVariant coerceToField(const FieldDef& field, const QVariant& value, Strictness strictness)
{
    // A null value becomes an invalid QVariant, whichever field type it is for.
    if (isNullValue(value))
        return QVariant();
    // A value that already has the field's type is handed back as it is (no detach).
    auto fitted = [&](const auto& reading) -> QVariant {
        using Value = typename std::decay_t<decltype(reading)>::value_type;
        // An empty reading means the value cannot become the field's type, and refuse throws.
        if (!reading)
            refuse(field, value);
        if (value.metaType() == QMetaType::fromType<Value>())
            return value;
        return QVariant::fromValue(*reading);
    };
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        return fitted(readText(value, strictness));
    case FieldType::Float:
        return fitted(readFloat(value, strictness));
    case FieldType::Integer:
        return fitted(readInteger(value, strictness));
    case FieldType::Boolean:
        return fitted(readBoolean(value, strictness));
    case FieldType::DateTime:
        return fitted(readDateTime(value, strictness));
    }
    // Reached only for a field type outside the enumeration; refuse throws, so nothing is
    // returned.
    refuse(field, value);
}

} // namespace dc
