// Plane geometry of the Calc members and Pt.
#include "util/geometry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>

#include "core/decimal.h"
#include "core/text.h"

namespace tav {
namespace geometry {
namespace {

const double kPi = 3.141592653589793;
// NaN differs from itself under ==, so the marker has to be detected with std::isnan, as
// equal_zero does.
const double kMissing = std::nan("");  // marks "argument omitted" in the tables

// Members are initialised in the order of declaration, so pi has to stay first: both quotients are
// computed from it.
struct Constants {
    Decimal pi = decimal_parse(u"3.1415926535897932384626433833");
    Decimal pi_by_180 = decimal_divide(pi, decimal_from_int(180));
    Decimal v180_by_pi = decimal_divide(decimal_from_int(180), pi);
};
// Built on the first call and shared by the tests after that, so no decimal arithmetic runs during
// static initialisation of this file.
const Constants& constants() {
    static const Constants c;
    return c;
}

Value equal_zero(double tolerance) { return std::isnan(tolerance) ? Value::missing() : Value::real(tolerance); }

TEST(Pi, IsTheDoubleOfTheDecimalConstant) { EXPECT_EQ(PI(constants().pi), kPi); }

struct ScaleCase {
    double in;
    double expected;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the input in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.in; }

class DegToRad : public testing::TestWithParam<ScaleCase> {};
TEST_P(DegToRad, MultipliesByTheDecimalFactor) {
    const double got = CalcDegToRad(GetParam().in, constants().pi_by_180);
    // Zero is compared exactly because it also stands for an input the decimal cannot hold; the
    // other results may differ by 4 units in the last place, which EXPECT_DOUBLE_EQ allows.
    if (GetParam().expected == 0) EXPECT_EQ(got, 0) << GetParam().in;
    else EXPECT_DOUBLE_EQ(got, GetParam().expected) << GetParam().in;
}
INSTANTIATE_TEST_SUITE_P(Table, DegToRad,
                         testing::Values(ScaleCase{90, kPi / 2}, ScaleCase{-360, -2 * kPi}, ScaleCase{0, 0},
                                         // The decimal brings 7.9E+28 into range; 1E+29 is beyond it.
                                         ScaleCase{7.9e28, 7.9e28 * kPi / 180}, ScaleCase{1e29, 0},
                                         ScaleCase{-1e29, 0}));

TEST(DegToRad, IsExactWhereTheDecimalIs) {
    // 180 times the rounded quotient pi / 180 has to come back as the very double kPi, so equality
    // is exact here, unlike in the table.
    EXPECT_EQ(CalcDegToRad(180, constants().pi_by_180), kPi);
    EXPECT_EQ(CalcDegToRad(90, constants().pi_by_180), kPi / 2);
    // The product keeps 28 places only.
    EXPECT_EQ(CalcDegToRad(1e-20, constants().pi_by_180), 1.745329e-22);
}

class RadToDeg : public testing::TestWithParam<ScaleCase> {};
TEST_P(RadToDeg, MultipliesByTheDecimalFactor) {
    const double got = CalcRadToDeg(GetParam().in, constants().v180_by_pi);
    if (GetParam().expected == 0) EXPECT_EQ(got, 0) << GetParam().in;
    else EXPECT_DOUBLE_EQ(got, GetParam().expected) << GetParam().in;
}
INSTANTIATE_TEST_SUITE_P(Table, RadToDeg,
                         testing::Values(ScaleCase{kPi, 180}, ScaleCase{kPi / 2, 90}, ScaleCase{-kPi / 4, -45},
                                         ScaleCase{1.3e27, 1.3e27 * 180 / kPi},
                                         // 1.4E+27 * 57.3 is beyond the decimal.
                                         ScaleCase{1.4e27, 0}));

TEST(RadToDeg, GivesWholeDegreesForMultiplesOfPi) {
    // The double's full value goes into the product, so pi comes back as 180 exactly.
    EXPECT_EQ(CalcRadToDeg(kPi, constants().v180_by_pi), 180);
    EXPECT_EQ(CalcRadToDeg(2 * kPi, constants().v180_by_pi), 360);
}

TEST(Dist, IsTheLengthOfTheDifference) {
    EXPECT_EQ(CalcDist(0, 0, 3, 4), 5);
    EXPECT_EQ(CalcDist(1, 2, -2, -2), 5);
    EXPECT_EQ(CalcDist(7, 7, 7, 7), 0);
    // Squares beyond a double, or below its smallest normal number, still give the length.
    EXPECT_DOUBLE_EQ(CalcDist(-1e200, 0, 1e200, 0), 2e200);
    // Squaring 3e-200 directly would give 9e-400, which underflows to 0, so the length cannot come
    // from a plain sum of squares.
    EXPECT_DOUBLE_EQ(CalcDist(0, 0, 3e-200, 4e-200), 5e-200);
    // A length beyond a double is no number: 0.
    EXPECT_EQ(CalcDist(-DBL_MAX, 0, DBL_MAX, 0), 0);
}

struct AngleCase {
    double x1, y1, x2, y2;
    double radians;  // expected, within 1e-15
    double degrees;  // expected, within 1e-12
};
void PrintTo(const AngleCase& c, std::ostream* os) {
    *os << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
}

class Angle : public testing::TestWithParam<AngleCase> {};

TEST_P(Angle, IsCounterClockwiseFromTheXAxis) {
    const AngleCase& c = GetParam();
    const double r = CalcAngle(c.x1, c.y1, c.x2, c.y2, false, constants().v180_by_pi);
    const double d = CalcAngle(c.x1, c.y1, c.x2, c.y2, true, constants().v180_by_pi);
    EXPECT_NEAR(r, c.radians, 1e-15) << c.x2 << "," << c.y2;
    EXPECT_NEAR(d, c.degrees, 1e-12) << c.x2 << "," << c.y2;
    EXPECT_GE(r, 0);
    // The strict bound matters just below the X axis: -1e-20 + 2 * kPi rounds to 2 * kPi itself,
    // which has to be folded to 0.
    EXPECT_LT(r, 2 * kPi);
    EXPECT_GE(d, 0);
    EXPECT_LT(d, 360);
}

// Rows below the X axis add 2 * kPi because std::atan2 returns negative angles there, for example
// -3 * kPi / 4 for (-1, -1), which becomes 5 * kPi / 4.
INSTANTIATE_TEST_SUITE_P(
    Table, Angle,
    testing::Values(
        // Axes and diagonals: every quadrant and both branches of step 3.
        AngleCase{0, 0, 1, 0, 0, 0}, AngleCase{0, 0, 0, 1, kPi / 2, 90}, AngleCase{0, 0, -1, 0, kPi, 180},
        AngleCase{0, 0, 0, -1, 3 * kPi / 2, 270}, AngleCase{0, 0, 1, 1, kPi / 4, 45},
        AngleCase{0, 0, -1, 1, 3 * kPi / 4, 135}, AngleCase{0, 0, -1, -1, 5 * kPi / 4, 225},
        AngleCase{0, 0, 1, -1, 7 * kPi / 4, 315},
        AngleCase{0, 0, 2, 1, std::atan2(1, 2), std::atan2(1, 2) * 180 / kPi},
        AngleCase{0, 0, 1, 2, std::atan2(2, 1), std::atan2(2, 1) * 180 / kPi},
        AngleCase{0, 0, -1, 2, std::atan2(2, -1), std::atan2(2, -1) * 180 / kPi},
        AngleCase{0, 0, -2, 1, std::atan2(1, -2), std::atan2(1, -2) * 180 / kPi},
        AngleCase{0, 0, -2, -1, std::atan2(-1, -2) + 2 * kPi, (std::atan2(-1, -2) + 2 * kPi) * 180 / kPi},
        AngleCase{0, 0, -1, -2, std::atan2(-2, -1) + 2 * kPi, (std::atan2(-2, -1) + 2 * kPi) * 180 / kPi},
        AngleCase{0, 0, 1, -2, std::atan2(-2, 1) + 2 * kPi, (std::atan2(-2, 1) + 2 * kPi) * 180 / kPi},
        AngleCase{0, 0, 2, -1, std::atan2(-1, 2) + 2 * kPi, (std::atan2(-1, 2) + 2 * kPi) * 180 / kPi},
        AngleCase{10, 20, 10, 20, 0, 0},  // a point to itself
        AngleCase{5, 5, 5, 4.5, 3 * kPi / 2, 270},
        // Just below the X axis the angle approaches 2pi; where it rounds to 2pi it is 0.
        AngleCase{0, 0, 1, -1e-20, 0, 0}, AngleCase{0, 0, -1, -1e-20, kPi, 180},
        // A difference beyond a double is no number: 0.
        AngleCase{-DBL_MAX, 0, DBL_MAX, 1, 0, 0}));

TEST(Angle, WholeDegreesOnTheAxesAreExact) {
    const Decimal& f = constants().v180_by_pi;
    // The table accepts errors up to 1e-12 degrees; here the degrees must be whole numbers to the
    // last bit, so a conversion that leaves 90 slightly off fails.
    EXPECT_EQ(CalcAngle(0, 0, 0, 1, true, f), 90);
    EXPECT_EQ(CalcAngle(0, 0, -1, 0, true, f), 180);
    EXPECT_EQ(CalcAngle(0, 0, 0, -1, true, f), 270);
    EXPECT_EQ(CalcAngle(0, 0, 1, 1, true, f), 45);
    EXPECT_EQ(CalcAngle(0, 0, -1, 0, false, f), kPi);
}

TEST(Angle, RoundsTheDifferencesTo15Digits) {
    // 0.3 - 0.1 is 0.19999999999999998 as a double; to 15 digits it is 0.2, so the
    // direction to (0.3, 0.2) is exactly the diagonal.
    EXPECT_EQ(CalcAngle(0.1, 0, 0.3, 0.2, false, constants().v180_by_pi), std::atan(1.0));
    EXPECT_EQ(CalcAngle(0.1, 0, 0.3, 0.2, true, constants().v180_by_pi), 45);
}

TEST(CircumPoint, IsThePointAtTheAngleInDegrees) {
    const Decimal& f = constants().pi_by_180;
    CircumPoint p = CalcCircumPoint(0, 0, 1, 0, f);
    EXPECT_TRUE(p.has_x && p.has_y);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 0);
    p = CalcCircumPoint(1, 2, 2, 90, f);
    // The cosine of the double nearest pi / 2 is about 6e-17 and not 0, so x gets a small
    // tolerance, while the sine rounds to 1 and y = 2 + 2 * 1 is exactly 4.
    EXPECT_NEAR(p.x, 1, 1e-15);
    EXPECT_EQ(p.y, 4);
    p = CalcCircumPoint(0, 0, 10, 225, f);
    EXPECT_NEAR(p.x, -10 / std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(p.y, -10 / std::sqrt(2.0), 1e-14);
}

TEST(CircumPoint, SkipsACoordinateThatFails) {
    const Decimal& f = constants().pi_by_180;
    // An angle beyond the decimal: neither coordinate.
    CircumPoint p = CalcCircumPoint(0, 0, 1, 1e30, f);
    // has_x and has_y are separate because one coordinate can fail by itself; when the angle
    // cannot be converted both are lost.
    EXPECT_FALSE(p.has_x);
    EXPECT_FALSE(p.has_y);
    // X overflows, Y = 0 + DBL_MAX * sin(0) is fine.
    p = CalcCircumPoint(DBL_MAX, 0, DBL_MAX, 0, f);
    EXPECT_FALSE(p.has_x);
    EXPECT_TRUE(p.has_y);
    EXPECT_EQ(p.y, 0);
}

// The first line runs through p1 and p2, the second through q1 and q2; the points also bound the
// segments that decide between results 1 and 2.
struct CrossCase {
    const char* what;
    double p1x, p1y, p2x, p2y, q1x, q1y, q2x, q2y;
    double tolerance;  // kMissing: omitted
    // 1: the intersection lies on both segments, within the tolerance; 2: it lies on the lines but
    // beyond at least one segment; 0: parallel lines or a failed calculation.
    int32_t result;
    // Separates the two meanings of result 0: parallel lines still write the point (0, 0), a
    // failed calculation writes nothing.
    bool written;
    double x, y;
};
void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.what; }

class CrossPointOfLines : public testing::TestWithParam<CrossCase> {};

TEST_P(CrossPointOfLines, FindsTheIntersection) {
    const CrossCase& c = GetParam();
    const CrossPoint got =
        CalcCrossPoint(c.p1x, c.p1y, c.p2x, c.p2y, c.q1x, c.q1y, c.q2x, c.q2y, equal_zero(c.tolerance));
    EXPECT_EQ(got.result, c.result) << c.what;
    EXPECT_EQ(got.written, c.written) << c.what;
    // Without a written point the x and y of a row are fillers, so they are not compared.
    if (c.written) {
        EXPECT_NEAR(got.x, c.x, 1e-12) << c.what;
        EXPECT_NEAR(got.y, c.y, 1e-12) << c.what;
    }
}

// The default tolerance accepts an overshoot of 5e-9 past an end, which 1e-9 refuses. Two
// perpendicular segments of length 1e-4 have a determinant of 1e-4 * 1e-4 = 1e-8, which the
// default takes for zero and 1e-12 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, CrossPointOfLines,
    testing::Values(
        CrossCase{"crossing segments", 0, 0, 2, 2, 0, 2, 2, 0, kMissing, 1, true, 1, 1},
        CrossCase{"beyond the first segment", 0, 0, 0.5, 0.5, 0, 2, 2, 0, kMissing, 2, true, 1, 1},
        CrossCase{"beyond both segments", 0, 0, 1, 0, 5, -1, 5, -0.5, kMissing, 2, true, 5, 0},
        CrossCase{"vertical and horizontal", 1, -1, 1, 1, -1, 0, 2, 0, kMissing, 1, true, 1, 0},
        CrossCase{"meeting at end points", 0, 0, 1, 1, 1, 1, 2, 0, kMissing, 1, true, 1, 1},
        CrossCase{"parallel", 0, 0, 1, 0, 0, 1, 1, 1, kMissing, 0, true, 0, 0},
        CrossCase{"collinear", 0, 0, 2, 0, 1, 0, 3, 0, kMissing, 0, true, 0, 0},
        CrossCase{"within the tolerance beyond an end", 0, 0, 1, 0, 1.000000005, -1, 1.000000005, 1, kMissing, 1,
                  true, 1.000000005, 0},
        CrossCase{"outside a smaller tolerance", 0, 0, 1, 0, 1.000000005, -1, 1.000000005, 1, 1e-9, 2, true,
                  1.000000005, 0},
        // The tolerance applies to the determinant itself, whatever the lengths.
        CrossCase{"short segments count as parallel", 0, 0, 1e-4, 0, 0, 0, 0, 1e-4, kMissing, 0, true, 0, 0},
        CrossCase{"short segments with a smaller tolerance", 0, 0, 1e-4, 0, 0, 0, 0, 1e-4, 1e-12, 1, true, 0, 0},
        // With a negative tolerance nothing is parallel, and a zero determinant fails.
        CrossCase{"parallel with a negative tolerance", 0, 0, 1, 0, 0, 1, 1, 1, -1, 0, false, 0, 0}));

TEST(CrossPointOfLines, FailsForAToleranceThatIsNoNumber) {
    // These segments cross at (1, 1) with a usable tolerance, so the failure comes from the text
    // alone.
    const CrossPoint got = CalcCrossPoint(0, 0, 2, 2, 0, 2, 2, 0, Value::text(u"abc"));
    EXPECT_EQ(got.result, 0);
    EXPECT_FALSE(got.written);
    // A number in text is a number.
    EXPECT_EQ(CalcCrossPoint(0, 0, 2, 2, 0, 2, 2, 0, Value::text(u"1E-6")).result, 1);
}

struct PairCase {
    const char* what;
    // Circle rows fill six elements; aggregate initialisation sets the seventh to 0 and the circle
    // test does not read it.
    double a[7];       // C1X C1Y R1 C2X C2Y R2 (circles) or X1 Y1 X2 Y2 CX CY RA (line)
    double tolerance;  // kMissing: omitted
    // Number of points: 2, 1 when the figures touch, 0 when there is none or the input is refused.
    int16_t result;
    double p1x, p1y, p2x, p2y;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.what; }

// Shared by the circle and the line tables. With result 0 it stops after the count, so the zero
// coordinates in such rows are fillers. With result 1 both points are still compared: a single
// point has to be reported twice.
void expect_pair(const PairCase& c, const PointPair& got) {
    EXPECT_EQ(got.result, c.result) << c.what;
    if (c.result == 0) return;
    EXPECT_NEAR(got.p1x, c.p1x, 1e-12) << c.what;
    EXPECT_NEAR(got.p1y, c.p1y, 1e-12) << c.what;
    EXPECT_NEAR(got.p2x, c.p2x, 1e-12) << c.what;
    EXPECT_NEAR(got.p2y, c.p2y, 1e-12) << c.what;
}

class CrossPointOfCircles : public testing::TestWithParam<PairCase> {};

// Left is meant looking from the first centre to the second: from (0, 0) to (0, 6) the view is
// along +Y, so (-4, 3) comes before (4, 3).
TEST_P(CrossPointOfCircles, FindsBothPointsLeftFirst) {
    const PairCase& c = GetParam();
    expect_pair(c, CalcCrossPoint2Circle(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5], equal_zero(c.tolerance)));
}

// In the first row the cosine at the first centre is (9 + 16 - 25) / (2 * 3 * 4) = 0, so the
// points lie at right angles to the line of centres. In the row up and right the centres are 8
// apart with midpoint (3.4, 4.2), and half the chord is sqrt(25 - 16) = 3, which leads to (1, 6)
// and (5.8, 2.4).
INSTANTIATE_TEST_SUITE_P(
    Table, CrossPointOfCircles,
    testing::Values(
        PairCase{"cosine 0", {0, 0, 3, 4, 0, 5}, kMissing, 2, 0, 3, 0, -3},
        PairCase{"second circle above: left is -X", {0, 0, 5, 0, 6, 5}, kMissing, 2, -4, 3, 4, 3},
        PairCase{"second circle to the left: left is -Y", {0, 0, 5, -6, 0, 5}, kMissing, 2, -3, -4, -3, 4},
        PairCase{"second circle below", {0, 0, 5, 0, -6, 5}, kMissing, 2, 4, -3, -4, -3},
        PairCase{"second circle up and right", {1, 1, 5, 5.8, 7.4, 5}, kMissing, 2, 1, 6, 5.8, 2.4},
        PairCase{"touching outside", {0, 0, 3, 6, 0, 3}, kMissing, 1, 3, 0, 3, 0},
        PairCase{"touching inside, the larger one second", {0, 0, 1, 1, 0, 2}, kMissing, 1, -1, 0, -1, 0},
        PairCase{"touching inside, the larger one first", {0, 0, 2, 1, 0, 1}, kMissing, 1, 2, 0, 2, 0},
        // The cosine computes as 1.0000000000000004 here.
        PairCase{"touching, cosine rounded beyond 1", {0.1, 0, 0.1, 0.5, 0, 0.3}, kMissing, 1, 0.2, 0, 0.2, 0},
        PairCase{"apart", {0, 0, 1, 3, 0, 1}, kMissing, 0, 0, 0, 0, 0},
        PairCase{"one inside the other", {0, 0, 5, 1, 0, 1}, kMissing, 0, 0, 0, 0, 0},
        PairCase{"concentric", {2, 2, 5, 2, 2, 3}, kMissing, 0, 0, 0, 0, 0},
        PairCase{"identical", {1, 1, 2, 1, 1, 2}, kMissing, 0, 0, 0, 0, 0},
        PairCase{"zero radius", {0, 0, 0, 1, 0, 1}, kMissing, 0, 0, 0, 0, 0},
        PairCase{"negative radius", {0, 0, -3, 4, 0, 5}, kMissing, 0, 0, 0, 0, 0},
        PairCase{"squares beyond a double", {0, 0, 1e200, 1e200, 0, 1e200}, kMissing, 0, 0, 0, 0, 0}));

TEST(CrossPointOfCircles, CountsNearlyTouchingCirclesAsTouchingWithinTheTolerance) {
    // The two points lie 0.035 apart.
    EXPECT_EQ(CalcCrossPoint2Circle(0, 0, 3, 5.9999, 0, 3, Value::missing()).result, 2);
    EXPECT_EQ(CalcCrossPoint2Circle(0, 0, 3, 5.9999, 0, 3, Value::real(0.1)).result, 1);
}

class CrossPointOfLineAndCircle : public testing::TestWithParam<PairCase> {};

// The points are ordered along the direction from (X1, Y1) to (X2, Y2), so swapping the ends of
// the line swaps the results, as the reversed rows show.
TEST_P(CrossPointOfLineAndCircle, FindsBothPointsInTheLinesDirection) {
    const PairCase& c = GetParam();
    expect_pair(c, CalcCrossPointLineCircle(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5], c.a[6],
                                            equal_zero(c.tolerance)));
}

// The line is not limited to its two points: from (0, 0) to (1, 0) it still meets the circle
// around (10, 0) at 9 and 11. For the vertical chord the distance from the centre is 3 and half
// the chord sqrt(25 - 9) = 4, hence y = -4 and 4.
INSTANTIATE_TEST_SUITE_P(
    Table, CrossPointOfLineAndCircle,
    testing::Values(
        PairCase{"through the centre", {-10, 0, 10, 0, 0, 0, 5}, kMissing, 2, -5, 0, 5, 0},
        PairCase{"through the centre, reversed", {10, 0, -10, 0, 0, 0, 5}, kMissing, 2, 5, 0, -5, 0},
        PairCase{"diagonal through the centre", {1, 1, 2, 2, 0, 0, std::sqrt(2.0)}, kMissing, 2, -1, -1, 1, 1},
        PairCase{"vertical chord", {3, -1, 3, 1, 0, 0, 5}, kMissing, 2, 3, -4, 3, 4},
        PairCase{"vertical chord, downwards", {3, 1, 3, -1, 0, 0, 5}, kMissing, 2, 3, 4, 3, -4},
        PairCase{"points beyond the segment", {0, 0, 1, 0, 10, 0, 1}, kMissing, 2, 9, 0, 11, 0},
        PairCase{"tangent", {-1, 1, 1, 1, 0, 0, 1}, kMissing, 1, 0, 1, 0, 1},
        PairCase{"zero radius on the line", {-1, 0, 1, 0, 0.5, 0, 0}, kMissing, 1, 0.5, 0, 0.5, 0},
        PairCase{"missing the circle", {-1, 2, 1, 2, 0, 0, 1}, kMissing, 0, 0, 0, 0, 0},
        PairCase{"negative radius", {-1, 0, 1, 0, 0, 0, -1}, kMissing, 0, 0, 0, 0, 0},
        PairCase{"one point, no direction", {2, 2, 2, 2, 0, 0, 5}, kMissing, 0, 0, 0, 0, 0},
        PairCase{"radius beyond a double when squared", {-1, 0, 1, 0, 0, 0, 1e200}, kMissing, 0, 0, 0, 0, 0}));

TEST(CrossPointOfLineAndCircle, CountsAShortChordAsTangentWithinTheTolerance) {
    // Half chord 0.01: two points with the default tolerance, one with 0.1.
    const double r = std::sqrt(1 + 0.01 * 0.01);
    EXPECT_EQ(CalcCrossPointLineCircle(-1, 1, 1, 1, 0, 0, r, Value::missing()).result, 2);
    EXPECT_EQ(CalcCrossPointLineCircle(-1, 1, 1, 1, 0, 0, r, Value::real(0.1)).result, 1);
}

struct PtCase {
    double x, y;
    // Includes the closing blank, which ends the point on the command line, so the comparison
    // covers it too.
    const char16_t* text;
};
void PrintTo(const PtCase& c, std::ostream* os) { *os << u16_to_utf8(c.text); }

class PointText : public testing::TestWithParam<PtCase> {};
TEST_P(PointText, IsTypedWithoutObjectSnap) {
    EXPECT_EQ(Pt(GetParam().x, GetParam().y), GetParam().text) << u16_to_utf8(GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Table, PointText,
                         testing::Values(PtCase{10, 20.5, u"NONE 10,20.5 "}, PtCase{0.5, 100, u"NONE 0.5,100 "},
                                         PtCase{0.00001, -1e15, u"NONE 1E-05,-1E+15 "},
                                         PtCase{-0.0001, 999999999999999, u"NONE -0.0001,999999999999999 "},
                                         PtCase{1.0 / 3, 123456789012345.6, u"NONE 0.333333333333333,123456789012346 "},
                                         PtCase{0, -2.5, u"NONE 0,-2.5 "}));

}  // namespace
}  // namespace geometry
}  // namespace tav
