/*
 * Tests the pure cell helpers of the item and position grids: the TOTAL value of an item row and
 * its display text, the column table of each grid, and the mark picture chosen for an item.
 * itemRow builds rows in the layout the items lookup delivers, and the TOTAL test loads them into
 * a screen's item table before reading values and cell texts.
 */
#include "screen/GridCells.h"

#include "screen/TfrmDividirConta.h"
#include "shared/DataPacket.h"
#include "shared/RowLayouts.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace dc {
namespace {

// One item row as the items lookup delivers it.
QVariantList itemRow(const QString& number, double quantity, double price, const QVariant& discount,
                     const QVariant& surcharge)
{
    // Starts with one null entry per delivered field and sets only the named fields, found by
    // name, so every other field stays null.
    const FieldList fields = itemRowDeliveredFields();
    QVariantList row(fields.size());
    auto set = [&](const char* name, const QVariant& value) {
        row[indexOfField(fields, QString::fromLatin1(name))] = value;
    };
    set("NRPRODCOMVEN", number);
    set("CDPRODUTO", QStringLiteral("0000000001"));
    set("QTPRODCOMVEN", quantity);
    set("VRPRECCOMVEN", price);
    set("VRDESCCOMVEN", discount);
    set("VRACRCOMVEN", surcharge);
    set("IDCHECK", QStringLiteral("N"));
    set("IDDIVIDECONTA", QStringLiteral("N"));
    return row;
}

// Returns the item-grid column for the field; an unknown field fails the test and yields a default
// column.
GridColumn columnOf(const QString& field)
{
    for (const GridColumn& column : itemGridColumns()) {
        if (column.field == field)
            return column;
    }
    ADD_FAILURE() << field.toStdString();
    return {};
}

TEST(ItemTotal, TruncatedLineValueShownWithTwoDecimals)
{
    struct Case
    {
        double quantity;
        double price;
        QVariant discount;
        QVariant surcharge;
        double total;
        QString shown;
    };
    // TOTAL is quantity times price cut to two decimals, minus discount, plus surcharge. For
    // example 0.5 × 3.25 = 1.625 becomes 1.62, and 3 × 12.50 − 1.00 + 0.50 = 37.00. A result of
    // zero, such as 5.00 − 5.00 or 0.005 cut to 0.00, is shown as 0.01, while a negative result
    // stays.
    const QList<Case> cases = {
        {0.5, 3.25, 0.0, 0.0, 1.62, "1,62"},  // 1.625 is cut, not rounded
        {1, 5.00, 5.00, 0.0, 0.01, "0,01"},   // nothing left: never shown as free
        {1, 5.00, 6.00, 0.0, -1.00, "-1,00"}, // a negative value as it is
        {1, 0.005, QVariant(), QVariant(), 0.01, "0,01"},
        {3, 12.50, 1.00, 0.50, 37.0, "37,00"},
        {1, 1.15, 0.0, 0.0, 1.15, "1,15"}, // the decimal value, not 1.149999...
    };
    TfrmDividirConta form;
    QList<QVariantList> rows;
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Item numbers are i + 1 zero-padded to six digits, so the rows are 000001 to 000006.
        rows << itemRow(QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), c.quantity,
                        c.price, c.discount, c.surcharge);
    }
    form.cdsItProdVend.loadPacket(DataPacket(itemRowDeliveredFields(), rows));
    const GridColumn total = columnOf("TOTAL");
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(form.cdsItProdVend.visibleValue(i, "TOTAL").toDouble(), cases[i].total, 1e-9)
            << "case " << i;
        EXPECT_EQ(form.itemCellText(i, total), cases[i].shown) << "case " << i;
    }
    // Quantities display with three decimals and a comma separator.
    EXPECT_EQ(form.itemCellText(0, columnOf("QTPRODCOMVEN")), "0,500");
    // A null discount shows as empty text, not 0,00.
    EXPECT_EQ(form.itemCellText(3, columnOf("VRDESCCOMVEN")), "") << "an empty discount";
}

TEST(GridColumns, TitlesWidthsAndFormatsOfBothGrids)
{
    const QList<GridColumn> items = itemGridColumns();
    QStringList described;
    for (const GridColumn& c : items)
        described
            << QStringLiteral("%1:%2:%3:%4").arg(c.field, c.title).arg(c.width).arg(c.decimals);
    // Each column is described as field:title:width:decimals. Text columns carry decimals -1, and
    // the position column has width 0.
    EXPECT_EQ(described,
              (QStringList{"IDCHECK:4:20:-1", "CDARVPROD:Código:79:-1", "NRLUGARMESA:Posição:0:-1",
                           "NMPRODUTO:Produto:179:-1", "QTPRODCOMVEN:Qtde.:53:3",
                           "VRPRECCOMVEN:Preço Unit.:63:2", "VRDESCCOMVEN:Desc.:47:2",
                           "VRACRCOMVEN:Acre.:47:2", "TOTAL:Total:65:2"}));
    EXPECT_TRUE(items.first().mark);
    // Quantity is left-aligned while the money columns that follow it are right-aligned.
    EXPECT_EQ(items.at(4).alignment, CellAlignment::Left);
    EXPECT_EQ(items.at(5).alignment, CellAlignment::Right);
    const QList<GridColumn> positions = positionGridColumns();
    ASSERT_EQ(positions.size(), 2);
    EXPECT_TRUE(positions.first().mark);
    EXPECT_EQ(positions.at(1).title, "Posição");
}

TEST(MarkPictures, GreyOnlyForSharesAndTheCouvert)
{
    const QString couvert = QStringLiteral("0000000009");
    // The arguments are IDCHECK, IDDIVIDECONTA, the product and the couvert code. "S" draws a
    // check, "N" an uncheck and an empty mark draws nothing. A split flag of "S" greys the item,
    // as does a product equal to the couvert code, and an empty split flag still draws the
    // uncheck.
    EXPECT_EQ(itemMarkPicture("S", "N", "0000000001", couvert), MarkPicture::Check);
    EXPECT_EQ(itemMarkPicture("N", "N", "0000000001", couvert), MarkPicture::Uncheck);
    EXPECT_EQ(itemMarkPicture("", "N", "0000000001", couvert), MarkPicture::None);
    EXPECT_EQ(itemMarkPicture("N", "S", "0000000001", couvert), MarkPicture::Gray);
    EXPECT_EQ(itemMarkPicture("N", "N", couvert, couvert), MarkPicture::Gray);
    EXPECT_EQ(itemMarkPicture("N", "", "0000000001", couvert), MarkPicture::Uncheck);
    EXPECT_EQ(itemMarkPicture("N", "N", "", ""), MarkPicture::Gray) << "no couvert code";
}

} // namespace
} // namespace dc
