/*
 * Tells the saved-table forms apart by their first bytes and hands the JSON and XML forms to their
 * readers. savedTableFormOf only classifies the bytes. dataPacketFromSavedTable dispatches on that
 * result and turns every other form into a PacketError. The file variant reads the whole file and
 * puts the path in front of any PacketError text.
 */
#include "SavedTable.h"

#include "XmlDataPacket.h"

#include <QFile>

namespace dc {

namespace {

// The binary saved-table form opens with this four-byte signature.
constexpr char binarySignature[] = {'\x96', '\x19', '\xE0', '\xBD'};

// A short, printable sample of the first bytes, for saying what the file holds instead.
QString openingOf(const QByteArray& bytes)
{
    // Takes up to 16 bytes. Printable ASCII is kept as is and anything else becomes \xNN in two
    // lower-case hex digits, so a tab reads \x09.
    QString sample;
    for (char c : bytes.left(16)) {
        const auto u = static_cast<unsigned char>(c);
        sample += (u >= 0x20 && u < 0x7F) ? QString(QLatin1Char(c))
                                          : QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return sample;
}

} // namespace

SavedTableForm savedTableFormOf(const QByteArray& bytes)
{
    // The signature is tested on the raw bytes, before any byte-order mark or blank is skipped.
    if (bytes.startsWith(QByteArray(binarySignature, sizeof binarySignature)))
        return SavedTableForm::Binary;
    // A UTF-8 byte-order mark is passed over first, then spaces, tabs and line breaks; the first
    // byte after those decides the form.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    // Empty or all-blank input is Unknown, and the caller reports that case as an empty file.
    if (i == bytes.size())
        return SavedTableForm::Unknown;
    if (bytes[i] == '{')
        return SavedTableForm::Json;
    if (bytes[i] == '<')
        return SavedTableForm::Xml;
    return SavedTableForm::Unknown;
}

DataPacket dataPacketFromSavedTable(const QByteArray& bytes)
{
    switch (savedTableFormOf(bytes)) {
    case SavedTableForm::Json:
        return DataPacket::fromJson(bytes);
    case SavedTableForm::Xml:
        return dataPacketFromXml(bytes);
    case SavedTableForm::Binary:
        throw PacketError(
            QStringLiteral("o arquivo está na forma binária de tabela salva, que não é lida; "
                           "salve-o na forma XML ou JSON"));
    case SavedTableForm::Unknown:
        break;
    }
    // trimmed() drops the same blanks, so this branch catches whitespace-only content. A lone
    // byte-order mark is not trimmed and is reported with its opening instead.
    if (bytes.trimmed().isEmpty())
        throw PacketError(
            QStringLiteral("o arquivo está vazio: não é uma tabela salva em JSON nem em XML"));
    throw PacketError(
        QStringLiteral("o arquivo não é uma tabela salva em JSON nem em XML (começa com \"%1\")")
            .arg(openingOf(bytes)));
}

DataPacket dataPacketFromSavedTableFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PacketError(
            QStringLiteral("não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
    // Only PacketError is re-thrown with the path in front; any other exception passes through
    // unchanged.
    try {
        return dataPacketFromSavedTable(file.readAll());
    } catch (const PacketError& e) {
        throw PacketError(QStringLiteral("arquivo %1: %2").arg(path, e.text()));
    }
}

} // namespace dc
