/*
 * Draws the window's small pictures in code: the mark column's check boxes, the list and close
 * glyphs, and the check mark of the header's mark column. drawMarkPicture paints onto an opaque
 * image filled with a key colour, then masks that colour out, so the cell fill shows around the
 * box. markPicture keeps every drawn pixmap in a static cache keyed by picture and height, with
 * one entry per pair ever asked for. drawCheck is shared by the cell box and the header check,
 * each with its own stroke width.
 */
#include "screen/window/ScreenPictures.h"

#include "platform/widgets/TouchColours.h"
#include "screen/window/WindowLayout.h"

#include <QBitmap>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace dc {

namespace {

constexpr int boxSize = 14;

// A check mark inside `box`, as two strokes.
void drawCheck(QPainter& painter, const QRectF& box, const QColor& colour, qreal width)
{
    QPainterPath path;
    // The three points are fractions of the box, so the check scales with any size. The stroke
    // drops from 18% of the width to 42%, then rises to 84%.
    path.moveTo(box.left() + box.width() * 0.18, box.top() + box.height() * 0.52);
    path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.76);
    path.lineTo(box.left() + box.width() * 0.84, box.top() + box.height() * 0.24);
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

QPixmap drawMarkPicture(MarkPicture picture, int height)
{
    // The height is never below 16 px, which leaves the 14 px box a pixel above and below.
    // Example: a 24 px cell puts the box top at (24 - 14) / 2 = 5.
    const QSize size(layout::markPictureSize.width(), std::max(height, boxSize + 2));
    const QColor transparent = layout::pictureTransparent();
    // RGB32 has no alpha channel, so transparency comes only from masking out the key colour
    // afterwards.
    QImage image(size, QImage::Format_RGB32);
    image.fill(transparent);
    {
        QPainter painter(&image);
        // The box edges stay hard: a blended edge would mix in the transparent colour and
        // leave an olive fringe once it is masked out.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRect box(1, (size.height() - boxSize) / 2, boxSize, boxSize);
        QColor fill;
        QColor border;
        switch (picture) {
        case MarkPicture::Check:
            fill = touch::accentColour();
            border = touch::accentPressedColour();
            break;
        case MarkPicture::Uncheck:
            fill = Qt::white;
            border = QColor(112, 112, 112);
            break;
        case MarkPicture::Gray:
            fill = touch::disabledColour();
            border = QColor(160, 160, 160);
            break;
        case MarkPicture::None:
            // None returns before any drawing, which gives a null pixmap.
            return QPixmap();
        }
        // The border is a full fill, and the fill colour covers everything but its 1 px edge.
        painter.fillRect(box, border);
        painter.fillRect(box.adjusted(1, 1, -1, -1), fill);
        if (picture == MarkPicture::Check) {
            // Inside the box only, so smoothing blends with the fill, never the key colour.
            painter.setRenderHint(QPainter::Antialiasing, true);
            drawCheck(painter, QRectF(box).adjusted(1, 1, -1, -1), Qt::white, 2.2);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(pixmap.createMaskFromColor(transparent, Qt::MaskInColor));
    return pixmap;
}

} // namespace

QPixmap markPicture(MarkPicture picture, int height)
{
    static QHash<quint64, QPixmap> cache;
    // The picture goes in the high 32 bits and the height in the low 32, so every picture and
    // height pair gets its own key.
    const quint64 key = (quint64(picture) << 32) | quint32(height);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QPixmap drawn = drawMarkPicture(picture, height);
    cache.insert(key, drawn);
    return drawn;
}

QPixmap screenGlyph(ScreenGlyph glyph, const QColor& colour)
{
    constexpr int side = 18;
    QPixmap pixmap(side, side);
    // The glyph pixmap has real alpha, unlike the mark picture, so no mask is needed.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);

    // Lists run top to bottom, so "first" points up to a bar and "last" down to one.
    const QPolygonF up{{3, 13}, {15, 13}, {9, 5}};
    const QPolygonF down{{3, 5}, {15, 5}, {9, 13}};
    switch (glyph) {
    case ScreenGlyph::First:
        // The bar at the top, with the triangle shifted 2 px down below it, marks "first". Last
        // mirrors this at the bottom.
        painter.drawRect(QRectF(3, 2, 12, 2.5));
        painter.drawPolygon(up.translated(0, 2));
        break;
    case ScreenGlyph::Prior:
        painter.drawPolygon(up);
        break;
    case ScreenGlyph::Next:
        painter.drawPolygon(down);
        break;
    case ScreenGlyph::Last:
        painter.drawPolygon(down.translated(0, -2));
        painter.drawRect(QRectF(3, 13.5, 12, 2.5));
        break;
    case ScreenGlyph::Close: {
        // The close glyph is the only one drawn with strokes; the others are filled shapes.
        QPen pen(colour, 3);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(4, 4), QPointF(14, 14));
        painter.drawLine(QPointF(14, 4), QPointF(4, 14));
        break;
    }
    }
    return pixmap;
}

void drawTitleCheck(QPainter& painter, const QRect& rect, const QColor& colour)
{
    // The check is at most 14 px, and smaller when the rect leaves less than 4 px of margin.
    const int side = std::min({rect.width() - 4, rect.height() - 4, 14});
    const QRectF box(rect.center().x() - side / 2.0 + 0.5, rect.center().y() - side / 2.0 + 0.5,
                     side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawCheck(painter, box, colour, 2.4);
    painter.restore();
}

} // namespace dc
