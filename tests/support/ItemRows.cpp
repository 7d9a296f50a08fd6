/*
 * Builds item rows for tests. itemInsert fills an ITCOMANDAVEN INSERT from an ItemSpec, with fixed
 * values in the other columns, and deliveredItems lays out maps as rows in the field order of
 * itemRowDeliveredFields.
 */
#include "ItemRows.h"

#include "shared/RowLayouts.h"

namespace dc::test {

QString itemInsert(const QString& sale, const QString& comanda, const ItemSpec& item)
{
    // Numbers use 'g' with 17 digits so a double is written back exactly. %6 appears twice, as
    // VRPRECCOMVEN and again as VRPRECCLCOMVEN, and text values are pasted between quotes as they
    // are, so they must not contain a quote.
    return QStringLiteral(
               "INSERT INTO ITCOMANDAVEN (CDFILIAL, NRVENDAREST, NRCOMANDA, NRPRODCOMVEN, "
               "CDPRODUTO, QTPRODCOMVEN, VRPRECCOMVEN, TXPRODCOMVEN, IDSTPRCOMVEN, VRDESCCOMVEN, "
               "NRLUGARMESA, DTHRINCOMVEN, IDPRODIMPFIS, CDLOJA, VRACRCOMVEN, NRSEQPRODCOM, "
               "NRSEQPRODCUP, CDCAIXACOLETOR, VRPRECCLCOMVEN, CDPRODPROMOCAO, CDVENDEDOR, "
               "CDSENHAPED, DSOBSPEDDIGCMD, IDORIGPEDCMD, IDDIVIDECONTA, NRPEDIDOPIM) VALUES "
               "('0001', '%1', '%2', '%3', '%4', %5, %6, 'texto', '1', %7, '%8', "
               "'2026-12-12T19:00:00.000', 'S', '01', %9, '', '0000000001', '0001', %6, '', "
               "'0007', '', '', 'C', 'N', 1)")
        .arg(sale, comanda, item.number, item.product, QString::number(item.quantity, 'g', 17),
             QString::number(item.price, 'g', 17), QString::number(item.discount, 'g', 17),
             item.position, QString::number(item.surcharge, 'g', 17));
}

DataPacket deliveredItems(const QList<QVariantMap>& rows)
{
    const FieldList fields = itemRowDeliveredFields();
    QList<QVariantList> cells;
    for (const QVariantMap& row : rows) {
        QVariantList values;
        // A name missing from the map gives an invalid QVariant, that is, a null cell.
        for (const FieldDef& f : fields)
            values.append(row.value(f.name));
        cells.append(values);
    }
    return DataPacket(fields, cells);
}

} // namespace dc::test
