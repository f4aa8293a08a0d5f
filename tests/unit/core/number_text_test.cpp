/*
 * Checks both directions between numbers and script text, then the typed conversions built around
 * them. Tables of literal cases go through format_number_ascii and leading_number, and the results
 * are compared exactly, with no tolerance. The last test covers the stricter value conversions,
 * which raise a ScriptError with a number where the lenient reader would stop early or give zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "core/value_convert.h"

namespace tav {
namespace {

struct FormatCase {
    double value;
    const char* text;
};

// At most 15 significant digits are kept, so 0.1 + 0.2 prints as 0.3 instead of showing its binary
// error. Plain notation holds up to 999999999999999 and down to 0.0001; 1E+15 and 1E-05 switch to
// an exponent of at least two digits. Negative zero loses its sign.
TEST(NumberText, GeneralTextForm) {
    const FormatCase cases[] = {
        {0.5, "0.5"},
        {100, "100"},
        {0.00001, "1E-05"},
        {0.0001, "0.0001"},
        {1E+15, "1E+15"},
        {999999999999999, "999999999999999"},
        {-2.25, "-2.25"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789.123456789, "123456789.123457"},
        {1.5E+300, "1.5E+300"},
        {-1.25E-100, "-1.25E-100"},
        {12345678901234567890.0, "1.23456789012346E+19"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_number_ascii(c.value), c.text) << c.text;
}

struct LeadingCase {
    const char16_t* text;
    double value;
};

// Skipped blanks do not separate digits, so "  4 5 . 5 E 1" reads as 45.5E1, which is 455.
TEST(NumberText, LeadingNumberValue) {
    const LeadingCase cases[] = {
        {u"12abc", 12},       {u"1 2 3", 123},    {u"&HFF", 255},      {u"&hff", 255},
        {u"&O17", 15},        {u"&HFFFF", -1},    {u"&H10000", 65536}, {u"abc", 0},
        {u"1,5", 1},          {u" \t\n-2.5", -2.5}, {u"1.2.3", 1.2},   {u"3E2", 300},
        {u"3D-2", 0.03},      {u"3E", 3},         {u"3Ex", 3},         {u".5", 0.5},
        {u"-", 0},            {u"", 0},           {u"+7", 7},          {u"  4 5 . 5 E 1", 455},
        {u"1e+3kg", 1000},    {u"&", 0},          {u"&Hz", 0},
        // Only blanks, tabs and line feeds are skipped: a carriage return ends the number.
        {u"5\r12", 5},        {u"5\n12", 512},   {u"\r5", 0},         {u"5\r\n12", 5},
        {u"&H1\r2", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(leading_number(c.text), c.value) << std::string(c.text, c.text + 3).c_str();
    // A number too large for the result gives an empty optional, not infinity or a wrapped value;
    // &H1FFFFFFFF needs 33 bits.
    EXPECT_FALSE(leading_number_checked(u"1E999").has_value());
    EXPECT_FALSE(leading_number_checked(u"&H1FFFFFFFF").has_value());
}

TEST(ValueConvert, ScriptConversionRules) {
    // Halves round to the even neighbour: 2.5 goes down to 2 and 3.5 goes up to 4.
    EXPECT_EQ(to_int32(Value::real(2.5)), 2);
    EXPECT_EQ(to_int32(Value::real(3.5)), 4);
    EXPECT_EQ(to_int32(Value::text(u" 12 ")), 12);
    EXPECT_EQ(to_double(Value::boolean(true)), -1);
    EXPECT_EQ(to_text(Value::boolean(false)), u"False");
    // A single must be formatted at its own precision; widened to double, 0.1f would show
    // 0.100000001490116.
    EXPECT_EQ(to_text(Value::single(0.1f)), u"0.1");
    EXPECT_EQ(to_text(Value::real(0.1)), u"0.1");
    EXPECT_EQ(to_text(Value()), u"");
    EXPECT_TRUE(to_bool(Value::text(u"TRUE")));
    // Unlike leading_number, the whole text must be a number, so "12abc" and "" are type errors
    // here.
    const Value bad[] = {Value::text(u"12abc"), Value::text(u""), Value::list({})};
    for (const auto& v : bad) {
        try {
            to_double(v);
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.number(), 13);
        }
    }
    try {
        to_int32(Value::real(3e9));
        ADD_FAILURE() << "no overflow";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

}  // namespace
}  // namespace tav
