/*
 * Reads an XML data packet into a DataPacket in one forward pass of a QXmlStreamReader. read walks
 * the root's children. readMetadata and readField build the field list, each field with the value
 * shape that cell later parses by. readRows turns each ROW's attributes into one value per field,
 * in field order. The fields and rows are gathered in members and moved into the packet at the
 * end. Every problem goes through fail, which throws a PacketError stamped with the reader's
 * current line and column.
 */
#include "XmlDataPacket.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <cmath>

namespace dc {

namespace {

// How one XML field type maps onto ours, and how its values are written.
enum class XmlValueShape
{
    Text,
    Integer,
    Number,
    Boolean,
    Date,     // yyyymmdd
    DateTime, // yyyymmddThh:nn:ssmmm
    Time,     // hh:nn:ssmmm
};

// One field as read from METADATA: the definition handed to the packet, plus the shape cell uses
// to parse its values. The shape stays Text unless a row of xmlTypes sets it.
struct XmlField
{
    FieldDef def;
    XmlValueShape shape = XmlValueShape::Text;
};

struct XmlTypeName
{
    const char* name;
    FieldType type;
    XmlValueShape shape;
};

// Matched by exact, case-sensitive fieldtype name. bin.hex is handled apart in readField, since
// whether it is read depends on SUBTYPE.
constexpr XmlTypeName xmlTypes[] = {
    {"string", FieldType::String, XmlValueShape::Text},
    {"string.uni", FieldType::String, XmlValueShape::Text},
    {"i1", FieldType::Integer, XmlValueShape::Integer},
    {"i2", FieldType::Integer, XmlValueShape::Integer},
    {"i4", FieldType::Integer, XmlValueShape::Integer},
    {"i8", FieldType::Integer, XmlValueShape::Integer},
    {"ui1", FieldType::Integer, XmlValueShape::Integer},
    {"ui2", FieldType::Integer, XmlValueShape::Integer},
    {"ui4", FieldType::Integer, XmlValueShape::Integer},
    {"r8", FieldType::Float, XmlValueShape::Number},
    {"fixed", FieldType::Float, XmlValueShape::Number},
    {"fixedFMT", FieldType::Float, XmlValueShape::Number},
    {"boolean", FieldType::Boolean, XmlValueShape::Boolean},
    {"date", FieldType::DateTime, XmlValueShape::Date},
    {"dateTime", FieldType::DateTime, XmlValueShape::DateTime},
    {"SQLdateTime", FieldType::DateTime, XmlValueShape::DateTime},
    {"time", FieldType::DateTime, XmlValueShape::Time},
};

class XmlPacketReader
{
public:
    explicit XmlPacketReader(const QByteArray& xml) : m_xml(xml) {}

    DataPacket read()
    {
        // The first start element must be the root; readNextStartElement passes over the XML
        // declaration and any comments before it.
        if (!m_xml.readNextStartElement())
            fail(QStringLiteral("não há elemento DATAPACKET"));
        if (m_xml.name() != QLatin1String("DATAPACKET"))
            fail(QStringLiteral("o elemento raiz é <%1>, não <DATAPACKET>")
                     .arg(m_xml.name().toString()));
        bool sawFields = false;
        // Children other than METADATA and ROWDATA are skipped whole. ROWDATA must follow METADATA
        // because cell parses each value by its field's shape.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("METADATA")) {
                readMetadata();
                sawFields = true;
            } else if (m_xml.name() == QLatin1String("ROWDATA")) {
                if (!sawFields)
                    fail(QStringLiteral("ROWDATA antes de METADATA"));
                readRows();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // readNextStartElement simply returns false on a parse error, so the error flag is checked
        // before anything read so far is trusted.
        checkWellFormed();
        // Everything after the root must still be well-formed XML.
        while (!m_xml.atEnd())
            m_xml.readNext();
        checkWellFormed();
        // A root with only ROWDATA has already failed above, so this catches a root with no
        // METADATA at all.
        if (!sawFields)
            fail(QStringLiteral("não há METADATA com os campos"));
        FieldList fields;
        fields.reserve(m_fields.size());
        for (const XmlField& field : std::as_const(m_fields))
            fields.append(field.def);
        return DataPacket(std::move(fields), std::move(m_rows));
    }

private:
    PacketError error(const QString& what) const
    {
        return PacketError(QStringLiteral("XML de pacote, linha %1, coluna %2: %3")
                               .arg(m_xml.lineNumber())
                               .arg(m_xml.columnNumber())
                               .arg(what));
    }

    [[noreturn]] void fail(const QString& what) const { throw error(what); }

    void checkWellFormed() const
    {
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

    void readMetadata()
    {
        // Only the first FIELDS is read; a later one falls to the else branch and is skipped
        // whole.
        bool sawFields = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("FIELDS") && !sawFields) {
                sawFields = true;
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() != QLatin1String("FIELD"))
                        fail(QStringLiteral("esperava <FIELD>, encontrou <%1>")
                                 .arg(m_xml.name().toString()));
                    m_fields.append(readField());
                }
                checkWellFormed();
            } else {
                m_xml.skipCurrentElement(); // PARAMS and whatever else the writer keeps
            }
        }
        checkWellFormed();
        if (!sawFields)
            fail(QStringLiteral("METADATA sem FIELDS"));
        // Runs once all fields are read: each name is compared exactly with every earlier one, and
        // the second of two equal names is the one reported.
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            for (qsizetype j = 0; j < i; ++j) {
                if (m_fields.at(j).def.name == m_fields.at(i).def.name)
                    fail(QStringLiteral("campo %1 repetido").arg(m_fields.at(i).def.name));
            }
        }
    }

    XmlField readField()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        XmlField field;
        field.def.name = attributes.value(QLatin1String("attrname")).toString();
        if (field.def.name.isEmpty())
            fail(QStringLiteral("FIELD sem attrname"));
        const QString typeName = attributes.value(QLatin1String("fieldtype")).toString();
        const QString subtype = attributes.value(QLatin1String("SUBTYPE")).toString();
        bool known = false;
        // bin.hex becomes Memo only with SUBTYPE Text. Its shape stays Text, so memo values are
        // taken as plain attribute text.
        if (typeName == QLatin1String("bin.hex")) {
            // Only text memos: our packets hold no binary values.
            if (subtype != QLatin1String("Text"))
                fail(QStringLiteral("campo %1: bin.hex sem SUBTYPE=\"Text\" (binário) não é lido")
                         .arg(field.def.name));
            field.def.type = FieldType::Memo;
            known = true;
        }
        // No row of xmlTypes is named bin.hex, so this loop leaves a memo field as set above.
        for (const XmlTypeName& candidate : xmlTypes) {
            if (typeName == QLatin1String(candidate.name)) {
                field.def.type = candidate.type;
                field.shape = candidate.shape;
                known = true;
            }
        }
        if (!known)
            fail(QStringLiteral("campo %1: tipo de campo desconhecido \"%2\"")
                     .arg(field.def.name, typeName));
        // WIDTH is read only for text and memo fields; when it is absent, size keeps FieldDef's
        // default. Example: WIDTH="4" gives size 4, while "-1" or "4a" fails.
        if (field.def.type == FieldType::String || field.def.type == FieldType::Memo) {
            const QStringView width = attributes.value(QLatin1String("WIDTH"));
            if (!width.isEmpty()) {
                bool ok = false;
                const int n = width.toInt(&ok);
                if (!ok || n < 0)
                    fail(QStringLiteral("campo %1: WIDTH \"%2\" não é um número inteiro de 0 ou "
                                        "mais")
                             .arg(field.def.name, width.toString()));
                field.def.size = n;
            }
        }
        // A FIELD holding its own FIELDS is a nested table, which a packet cannot carry.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("FIELDS"))
                fail(QStringLiteral("campo %1: tabelas aninhadas não são lidas")
                         .arg(field.def.name));
            // Any child of FIELD other than FIELDS is skipped whole.
            m_xml.skipCurrentElement();
        }
        checkWellFormed();
        return field;
    }

    void readRows()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("ROW"))
                fail(QStringLiteral("esperava <ROW>, encontrou <%1>").arg(m_xml.name().toString()));
            // Attributes are copied before skipCurrentElement, which moves past the ROW and any
            // children it holds.
            const QXmlStreamAttributes attributes = m_xml.attributes();
            QVariantList row;
            row.reserve(m_fields.size());
            for (const XmlField& field : std::as_const(m_fields)) {
                // Only a missing attribute gives null. An empty attribute is present and goes
                // through cell, so for a text field it reads as an empty string.
                if (!attributes.hasAttribute(field.def.name)) {
                    row.append(QVariant());
                    continue;
                }
                row.append(cell(field, attributes.value(field.def.name)));
            }
            m_rows.append(std::move(row));
            m_xml.skipCurrentElement();
        }
        checkWellFormed();
    }

    QVariant cell(const XmlField& field, QStringView text) const
    {
        auto refused = [&]() {
            // The row number is 1-based and counts the ROWs already stored, so a bad value in the
            // first ROW reports row 1.
            return error(QStringLiteral("linha %1, campo %2: \"%3\" não é um valor de %4")
                             .arg(m_rows.size() + 1)
                             .arg(field.def.name, text.toString(), shapeName(field.shape)));
        };
        switch (field.shape) {
        case XmlValueShape::Text:
            return text.toString();
        case XmlValueShape::Integer: {
            bool ok = false;
            // Blanks around the digits are allowed: " 42 " reads 42, while "4.2" fails.
            const qint64 n = text.trimmed().toLongLong(&ok);
            if (!ok)
                throw refused();
            return n;
        }
        case XmlValueShape::Number: {
            // QStringView::toDouble reads the C locale: a point, never a comma.
            bool ok = false;
            const double x = text.trimmed().toDouble(&ok);
            // Text that reads as an infinite or NaN value is refused, like text that does not read
            // as a number at all.
            if (!ok || !std::isfinite(x))
                throw refused();
            return x;
        }
        case XmlValueShape::Boolean:
            // Matched without regard to case, so true and True are accepted; anything else fails.
            if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                return false;
            throw refused();
        case XmlValueShape::Date: {
            const QDate date = QDate::fromString(text.toString(), QStringLiteral("yyyyMMdd"));
            if (!date.isValid())
                throw refused();
            return QDateTime(date, QTime(0, 0));
        }
        case XmlValueShape::DateTime: {
            const QString s = text.toString();
            const qsizetype t = s.indexOf(QLatin1Char('T'));
            // Without a T the whole text is the date and the time is midnight. With one, the part
            // after it goes to timeOf, so T14:05:09123 gives 14:05:09.123.
            const QDate date = QDate::fromString(t < 0 ? s : s.left(t), QStringLiteral("yyyyMMdd"));
            const QTime time = t < 0 ? QTime(0, 0) : timeOf(s.mid(t + 1));
            if (!date.isValid() || !time.isValid())
                throw refused();
            return QDateTime(date, time);
        }
        case XmlValueShape::Time: {
            const QTime time = timeOf(text.toString());
            if (!time.isValid())
                throw refused();
            return QDateTime(QDate(1899, 12, 30), time);
        }
        }
        // Reached only for a shape outside the enumerators, since every case above returns or
        // throws.
        throw refused();
    }

    // hh:nn:ss followed by optional milliseconds (three digits, written with no separator).
    static QTime timeOf(const QString& text)
    {
        // Only lengths 8 and 11 are accepted: 14:05:09, or 14:05:09123 with the last three digits
        // as milliseconds. Any other length, such as 14:05, gives an invalid time.
        if (text.size() == 8)
            return QTime::fromString(text, QStringLiteral("hh:mm:ss"));
        if (text.size() == 11)
            return QTime::fromString(text, QStringLiteral("hh:mm:sszzz"));
        return QTime();
    }

    static QString shapeName(XmlValueShape shape)
    {
        switch (shape) {
        case XmlValueShape::Text:
            return QStringLiteral("texto");
        case XmlValueShape::Integer:
            return QStringLiteral("número inteiro");
        case XmlValueShape::Number:
            return QStringLiteral("número (com ponto)");
        case XmlValueShape::Boolean:
            return QStringLiteral("TRUE/FALSE");
        case XmlValueShape::Date:
            return QStringLiteral("data (aaaammdd)");
        case XmlValueShape::DateTime:
            return QStringLiteral("data e hora (aaaammddThh:nn:ssmmm)");
        case XmlValueShape::Time:
            return QStringLiteral("hora (hh:nn:ssmmm)");
        }
        return QString();
    }

    // The stream position shared by all the read methods, which consume it in document order from
    // read.
    mutable QXmlStreamReader m_xml;
    // Fields in METADATA order; every row in m_rows holds one value per entry, in this same order.
    QList<XmlField> m_fields;
    QList<QVariantList> m_rows;
};

} // namespace

DataPacket dataPacketFromXml(const QByteArray& xml)
{
    // A fresh reader for each call, so no fields or rows carry over from one packet to the next.
    return XmlPacketReader(xml).read();
}

} // namespace dc
