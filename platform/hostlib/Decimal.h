#pragma once

namespace dc {

// Quantities and amounts are binary floats that stand for decimal values (1.15 is stored as
// 1.149999...). Both functions work on the decimal value: the scaled product is snapped to 15
// significant digits (as "%.15g" prints it) before the cut, so 1.15 stays 1.15 and 0.3 * 10
// truncates to 3.00, where trunc(x * 100) / 100 would give 1.14 and 2.99. They share the cut
// with SQL ROUND on SQLite (platform/db/DecimalCut.h).
// Values too large to carry decimals at double precision (scaled magnitude of 1e15 or more),
// infinities and NaN come back unchanged.

// Cuts toward zero to `places` decimals.
double truncateDecimals(double value, int places);

// Rounds half away from zero to `places` decimals. Takes long double so callers can hand over a
// quotient computed in extended precision; it is rounded to double before the decimal cut.
double roundDecimals(long double value, int places);

} // namespace dc
