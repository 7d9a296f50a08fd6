#pragma once

#include "platform/hostlib/HostHook.h"

#include <QString>

namespace dc {

// A line the touch keypad shows under the typed digits, worked out from them ("3 x R$ 12,17
// + R$ 0,01 na última" while the people of a split are keyed in). Whoever opens the keypad
// replaces it for the length of that call; the fallback answers nothing and no line shows.
using KeypadShareLineHook = HostHook<QString(const QString& typed)>;
extern KeypadShareLineHook keypadShareLine;

} // namespace dc
