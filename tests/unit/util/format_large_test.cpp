// Formatting of numbers with very long integer parts through a fifteen-digit stand-in.
#include <gtest/gtest.h>

#include "core/text.h"
#include "util/format_large.h"

namespace tav::format_large {
namespace {

std::string u8(const std::u16string& s) { return u16_to_utf8(s); }

TEST(FormatLarge, StandInKeepsFifteenDigitsAndCountsTheRest) {
    struct Case {
        double x;
        double value;
        int extra;
    } const cases[] = {
        {1e300, 100000000000000.0, 286},
        {-2.5e200, -250000000000000.0, 186},
        {1.23456789012345678e160, 123456789012346.0, 146},
        {1e150, 100000000000000.0, 136},
    };
    for (const auto& c : cases) {
        const auto s = stand_in(c.x);
        ASSERT_TRUE(s) << c.x;
        EXPECT_EQ(s->value, c.value) << c.x;
        EXPECT_EQ(s->extra_zeros, c.extra) << c.x;
    }
    EXPECT_FALSE(stand_in(9.9e149));
    EXPECT_FALSE(stand_in(1.0 / 0.0));
}

TEST(FormatLarge, WidenAppendsZerosAndRegroups) {
    // Input without separators gets none, although one is passed.
    EXPECT_EQ(u8(*widen(u"100000000000000", 3, u',')), "100000000000000000");
    // The zeros go in before the decimal point, and the whole integer part is then grouped anew,
    // so the first group shrinks from 250 to 25.
    EXPECT_EQ(u8(*widen(u"-250,000,000,000,000.00", 2, u',')), "-25,000,000,000,000,000.00");
    EXPECT_EQ(u8(*widen(u"¥123,456,789,012,346", 1, u',')), "¥1,234,567,890,123,460");
    // The point in "No." comes before the digits and so does not count as a decimal point.
    EXPECT_EQ(u8(*widen(u"No.5 units", 2, u',')), "No.500 units");
    EXPECT_FALSE(widen(u"no digits", 2, u','));
}

TEST(FormatLarge, OnlyDigitFormatsWithoutExponentAreServed) {
    EXPECT_EQ(u8(*digit_format(u"0")), "0");
    EXPECT_EQ(u8(*digit_format(u"#,##0.00;(#,##0.00)")), "#,##0.00;(#,##0.00)");
    EXPECT_EQ(u8(*digit_format(u"standard")), "#,##0.00");
    EXPECT_EQ(u8(*digit_format(u"\"E+\"0")), "\"E+\"0");  // quoted, not an exponent
    EXPECT_FALSE(digit_format(u"0.00E+00"));
    EXPECT_FALSE(digit_format(u"Scientific"));
    EXPECT_FALSE(digit_format(u"@"));
    EXPECT_FALSE(digit_format(u"Yes/No"));
    EXPECT_TRUE(unserved(u"currency"));
    EXPECT_FALSE(unserved(u"Standard"));
}

}  // namespace
}  // namespace tav::format_large
