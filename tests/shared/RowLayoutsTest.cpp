/*
 * Checks the row layouts. The screen, delivered and service item field lists must come from one
 * definition and differ only by TOTAL and IDDIVIDECONTA, with the expected types, sizes, formats
 * and labels. One delivered packet must load into the screen, service and position tables, each
 * keeping its own order. TOTAL must follow its cutting and zero-floor rules, both through the
 * calculated field and through itemLineTotal.
 */
#include "shared/RowLayouts.h"

#include "shared/MemoryTable.h"
#include "tests/support/ItemRows.h"

#include <gtest/gtest.h>

using namespace dc;
using dc::test::deliveredItems;

namespace {

// Names are kept in list order, so the comparisons below check order as well.
QStringList namesOf(const FieldList& fields)
{
    QStringList names;
    for (const FieldDef& f : fields)
        names << f.name;
    return names;
}

} // namespace

TEST(RowLayouts, ItemRowCopiesComeFromOneDefinition)
{
    const QStringList all{"NRPRODCOMVEN",    "CDFILIAL",     "NRVENDAREST",    "NRCOMANDA",
                          "CDPRODUTO",       "QTPRODCOMVEN", "VRPRECCOMVEN",   "VRDESCCOMVEN",
                          "NRLUGARMESA",     "CDARVPROD",    "NMPRODUTO",      "IDCOBTXSERV",
                          "NRMESADSCOMORIT", "VRACRCOMVEN",  "CDVENDEDORITEM", "TXPRODCOMVEN",
                          "TOTAL",           "IDPROMO",      "CDPRODPROMOCAO", "IDCHECK",
                          "IDDIVIDECONTA",   "NRSEQPRODCOM"};
    EXPECT_EQ(namesOf(itemRowScreenFields()), all);
    QStringList stored = all;
    stored.removeAll("TOTAL");
    // The delivered layout drops only TOTAL; the service layout also drops IDDIVIDECONTA.
    EXPECT_EQ(namesOf(itemRowDeliveredFields()), stored);
    stored.removeAll("IDDIVIDECONTA");
    EXPECT_EQ(namesOf(itemRowServiceFields()), stored);

    const FieldList fields = itemRowScreenFields();
    struct Expected
    {
        const char* name;
        FieldType type;
        int size;
        const char* format;
    };
    const Expected expected[] = {
        {"NRPRODCOMVEN", FieldType::String, 6, ""},
        {"QTPRODCOMVEN", FieldType::Float, 0, "0.000"},
        {"VRPRECCOMVEN", FieldType::Float, 0, "0.00"},
        {"TXPRODCOMVEN", FieldType::String, 2000, ""},
        {"TOTAL", FieldType::Float, 0, "0.00"},
        {"NRSEQPRODCOM", FieldType::String, 3, ""},
        {"NRMESADSCOMORIT", FieldType::String, 50, ""},
    };
    for (const Expected& e : expected) {
        // Every expected name must be in the screen list, or the lookup gives -1.
        const FieldDef& f = fields.at(indexOfField(fields, e.name));
        EXPECT_EQ(f.type, e.type) << e.name;
        EXPECT_EQ(f.size, e.size) << e.name;
        EXPECT_EQ(f.displayFormat, e.format) << e.name;
        // Of the seven fields checked, only TOTAL is calculated.
        EXPECT_EQ(f.calculated, QString(e.name) == "TOTAL") << e.name;
    }
    EXPECT_EQ(fields.at(indexOfField(fields, "TOTAL")).displayLabel, "Total");

    EXPECT_EQ(namesOf(positionRowFields()), (QStringList{"IDCHECK", "NRLUGARMESA"}));
    EXPECT_EQ(namesOf(comandaRowFields()),
              (QStringList{"CDFILIAL", "NRVENDAREST", "NRCOMANDA", "DSCOMANDA"}));
}

TEST(RowLayouts, DeliveredItemsLoadIntoEveryCopy)
{
    // IDDIVIDECONTA is delivered even though the service layout has no such field.
    const DataPacket delivered = deliveredItems({
        {{"NRPRODCOMVEN", "000010"}, {"IDDIVIDECONTA", "S"}, {"QTPRODCOMVEN", 1}},
        {{"NRPRODCOMVEN", "000009"}, {"IDDIVIDECONTA", "N"}, {"QTPRODCOMVEN", 2}},
    });

    MemoryTable screen(itemTableName);
    configureScreenItemTable(screen);
    EXPECT_EQ(screen.indexName(), itemScreenIndexName);
    screen.loadPacket(delivered);
    // The screen index puts "000009" ahead of "000010".
    EXPECT_EQ(screen.asString("NRPRODCOMVEN"), "000009");
    // The 22 screen fields minus the calculated TOTAL.
    EXPECT_EQ(screen.toPacket().fields().size(), 21) << "TOTAL is never packed";

    MemoryTable service(itemTableName);
    configureServiceItemTable(service);
    service.loadPacket(delivered);
    EXPECT_EQ(service.asString("NRPRODCOMVEN"), "000010") << "arrival order, no index";
    // The service table drops the delivered field it lacks instead of refusing the packet.
    EXPECT_EQ(service.fieldIndex("IDDIVIDECONTA"), -1);

    MemoryTable positions(positionTableName);
    configurePositionTable(positions);
    positions.open();
    // Appended as 9, 10, 1; first and last read 1 and 9, so the seats are kept in text order with
    // "10" between them.
    for (const char* seat : {"9", "10", "1"}) {
        positions.append();
        positions.setValue("NRLUGARMESA", seat);
        positions.post();
    }
    positions.first();
    EXPECT_EQ(positions.asString("NRLUGARMESA"), "1");
    positions.last();
    EXPECT_EQ(positions.asString("NRLUGARMESA"), "9");
}

TEST(RowLayouts, TotalCutsTheLineValueAndNeverShowsZero)
{
    struct Case
    {
        QVariant quantity, price, discount, surcharge;
        double total;
    };
    const Case cases[] = {
        {1, 0.005, {}, {}, 0.01},      // cuts to 0.00: shown as 0.01
        {1, 10.0, 12.5, {}, -2.5},     // discount above the line: negative, unchanged
        {0.3, 10.0, {}, {}, 3.00},     // not 2.99
        {0.5, 3.25, {}, {}, 1.62},     // cut, not rounded
        {1, 1.15, {}, {}, 1.15},       // not 1.14
        {2, 5.0, 1.0, 0.5, 9.5},       // less discount, plus surcharge
        {1, 0.10, 0.10, {}, 0.01},     // exactly zero
        {1, 1.0, 1.004, {}, 0.01},     // -0.004 cuts to zero as well
        {{}, 7.0, {}, {}, 0.01},       // no quantity
        {3, 0.333, 0.0, 0.001, 0.991}, // line cut to 0.99; the surcharge itself is not cut
    };
    // One table takes every case; each posted row has its TOTAL recalculated from the four values
    // set.
    MemoryTable table(itemTableName);
    configureScreenItemTable(table);
    table.open();
    for (const Case& c : cases) {
        table.append();
        table.setValue("QTPRODCOMVEN", c.quantity);
        table.setValue("VRPRECCOMVEN", c.price);
        table.setValue("VRDESCCOMVEN", c.discount);
        table.setValue("VRACRCOMVEN", c.surcharge);
        table.post();
        EXPECT_NEAR(table.asFloat("TOTAL"), c.total, 1e-9)
            << c.quantity.toString().toStdString() << " x " << c.price.toString().toStdString();
        EXPECT_NEAR(itemLineTotal(c.quantity.toDouble(), c.price.toDouble(), c.discount.toDouble(),
                                  c.surcharge.toDouble()),
                    c.total, 1e-9);
    }
}
