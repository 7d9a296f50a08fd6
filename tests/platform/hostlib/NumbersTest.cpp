/*
 * Tests two text helpers. Ajusta pads a text on the left with zeros up to a width and never
 * shortens it. EmptyString is true only for a text without characters.
 */
#include "platform/hostlib/Numbers.h"

#include <gtest/gtest.h>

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
    // A width of zero or less leaves the text unchanged, and non-digit characters are kept and
    // padded like digits.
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
    // Blank and "0" texts are not empty, only null and zero-length ones.
    EXPECT_TRUE(EmptyString(QString()));
    EXPECT_TRUE(EmptyString(QStringLiteral("")));
    EXPECT_FALSE(EmptyString(QStringLiteral(" ")));
    EXPECT_FALSE(EmptyString(QStringLiteral("0")));
}

} // namespace
} // namespace dc
