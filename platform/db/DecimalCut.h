#pragma once

namespace dc {

// Cuts a float to `places` decimals by the decimal value it stands for: the scaled value is
// first snapped to 15 significant digits (as "%.15g" prints it), so 1.15 truncates to 1.15
// and not to 1.14. Negative places cut to tens, hundreds, ... Non-finite values pass through.
double truncateDecimalValue(double value, int places); // toward zero
double roundDecimalValue(double value, int places);    // half away from zero

} // namespace dc
