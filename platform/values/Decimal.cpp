#include "Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dc {

namespace {

double snapTo15Digits(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return std::strtod(text, nullptr);
}

double cutDecimals(double value, int places, bool truncate)
{
    if (!std::isfinite(value))
        return value;
    // Scaling by an exact power of ten keeps 10^-d (never exact in binary) out of the sums.
    const double factor = std::pow(10.0, std::abs(places));
    const double scaled = places >= 0 ? value * factor : value / factor;
    if (!std::isfinite(scaled) || !std::isfinite(factor))
        return value;
    const double snapped = snapTo15Digits(scaled);
    const double cut = truncate ? std::trunc(snapped) : std::round(snapped);
    return places >= 0 ? cut / factor : cut * factor;
}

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

double truncateDecimalValue(double value, int places)
{
    return cutDecimals(value, places, true);
}

double roundDecimalValue(double value, int places)
{
    return cutDecimals(value, places, false);
}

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

double RoundDec(long double value, int places)
{
    return roundDecimals(value, places);
}

double Trunc2(double value)
{
    return truncateDecimals(value, 2);
}

} // namespace dc
