// Decimal arithmetic: exact results rounded half to even to 28 places and 96 bits.
#include "core/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "core/text.h"
#include "core/value_convert.h"

namespace tav {

// Checks a decimal type made of a 96-bit magnitude, a sign and a count of decimal places from 0 to
// 28. Expected values are built directly from their bits, so the arithmetic and parsing are not
// tested against themselves. Failures are script-host errors: the tests pass a lambda to error_of,
// which turns a thrown error into its number, and compare the result only when no error was
// expected. Further tests cover text output, conversion to and from double, and comparison.
void PrintTo(const Decimal& d, std::ostream* os) {
    *os << u16_to_utf8(decimal_to_text(d)) << " (scale " << int(d.scale) << (d.negative ? ", negative" : "")
        << ")";
}

namespace {

// Magnitude hi:mid:lo (32 bits each), as the platform's headers lay it out.
Decimal D(uint32_t hi, uint32_t mid, uint32_t lo, int scale, bool negative = false) {
    Decimal d;
    d.hi = hi;
    // The type keeps the lower 64 bits in one field. The cast must come before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    d.lo = (static_cast<uint64_t>(mid) << 32) | lo;
    d.scale = static_cast<uint8_t>(scale);
    d.negative = negative;
    return d;
}
Decimal D(uint64_t lo, int scale = 0, bool negative = false) {
    // Takes at most three arguments while the other overload needs at least four, so the number of
    // arguments decides which one is called.
    return D(0, static_cast<uint32_t>(lo >> 32), static_cast<uint32_t>(lo), scale, negative);
}

const Decimal kMax = D(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0);  // 2^96 - 1

// The script-host error number that f throws, or 0.
template <class F>
int error_of(F&& f) {
    // Catches ScriptError alone; any other exception passes through and fails the test.
    try {
        f();
    } catch (const ScriptError& e) {
        return e.number();
    }
    return 0;
}

TEST(DecimalConstants, PiAndItsConversionFactors) {
    const Decimal pi = decimal_parse(u"3.1415926535897932384626433833");
    const Decimal pi_by_180 = decimal_divide(pi, decimal_from_int(180));
    const Decimal v180_by_pi = decimal_divide(decimal_from_int(180), pi);
    EXPECT_EQ(decimal_to_text(pi), u"3.1415926535897932384626433833");
    // Exact quotients ...76|85 and ...813|73, rounded at the last place that fits.
    EXPECT_EQ(decimal_to_text(pi_by_180), u"0.0174532925199432957692369077");
    EXPECT_EQ(decimal_to_text(v180_by_pi), u"57.295779513082320876798154814");
    // The same value as raw bits. At 28 places the magnitude is about 3.14e28, below the limit of
    // about 7.92e28, so all 29 digits fit.
    EXPECT_EQ(pi, D(1703060790u, 798325178935697193ull >> 32, 798325178935697193ull & 0xFFFFFFFF, 28));
    EXPECT_EQ(pi_by_180.scale, 28);
    EXPECT_EQ(v180_by_pi.scale, 27);  // 29 digits: a 28th place would not fit in 96 bits
    EXPECT_EQ(decimal_to_double(pi), 3.141592653589793);
}

enum class Op { Add, Sub, Mul, Div };

struct ArithmeticCase {
    const char* what;
    Op op;
    Decimal a, b;
    // Left at its default in the rows that expect an error, where it is not compared.
    Decimal expected;
    // 6 is overflow and 11 is division by zero.
    int error;  // expected script-host error, 0 for a result
};
void PrintTo(const ArithmeticCase& c, std::ostream* os) { *os << c.what; }

class DecimalArithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(DecimalArithmetic, GivesTheRoundedExactResult) {
    const ArithmeticCase& c = GetParam();
    Decimal got;
    // If the operation throws, got keeps its default value, which is why the result is checked
    // only for rows without an error.
    const int error = error_of([&] {
        switch (c.op) {
        case Op::Add: got = decimal_add(c.a, c.b); break;
        case Op::Sub: got = decimal_subtract(c.a, c.b); break;
        case Op::Mul: got = decimal_multiply(c.a, c.b); break;
        case Op::Div: got = decimal_divide(c.a, c.b); break;
        }
    });
    EXPECT_EQ(error, c.error) << c.what;
    if (c.error == 0) {
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// Places are given up before overflow is reported. kMax / 10 plus 0.1 would need the magnitude
// 2^96 at one place, so it is rounded to an integer, ending in 9A. Adding 0.123456 to kMax rounds
// back to kMax, but adding 1.23456 rounds to kMax + 1 and overflows. Ties go to the even digit:
// 5e-28 times 0.1 is half of the last place and gives 0, 15e-28 times 0.1 gives 2e-28. Division
// does the same with 1 / 2e28 and 3 / 2e28. Zero divided by zero is error 11 as well.
INSTANTIATE_TEST_SUITE_P(
    Table, DecimalArithmetic,
    testing::Values(
        ArithmeticCase{"sum keeps the larger scale", Op::Add, D(100, 2), D(1), D(200, 2), 0},
        ArithmeticCase{"opposite signs cancel to plain zero", Op::Add, D(1), D(1, 0, true), D(0), 0},
        ArithmeticCase{"sum beyond 96 bits", Op::Add, kMax, D(1), {}, 6},
        ArithmeticCase{"sum that fits after losing its place", Op::Add, D(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 1),
                       D(1, 1), D(0x19999999, 0x99999999, 0x9999999A, 0), 0},
        ArithmeticCase{"-123.456 + max rounds to the integer", Op::Add, D(123456, 3, true), kMax,
                       D(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFF84, 0), 0},
        ArithmeticCase{"123.456 + max", Op::Add, D(123456, 3), kMax, {}, 6},
        ArithmeticCase{"1.23456 + max rounds up past 96 bits", Op::Add, D(123456, 5), kMax, {}, 6},
        ArithmeticCase{"0.123456 + max rounds down", Op::Add, D(123456, 6), kMax, kMax, 0},
        ArithmeticCase{"-123.456 + max/10 keeps one place", Op::Add, D(123456, 3, true),
                       D(0x19999999, 0x99999999, 0x99999999, 0), D(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFB27, 1), 0},
        ArithmeticCase{"difference", Op::Sub, D(0), D(1), D(1, 0, true), 0},
        ArithmeticCase{"minus a negative", Op::Sub, D(1), D(1, 0, true), D(2), 0},

        ArithmeticCase{"product keeps the sum of the scales", Op::Mul, D(5, 4), D(2, 3), D(10, 7), 0},
        ArithmeticCase{"signs", Op::Mul, D(2, 0, true), D(2), D(4, 0, true), 0},
        ArithmeticCase{"near the limit", Op::Mul, D(0xFFFFFFFFFFFFFFFFull), D(2000000000),
                       D(1999999999, 0xFFFFFFFF, 0x88CA6C00, 0), 0},
        ArithmeticCase{"beyond the limit", Op::Mul, D(0xFFFFFFFFFFFFFFFFull), D(20000000000ull), {}, 6},
        ArithmeticCase{"beyond the limit until the scale is given up", Op::Mul, D(0xFFFFFFFFFFFFFFFFull, 1),
                       D(20000000000ull), D(1999999999, 0xFFFFFFFF, 0x88CA6C00, 0), 0},
        ArithmeticCase{"places given up to fit", Op::Mul, D(0xFFFFFFFFFFFFFFFFull, 2), D(40000000001ull),
                       D(0xee6b2800, 0x19999998, 0xab2e719a, 1), 0},
        ArithmeticCase{"tie at the 29th place rounds to even 0", Op::Mul, D(5, 28), D(1, 1), D(0, 28), 0},
        ArithmeticCase{"tie at the 29th place rounds to even 2", Op::Mul, D(15, 28), D(1, 1), D(2, 28), 0},

        ArithmeticCase{"exact quotient at the natural scale", Op::Div, D(45, 1), D(9), D(5, 1), 0},
        ArithmeticCase{"exact quotient of equal scales", Op::Div, D(45, 1), D(9, 1), D(5), 0},
        ArithmeticCase{"divisor with places", Op::Div, D(45), D(9, 1), D(50), 0},
        ArithmeticCase{"quotient needs places", Op::Div, D(1), D(4), D(25, 2), 0},
        ArithmeticCase{"1/3 to 28 places", Op::Div, D(1), D(3), D(180700362, 0x14b700cb, 0x05555555, 28), 0},
        ArithmeticCase{"2/3 rounds up", Op::Div, D(2), D(3), D(361400724, 0x296e0196, 0x0aaaaaab, 28), 0},
        ArithmeticCase{"1/0.3 has 29 digits", Op::Div, D(1), D(3, 1), D(1807003620, 0xcf2607ee, 0x35555555, 28),
                       0},
        ArithmeticCase{"exact quotient far below 1", Op::Div, D(1), D(10000000000000000000ull), D(1, 19), 0},
        ArithmeticCase{"quotient tie at the last place", Op::Div, D(1), D(0x409F9CBC, 0x7C4A04C2, 0x20000000, 0) /* 2e28 */,
                       D(0, 28), 0},
        ArithmeticCase{"quotient tie at the last place, odd", Op::Div, D(3), D(0x409F9CBC, 0x7C4A04C2, 0x20000000, 0),
                       D(2, 28), 0},
        ArithmeticCase{"negative quotient", Op::Div, D(45, 0, true), D(9), D(5, 0, true), 0},
        ArithmeticCase{"quotient beyond 96 bits", Op::Div, kMax, D(1, 1), {}, 6},
        ArithmeticCase{"division by zero", Op::Div, D(1), D(0), {}, 11},
        ArithmeticCase{"zero by zero", Op::Div, D(0), D(0), {}, 11}));

struct ParseCase {
    const char16_t* text;
    Decimal expected;
    // 6 for a number too large, 13 for text that is not a number, 0 for success.
    int error;
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << u16_to_utf8(c.text); }

class DecimalParse : public testing::TestWithParam<ParseCase> {};

TEST_P(DecimalParse, ReadsTheNumber) {
    const ParseCase& c = GetParam();
    Decimal got;
    // The parse runs inside the lambda so that a thrown error becomes a number to compare, for
    // good and bad texts alike.
    EXPECT_EQ(error_of([&] { got = decimal_parse(c.text); }), c.error) << u16_to_utf8(c.text);
    if (c.error == 0) {
        EXPECT_EQ(got, c.expected) << u16_to_utf8(c.text);
    }
}

// Unlike vbVal, the whole text must be a number: blanks around it are allowed, but "12abc" and
// "1e" are error 13. Both e and d mark an exponent, so "1.5d-2" is 0.015. Digits beyond the 28th
// place are rounded, with half of the last place going to 0 and one and a half to 2. A number too
// small becomes 0, whereas one above kMax is error 6.
INSTANTIATE_TEST_SUITE_P(
    Table, DecimalParse,
    testing::Values(ParseCase{u"0.5", D(5, 1), 0}, ParseCase{u"-1", D(1, 0, true), 0},
                    ParseCase{u"4294967296.0", D(4294967296ull), 0}, ParseCase{u" 12.50 ", D(125, 1), 0},
                    ParseCase{u"+.25", D(25, 2), 0}, ParseCase{u"1E3", D(1000), 0},
                    ParseCase{u"1.5d-2", D(15, 3), 0}, ParseCase{u"-0", D(0), 0},
                    ParseCase{u"79228162514264337593543950335", kMax, 0},
                    ParseCase{u"79228162514264337593543950336", {}, 6}, ParseCase{u"1E29", {}, 6},
                    // 30 digits: rounding the 28th place up would reach 2^96, so 27 places.
                    ParseCase{u"7.92281625142643375935439503355", D(0x19999999, 0x99999999, 0x9999999A, 27), 0},
                    ParseCase{u"3.14159265358979323846264338327950288419716939937510",
                              D(1703060790u, 798325178935697193ull >> 32, 798325178935697193ull & 0xFFFFFFFF, 28), 0},
                    ParseCase{u"0.00000000000000000000000000005", D(0), 0},
                    ParseCase{u"0.00000000000000000000000000015", D(2, 28), 0},
                    // A tie only within the first 40 digits; the 1 far behind breaks it upwards.
                    ParseCase{u"0.0000000000000000000000000000500000000000000000000000000000001", D(1, 28), 0},
                    ParseCase{u"1E-400", D(0), 0}, ParseCase{u"", {}, 13}, ParseCase{u"abc", {}, 13},
                    ParseCase{u"1e", {}, 13}, ParseCase{u"1.2.3", {}, 13}, ParseCase{u".", {}, 13},
                    ParseCase{u"12abc", {}, 13}));

// A zero is written as plain 0 whatever its scale or sign. D(10, 7) is 0.0000010 and loses its
// last zero, and small values are written out without an exponent.
TEST(DecimalText, WritesDigitsWithoutTrailingZeros) {
    EXPECT_EQ(decimal_to_text(D(0)), u"0");
    EXPECT_EQ(decimal_to_text(D(0, 2)), u"0");
    EXPECT_EQ(decimal_to_text(D(0, 0, true)), u"0");
    EXPECT_EQ(decimal_to_text(D(10, 7)), u"0.000001");
    EXPECT_EQ(decimal_to_text(D(9000, 7)), u"0.0009");
    EXPECT_EQ(decimal_to_text(D(150, 2, true)), u"-1.5");
    EXPECT_EQ(decimal_to_text(D(1000, 3)), u"1");
    EXPECT_EQ(decimal_to_text(kMax), u"79228162514264337593543950335");
    Decimal small = kMax;
    // Same digits as kMax, with the point moved 28 places to the left.
    small.scale = 28;
    EXPECT_EQ(decimal_to_text(small), u"7.9228162514264337593543950335");
}

TEST(DecimalDouble, ConvertsToTheNearestDouble) {
    EXPECT_EQ(decimal_to_double(D(1, 28)), 1e-28);
    EXPECT_EQ(decimal_to_double(D(15, 1, true)), -1.5);
    // 2^96 - 1 needs 96 significant bits and a double has 53, so both sides round to 2^96.
    EXPECT_EQ(decimal_to_double(kMax), 79228162514264337593543950335.0);
    EXPECT_EQ(decimal_to_double(decimal_parse(u"57.295779513082320876798154814")), 57.29577951308232);
    EXPECT_EQ(decimal_to_double(decimal_parse(u"0.1")), 0.1);
}

// The double's binary value is taken, not its shortest text, so 0.1 shows the digits after the
// 17th place that a double really holds. The result is then rounded to 28 places, which turns
// 1e-30 into 0, and -0.0 becomes a zero without a sign.
TEST(DecimalDouble, ConvertsFromTheDoublesExactValue) {
    EXPECT_EQ(decimal_from_double(0.5), D(5, 1));
    EXPECT_EQ(decimal_from_double(90), D(90));
    EXPECT_EQ(decimal_from_double(-0.25), D(25, 2, true));
    EXPECT_EQ(decimal_from_double(1e20), D(0x5, 0x6BC75E2D, 0x63100000, 0));
    EXPECT_EQ(decimal_to_text(decimal_from_double(0.1)), u"0.1000000000000000055511151231");
    EXPECT_EQ(decimal_to_text(decimal_from_double(3.141592653589793)), u"3.1415926535897931159979634685");
    EXPECT_EQ(decimal_from_double(1e-30), D(0));
    EXPECT_EQ(decimal_from_double(-0.0), D(0));
    const double inf = std::numeric_limits<double>::infinity();
    // This is 2^96, the first value that no longer fits, and also what kMax becomes as a double,
    // so kMax cannot make the trip to double and back. Infinity and NaN report the same overflow.
    EXPECT_EQ(error_of([] { decimal_from_double(79228162514264337593543950336.0); }), 6);
    EXPECT_EQ(error_of([&] { decimal_from_double(-inf); }), 6);
    EXPECT_EQ(error_of([] { decimal_from_double(std::nan("")); }), 6);
    // Every double converts back to itself.
    for (double x : {1.0 / 3, 123456.789, 7.9e28, 2.5e-10, 1e-28, 6.02214076e23})
        EXPECT_EQ(decimal_to_double(decimal_from_double(x)), x) << x;
}

// Gives -1, 0 or 1 by value, so 1.50 equals 1.5 and a negative zero equals 0.000. For negative
// numbers the larger magnitude is the smaller value: -1 is above -2.
TEST(DecimalCompare, ComparesValues) {
    EXPECT_EQ(decimal_compare(D(150, 2), D(15, 1)), 0);
    EXPECT_EQ(decimal_compare(D(0, 0, true), D(0, 3)), 0);
    EXPECT_EQ(decimal_compare(D(1, 0, true), D(0)), -1);
    EXPECT_EQ(decimal_compare(D(1, 0, true), D(2, 0, true)), 1);
    // Bringing both to three places would multiply kMax by 1000 and leave 96 bits, so the
    // comparison has to cope with wider numbers.
    EXPECT_EQ(decimal_compare(D(123456, 3), kMax), -1);
    Decimal small = kMax;
    small.scale = 28;
    // small is about 7.92, between 7 and 8. Written with 28 places, 8 would have the magnitude
    // 8e28, which is already above kMax.
    EXPECT_EQ(decimal_compare(small, D(8)), -1);
    EXPECT_EQ(decimal_compare(small, D(7)), 1);
}

}  // namespace
}  // namespace tav
