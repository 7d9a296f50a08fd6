/*
 * Builds the field lists of the item, seat and comanda tables and sets up MemoryTable copies from
 * them. The item layout is written out once in itemRowFields. The delivered copy drops the
 * calculated TOTAL, and the service copy also drops IDDIVIDECONTA, so a field added to the master
 * list reaches every copy in the same relative order. Each configure function replaces a table's
 * fields and index. Only the screen's item table gets a calculation handler, which fills TOTAL
 * through itemLineTotal.
 */
#include "RowLayouts.h"

#include "platform/values/Decimal.h"
#include "shared/MemoryTable.h"

namespace dc {

namespace {

const QString totalField = QStringLiteral("TOTAL");
const QString splitFlagField = QStringLiteral("IDDIVIDECONTA");

// Money columns are numbers shown with two decimals; the price, discount, surcharge and TOTAL
// columns all use this format.
FieldDef money(const QString& name)
{
    return FieldDef::number(name, QStringLiteral("0.00"));
}

// Keeps the input order and drops each field flagged calculated, so a list with no calculated
// field comes back unchanged.
FieldList storedOnly(const FieldList& fields)
{
    FieldList stored;
    for (const FieldDef& field : fields) {
        if (!field.calculated)
            stored.append(field);
    }
    return stored;
}

} // namespace

FieldList itemRowFields()
{
    FieldDef note = FieldDef::text(QStringLiteral("TXPRODCOMVEN"), 2000);
    note.displayWidth = 2000;
    // TOTAL holds no stored value: flagging it calculated is what makes storedOnly drop it and
    // what the screen's handler fills.
    FieldDef total = money(totalField);
    total.calculated = true;
    total.displayLabel = QStringLiteral("Total");

    // This order is the column order of every copy. CommandLineTest reads NRMESADSCOMORIT at index
    // 12, CDPRODUTO at 4 and IDDIVIDECONTA at 19 of the delivered list, so inserting a field here
    // shifts those.
    return {
        FieldDef::text(QStringLiteral("NRPRODCOMVEN"), 6),
        FieldDef::text(QStringLiteral("CDFILIAL"), 4),
        FieldDef::text(QStringLiteral("NRVENDAREST"), 10),
        FieldDef::text(QStringLiteral("NRCOMANDA"), 10),
        FieldDef::text(QStringLiteral("CDPRODUTO"), 10),
        FieldDef::number(QStringLiteral("QTPRODCOMVEN"), QStringLiteral("0.000")),
        money(QStringLiteral("VRPRECCOMVEN")),
        money(QStringLiteral("VRDESCCOMVEN")),
        FieldDef::text(QStringLiteral("NRLUGARMESA"), 3),
        FieldDef::text(QStringLiteral("CDARVPROD"), 20),
        FieldDef::text(QStringLiteral("NMPRODUTO"), 50),
        FieldDef::text(QStringLiteral("IDCOBTXSERV"), 1),
        FieldDef::text(QStringLiteral("NRMESADSCOMORIT"), 50),
        money(QStringLiteral("VRACRCOMVEN")),
        FieldDef::text(QStringLiteral("CDVENDEDORITEM"), 4),
        note,
        total,
        FieldDef::text(QStringLiteral("IDPROMO"), 1),
        FieldDef::text(QStringLiteral("CDPRODPROMOCAO"), 20),
        FieldDef::text(QStringLiteral("IDCHECK"), 1),
        FieldDef::text(splitFlagField, 1),
        FieldDef::text(QStringLiteral("NRSEQPRODCOM"), 3),
    };
}

FieldList itemRowDeliveredFields()
{
    return storedOnly(itemRowFields());
}

FieldList itemRowScreenFields()
{
    return itemRowFields();
}

FieldList itemRowServiceFields()
{
    FieldList fields = itemRowDeliveredFields();
    // Removed by name rather than by position, so the drop holds wherever IDDIVIDECONTA sits in
    // the master list.
    fields.removeAt(indexOfField(fields, splitFlagField));
    return fields;
}

FieldList positionRowFields()
{
    return {
        FieldDef::text(QStringLiteral("IDCHECK"), 1),
        FieldDef::text(QString::fromLatin1(positionIndexField), 3),
    };
}

FieldList comandaRowFields()
{
    return {
        FieldDef::text(QStringLiteral("CDFILIAL"), 4),
        FieldDef::text(QStringLiteral("NRVENDAREST"), 10),
        FieldDef::text(QStringLiteral("NRCOMANDA"), 10),
        FieldDef::text(QStringLiteral("DSCOMANDA"), 50),
    };
}

double itemLineTotal(double quantity, double unitPrice, double discount, double surcharge)
{
    // Example: 3 x 1.333 = 3.999 cuts to 3.99; less a 0.50 discount plus no surcharge gives 3.49.
    // With quantity 1, price 2.00 and discount 2.00 the line cuts to 0.00, so 0.01 is returned
    // instead.
    const double line = truncateDecimals(quantity * unitPrice, 2) - discount + surcharge;
    if (truncateDecimals(line, 2) == 0.0)
        return 0.01;
    return line;
}

void configureScreenItemTable(MemoryTable& table)
{
    table.setFields(itemRowScreenFields());
    table.setIndexField(QString::fromLatin1(itemScreenIndexField),
                        QString::fromLatin1(itemScreenIndexName));
    // Column numbers are looked up once against this layout and copied into the handler, so they
    // match only the fields set on the line above.
    const int quantity = table.fieldIndex(QStringLiteral("QTPRODCOMVEN"));
    const int price = table.fieldIndex(QStringLiteral("VRPRECCOMVEN"));
    const int discount = table.fieldIndex(QStringLiteral("VRDESCCOMVEN"));
    const int surcharge = table.fieldIndex(QStringLiteral("VRACRCOMVEN"));
    const int total = table.fieldIndex(totalField);
    table.setCalcHandler([=](CalcRow& row) {
        row.setValue(total, itemLineTotal(row.asFloat(quantity), row.asFloat(price),
                                          row.asFloat(discount), row.asFloat(surcharge)));
    });
}

void configureDeliveredItemTable(MemoryTable& table)
{
    table.setFields(itemRowDeliveredFields());
    // No index name is passed here, unlike the screen and seat tables, which are given both an
    // index field and an index name.
    table.setIndexField(QString());
}

void configureServiceItemTable(MemoryTable& table)
{
    table.setFields(itemRowServiceFields());
    table.setIndexField(QString());
}

void configurePositionTable(MemoryTable& table)
{
    table.setFields(positionRowFields());
    table.setIndexField(QString::fromLatin1(positionIndexField),
                        QString::fromLatin1(positionIndexName));
}

void configureComandaTable(MemoryTable& table)
{
    table.setFields(comandaRowFields());
    table.setIndexField(QString());
}

} // namespace dc
