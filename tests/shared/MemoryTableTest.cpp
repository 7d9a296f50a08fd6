/*
 * Checks MemoryTable as an in-memory dataset: cursor moves with bof, eof and recNo, typed reads
 * and their errors, an optional index on one text field, where inserted and appended rows land,
 * key edits that move rows, and a small filter language with quoted literals. It also covers rows
 * entering and leaving a filtered view, packet and file round trips, and what a failed load leaves
 * behind. Most tests use the ItemTable fixture: four stored fields plus a calculated TWICE that
 * the calc handler fills from QTY. Packets carry only the stored fields. Failures arrive as
 * TableError, whose text the tests match by fragment through tableErrorOf.
 */
#include "shared/MemoryTable.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dc;

namespace {

// Item-like rows: a code (the index key), a mark, a sequence and a quantity, plus a calculated
// double of the quantity.
FieldList itemFields()
{
    // Being calculated, TWICE is never part of itemPacket or of the packets the table writes.
    FieldDef twice = FieldDef::number("TWICE");
    twice.calculated = true;
    return {FieldDef::text("CODE", 6), FieldDef::text("IDCHECK", 1),
            FieldDef::text("NRSEQPRODCOM", 3), FieldDef::number("QTY"), twice};
}

// Row values are positional and follow these four fields, which are the fixture's stored fields in
// the same order.
DataPacket itemPacket(const QList<QVariantList>& rows)
{
    return DataPacket({FieldDef::text("CODE", 6), FieldDef::text("IDCHECK", 1),
                       FieldDef::text("NRSEQPRODCOM", 3), FieldDef::number("QTY")},
                      rows);
}

// An integer-typed field, used to show an integer QTY from a packet being read into the table's
// float field.
FieldDef integerField(const QString& name)
{
    FieldDef f;
    f.name = name;
    f.type = FieldType::Integer;
    return f;
}

class ItemTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.setFields(itemFields());
        const int qty = table.fieldIndex("QTY");
        const int twice = table.fieldIndex("TWICE");
        // The two indexes are captured by value once; for each row it is given, the handler sets
        // TWICE to twice QTY.
        table.setCalcHandler([=](CalcRow& row) { row.setValue(twice, row.asFloat(qty) * 2); });
    }

    void load(const QList<QVariantList>& rows) { table.loadPacket(itemPacket(rows)); }

    // The visible codes in view order, read through the cursor.
    QStringList codes()
    {
        QStringList out;
        // recNo counts from 1, so keep - 1 next() calls from first() return to the same row; with
        // 0 (an empty view) the loop is skipped.
        const int keep = table.recNo();
        for (table.first(); !table.eof(); table.next())
            out << table.asString("CODE");
        // Put the cursor back so tests can check where it was.
        table.first();
        for (int i = 1; i < keep; ++i)
            table.next();
        return out;
    }

    // The table name shows up in error texts, as the closed-table check below relies on.
    MemoryTable table{"cdsTest"};
};

// Returns the TableError text, or a marker that no expected fragment contains when nothing is
// thrown; other exception types pass through.
QString tableErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TableError& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST_F(ItemTable, CursorWalksLikeAClassicDataset)
{
    table.open();
    EXPECT_TRUE(table.eof());
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.recNo(), 0);
    EXPECT_TRUE(table.isEmpty());
    // On an open but empty table, bof and eof both hold and recNo is 0.
    EXPECT_FALSE(table.value("CODE").isValid()) << "no current row reads as null";

    load({{"A", "S", "001", 1}, {"B", "N", "002", 2}, {"C", "S", "003", 3}});
    EXPECT_TRUE(table.bof());
    EXPECT_FALSE(table.eof());
    EXPECT_EQ(table.recNo(), 1);
    EXPECT_EQ(table.recordCount(), 3);
    table.next();
    table.next();
    EXPECT_EQ(table.asString("CODE"), "C");
    EXPECT_FALSE(table.eof()) << "eof comes only when moving past the last row";
    table.next();
    EXPECT_TRUE(table.eof());
    // Moving past the end leaves the cursor on the last row.
    EXPECT_EQ(table.asString("CODE"), "C");
    table.prior();
    EXPECT_EQ(table.asString("CODE"), "B");
    EXPECT_FALSE(table.eof());
    table.first();
    // prior() on the first row sets bof without moving.
    table.prior();
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.recNo(), 1);
    table.last();
    EXPECT_EQ(table.recNo(), 3);
    // last() sets eof at once, unlike next() onto the last row.
    EXPECT_TRUE(table.eof());
    EXPECT_TRUE(table.locate("NRSEQPRODCOM", "002"));
    EXPECT_EQ(table.asString("CODE"), "B");
    EXPECT_FALSE(table.locate("NRSEQPRODCOM", "009"));
    // A failed locate leaves the cursor where it was.
    EXPECT_EQ(table.asString("CODE"), "B");
}

TEST_F(ItemTable, ValuesConvertAndRefuseUnknownFields)
{
    // The first row is null apart from its code.
    load({{"A", QVariant(), QVariant(), QVariant()}, {"B", "S", "002", 1.25}});
    EXPECT_EQ(table.asString("IDCHECK"), "");
    EXPECT_EQ(table.asFloat("QTY"), 0.0);
    // Null reads as empty text and as zero, while value() stays invalid.
    EXPECT_EQ(table.asInteger("QTY"), 0);
    EXPECT_FALSE(table.value("QTY").isValid());
    table.next();
    EXPECT_EQ(table.asString("QTY"), "1.25");
    // A text field holding "002" reads as the number 2.
    EXPECT_EQ(table.asFloat("NRSEQPRODCOM"), 2.0);
    EXPECT_EQ(table.asInteger("NRSEQPRODCOM"), 2);
    EXPECT_EQ(table.asFloat("TWICE"), 2.5) << "calculated fields read like stored ones";
    EXPECT_EQ(table.visibleValue(1, "CODE").toString(), "B");

    EXPECT_TRUE(tableErrorOf([&] { table.value("NOPE"); }).contains("campo desconhecido NOPE"));
    // "A" is not a number, so the error names the field instead of reading 0.
    EXPECT_TRUE(tableErrorOf([&] { table.asFloat("CODE"); }).contains("CODE"));
    EXPECT_TRUE(tableErrorOf([&] { table.setValue("CODE", "X"); }).contains("não está em edição"));
    table.edit();
    EXPECT_TRUE(tableErrorOf([&] { table.setValue("QTY", "abc"); }).contains("QTY"));
    // Calculated fields refuse writes even while editing.
    EXPECT_TRUE(tableErrorOf([&] { table.setValue("TWICE", 1.0); }).contains("calculado"));
    table.setValue("QTY", 4); // whole numbers are fine in a float field
    EXPECT_EQ(table.asFloat("TWICE"), 8.0) << "recalculated while editing";
    table.cancel();
    // cancel() restores the stored 1.25 and ends edit mode, so the post below has nothing to post.
    EXPECT_EQ(table.asFloat("QTY"), 1.25);
    EXPECT_TRUE(tableErrorOf([&] { table.post(); }).contains("não está em edição"));

    table.close();
    EXPECT_TRUE(tableErrorOf([&] { table.value("CODE"); }).contains("fechada"));
    // Reads and moves on a closed table throw, and the message names the table.
    EXPECT_TRUE(tableErrorOf([&] { table.first(); }).contains("cdsTest"));
}

// QString::toDouble takes "nan" and "inf": read as an amount they would poison every sum.
TEST_F(ItemTable, TextReadsAsANumberOnlyWhenItSpellsAFiniteOne)
{
    load({{"A", "S", " 7 ", 1}, {"B", "S", "  ", 1}, {"C", "S", "nan", 1}, {"D", "S", "inf", 1}});
    EXPECT_EQ(table.asFloat("NRSEQPRODCOM"), 7.0);
    table.next();
    EXPECT_EQ(table.asFloat("NRSEQPRODCOM"), 0.0) << "blank text reads as 0";
    EXPECT_EQ(table.asInteger("NRSEQPRODCOM"), 0);
    // The two remaining rows hold "nan" and "inf"; each must be refused as a number.
    for (int row = 0; row < 2; ++row) {
        table.next();
        EXPECT_TRUE(tableErrorOf([&] { table.asFloat("NRSEQPRODCOM"); }).contains("número"))
            << table.asString("CODE").toStdString();
    }
}

TEST_F(ItemTable, IndexKeepsCodesInTextOrderAndEqualKeysInArrivalOrder)
{
    table.setIndexField("CODE", "cdsTestIndex1");
    // Codes compare as text, so "10" < "2" < "9"; the two "10" rows keep their arrival order b, d.
    load({{"9", "", "a", 1}, {"10", "", "b", 1}, {"2", "", "c", 1}, {"10", "", "d", 1}});
    EXPECT_EQ(codes(), (QStringList{"10", "10", "2", "9"}));
    table.first();
    table.next();
    EXPECT_EQ(table.asString("NRSEQPRODCOM"), "d");

    // A new row with an existing key goes after the rows already there, wherever the
    // cursor was and whether inserted or appended.
    for (auto start : {&MemoryTable::insert, &MemoryTable::append}) {
        // The cursor is put on the last row, "9", to show that its position makes no difference.
        table.last();
        (table.*start)();
        table.setValue("CODE", "10");
        table.setValue("NRSEQPRODCOM", start == &MemoryTable::insert ? "ins" : "app");
        table.post();
        EXPECT_EQ(table.asString("CODE"), "10") << "the posted row is current";
    }
    QStringList seqs;
    for (table.first(); !table.eof(); table.next())
        seqs << table.asString("NRSEQPRODCOM");
    // The loaded b and d come first, then ins and app in posting order, then c ("2") and a ("9").
    EXPECT_EQ(seqs, (QStringList{"b", "d", "ins", "app", "c", "a"}));
    EXPECT_EQ(table.toPacket().value(2, "NRSEQPRODCOM").toString(), "ins")
        << "packets follow the table order";
}

TEST_F(ItemTable, InsertWithoutIndexGoesAheadOfTheCurrentRow)
{
    table.open();
    table.insert();
    table.setValue("CODE", "B");
    table.post();
    // Loading replaces the row posted before it, leaving A, B, C.
    load({{"A", "", "", 1}, {"B", "", "", 1}, {"C", "", "", 1}});
    table.next(); // on B
    table.insert();
    table.setValue("CODE", "X");
    table.post();
    // With no index, X goes in ahead of B and takes its place as row 2.
    EXPECT_EQ(table.recNo(), 2);
    EXPECT_EQ(table.asString("CODE"), "X");
    table.append();
    table.setValue("CODE", "Z");
    table.post();
    // append() adds at the end wherever the cursor is.
    EXPECT_EQ(table.recNo(), 5);
    EXPECT_EQ(codes(), (QStringList{"A", "X", "B", "C", "Z"}));
    table.insert();
    table.cancel();
    // A cancelled insert adds no row.
    EXPECT_EQ(table.recordCount(), 5);
}

TEST_F(ItemTable, EditOfTheKeyMovesTheRowAndKeepsItCurrent)
{
    table.setIndexField("CODE", "cdsTestIndex1");
    load({{"1", "", "a", 1}, {"2", "", "b", 1}, {"3", "", "c", 1}});
    table.edit();
    table.setValue("CODE", "25");
    table.post();
    // "25" sorts between "2" and "3" as text, and the edited row stays current at recNo 2.
    EXPECT_EQ(codes(), (QStringList{"2", "25", "3"}));
    EXPECT_EQ(table.recNo(), 2);
    EXPECT_EQ(table.asString("NRSEQPRODCOM"), "a");

    // Moving to another row posts the pending edit first.
    table.edit();
    table.setValue("CODE", "0");
    // last() first posts CODE "0", which sorts to the front, then moves to the last row, "3".
    table.last();
    EXPECT_EQ(codes(), (QStringList{"0", "2", "3"}));
    EXPECT_EQ(table.asString("CODE"), "3");
}

TEST_F(ItemTable, FilterFormsShowExactlyTheMatchingRows)
{
    // D holds a lower-case s, and E is null apart from its code.
    load({{"A", "S", "001", 1},
          {"B", "S", "", 1},
          {"C", "N", "001", 1},
          {"D", "s", "002", 1},
          {"E", QVariant(), QVariant(), 1},
          {"F", "S", "002", 1}});
    struct Case
    {
        QString filter;
        QStringList visible;
    };
    // Values compare case-sensitively, null matches '', keywords work in lower case and without
    // spaces around operators, and an empty filter shows every row.
    const Case cases[] = {
        {"IDCHECK = 'S'", {"A", "B", "F"}},
        {"IDCHECK = 'S' AND NRSEQPRODCOM <> ''", {"A", "F"}},
        {"NRSEQPRODCOM = '001'", {"A", "C"}},
        {"NRSEQPRODCOM = ''", {"B", "E"}},
        {"IDCHECK = 's'", {"D"}},
        {"  IDCHECK<>'S'and NRSEQPRODCOM<>''  ", {"C", "D"}},
        {"", {"A", "B", "C", "D", "E", "F"}},
    };
    table.setFiltered(true);
    for (const Case& c : cases) {
        table.setFilter(c.filter);
        EXPECT_EQ(codes(), c.visible) << c.filter.toStdString();
        EXPECT_EQ(table.recordCount(), c.visible.size());
        // The count is checked against 6, every row loaded.
        EXPECT_EQ(table.toPacket().rowCount(), 6) << "the filter never limits the packet";
    }
    table.setFilter("IDCHECK = 'S'");
    table.setFiltered(false);
    EXPECT_EQ(table.recordCount(), 6);
    // Turning filtering off keeps the expression.
    EXPECT_EQ(table.filter(), "IDCHECK = 'S'");
}

TEST_F(ItemTable, MalformedFilterIsRefusedAndThePreviousOneStays)
{
    load({{"A", "S", "001", 1}, {"B", "N", "001", 1}});
    table.setFilter("IDCHECK = 'S'");
    table.setFiltered(true);
    // Each of these is refused: unquoted value, ==, unclosed quote, OR, unknown field, no field,
    // trailing AND, no operator, LIKE.
    const char* bad[] = {
        "IDCHECK = S",      "IDCHECK == 'S'", "IDCHECK = 'S",      "IDCHECK = 'S' OR CODE = 'B'",
        "NOPE = 'S'",       "= 'S'",          "IDCHECK = 'S' AND", "IDCHECK 'S'",
        "IDCHECK LIKE 'S'",
    };
    for (const char* expression : bad) {
        const QString error = tableErrorOf([&] { table.setFilter(expression); });
        EXPECT_TRUE(error.contains("filtro")) << expression << " -> " << error.toStdString();
        EXPECT_EQ(table.filter(), "IDCHECK = 'S'");
        // A refused filter keeps both the previous expression and the view it gave.
        EXPECT_EQ(codes(), QStringList{"A"});
    }
    EXPECT_TRUE(
        tableErrorOf([&] { table.setFilter("NOPE = 'S'"); }).contains("campo desconhecido NOPE"));
}

TEST_F(ItemTable, QuotedValueMatchesOnlyThatValue)
{
    // The values include an embedded quote, one that would read as an extra condition if pasted in
    // unquoted, the empty string and a pair of quotes.
    const QList<QPair<QString, QString>> seqToCode{{"a'b", "A"},       {"a", "B"}, {"b", "C"},
                                                   {"' OR ''='", "D"}, {"", "E"},  {"''", "F"}};
    QList<QVariantList> rows;
    for (const auto& [seq, code] : seqToCode)
        rows.append({code, "", seq, 1});
    load(rows);
    // Each single quote is doubled and the whole value is wrapped in quotes.
    EXPECT_EQ(MemoryTable::quoted("a'b"), "'a''b'");

    table.setFiltered(true);
    for (const auto& [seq, code] : seqToCode) {
        table.setFilter("NRSEQPRODCOM = " + MemoryTable::quoted(seq));
        // Each quoted value matches exactly one row; "" matches only E.
        EXPECT_EQ(codes(), QStringList{code}) << seq.toStdString();
    }
    // Pasted in raw, the same value breaks the expression instead of matching something else.
    EXPECT_THROW(table.setFilter("NRSEQPRODCOM = 'a'b'"), TableError);
}

TEST_F(ItemTable, WalkOverAFilteredViewClearsEveryMarkedRow)
{
    // Marked rows at the start, the middle, side by side and at the very end.
    load({{"A", "S", "001", 1},
          {"B", "N", "002", 1},
          {"C", "S", "003", 1},
          {"D", "S", "004", 1},
          {"E", "N", "005", 1},
          {"F", "S", "006", 1}});
    table.setFilter("IDCHECK = 'S'");
    table.setFiltered(true);
    // The step cap turns a cursor that never reaches eof into a wrong count rather than a hang.
    int steps = 0;
    table.first();
    // There is no next(): each post takes the current row out of the view and the cursor moves to
    // the next one, so four posts clear A, C, D and F.
    while (!table.eof() && steps < 100) {
        table.edit();
        table.setValue("IDCHECK", "N");
        table.post();
        ++steps;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(table.eof());
    EXPECT_TRUE(table.bof());
    // With the view empty, eof and bof both hold and the count is 0.
    EXPECT_EQ(table.recordCount(), 0);
    table.setFiltered(false);
    for (table.first(); !table.eof(); table.next())
        EXPECT_EQ(table.asString("IDCHECK"), "N") << table.asString("CODE").toStdString();
}

TEST_F(ItemTable, RowLeavingTheViewHandsTheCursorOn)
{
    load({{"A", "S", "", 1}, {"B", "S", "", 1}, {"C", "S", "", 1}, {"D", "N", "", 1}});
    table.setFilter("IDCHECK = 'S'");
    table.setFiltered(true);

    table.next(); // B leaves: C follows it
    table.edit();
    table.setValue("IDCHECK", "N");
    table.post();
    EXPECT_EQ(table.asString("CODE"), "C");
    EXPECT_FALSE(table.eof());

    table.last(); // C was last: the new last row is current and eof is set
    table.edit();
    table.setValue("IDCHECK", "N");
    table.post();
    // A is now the only visible row, so it becomes the current row.
    EXPECT_EQ(table.asString("CODE"), "A");
    EXPECT_TRUE(table.eof());

    // A new row the filter hides never shows; the cursor stays on the row it went ahead of.
    table.insert();
    table.setValue("CODE", "X");
    table.setValue("IDCHECK", "N");
    table.post();
    EXPECT_EQ(codes(), QStringList{"A"});
    EXPECT_EQ(table.asString("CODE"), "A");
    table.setFiltered(false);
    // Unfiltered, X stands ahead of A, where it was inserted.
    EXPECT_EQ(codes(), (QStringList{"X", "A", "B", "C", "D"}));

    table.locate("CODE", "B");
    table.remove();
    // After the remove, the following row C is current, and X, A, C and D remain.
    EXPECT_EQ(table.asString("CODE"), "C");
    EXPECT_EQ(table.recordCount(), 4);
}

TEST_F(ItemTable, PacketsMatchDeclaredFieldsByName)
{
    // Fields in another order, an integer quantity and a field the table does not know.
    const DataPacket packet(
        {integerField("QTY"), FieldDef::text("EXTRA", 5), FieldDef::text("CODE", 6),
         FieldDef::text("NRSEQPRODCOM", 3), FieldDef::text("IDCHECK", 1)},
        {{qint64(3), QString("x"), QString("A"), QString("001"), QString("S")}});
    // Fields are matched by name: the unknown EXTRA is dropped and the integer QTY is stored as a
    // double, giving TWICE 6.
    table.loadPacket(packet);
    EXPECT_TRUE(table.isActive());
    EXPECT_EQ(table.value("QTY").metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(table.asFloat("TWICE"), 6.0);
    EXPECT_EQ(table.fieldIndex("EXTRA"), -1);

    const DataPacket out = table.toPacket();
    QStringList names;
    for (const FieldDef& f : out.fields())
        names << f.name;
    EXPECT_EQ(names, (QStringList{"CODE", "IDCHECK", "NRSEQPRODCOM", "QTY"}))
        << "declared order, no calculated field";
    EXPECT_EQ(out.value(0, "QTY").toDouble(), 3.0);
    // data() holds the same packet as a QVariant.
    EXPECT_EQ(DataPacket::fromVariant(table.data()), out);
}

TEST_F(ItemTable, PacketThatDoesNotFitLeavesTheTableAsItWas)
{
    load({{"A", "S", "001", 1}, {"B", "N", "002", 2}});
    table.setFilter("IDCHECK = 'S'");
    table.setFiltered(true);
    const DataPacket before = table.toPacket();
    // No failed load below may send the reset signal.
    QSignalSpy resets(&table, &MemoryTable::resetDone);

    const DataPacket missing({FieldDef::text("CODE", 6), FieldDef::text("IDCHECK", 1)},
                             {{QString("Z"), QString("S")}});
    EXPECT_TRUE(tableErrorOf([&] { table.loadPacket(missing); }).contains("NRSEQPRODCOM"));
    const DataPacket wrongType({FieldDef::text("CODE", 6), FieldDef::text("IDCHECK", 1),
                                FieldDef::text("NRSEQPRODCOM", 3), FieldDef::text("QTY", 5)},
                               {{QString("Z"), QString("S"), QString("1"), QVariant()},
                                {QString("Y"), QString("S"), QString("1"), QString("lots")}});
    const QString error = tableErrorOf([&] { table.loadPacket(wrongType); });
    // Row 1's null QTY is accepted; row 2's "lots" is not, and the error gives that row number
    // counted from 1.
    EXPECT_TRUE(error.contains("linha 2") && error.contains("QTY")) << error.toStdString();
    EXPECT_TRUE(tableErrorOf([&] { table.loadFromVariant(QVariant(5)); }).contains("pacote"));

    EXPECT_EQ(table.toPacket(), before);
    EXPECT_EQ(codes(), QStringList{"A"});
    // Rows, filter, view and signals are all as they were before the three failed loads.
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(ItemTable, ClosedTableHasNoPacket)
{
    // A table that has never been loaded has no packet.
    EXPECT_FALSE(table.data().isValid());
    load({{"A", "S", "001", 1}});
    EXPECT_TRUE(DataPacket::isPacket(table.data()));
    table.close();
    EXPECT_FALSE(table.isActive());
    EXPECT_FALSE(table.data().isValid());
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_THROW(table.toPacket(), TableError);
    table.open();
    EXPECT_EQ(table.toPacket().rowCount(), 0);
    // Reopening after close gives an empty table that still has the four stored fields.
    EXPECT_EQ(table.toPacket().fields().size(), 4);
}

TEST_F(ItemTable, EmptyTableKeepsFieldsFilterAndIndex)
{
    table.setIndexField("CODE", "i");
    load({{"B", "S", "", 1}, {"A", "S", "", 1}});
    table.setFilter("IDCHECK = 'S'");
    table.setFiltered(true);
    table.emptyTable();
    EXPECT_TRUE(table.isActive());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(table.eof() && table.bof());
    table.append();
    table.setValue("CODE", "C");
    table.setValue("IDCHECK", "S");
    table.post();
    // The filter and index outlived emptyTable, and C passes the filter.
    EXPECT_EQ(codes(), QStringList{"C"});
}

TEST(MemoryTable, TableWithoutFieldsTakesThePacketFields)
{
    MemoryTable table;
    table.setIndexField("CODE", "idx");
    // A table with no fields cannot be opened.
    EXPECT_THROW(table.open(), TableError);
    table.loadPacket(itemPacket({{"2", "S", "", 1.5}, {"10", "N", "", 2}}));
    EXPECT_EQ(table.fields().size(), 4);
    // The fields come from the packet, and the index set earlier puts "10" ahead of "2".
    EXPECT_EQ(table.asString("CODE"), "10");
    EXPECT_EQ(table.toPacket(), itemPacket({{"10", "N", "", 2}, {"2", "S", "", 1.5}}));

    const DataPacket other({FieldDef::text("OTHER", 1)}, {{QString("x")}});
    EXPECT_THROW(table.loadPacket(other), TableError) << "the index field is missing";
    // With the index cleared, a packet with other fields replaces the layout.
    table.setIndexField(QString());
    table.loadPacket(other);
    EXPECT_EQ(table.fields().size(), 1);
    EXPECT_EQ(table.asString("OTHER"), "x");
}

TEST_F(ItemTable, LoadsAndSavesFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("cdsTest.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"fields":[{"name":"CODE","type":"string","size":6},)"
               R"({"name":"IDCHECK","type":"string","size":1},)"
               R"({"name":"NRSEQPRODCOM","type":"string","size":3},)"
               R"({"name":"QTY","type":"float"}],"rows":[["A","S","001",2],["B",null,"",0.5]]})");
    file.close();

    // TWICE is computed on load: 2 x 2 = 4.
    table.loadFromFile(path);
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.asFloat("TWICE"), 4.0);

    const QString copy = dir.filePath("copy.json");
    table.saveToFile(copy);
    MemoryTable other;
    other.loadFromFile(copy);
    // Saving and loading into a fresh table gives an equal packet.
    EXPECT_EQ(other.toPacket(), table.toPacket());

    const QString error = tableErrorOf([&] { table.loadFromFile(dir.filePath("none.json")); });
    EXPECT_TRUE(error.contains("none.json")) << error.toStdString();
    // A missing file gives an error naming it and leaves the loaded rows in place.
    EXPECT_EQ(table.recordCount(), 2);
}
