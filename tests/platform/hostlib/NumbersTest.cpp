#include "platform/hostlib/Numbers.h"

#include "platform/hostlib/Decimal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dc {
namespace {

TEST(Ajusta, FillsWithZerosToTheWidthAndNeverCuts)
{
    struct Case
    {
        const char* text;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"1", 6, "000001"},        {"7", 2, "07"},   {"", 6, "000000"}, {"123456", 6, "123456"},
        {"1234567", 6, "1234567"}, // cutting could merge two codes into one key
        {"12", 0, "12"},           {"12", -3, "12"}, {"A1", 4, "00A1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ajusta(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.expected))
            << c.text << " width " << c.width;
    }
}

TEST(EmptyString, OnlyATextWithoutCharactersIsEmpty)
{
    EXPECT_TRUE(EmptyString(QString()));
    EXPECT_TRUE(EmptyString(QStringLiteral("")));
    EXPECT_FALSE(EmptyString(QStringLiteral(" ")));
    EXPECT_FALSE(EmptyString(QStringLiteral("0")));
}

// The naive trunc(x * 100) / 100 changes 4.6 % of these.
TEST(Trunc2, LeavesEveryCentValueUpToAThousandUnchanged)
{
    int changed = 0;
    for (int k = 0; k <= 100000; ++k) {
        const double cents = k / 100.0;
        if (Trunc2(cents) != cents || Trunc2(-cents) != -cents) {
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
