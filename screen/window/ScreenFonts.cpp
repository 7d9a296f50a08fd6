/*
 * Builds a narrow font: it asks for DejaVu Sans Condensed and, when the resolved family is not a
 * condensed one, falls back to DejaVu Sans stretched to 88%.
 */
#include "screen/window/ScreenFonts.h"

#include <QFontInfo>

namespace dc {

QFont condensedFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    if (!QFontInfo(font).family().contains(QLatin1String("Condensed"), Qt::CaseInsensitive)) {
        font.setFamily(QStringLiteral("DejaVu Sans"));
        font.setStretch(88);
    }
    return font;
}

} // namespace dc
