/*
 * Builds the column lists for the item and position grids and turns mark fields and cell values
 * into the picture or text the window paints. Both lists start with the same mark column from
 * markColumn, and a number column is a text column with decimals and an alignment added.
 * itemMarkPicture greys shares and the couvert and otherwise uses the position rule, while
 * gridCellText formats, with the column's decimals, any value that converts to a number.
 */
#include "screen/GridCells.h"

#include "screen/DisplayNumbers.h"

namespace dc {

namespace {

// The mark column's title: a check mark in the symbol font the window draws it with.
const QString markTitle = QStringLiteral("4");

GridColumn markColumn()
{
    GridColumn column;
    // Named after the mark field, so the cell drawers, which only draw a picture when the field is
    // IDCHECK, pick this column.
    column.field = QStringLiteral("IDCHECK");
    column.title = markTitle;
    column.width = 20;
    column.mark = true;
    return column;
}

GridColumn textColumn(const QString& field, const QString& title, int width)
{
    GridColumn column;
    column.field = field;
    column.title = title;
    column.width = width;
    return column;
}

// Alignment defaults to Right here although a GridColumn defaults to Left; the quantity column
// passes Left itself.
GridColumn numberColumn(const QString& field, const QString& title, int width, int decimals,
                        CellAlignment alignment = CellAlignment::Right)
{
    GridColumn column = textColumn(field, title, width);
    column.decimals = decimals;
    column.alignment = alignment;
    return column;
}

} // namespace

QList<GridColumn> itemGridColumns()
{
    // A width of 0 on the position column leaves it at the grid's default width.
    return {
        markColumn(),
        textColumn(QStringLiteral("CDARVPROD"), QStringLiteral("Código"), 79),
        textColumn(QStringLiteral("NRLUGARMESA"), QStringLiteral("Posição"), 0),
        textColumn(QStringLiteral("NMPRODUTO"), QStringLiteral("Produto"), 179),
        numberColumn(QStringLiteral("QTPRODCOMVEN"), QStringLiteral("Qtde."), 53, 3,
                     CellAlignment::Left),
        numberColumn(QStringLiteral("VRPRECCOMVEN"), QStringLiteral("Preço Unit."), 63, 2),
        numberColumn(QStringLiteral("VRDESCCOMVEN"), QStringLiteral("Desc."), 47, 2),
        numberColumn(QStringLiteral("VRACRCOMVEN"), QStringLiteral("Acre."), 47, 2),
        numberColumn(QStringLiteral("TOTAL"), QStringLiteral("Total"), 65, 2),
    };
}

QList<GridColumn> positionGridColumns()
{
    return {markColumn(), textColumn(QStringLiteral("NRLUGARMESA"), QStringLiteral("Posição"), 0)};
}

MarkPicture itemMarkPicture(const QString& IDCHECK, const QString& IDDIVIDECONTA,
                            const QString& CDPRODUTO, const QString& cdProdCouver)
{
    // Greyed on what a split made and on the couvert only; an item whose flag is neither "S"
    // nor "N" is drawn as it is marked although it cannot be marked.
    if (IDDIVIDECONTA == QLatin1String("S") || CDPRODUTO == cdProdCouver)
        return MarkPicture::Gray;
    return positionMarkPicture(IDCHECK);
}

MarkPicture positionMarkPicture(const QString& IDCHECK)
{
    if (IDCHECK == QLatin1String("S"))
        return MarkPicture::Check;
    if (IDCHECK == QLatin1String("N"))
        return MarkPicture::Uncheck;
    return MarkPicture::None;
}

QString gridCellText(const GridColumn& column, const QVariant& value)
{
    // An invalid variant and a null one both give an empty cell, so a missing number is never
    // drawn as zero.
    if (!value.isValid() || value.isNull())
        return QString();
    if (column.decimals < 0)
        return value.toString();
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that does not convert to a number, such as text in a number column, falls back to
    // its own text instead of showing 0.
    return ok ? formatDecimal(number, column.decimals) : value.toString();
}

} // namespace dc
