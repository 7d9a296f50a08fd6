#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace dc {

// What the split-bill window draws in its two grids, decided here so the window only paints.

enum class MarkPicture
{
    None, // the mark holds something other than "S" or "N"
    Check,
    Uncheck,
    Gray // a share made by a split, or the couvert: never marked by the operator
};

enum class CellAlignment
{
    Left,
    Right
};

struct GridColumn
{
    QString field;
    QString title;
    int width = 0;     // 0: the grid's default width
    int decimals = -1; // -1: the value's text as it stands
    CellAlignment alignment = CellAlignment::Left;
    bool mark = false; // the mark column: a picture, and a title in a symbol font
};

// Left to right.
QList<GridColumn> itemGridColumns();
QList<GridColumn> positionGridColumns();

// The picture in an item's mark column.
MarkPicture itemMarkPicture(const QString& IDCHECK, const QString& IDDIVIDECONTA,
                            const QString& CDPRODUTO, const QString& cdProdCouver);
// The picture in a position's mark column; every position can be marked.
MarkPicture positionMarkPicture(const QString& IDCHECK);

// A cell's text: numbers with the column's decimals as DisplayNumbers.h writes them; an empty
// cell stays empty.
QString gridCellText(const GridColumn& column, const QVariant& value);

} // namespace dc
