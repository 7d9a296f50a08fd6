/*
 * Checks truncateDecimalValue and roundDecimalValue, which cut a double to a number of decimal
 * places as the short decimal it stands for, not its binary expansion. So 1.005 rounds to 1.01,
 * and 1.15 truncates to itself. The table also covers truncation toward zero and rounding half
 * away from zero for negatives, zero and negative place counts, a huge value, NaN and infinity.
 * The second test sweeps each cent from -1000.00 to 1000.00.
 */
#include "platform/db/DecimalCut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dc {
namespace {

TEST(DecimalCut, CutsTheDecimalValueTheFloatStandsFor)
{
    struct Case
    {
        double value;
        int places;
        double truncated;
        double rounded;
    };
    const Case cases[] = {
        {1.15, 2, 1.15, 1.15},      {0.3 * 10.00, 2, 3.0, 3.0},  {0.5 * 3.25, 2, 1.62, 1.63},
        {1.0 / 3, 3, 0.333, 0.333}, {2.0 / 3, 2, 0.66, 0.67},    {-1.239, 2, -1.23, -1.24},
        {-0.125, 2, -0.12, -0.13},  {1.005, 2, 1.0, 1.01},       {2.675, 2, 2.67, 2.68},
        {123.456, 0, 123.0, 123.0}, {123.456, -1, 120.0, 120.0}, {1e300, 2, 1e300, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.places << " places");
        EXPECT_EQ(truncateDecimalValue(c.value, c.places), c.truncated);
        EXPECT_EQ(roundDecimalValue(c.value, c.places), c.rounded);
    }
    EXPECT_TRUE(std::isnan(truncateDecimalValue(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(truncateDecimalValue(std::numeric_limits<double>::infinity(), 2),
              std::numeric_limits<double>::infinity());
}

// trunc(x * 100) / 100 gets a few percent of all cent values wrong (1.15 -> 1.14).
TEST(DecimalCut, EveryCentValueAndTenfoldProductSurvivesTruncation)
{
    // For each cent value, truncating it to two places must return it unchanged, and ten times it
    // must truncate to cents/10. For example, cents 115 gives 1.15 and 11.5.
    for (int cents = -100000; cents <= 100000; ++cents) {
        const double amount = cents / 100.0;
        ASSERT_EQ(truncateDecimalValue(amount, 2), amount) << cents;
        ASSERT_EQ(truncateDecimalValue(amount * 10.0, 2), cents / 10.0) << cents;
    }
}

} // namespace
} // namespace dc
