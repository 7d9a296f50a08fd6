#pragma once

#include <QPoint>

namespace dc::layout {

// Where the position panel stands is part of the screen's state, not of its look: it is moved,
// never hidden, and below the client area it cannot be seen. Everything the window only
// paints (colours, sizes, captions) lives in window/WindowLayout.h.
inline constexpr QPoint positionPanelShown{248, 37};
inline constexpr QPoint positionPanelHidden{248, 589};

} // namespace dc::layout
