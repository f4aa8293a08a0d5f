// The leading-number value of vbVal and the reading of vbStrConv codes.
#include "util/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "core/text.h"

namespace tav {
namespace conversions {
namespace {

// Checks two readers of loosely written numbers. vbVal takes the number at the start of a text and
// ignores what follows, giving a Double, or an Empty value on overflow. str_conv_plan reads a
// conversion code from text and splits it into character conversions and a code page direction, or
// gives nothing when the code is not acceptable. Each has its own table, and rows are printed by
// their input text.
struct ValCase {
    const char16_t* text;
    bool empty;  // overflow: an Empty variant
    double value;
};
void PrintTo(const ValCase& c, std::ostream* os) { *os << u16_to_utf8(c.text); }

class VbVal : public testing::TestWithParam<ValCase> {};

TEST_P(VbVal, ReadsTheLeadingNumber) {
    const ValCase& c = GetParam();
    const Value v = vbVal(c.text);
    if (c.empty) {
        EXPECT_TRUE(v.is_empty()) << u16_to_utf8(c.text);
        // An Empty value holds no double, so the checks below do not apply.
        return;
    }
    ASSERT_EQ(v.kind(), Value::Kind::Double) << u16_to_utf8(c.text);
    EXPECT_EQ(v.raw_double(), c.value) << u16_to_utf8(c.text);
    // -0 equals 0 in a comparison, so EXPECT_EQ cannot tell them apart; the sign bit has to be
    // checked as well for inputs such as "-0".
    if (c.value == 0) {
        EXPECT_FALSE(std::signbit(v.raw_double())) << u16_to_utf8(c.text) << " gives -0";
    }
}

// Blanks are skipped even between digits, so "1 2 3" gives 123, while a comma ends the number. D
// works as an exponent mark like E, and an exponent without digits is ignored. Four hex digits are
// read as a signed 16-bit number, so &HFFFF is -1, but &H10000 is 65536. Too small a number
// becomes 0, not Empty.
INSTANTIATE_TEST_SUITE_P(
    Table, VbVal,
    testing::Values(ValCase{u"12abc", false, 12}, ValCase{u"1 2 3", false, 123}, ValCase{u"&HFF", false, 255},
                    ValCase{u"abc", false, 0}, ValCase{u"1,5", false, 1}, ValCase{u"", false, 0},
                    ValCase{u" \t\n-3.5e2xyz", false, -350}, ValCase{u"1D3", false, 1000},
                    ValCase{u"2.5.1", false, 2.5}, ValCase{u".5", false, 0.5}, ValCase{u"7e", false, 7},
                    ValCase{u"&O17", false, 15}, ValCase{u"&HFFFF", false, -1}, ValCase{u"&H10000", false, 65536},
                    ValCase{u"-0", false, 0}, ValCase{u"1E-400", false, 0},
                    ValCase{u"1.7976931348623157E+308", false, 1.7976931348623157e308},
                    // Too large for a double, or for the 32 bits of a prefixed literal.
                    ValCase{u"1E+309", true, 0}, ValCase{u"-1E400", true, 0}, ValCase{u"&H100000000", true, 0}));

struct ConvCase {
    const char16_t* conversion;
    bool valid;
    // The code without its code page bits: 129 is 128 + 1, which leaves 1 here.
    int32_t characters;
    StrConvPlan::CodePage code_page;
};
void PrintTo(const ConvCase& c, std::ostream* os) { *os << u16_to_utf8(c.conversion); }

class StrConvCode : public testing::TestWithParam<ConvCase> {};

TEST_P(StrConvCode, AcceptsCompatibleSumsOnly) {
    const ConvCase& c = GetParam();
    const std::optional<StrConvPlan> plan = str_conv_plan(c.conversion);
    ASSERT_EQ(plan.has_value(), c.valid) << u16_to_utf8(c.conversion);
    // A refused code has no plan to look into; the assertion above has already confirmed that this
    // was expected.
    if (!plan) return;
    EXPECT_EQ(plan->characters, c.characters) << u16_to_utf8(c.conversion);
    EXPECT_EQ(plan->code_page, c.code_page) << u16_to_utf8(c.conversion);
}

using CP = StrConvPlan::CodePage;
// Codes are sums of bits: 20 is 16 + 4 and 41 is 32 + 8 + 1. Sums are refused when two bits
// contradict each other, as in 12 = 8 + 4, 48 = 32 + 16 and 192 = 128 + 64. Code 0 is valid and
// converts nothing, which differs from text without a number.
INSTANTIATE_TEST_SUITE_P(
    Table, StrConvCode,
    testing::Values(ConvCase{u"1", true, 1, CP::None}, ConvCase{u"2", true, 2, CP::None},
                    ConvCase{u"3", true, 3, CP::None}, ConvCase{u"4", true, 4, CP::None},
                    ConvCase{u"8", true, 8, CP::None}, ConvCase{u"16", true, 16, CP::None},
                    ConvCase{u"32", true, 32, CP::None}, ConvCase{u"20", true, 20, CP::None},   // wide katakana
                    ConvCase{u"41", true, 41, CP::None},                                         // upper narrow hiragana
                    ConvCase{u"64", true, 0, CP::ToUnicode}, ConvCase{u"129", true, 1, CP::FromUnicode},
                    ConvCase{u"0", true, 0, CP::None}, ConvCase{u" 4 ", true, 4, CP::None},
                    ConvCase{u"4.5", true, 4, CP::None},  // rounded half to even
                    ConvCase{u"&H14", true, 20, CP::None},
                    // Contradicting codes, unknown bits, negatives, no number.
                    ConvCase{u"12", false, 0, CP::None}, ConvCase{u"48", false, 0, CP::None},
                    ConvCase{u"192", false, 0, CP::None}, ConvCase{u"256", false, 0, CP::None},
                    ConvCase{u"-1", false, 0, CP::None}, ConvCase{u"x", false, 0, CP::None},
                    ConvCase{u"", false, 0, CP::None}, ConvCase{u"1E10", false, 0, CP::None}));

}  // namespace
}  // namespace conversions
}  // namespace tav
