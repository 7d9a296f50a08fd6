#include "platform/hostlib/Decimal.h"

#include "platform/db/DecimalCut.h"

#include <cmath>

namespace dc {

namespace {

// From here on a scaled double has no fractional digits left to cut, and snapping it to 15
// significant digits would alter its integer part (12345678901234.56 would truncate upward).
constexpr long double LargestScaledValue = 1e15L;

bool hasDecimalsToCut(long double value, int places)
{
    const long double scaled = value * std::pow(10.0L, static_cast<long double>(places));
    return std::isfinite(scaled) && std::fabs(scaled) < LargestScaledValue;
}

// Adding zero turns a negative zero into zero, so a small negative cut prints as "0".
double withoutNegativeZero(double value)
{
    return value + 0.0;
}

} // namespace

// The decimal cut itself lives in the database layer, where it also backs SQL ROUND on SQLite:
// one implementation for the screen's totals and the statements.
double truncateDecimals(double value, int places)
{
    if (!hasDecimalsToCut(value, places))
        return value;
    return withoutNegativeZero(truncateDecimalValue(value, places));
}

double roundDecimals(long double value, int places)
{
    if (!hasDecimalsToCut(value, places))
        return static_cast<double>(value);
    return withoutNegativeZero(roundDecimalValue(static_cast<double>(value), places));
}

} // namespace dc
