/*
 * Paints the picker's four action-key pictures into transparent, antialiased square pixmaps. Sair,
 * Enter and Adicionar are a coloured disc with a white symbol; Corrigir is a white backspace-key
 * shape with a grey cross. A disabled picture keeps the same shapes and only swaps the colours for
 * greys.
 */
#include "picker/window/PickerPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace dc {

namespace {

// The two colours of one picture: the filled shape and the strokes drawn on it.
struct Colours
{
    QColor disc;
    QColor symbol;
};

// Corrigir breaks out of the switch and takes the white shape with a dark grey cross.
Colours coloursOf(PickerPicture picture, bool enabled)
{
    // The disabled colours apply to every picture, whatever its kind.
    if (!enabled)
        return {QColor(150, 150, 150), QColor(228, 228, 228)};
    switch (picture) {
    case PickerPicture::Sair:
        return {QColor(206, 38, 38), Qt::white};
    case PickerPicture::Enter:
        return {QColor(38, 150, 62), Qt::white};
    case PickerPicture::Adicionar:
        return {QColor(34, 110, 190), Qt::white};
    case PickerPicture::Corrigir:
        break;
    }
    return {Qt::white, QColor(96, 96, 96)};
}

void drawDisc(QPainter& painter, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // A 32-pixel disc at (1, 1) leaves a one-pixel margin inside the 34-pixel pixmap for the
    // antialiased edge.
    painter.drawEllipse(QRectF(1, 1, 32, 32));
}

QPen symbolPen(const QColor& colour)
{
    // A 4-pixel pen with round caps and joins, used by every symbol.
    return QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QPixmap pickerPicture(PickerPicture picture, bool enabled)
{
    QPixmap pixmap(pickerPictureSize, pickerPictureSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colours colours = coloursOf(picture, enabled);

    switch (picture) {
    case PickerPicture::Sair:
        drawDisc(painter, colours.disc);
        painter.setPen(symbolPen(colours.symbol));
        // Both strokes run from 11 to 23, so the cross is centred on 17, the disc's centre.
        painter.drawLine(QPointF(11, 11), QPointF(23, 23));
        painter.drawLine(QPointF(23, 11), QPointF(11, 23));
        break;
    case PickerPicture::Enter: {
        drawDisc(painter, colours.disc);
        painter.setPen(symbolPen(colours.symbol));
        QPainterPath tick;
        tick.moveTo(9.5, 17.5);
        tick.lineTo(14.5, 22.5);
        tick.lineTo(24.5, 11.5);
        // drawDisc left the disc colour as the brush; clearing it keeps the open tick path from
        // being filled.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
        break;
    }
    case PickerPicture::Adicionar:
        drawDisc(painter, colours.disc);
        painter.setPen(symbolPen(colours.symbol));
        painter.drawLine(QPointF(17, 9), QPointF(17, 25));
        painter.drawLine(QPointF(9, 17), QPointF(25, 17));
        break;
    case PickerPicture::Corrigir: {
        // A key shape pointing left, as keyboards draw Backspace, with a cross inside.
        QPainterPath key;
        // The outline spans x from 1.5 to 32.5 and y from 7.5 to 26.5, with its point at the left
        // middle.
        key.moveTo(1.5, 17);
        key.lineTo(11, 7.5);
        key.lineTo(32.5, 7.5);
        key.lineTo(32.5, 26.5);
        key.lineTo(11, 26.5);
        key.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.disc);
        painter.drawPath(key);
        QPen cross = symbolPen(colours.symbol);
        // The cross is drawn at 3 pixels rather than the 4 of the other symbols.
        cross.setWidthF(3);
        painter.setPen(cross);
        painter.drawLine(QPointF(15.5, 12.5), QPointF(24.5, 21.5));
        painter.drawLine(QPointF(24.5, 12.5), QPointF(15.5, 21.5));
        break;
    }
    }
    return pixmap;
}

} // namespace dc
