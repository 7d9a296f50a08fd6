#pragma once

namespace dc {

// Quantities and amounts are binary floats that stand for decimal values (1.15 is stored as
// 1.149999...). Every cut here works on the decimal value: the scaled product is snapped to 15
// significant digits (as "%.15g" prints it) before the cut, so 1.15 stays 1.15 and 0.3 * 10
// truncates to 3.00, where trunc(x * 100) / 100 would give 1.14 and 2.99. The same cut backs
// the screen's totals, the service's shares and SQL ROUND on SQLite.

// The bare cut, as SQL ROUND on SQLite uses it. Negative places cut to tens, hundreds, ...
// Non-finite values pass through.
double truncateDecimalValue(double value, int places); // toward zero
double roundDecimalValue(double value, int places);    // half away from zero

// The cut for amounts and quantities. Values too large to carry decimals at double precision
// (scaled magnitude of 1e15 or more), infinities and NaN come back unchanged, and a cut never
// answers a negative zero.

// Cuts toward zero to `places` decimals.
double truncateDecimals(double value, int places);

// Rounds half away from zero to `places` decimals. Takes long double so callers can hand over a
// quotient computed in extended precision; it is rounded to double before the decimal cut.
double roundDecimals(long double value, int places);

// The host library's names for the two cuts the module uses.

// Rounds half away from zero to `places` decimals, on the decimal value.
// Callers divide in long double and hand the quotient over unrounded.
double RoundDec(long double value, int places);

// Cuts an amount or quantity toward zero to 2 decimals, on the decimal value.
double Trunc2(double value);

} // namespace dc
