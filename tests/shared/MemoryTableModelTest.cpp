/*
 * Checks that MemoryTableModel mirrors a MemoryTable set up as the screen item table, cell for
 * cell, as the table is loaded, edited, re-keyed, filtered, inserted into, emptied and closed. The
 * fixture installs a message handler that collects every Qt message above debug and info level. It
 * also runs a QAbstractItemModelTester in warning mode, so any contract breach the tester reports
 * becomes a collected message, and TearDown fails the test if there are any. A second test checks
 * display formats, the calculated TOTAL column and header labels.
 */
#include "shared/MemoryTableModel.h"

#include "shared/RowLayouts.h"
#include "tests/support/ItemRows.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

using namespace dc;
using dc::test::deliveredItems;

namespace {

// Kept at file scope because a Qt message handler is a plain function pointer and cannot reach the
// fixture.
QStringList modelWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug and info output is dropped; warnings, criticals and the tester's reports are kept, and
    // each one fails the test.
    if (type != QtDebugMsg && type != QtInfoMsg)
        modelWarnings << message;
}

class ItemModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modelWarnings.clear();
        // Installed before the tester is created, so messages it emits while attaching are
        // collected too.
        previousHandler = qInstallMessageHandler(collectWarnings);
        configureScreenItemTable(table);
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    void TearDown() override
    {
        // The tester goes before the old handler is restored, so anything it reports while being
        // destroyed is still collected.
        tester.reset();
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(modelWarnings.isEmpty()) << modelWarnings.join('\n').toStdString();
    }

    // What the model shows is what the table shows, cell by cell.
    void expectModelMatchesTable()
    {
        ASSERT_EQ(model.rowCount(), table.visibleRowCount());
        // The screen item layout has 22 fields, TOTAL included.
        ASSERT_EQ(model.columnCount(), 22);
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                EXPECT_EQ(model.index(r, c).data(Qt::EditRole), table.visibleValue(r, c))
                    << "row " << r << " column " << c;
        }
    }

    QString shown(int row, const QString& field)
    {
        // Model columns follow the table's field indexes, and the display role gives the formatted
        // text rather than the raw value.
        return model.index(row, table.fieldIndex(field)).data().toString();
    }

    void setMark(const QString& code, const QString& mark)
    {
        // The row must exist; the change goes through the table alone, so the model learns of it
        // only from the table's notifications.
        ASSERT_TRUE(table.locate("NRPRODCOMVEN", code));
        table.edit();
        table.setValue("IDCHECK", mark);
        table.post();
    }

    QtMessageHandler previousHandler = nullptr;
    MemoryTable table{itemTableName};
    MemoryTableModel model{&table};
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(ItemModel, FollowsTheTableThroughEveryKindOfChange)
{
    expectModelMatchesTable();
    table.loadPacket(deliveredItems({
        {{"NRPRODCOMVEN", "000009"}, {"IDCHECK", "S"}, {"QTPRODCOMVEN", 1.5}, {"VRPRECCOMVEN", 2}},
        {{"NRPRODCOMVEN", "000010"}, {"IDCHECK", "N"}, {"QTPRODCOMVEN", 1}, {"VRPRECCOMVEN", 3}},
        {{"NRPRODCOMVEN", "000002"}, {"IDCHECK", "S"}, {"QTPRODCOMVEN", 2}, {"VRPRECCOMVEN", 1}},
        {{"NRPRODCOMVEN", "000005"}, {"IDCHECK", "S"}, {"QTPRODCOMVEN", 1}, {"VRPRECCOMVEN", 4}},
    }));
    expectModelMatchesTable();
    // The screen index keeps codes in order, so "000002" leads although it arrived third.
    EXPECT_EQ(shown(0, "NRPRODCOMVEN"), "000002");

    // Edited in place.
    setMark("000005", "X");
    expectModelMatchesTable();

    // A key change moves the row; a view's persistent index follows it.
    ASSERT_TRUE(table.locate("NRPRODCOMVEN", "000002"));
    // Taken while 000002 is row 0 of the order 000002, 000005, 000009, 000010.
    const QPersistentModelIndex moved = model.index(0, 0);
    table.edit();
    table.setValue("NRPRODCOMVEN", "000011");
    table.post();
    expectModelMatchesTable();
    // Renamed to 000011, the row now sorts last of four, and the persistent index must follow it
    // there.
    EXPECT_EQ(moved.row(), 3);
    EXPECT_EQ(moved.data().toString(), "000011");
    table.edit();
    table.setValue("NRPRODCOMVEN", "000000");
    table.post();
    expectModelMatchesTable();
    // Renamed to 000000, it sorts first again.
    EXPECT_EQ(moved.row(), 0);
    EXPECT_EQ(moved.data().toString(), "000000");

    // Filtered; then a row leaves the view and a new one enters it.
    table.setFilter("IDCHECK = 'S'");
    table.setFiltered(true);
    expectModelMatchesTable();
    // Only 000000 and 000009 are still marked S; 000005 became X and 000010 is N.
    EXPECT_EQ(model.rowCount(), 2);
    setMark("000009", "N");
    expectModelMatchesTable();
    table.insert();
    table.setValue("NRPRODCOMVEN", "000001");
    table.setValue("IDCHECK", "S");
    table.post();
    table.append();
    table.setValue("NRPRODCOMVEN", "000003");
    table.setValue("IDCHECK", "N");
    table.post();
    expectModelMatchesTable();
    // 000009 left the view and 000001 entered it, while the appended 000003 is hidden, so two rows
    // again.
    EXPECT_EQ(model.rowCount(), 2);

    table.first();
    table.remove();
    expectModelMatchesTable();
    table.setFiltered(false);
    expectModelMatchesTable();
    // Removing 000000 leaves 000001, 000003, 000005, 000009 and 000010 once the filter is off.
    EXPECT_EQ(model.rowCount(), 5);
    table.emptyTable();
    expectModelMatchesTable();
    table.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ItemModel, ShowsDisplayFormatsAndLabels)
{
    table.loadPacket(deliveredItems({
        {{"NRPRODCOMVEN", "000001"},
         {"QTPRODCOMVEN", 1.5},
         {"VRPRECCOMVEN", 1.005},
         {"VRDESCCOMVEN", 0.1}},
        {{"NRPRODCOMVEN", "000002"}, {"QTPRODCOMVEN", 1}, {"VRPRECCOMVEN", 0.005}},
    }));
    EXPECT_EQ(shown(0, "QTPRODCOMVEN"), "1.500");
    // 1.005 is held as a double just below 1.005, so a plain binary rounding would give 1.00.
    EXPECT_EQ(shown(0, "VRPRECCOMVEN"), "1.01") << "rounded on the decimal value";
    EXPECT_EQ(shown(0, "TOTAL"), "1.40"); // 1.5 x 1.005 = 1.5075 cut to 1.50, less 0.10
    EXPECT_EQ(shown(0, "VRACRCOMVEN"), "") << "a null shows nothing";
    // 1 x 0.005 cuts to 0.00, and a zero total is shown as 0.01.
    EXPECT_EQ(shown(1, "TOTAL"), "0.01");
    EXPECT_EQ(shown(1, "NRPRODCOMVEN"), "000002");

    const int total = table.fieldIndex("TOTAL");
    EXPECT_EQ(model.headerData(total, Qt::Horizontal).toString(), "Total");
    // A field with no label of its own shows its name.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "NRPRODCOMVEN");
}
