/*
 * Tests the QVariant readers at each Strictness: one table per numeric type lists what Strict,
 * Textual and Lenient make of each value, and text, flags, dates and null checks are made call by
 * call. Strict refuses text and flags where a number is wanted. Textual also reads trimmed
 * invariant-format text. Lenient falls back to a value instead of refusing.
 */
#include "platform/values/ValueReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dc {
namespace {

using S = Strictness;

// What each strictness reads a value as; std::nullopt where it refuses the value. A lenient
// reading never refuses: there std::nullopt means "not checked".
template <typename T> struct Readings
{
    // The QVariant type matters as well as the content: 1.5 as a double and " 1.25 " as a string
    // are treated differently at Strict.
    QVariant value;
    std::optional<T> strict, textual, lenient;
};

// Runs read on each row at all three strictnesses. The lenient check is skipped when the row
// leaves it empty, which is how a lenient result that EXPECT_EQ cannot compare, such as NaN, is
// written.
template <typename T, typename Read>
void expectReadings(const std::initializer_list<Readings<T>>& cases, Read read)
{
    for (const Readings<T>& c : cases) {
        // Prefixing the type name tells apart rows whose text is the same, such as a double and a
        // string that both print as 4.
        SCOPED_TRACE(c.value.typeName() + std::string(" ") + c.value.toString().toStdString());
        EXPECT_EQ(read(c.value, S::Strict), c.strict);
        EXPECT_EQ(read(c.value, S::Textual), c.textual);
        if (c.lenient) {
            EXPECT_EQ(read(c.value, S::Lenient), c.lenient);
        }
    }
}

TEST(ValueReading, FloatsByStrictness)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A bool reads as 1.0 outside Strict. "1,5" is refused because only the dot format is read,
    // and the lenient reading then gives 0.0, as it does for empty or non-numeric text.
    expectReadings<double>(
        {
            {1.5, 1.5, 1.5, 1.5},
            {QVariant(2.5f), 2.5, 2.5, 2.5},
            {qint64(-7), -7.0, -7.0, -7.0},
            {QVariant(3u), 3.0, 3.0, 3.0},
            {true, std::nullopt, 1.0, 1.0}, // a flag is no amount, but drivers hand them over
            {QString(" 1.25 "), std::nullopt, 1.25, 1.25},
            {QByteArray("4"), std::nullopt, 4.0, 4.0},
            {QString("1,5"), std::nullopt, std::nullopt, 0.0}, // the invariant format only
            {QString(""), std::nullopt, std::nullopt, 0.0},
            {QString("abc"), std::nullopt, std::nullopt, 0.0},
            {QString("nan"), std::nullopt, std::nullopt, std::nullopt}, // lenient: NaN, below
            {QString("inf"), std::nullopt, std::nullopt, inf},
            {inf, std::nullopt, inf, inf},
            {QDateTime(QDate(2026, 12, 12), QTime(19, 0)), std::nullopt, std::nullopt, 0.0},
        },
        readFloat);
    // The lenient row for "nan" is left unchecked in the table and tested here with isnan.
    EXPECT_TRUE(std::isnan(*readFloat(QString("nan"), S::Lenient)));
}

TEST(ValueReading, IntegersByStrictness)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // Textual rounds 2.5 to 3 and -2.5 to -3. 1e19 and qint64 max + 1 are refused by Strict and
    // Textual rather than wrapped, while exactly qint64 max passes even when held as unsigned.
    expectReadings<qint64>(
        {
            {qint64(42), 42, 42, 42},
            {4.0, 4, 4, 4},
            {2.5, std::nullopt, 3, 3},    // only a whole float fits a whole number exactly
            {-2.5, std::nullopt, -3, -3}, // rounded half away from zero
            {1e19, std::nullopt, std::nullopt, std::nullopt}, // beyond qint64: no garbage
            {QVariant(qulonglong(largest)), largest, largest, largest},
            {QVariant(qulonglong(largest) + 1), std::nullopt, std::nullopt, std::nullopt},
            {QString(" 17 "), std::nullopt, 17, 17},
            {QString("1.0"), std::nullopt, std::nullopt, std::nullopt},
            {true, std::nullopt, std::nullopt, 1},
        },
        readInteger);
}

TEST(ValueReading, TextFlagsAndDates)
{
    EXPECT_EQ(readText(QString("000001"), S::Strict), "000001");
    EXPECT_EQ(readText(QByteArray("ab"), S::Strict), "ab");
    EXPECT_EQ(readText(1.5, S::Strict), std::nullopt) << "a number is no code";
    EXPECT_EQ(readText(1.5, S::Lenient), "1.5");
    EXPECT_EQ(readText(QVariant(QVariantList{1}), S::Textual), std::nullopt);

    EXPECT_EQ(readBoolean(true, S::Strict), true);
    EXPECT_EQ(readBoolean(1, S::Strict), std::nullopt);
    EXPECT_EQ(readBoolean(0, S::Textual), false);
    EXPECT_EQ(readBoolean(QString("S"), S::Textual), std::nullopt);

    const QDateTime evening(QDate(2026, 12, 12), QTime(19, 0));
    EXPECT_EQ(readDateTime(evening, S::Strict), evening);
    EXPECT_EQ(readDateTime(QDate(2026, 12, 12), S::Strict), QDate(2026, 12, 12).startOfDay());
    EXPECT_EQ(readDateTime(QDateTime(), S::Strict), std::nullopt);
    EXPECT_EQ(readDateTime(QString("2026-12-12T19:00:00"), S::Strict), std::nullopt);
    EXPECT_EQ(readDateTime(QString(" 2026-12-12T19:00:00.000 "), S::Textual), evening);
    EXPECT_EQ(readDateTime(QString("2026-13-40"), S::Textual), std::nullopt);
    // Host programs send dates as days since 1899-12-30.
    EXPECT_EQ(readDateTime(46003.75, S::Textual), QDateTime(QDate(2025, 12, 12), QTime(18, 0)));
    // Lenient does not refuse unreadable text but gives an invalid QDateTime, so the optional
    // holds a value.
    EXPECT_FALSE(readDateTime(QString("amanhã"), S::Lenient)->isValid());

    EXPECT_TRUE(isNullValue(QVariant()));
    // A null QVariant typed as double counts as null, but an empty string does not.
    EXPECT_TRUE(isNullValue(QVariant(QMetaType::fromType<double>())));
    EXPECT_FALSE(isNullValue(QString("")));
}

} // namespace
} // namespace dc
