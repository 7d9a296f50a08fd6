/*
 * Tests DataPacket, a table of typed, named fields with rows of QVariant cells, through its JSON
 * text, its QVariant wrapping, file reading and row-by-row building. Bad input always surfaces as
 * a PacketError whose text names the field and the 1-based row. everyType builds one packet
 * holding every field type, an all-null row and edge values, and the round-trip, variant and file
 * tests all compare against it.
 */
#include "shared/DataPacket.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dc;

namespace {

FieldDef field(const QString& name, FieldType type, int size = 0)
{
    // Size is left at 0 unless given, the same value fromJson gives a field that has no "size"
    // key.
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

DataPacket everyType()
{
    const FieldList fields{
        field("S", FieldType::String, 6), field("M", FieldType::Memo, 2000),
        field("F", FieldType::Float),     field("I", FieldType::Integer),
        field("B", FieldType::Boolean),   field("D", FieldType::DateTime),
    };
    // The 120 milliseconds check that the time keeps its milliseconds through the JSON text.
    const QDateTime when(QDate(2026, 12, 12), QTime(13, 45, 0, 120));
    return DataPacket(fields,
                      {
                          {QString("000001"), QString("linha 1\nlinha \"2\" \\ ção \x01"), 1.15,
                           qint64(9007199254740993LL), true, when},
                          {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                          {QString(""), QString("x"), -0.1, qint64(-3), false, when.addDays(-400)},
                      });
}

// Returns the error text, or a marker that matches no expected text, so a case that parses without
// error fails its check.
QString errorOf(const QByteArray& json)
{
    try {
        DataPacket::fromJson(json);
    } catch (const PacketError& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(DataPacket, WritesTheCompactJsonForm)
{
    const DataPacket packet({FieldDef::text("NRPRODCOMVEN", 6), FieldDef::number("QTPRODCOMVEN")},
                            {{QString("000001"), 1.5}});
    // The compact form has no whitespace and writes "size" only for the string field; toJson(true)
    // gives the indented form.
    EXPECT_EQ(packet.toJson(),
              QByteArray(R"({"fields":[{"name":"NRPRODCOMVEN","type":"string","size":6},)"
                         R"({"name":"QTPRODCOMVEN","type":"float"}],"rows":[["000001",1.5]]})"));
    EXPECT_EQ(packet.toJson(true).count('\n') > 3, true);
    EXPECT_EQ(DataPacket::fromJson(R"({"fields":[{"name":"D","type":"datetime"}],"rows":[[null]]})")
                  .toJson(),
              QByteArray(R"({"fields":[{"name":"D","type":"datetime"}],"rows":[[null]]})"));
}

TEST(DataPacket, RoundTripKeepsTypesNullsAndOrder)
{
    const DataPacket packet = everyType();
    for (bool indented : {false, true}) {
        const DataPacket back = DataPacket::fromJson(packet.toJson(indented));
        // Packet equality covers field types, null cells and row order; both the compact and the
        // indented form are read back.
        EXPECT_EQ(back, packet) << packet.toJson(indented).toStdString();
        ASSERT_EQ(back.rowCount(), 3);
        EXPECT_EQ(back.fields().at(0).size, 6);
        EXPECT_EQ(back.fields().at(1).size, 2000);
        EXPECT_EQ(back.value(0, "I").toLongLong(), 9007199254740993LL);
        EXPECT_EQ(back.value(0, "F").metaType(), QMetaType::fromType<double>());
        EXPECT_EQ(back.value(0, "D").toDateTime().toString(Qt::ISODateWithMs),
                  "2026-12-12T13:45:00.120");
        EXPECT_FALSE(back.value(1, "S").isValid());
        EXPECT_EQ(back.value(2, "S").toString(), "");
        EXPECT_TRUE(back.value(2, "S").isValid()) << "an empty text is not a null";
    }
}

TEST(DataPacket, ReadsIntegersIntoFloatsAndDefaultsTheSize)
{
    // The literal 2 in a float field is read as the double 2.0, 4.0 in an integer field as the
    // qint64 4, and the string field without a size gets 0.
    const DataPacket packet = DataPacket::fromJson(
        R"({"fields":[{"name":"Q","type":"float"},{"name":"N","type":"integer"},)"
        R"({"name":"S","type":"string"}],"rows":[[2,4.0,"a"]]})");
    EXPECT_EQ(packet.value(0, "Q").metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(packet.value(0, "Q").toDouble(), 2.0);
    EXPECT_EQ(packet.value(0, "N").metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(packet.value(0, "N").toLongLong(), 4);
    EXPECT_EQ(packet.fields().at(2).size, 0);
}

TEST(DataPacket, RefusesMalformedJsonNamingWhatIsWrong)
{
    const QByteArray fieldsAB =
        R"("fields":[{"name":"A","type":"string","size":6},{"name":"Q","type":"float"}])";
    struct Case
    {
        QByteArray json;
        QString expected; // part of the error text
    };
    // Seventy distinct fields followed by F3 again, so the repeat must be found even far from the
    // first field.
    QByteArray manyFields = R"({"fields":[)";
    for (int i = 1; i <= 70; ++i)
        manyFields += R"({"name":"F)" + QByteArray::number(i) + R"(","type":"float"},)";
    manyFields += R"({"name":"F3","type":"float"}],"rows":[]})";
    // Each expected text need only be part of the error. Rows are counted from 1, so the second
    // row is reported as "linha 2".
    const Case cases[] = {
        {"", "malformado"},
        {R"({"fields":[{"name":"A","type":"string"}],"rows":[["x"])", "malformado"},
        {R"({"fields":[],"rows":[]} trailing)", "malformado"},
        {"[1,2]", "objeto JSON"},
        {R"({"rows":[]})", "\"fields\""},
        {R"({"fields":[]})", "\"rows\""},
        {R"({"fields":{},"rows":[]})", "\"fields\""},
        {R"({"fields":[{"type":"string"}],"rows":[]})", "campo 1: falta \"name\""},
        {R"({"fields":[{"name":"A"}],"rows":[]})", "campo A: falta \"type\""},
        {R"({"fields":[{"name":"A","type":"money"}],"rows":[]})",
         "campo A: tipo de campo desconhecido \"money\""},
        {R"({"fields":[{"name":"A","type":"string","size":-1}],"rows":[]})", "campo A: \"size\""},
        {R"({"fields":[{"name":"A","type":"string"},{"name":"A","type":"float"}],"rows":[]})",
         "campo A repetido"},
        {manyFields, "campo F3 repetido"},
        {"{" + fieldsAB + R"(,"rows":[["1",1],"x"]})", "a linha 2 não é uma lista"},
        {"{" + fieldsAB + R"(,"rows":[["1",1],["2"]]})", "a linha 2 tem 1 valores para 2 campos"},
        {"{" + fieldsAB + R"(,"rows":[["1",1,3]]})", "a linha 1 tem 3 valores para 2 campos"},
        {"{" + fieldsAB + R"(,"rows":[["1","1.5"]]})", "linha 1, campo Q: esperava um número"},
        {"{" + fieldsAB + R"(,"rows":[[1,1.5]]})", "linha 1, campo A: esperava um texto"},
        {R"({"fields":[{"name":"N","type":"integer"}],"rows":[[1],[1.5]]})",
         "linha 2, campo N: esperava um número inteiro"},
        {R"({"fields":[{"name":"B","type":"boolean"}],"rows":[[1]]})", "linha 1, campo B"},
        {R"({"fields":[{"name":"D","type":"datetime"}],"rows":[["2026-13-40T00:00:00"]]})",
         "linha 1, campo D: esperava uma data e hora ISO 8601"},
        {R"({"fields":[{"name":"D","type":"datetime"}],"rows":[[20261212]]})", "linha 1, campo D"},
    };
    for (const Case& c : cases) {
        const QString error = errorOf(c.json);
        EXPECT_TRUE(error.contains(c.expected))
            << "json: " << c.json.toStdString() << "\nerror: " << error.toStdString();
    }
}

TEST(DataPacket, BuildingChecksRowsAndConvertsCells)
{
    const FieldList fields{field("A", FieldType::String, 3), field("Q", FieldType::Float),
                           field("N", FieldType::Integer)};
    // Repeated field names are refused when the packet is built, and so is a row with fewer values
    // than fields.
    EXPECT_THROW(DataPacket({field("A", FieldType::String), field("A", FieldType::Float)}),
                 PacketError);
    EXPECT_THROW(DataPacket(fields, {{QString("a"), 1.0}}), PacketError);

    DataPacket packet(fields);
    packet.appendRow({QString("a"), 2, 3.0}); // int to float, integral double to integer
    EXPECT_EQ(packet.value(0, "Q").metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(packet.value(0, "N").metaType(), QMetaType::fromType<qint64>());

    struct Bad
    {
        QVariantList row;
        QString expected;
    };
    // The packet already holds one row, so each refused row would become row 2. NaN and minus
    // infinity are refused for a float field, as text is for a number field.
    const Bad bad[] = {
        {{QString("a"), QString("1.5"), 1}, "campo Q"},
        {{42, 1.0, 1}, "campo A"},
        {{QString("a"), 1.0, 1.5}, "campo N"},
        {{QString("a"), qQNaN(), 1}, "campo Q"},
        {{QString("a"), -qInf(), 1}, "campo Q"},
    };
    for (const Bad& b : bad) {
        try {
            packet.appendRow(b.row);
            ADD_FAILURE() << "accepted " << b.expected.toStdString();
        } catch (const PacketError& e) {
            EXPECT_TRUE(e.text().contains(b.expected)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("linha 2")) << e.text().toStdString();
        }
    }
    // No row that was refused was appended.
    EXPECT_EQ(packet.rowCount(), 1) << "a refused row leaves nothing behind";
    // An unknown field name and a row past the end both throw instead of giving a null.
    EXPECT_THROW(packet.value(0, "NOPE"), PacketError);
    EXPECT_THROW(packet.value(5, "A"), PacketError);
}

TEST(DataPacket, TravelsInsideAVariant)
{
    const DataPacket packet = everyType();
    const QVariant v = packet.toVariant();
    EXPECT_TRUE(DataPacket::isPacket(v));
    EXPECT_EQ(DataPacket::fromVariant(v), packet);
    // Two separately built variants compare equal because they hold equal packets.
    EXPECT_EQ(v, QVariant(packet.toVariant())) << "variants compare by packet content";

    EXPECT_FALSE(DataPacket::isPacket(QVariant()));
    EXPECT_FALSE(DataPacket::isPacket(QVariant(QString("x"))));
    // isPacket answers false for a null or a string, but fromVariant throws on a value that holds
    // no packet.
    EXPECT_THROW(DataPacket::fromVariant(QVariant(42)), PacketError);
}

TEST(DataPacket, ReadsFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("itens.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written in the indented form and must read back equal to a freshly built packet.
    file.write(everyType().toJson(true));
    file.close();
    EXPECT_EQ(DataPacket::fromJsonFile(path), everyType());

    try {
        DataPacket::fromJsonFile(dir.filePath("missing.json"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const PacketError& e) {
        // The error for an unreadable file names the path it tried.
        EXPECT_TRUE(e.text().contains("missing.json")) << e.text().toStdString();
    }
}
