#pragma once

#include <QFont>

namespace dc {

// The narrow face of the window's columns of buttons and grid titles: DejaVu Sans Condensed
// where it is installed, else the plain face squeezed to about the same width.
QFont condensedFont(int pixelSize, bool bold);

} // namespace dc
