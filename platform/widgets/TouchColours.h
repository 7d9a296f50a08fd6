#pragma once

#include <QColor>

namespace dc::touch {

// The colours every touch window shares: the accent frames windows, fills action buttons and
// the title rows of grids; a disabled button turns light grey.
inline QColor accentColour()
{
    return QColor(204, 91, 44);
}
inline QColor accentPressedColour()
{
    return QColor(153, 64, 28);
}
inline QColor disabledColour()
{
    return QColor(204, 204, 204);
}
inline QColor captionColour()
{
    return QColor(Qt::white);
}
inline QColor disabledCaptionColour()
{
    return QColor(128, 128, 128);
}
inline QColor textColour()
{
    return QColor(48, 48, 48);
}
inline QColor windowColour()
{
    return QColor(Qt::white);
}

} // namespace dc::touch
