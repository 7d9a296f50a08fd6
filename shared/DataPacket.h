#pragma once

#include "FieldDef.h"
#include "platform/errors/ModuleError.h"
#include "platform/values/ValueReading.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QVariant>

namespace dc {

// A data packet that cannot be read: malformed JSON, a wrong type, a row of the wrong
// length, a duplicate or missing field. The text says what is wrong.
class PacketError : public ModuleError
{
public:
    explicit PacketError(const QString& text) : ModuleError(Kind::BadPacket, text) {}
};

// Self-describing rows: field definitions (name, type, width) followed by rows in order.
// A value type that travels inside a QVariant; receivers find fields by name.
// Cell values: QString (string, memo), double (float), qint64 (integer), bool (boolean),
// QDateTime (datetime), or a null QVariant.
class DataPacket
{
public:
    DataPacket() = default;
    // Throws PacketError on duplicate field names or rows of the wrong length.
    DataPacket(FieldList fields, QList<QVariantList> rows = {});

    const FieldList& fields() const { return m_fields; }
    const QList<QVariantList>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int fieldIndex(const QString& name) const; // -1 when absent
    // Throws PacketError for an unknown field or row.
    QVariant value(int row, const QString& field) const;
    // Converts and checks the value against the field's type; throws PacketError.
    void appendRow(const QVariantList& row);

    // The JSON form: {"fields":[{"name":..,"type":..,"size":..}],"rows":[[...]]}.
    QByteArray toJson(bool indented = false) const;
    static DataPacket fromJson(const QByteArray& json);  // throws PacketError
    static DataPacket fromJsonFile(const QString& path); // throws PacketError

    QVariant toVariant() const { return QVariant::fromValue(*this); }
    static bool isPacket(const QVariant& value);
    // Throws PacketError when the variant holds no packet.
    static DataPacket fromVariant(const QVariant& value);

    friend bool operator==(const DataPacket& a, const DataPacket& b);

private:
    FieldList m_fields;
    QList<QVariantList> m_rows;
};

// Brings one cell to the field's type under the given reading; a null stays null. Strict (what
// a packet or a table holds) refuses numbers from text and text from numbers. Throws
// PacketError naming the field when the value does not fit.
QVariant coerceToField(const FieldDef& field, const QVariant& value,
                       Strictness strictness = Strictness::Strict);
// True when the value already holds the field's own type and coerceToField would hand it back
// unchanged under any reading: the cheap test for cells that need no work.
bool fitsFieldAsItStands(const FieldDef& field, const QVariant& value);

} // namespace dc

Q_DECLARE_METATYPE(dc::DataPacket)
