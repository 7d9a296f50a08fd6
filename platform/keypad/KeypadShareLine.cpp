/*
 * Defines the keypad share-line hook with a fallback that answers an empty line.
 */
#include "platform/keypad/KeypadShareLine.h"

namespace dc {

constinit KeypadShareLineHook keypadShareLine{[](const QString&) { return QString(); }};

} // namespace dc
