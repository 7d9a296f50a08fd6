/*
 * Tests the decimal cutting helpers, which truncate or round a double to a number of places as the
 * decimal value it stands for rather than its exact binary value. The inputs sit just below or
 * above a cent boundary in binary, and each result is compared with the exact decimal answer.
 */
#include "platform/values/Decimal.h"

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
    // 0.5 * 3.25 is exactly 1.625, so truncating gives 1.62 and rounding half away from zero gives
    // 1.63. 1.005 and 2.675 are stored slightly below their decimal value, yet they still round up
    // to 1.01 and 2.68. Places of -1 cut to tens, so 123.456 becomes 120.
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
    // NaN never compares equal to itself, so it is checked with isnan instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(truncateDecimalValue(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(truncateDecimalValue(std::numeric_limits<double>::infinity(), 2),
              std::numeric_limits<double>::infinity());
}

// trunc(x * 100) / 100 gets a few percent of all cent values wrong (1.15 -> 1.14).
TEST(DecimalCut, EveryCentValueAndTenfoldProductSurvivesTruncation)
{
    // Covers -1000.00 to 1000.00 in cent steps. ASSERT stops at the first bad cent instead of
    // reporting up to 200001 failures.
    for (int cents = -100000; cents <= 100000; ++cents) {
        const double amount = cents / 100.0;
        ASSERT_EQ(truncateDecimalValue(amount, 2), amount) << cents;
        ASSERT_EQ(truncateDecimalValue(amount * 10.0, 2), cents / 10.0) << cents;
    }
}

// The naive trunc(x * 100) / 100 changes 4.6 % of these.
TEST(Trunc2, LeavesEveryCentValueUpToAThousandUnchanged)
{
    int changed = 0;
    for (int k = 0; k <= 100000; ++k) {
        const double cents = k / 100.0;
        if (Trunc2(cents) != cents || Trunc2(-cents) != -cents) {
            // Every changed value is counted, but only the first five are reported, so a broken
            // Trunc2 still leaves a readable log.
            if (++changed <= 5)
                ADD_FAILURE() << "Trunc2 changed " << k << " cents";
        }
    }
    EXPECT_EQ(changed, 0);
}

TEST(Trunc2, CutsTheDecimalValueTowardZero)
{
    struct Case
    {
        double value;
        double expected;
    };
    // 0.1 + 0.2 is 0.30000000000000004 as a double and must cut to 0.30, and 1e-9 cuts to zero.
    const Case cases[] = {
        {0.3 * 10.00, 3.00}, {1.15, 1.15},    {0.5 * 3.25, 1.62},          {2.999, 2.99},
        {1.0 / 3, 0.33},     {-1.239, -1.23}, {-0.5 * 3.25, -1.62},        {-2.999, -2.99},
        {0.1 + 0.2, 0.30},   {1e-9, 0.0},     {12345678.915, 12345678.91},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Trunc2(c.value), c.expected) << c.value;
}

TEST(Trunc2, ASmallNegativeCutsToPlainZero)
{
    const double cut = Trunc2(-0.001);
    EXPECT_EQ(cut, 0.0);
    // -0.0 == 0.0 holds, so only signbit tells the two apart.
    EXPECT_FALSE(std::signbit(cut)) << "would print as -0";
}

// Snapping a value of 16 or more digits to 15 would change its integer part.
TEST(Trunc2, ValuesBeyondDecimalPrecisionAndNonFiniteValuesPassThrough)
{
    EXPECT_EQ(Trunc2(12345678901234.56), 12345678901234.56);
    EXPECT_EQ(Trunc2(-1e300), -1e300);
    EXPECT_TRUE(std::isinf(Trunc2(INFINITY)));
    EXPECT_TRUE(std::isnan(Trunc2(NAN)));
}

TEST(TruncateDecimals, HonoursThePlaces)
{
    EXPECT_EQ(truncateDecimals(1.23456, 4), 1.2345);
    EXPECT_EQ(truncateDecimals(1.99, 0), 1.0);
    EXPECT_EQ(truncateDecimals(0.1 + 0.2, 1), 0.3);
    // 0.7 * 3 is 2.0999999999999996 as a double, and a plain cut of x * 1000 would give 2.099.
    EXPECT_EQ(truncateDecimals(0.7 * 3, 3), 2.1);
}

TEST(RoundDec, RoundsHalfAwayFromZeroOnTheDecimalValue)
{
    struct Case
    {
        long double value;
        int places;
        double expected;
    };
    // 1.15L * 3 is 3.45 and rounds to 3.5 at one place, and -0.0005 rounds away from zero to
    // -0.001.
    const Case cases[] = {
        {1.0L / 3, 3, 0.333}, {2.0L / 3, 3, 0.667}, {0.0005L, 3, 0.001},  {-0.0005L, 3, -0.001},
        {2.675L, 2, 2.68},    {1.005L, 2, 1.01},    {10.0L / 3, 2, 3.33}, {-10.0L / 3, 2, -3.33},
        {1.15L * 3, 1, 3.5},  {0.4999L, 0, 0.0},    {2.5L, 0, 3.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundDec(c.value, c.places), c.expected)
            << static_cast<double>(c.value) << " to " << c.places;
    }
}

} // namespace
} // namespace dc
