#pragma once

#include "screen/GridCells.h"

#include <QColor>
#include <QPixmap>

class QPainter;
class QRect;

namespace dc {

// The small pictures of the split-bill window, drawn here rather than shipped as files.

// The mark column's picture for a cell `height` pixels high: 16 wide, the box centred
// vertically, everything around it in the transparent colour and masked out, so the cell's
// own fill shows through. Null for MarkPicture::None. Cached per picture and height.
QPixmap markPicture(MarkPicture picture, int height);

// The glyphs of the round buttons that move a list's cursor, and of the close buttons.
enum class ScreenGlyph
{
    First,
    Prior,
    Next,
    Last,
    Close
};
QPixmap screenGlyph(ScreenGlyph glyph, const QColor& colour = Qt::white);

// The check mark of the mark column's title, drawn in `rect` with `colour`.
void drawTitleCheck(QPainter& painter, const QRect& rect, const QColor& colour);

} // namespace dc
