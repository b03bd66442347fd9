/*
 * Checks how text is read as whole numbers, decimals and flags, and how printf-style formatting
 * comes out. The parsing tests are tables of a text and its expected value, and a failure prints
 * the text in quotes. The rule they share is that the longest usable prefix counts, and text with
 * none gives zero or false instead of an error.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "foundation/TextValue.h"

namespace {

// One sign may follow the leading space and the digits must come straight after it, so "- 3" and
// "+-3" give 0. Reading stops at the first other character: "3.9" gives 3 and "0x1A" gives the 0
// before the x. Values one past either end of the range stay at that end.
TEST(TextValueTest, IntValueReadsLeadingSpaceSignAndDigitsAndSaturates) {
    struct Case {
        const char* text;
        long long value;
    } cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  42", 42},
        {"\t\n\r -7x", -7},
        {"+3", 3},
        {"-", 0},
        {"- 3", 0},
        {"+-3", 0},
        {"3.9", 3},
        {"007", 7},
        {"0x1A", 0},
        {"\xEF\xBC\x91", 0},  // a full-width digit is not a digit
        {"9223372036854775807", LLONG_MAX},
        {"9223372036854775808", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
        {"-9223372036854775809", LLONG_MIN},
        {"123456789012345678901234567890", LLONG_MAX},
    };
    for (auto& c : cases) EXPECT_EQ(fnd::intValue(c.text), c.value) << '"' << c.text << '"';
}

// 2147483648 still fits in 64 bits, while the row of twenty nines is too large even for that; both
// must end at INT_MAX.
TEST(TextValueTest, IntValue32SaturatesToTheIntRange) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"100012", 100012},
        {"99999999999999999999", INT_MAX},
        {"12abc", 12},
        {"abc", 0},
    };
    for (auto& c : cases) EXPECT_EQ(fnd::intValue32(c.text), c.value) << '"' << c.text << '"';
}

// An exponent without digits is ignored, so "1e+" is 1, while " -2.25e2x" is -2.25 times 100 with
// the x left over. A point needs a digit on at least one side.
TEST(TextValueTest, FloatValueReadsANumberPrefix) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1.5", 1.5},
        {" -2.25e2x", -225},
        {".5", 0.5},
        {"5.", 5},
        {"1e", 1},
        {"1e+", 1},
        {"2E3", 2000},
        {"abc", 0},
        {".", 0},
        {"+.e3", 0},
        {"", 0},
        {"12abc", 12},
        {"3,5", 3},
        {"-0.0", 0},
        {"1e-400", 0},
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
    };
    // Compares exactly, without a tolerance. Because -0.0 equals 0, that row says nothing about
    // the sign of the result.
    for (auto& c : cases) EXPECT_EQ(fnd::floatValue(c.text), c.value) << '"' << c.text << '"';
}

// Space, a sign and zeros are passed over before the deciding character: " 007" is decided by its
// 7, while "000" runs out and is false.
TEST(TextValueTest, BoolValueLooksAtTheFirstMeaningfulCharacter) {
    struct Case {
        const char* text;
        bool value;
    } cases[] = {
        {"YES", true},  {"yes", true},  {"true", true},   {"T", true},  {"1", true},
        {" 007", true}, {"-1", true},   {"NO", false},    {"0", false}, {"000", false},
        {"", false},    {"old", false}, {"false", false},
    };
    for (auto& c : cases) EXPECT_EQ(fnd::boolValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextValueTest, FormatWritesPrintfStyle) {
    EXPECT_EQ(fnd::format("%d", 42), "42");
    EXPECT_EQ(fnd::format("%d", -7), "-7");
    EXPECT_EQ(fnd::format("%f", 1.5), "1.500000");
    EXPECT_EQ(fnd::format("%.2f", 3.14159), "3.14");
    EXPECT_EQ(fnd::format("%s%s", "第", "一章"), "第一章");
    EXPECT_EQ(fnd::format("%s", ""), "");
    // The result is 1002 characters long and must come back whole, not cut to some fixed buffer
    // size.
    std::string longText(1000, 'x');
    EXPECT_EQ(fnd::format("[%s]", longText.c_str()), "[" + longText + "]");
}

}  // namespace
