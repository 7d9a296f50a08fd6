#include "DecimalCut.h"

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

} // namespace

double truncateDecimalValue(double value, int places)
{
    return cutDecimals(value, places, true);
}

double roundDecimalValue(double value, int places)
{
    return cutDecimals(value, places, false);
}

} // namespace dc
