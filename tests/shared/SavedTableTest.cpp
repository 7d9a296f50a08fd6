/*
 * Tests dataPacketFromSavedTable and dataPacketFromSavedTableFile, which turn a saved table's
 * bytes, in either the XML datapacket form or the JSON form, into a DataPacket. One XML table
 * built by tillTable is read under two declared encodings, checked field by field, and then
 * round-tripped through toJson. A list of malformed inputs checks that each one throws a
 * PacketError whose text names the problem; errorOf collects that text. A file test checks that
 * the path is put in front of the message.
 */
#include "shared/SavedTable.h"

#include "shared/XmlDataPacket.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dc;

namespace {

// A parameters table as a till keeps it, with every field type the XML form uses.
QByteArray tillTable(const char* encoding, const QByteArray& storeName)
{
    // The encoding argument only changes the XML declaration, and storeName is spliced in as raw
    // bytes, so the caller must pass bytes already in that encoding. The first row sets all eleven
    // declared fields plus an EXTRA attribute that no FIELD declares; the field count of 11
    // checked below shows it adds no field. The second row sets only CDFILIAL and IDATIVO, and
    // TXOBS carries character references for CR, LF and quotes that the reader must unescape.
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding +
           "\" standalone=\"yes\"?>\n"
           "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"CDFILIAL\" fieldtype=\"string\" WIDTH=\"4\"/>"
           "<FIELD attrname=\"NMLOJA\" fieldtype=\"string.uni\" WIDTH=\"60\"/>"
           "<FIELD attrname=\"NRTERM\" fieldtype=\"i2\"/>"
           "<FIELD attrname=\"NRSEQ\" fieldtype=\"i4\"/>"
           "<FIELD attrname=\"NRBIG\" fieldtype=\"i8\"/>"
           "<FIELD attrname=\"VRTAXA\" fieldtype=\"r8\"/>"
           "<FIELD attrname=\"VRCOUVER\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>"
           "<FIELD attrname=\"IDATIVO\" fieldtype=\"boolean\"/>"
           "<FIELD attrname=\"DTABERT\" fieldtype=\"date\"/>"
           "<FIELD attrname=\"DTHRULT\" fieldtype=\"dateTime\"/>"
           "<FIELD attrname=\"TXOBS\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1\"/>"
           "</FIELDS><PARAMS CHANGE_LOG=\"1 0 4\"/></METADATA><ROWDATA>"
           "<ROW RowState=\"4\" CDFILIAL=\"0001\" NMLOJA=\"" +
           storeName +
           "\" NRTERM=\"-3\" NRSEQ=\"70000\" NRBIG=\"9007199254740993\" VRTAXA=\"10.5\""
           " VRCOUVER=\"12.34\" IDATIVO=\"TRUE\" DTABERT=\"20261212\""
           " DTHRULT=\"20261212T19:05:07123\" TXOBS=\"linha 1&#13;&#10;linha &quot;2&quot;\""
           " EXTRA=\"ignorado\"/>"
           "<ROW CDFILIAL=\"0002\" IDATIVO=\"FALSE\"/>"
           "</ROWDATA></DATAPACKET>\n";
}

// Returns the PacketError text for bytes, or the marker string when reading succeeds; any other
// exception escapes and fails the calling test.
QString errorOf(const QByteArray& bytes)
{
    try {
        dataPacketFromSavedTable(bytes);
    } catch (const PacketError& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(SavedTable, ReadsTheXmlFormInEitherDeclaredEncoding)
{
    const QString storeName = QStringLiteral("Restaurante São João – Ação");
    // The Latin-1 case uses a shorter name because the en dash in storeName has no Latin-1 byte.
    for (const auto& [encoding, bytes] :
         {std::pair{"UTF-8", storeName.toUtf8()},
          std::pair{"ISO-8859-1", QStringLiteral("Restaurante São João").toLatin1()}}) {
        SCOPED_TRACE(encoding);
        const DataPacket packet = dataPacketFromSavedTable(tillTable(encoding, bytes));
        // Only some of the XML types are checked here: string keeps its WIDTH as size 4, i2 reads
        // as Integer, fixed as Float and bin.hex with SUBTYPE Text as Memo.
        ASSERT_EQ(packet.fields().size(), 11);
        EXPECT_EQ(packet.fields().at(0).type, FieldType::String);
        EXPECT_EQ(packet.fields().at(0).size, 4);
        EXPECT_EQ(packet.fields().at(2).type, FieldType::Integer);
        EXPECT_EQ(packet.fields().at(6).type, FieldType::Float);
        EXPECT_EQ(packet.fields().at(10).type, FieldType::Memo);
        ASSERT_EQ(packet.rowCount(), 2);
        EXPECT_EQ(packet.value(0, "CDFILIAL"), QString("0001"));
        EXPECT_EQ(packet.value(0, "NMLOJA").toString(),
                  encoding[0] == 'U' ? storeName : QStringLiteral("Restaurante São João"));
        EXPECT_EQ(packet.value(0, "NRTERM"), qint64(-3));
        EXPECT_EQ(packet.value(0, "NRSEQ"), qint64(70000));
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this checks that i8 is kept
        // as a 64-bit integer all the way through.
        EXPECT_EQ(packet.value(0, "NRBIG"), qint64(9007199254740993LL));
        EXPECT_EQ(packet.value(0, "VRTAXA"), 10.5);
        // fixed with DECIMALS 2 comes back as a double and is compared as one.
        EXPECT_EQ(packet.value(0, "VRCOUVER"), 12.34);
        EXPECT_EQ(packet.value(0, "IDATIVO"), true);
        EXPECT_EQ(packet.value(0, "DTABERT"), QDateTime(QDate(2026, 12, 12), QTime(0, 0)));
        // In the dateTime text the three millisecond digits run straight on after the seconds, so
        // "19:05:07123" reads as 19 h 5 min 7 s 123 ms; a date field reads as midnight of that
        // day.
        EXPECT_EQ(packet.value(0, "DTHRULT"), QDateTime(QDate(2026, 12, 12), QTime(19, 5, 7, 123)));
        EXPECT_EQ(packet.value(0, "TXOBS"), QString("linha 1\r\nlinha \"2\""));
        // A field the row does not name is null.
        EXPECT_EQ(packet.value(1, "CDFILIAL"), QString("0002"));
        // An invalid QVariant is how a null cell shows.
        EXPECT_FALSE(packet.value(1, "NMLOJA").isValid());
        EXPECT_EQ(packet.value(1, "IDATIVO"), false);
        // What was read saves as our JSON form and reads back the same.
        EXPECT_EQ(dataPacketFromSavedTable(packet.toJson()), packet);
    }
}

TEST(SavedTable, ReadsTheJsonFormAsBefore)
{
    // The JSON form is still read when three non-ASCII bytes, a newline and a space come before
    // the opening brace.
    const QByteArray json =
        "\xEF\xBB\xBF\n {\"fields\":[{\"name\":\"CDLOJA\",\"type\":\"string\",\"size\":4}],"
        "\"rows\":[[\"01\"]]}";
    EXPECT_EQ(dataPacketFromSavedTable(json).value(0, "CDLOJA"), QString("01"));
}

TEST(SavedTable, SaysWhatIsWrong)
{
    const QByteArray head = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    const QByteArray mid = "</FIELDS></METADATA><ROWDATA>";
    const QByteArray tail = "</ROWDATA></DATAPACKET>";
    // table wraps one FIELD list and one ROW list in a complete datapacket, so each case below
    // breaks just one thing.
    auto table = [&](const QByteArray& field, const QByteArray& row) {
        return head + field + mid + row + tail;
    };
    // Each case pairs bad input with a piece of the expected message, and only containment is
    // checked. Rows are numbered from 1, so the second ROW reports "linha 2". Messages from the
    // XML parser itself, such as "Premature end of document.", come through after the line and
    // column.
    const struct
    {
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {QByteArray("\x96\x19\xE0\xBD\x01\x00\x00\x00", 8),
         "o arquivo está na forma binária de tabela salva, que não é lida; salve-o na forma XML "
         "ou JSON"},
        {"CDFILIAL;CDLOJA\n0001;01\n",
         "o arquivo não é uma tabela salva em JSON nem em XML (começa com \"CDFILIAL;CDLOJA\\x0a\")"},
        {" \n", "o arquivo está vazio: não é uma tabela salva em JSON nem em XML"},
        {"<TABLE/>",
         "XML de pacote, linha 1, coluna 8: o elemento raiz é <TABLE>, não <DATAPACKET>"},
        {head + "<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"4\">",
         "XML de pacote, linha 1, coluna 93: Premature end of document."},
        {table("<FIELD attrname=\"A\" fieldtype=\"blob\"/>", ""),
         "campo A: tipo de campo desconhecido \"blob\""},
        {table("<FIELD attrname=\"A\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>", ""),
         "campo A: bin.hex sem SUBTYPE=\"Text\" (binário) não é lido"},
        {table("<FIELD attrname=\"A\" fieldtype=\"string\"/><FIELD attrname=\"A\" "
               "fieldtype=\"i4\"/>",
               ""),
         "campo A repetido"},
        {table("<FIELD fieldtype=\"string\"/>", ""), "FIELD sem attrname"},
        {table("<FIELD attrname=\"V\" fieldtype=\"r8\"/>", "<ROW V=\"1,5\"/>"),
         "linha 1, campo V: \"1,5\" não é um valor de número (com ponto)"},
        {table("<FIELD attrname=\"B\" fieldtype=\"boolean\"/>", "<ROW B=\"S\"/>"),
         "linha 1, campo B: \"S\" não é um valor de TRUE/FALSE"},
        {table("<FIELD attrname=\"D\" fieldtype=\"date\"/>", "<ROW/><ROW D=\"2026-12-12\"/>"),
         "linha 2, campo D: \"2026-12-12\" não é um valor de data (aaaammdd)"},
        {table("<FIELD attrname=\"D\" fieldtype=\"dateTime\"/>",
               "<ROW D=\"20261212T25:00:00000\"/>"),
         "não é um valor de data e hora"},
        {table("<FIELD attrname=\"I\" fieldtype=\"i4\"/>", "<ROW I=\"1.0\"/>"),
         "não é um valor de número inteiro"},
        {table("<FIELD attrname=\"N\" fieldtype=\"nested\"><FIELDS/></FIELD>", ""),
         "tipo de campo desconhecido \"nested\""},
        {head + mid + "<ROW/>" + tail + "<extra>", "Extra content at end of document."},
        {"<DATAPACKET><ROWDATA/></DATAPACKET>", "ROWDATA antes de METADATA"},
    };
    for (const auto& c : cases) {
        // The trace prints the input bytes of a failing case.
        SCOPED_TRACE(c.bytes.toStdString());
        // errorOf is called again only to print the actual text when the check fails.
        EXPECT_TRUE(errorOf(c.bytes).contains(QString::fromUtf8(c.expected)))
            << errorOf(c.bytes).toStdString();
    }
}

TEST(SavedTable, NamesTheFileItCannotRead)
{
    // QTemporaryDir removes the directory and the file when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("PARAMETROSPIM.CDS");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This header differs from the one in SaysWhatIsWrong in its fifth byte and must still be
    // reported as the binary form.
    file.write(QByteArray("\x96\x19\xE0\xBD\x02\x00\x00\x00", 8));
    file.close();
    try {
        dataPacketFromSavedTableFile(path);
        FAIL() << "the binary form was read";
    } catch (const PacketError& e) {
        // The message must start with "arquivo <path>: " followed by the text the byte-level
        // reader gives for the binary form.
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("arquivo %1: o arquivo está na forma "
                                                       "binária")
                                            .arg(path)))
            << e.text().toStdString();
    }
    try {
        // A file that does not exist must also throw PacketError, with the file name in its text.
        dataPacketFromSavedTableFile(dir.filePath("ausente.cds"));
        FAIL() << "a missing file was read";
    } catch (const PacketError& e) {
        EXPECT_TRUE(e.text().contains("ausente.cds")) << e.text().toStdString();
    }
}
