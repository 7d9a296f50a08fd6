#pragma once

#include <QString>

namespace dc {

// Left-fills `text` with '0' to exactly `width` characters: ("1", 6) -> "000001".
// A text longer than `width` comes back unchanged: cutting it could turn two different codes
// into the same key.
QString Ajusta(const QString& text, int width);

// True when the text has no characters (a text of blanks is not empty).
bool EmptyString(const QString& text);

} // namespace dc
