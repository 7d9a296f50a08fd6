#pragma once

#include "DataPacket.h"

#include <QByteArray>
#include <QString>

namespace dc {

// The forms in which a saved client table reaches us, told apart by their first bytes.
enum class SavedTableForm
{
    Json,    // our own packet form, as DataPacket::toJson writes it
    Xml,     // the XML data-packet form (XmlDataPacket.h)
    Binary,  // the binary saved-table form: recognised, not read
    Unknown, // none of these
};

SavedTableForm savedTableFormOf(const QByteArray& bytes);

// Reads a saved table in the JSON or the XML form. Throws PacketError whose text says what is
// wrong: the binary form ("forma binária de tabela salva ..."), neither form, or the form's
// own reading error.
DataPacket dataPacketFromSavedTable(const QByteArray& bytes);

// The same for a file; the error text names the file.
DataPacket dataPacketFromSavedTableFile(const QString& path);

} // namespace dc
