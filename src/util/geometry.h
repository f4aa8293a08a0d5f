// Plane geometry behind the Calc members and Pt.
//
// Each function has the member's parameters (variants as tav::Value) and returns what
// the member hands back; the member itself only writes the outputs. No function throws,
// and no result or output is ever NaN or infinite: where the arithmetic fails the
// member's empty result (0, or no output) is given instead.
#pragma once

#include <cstdint>
#include <string>

#include "core/value.h"

namespace tav {
namespace geometry {

// Tolerance used when the EqualZero argument is omitted.
constexpr double kDefaultEqualZero = 1e-08;

// The double nearest to the decimal constant pi.
double PI(const Decimal& pi);

// Degree * pi/180 and Radian_ * 180/pi in decimal arithmetic with the decimal factor;
// 0 when the product does not fit the decimal.
double CalcDegToRad(double Degree, const Decimal& pi_by_180);
double CalcRadToDeg(double Radian_, const Decimal& v180_by_pi);

double CalcDist(double P1X, double P1Y, double P2X, double P2Y);

// Direction from (X1, Y1) to (X2, Y2), counter-clockwise from the X axis: [0, 2pi) radians,
// or [0, 360) degrees when Degree is true.
double CalcAngle(double X1, double Y1, double X2, double Y2, bool Degree, const Decimal& v180_by_pi);

// A coordinate whose arithmetic fails is not given and its output stays as it was.
struct CircumPoint {
    bool has_x = false;
    double x = 0;
    bool has_y = false;
    double y = 0;
};
CircumPoint CalcCircumPoint(double CX, double CY, double Radius, double Angle, const Decimal& pi_by_180);

// result 0: parallel (written, x = y = 0) or failed (not written); 1: on both segments;
// 2: outside at least one segment.
struct CrossPoint {
    int32_t result = 0;
    bool written = false;
    double x = 0;
    double y = 0;
};
CrossPoint CalcCrossPoint(double P1X, double P1Y, double P2X, double P2Y, double Q1X, double Q1Y, double Q2X,
                          double Q2Y, const Value& EqualZero);

// result 0: no points, outputs not written; 1: one point (touching or tangent, given
// twice); 2: two points. P1 comes first: left of C1 -> C2 for two circles, first along
// (X1, Y1) -> (X2, Y2) for a line.
struct PointPair {
    int16_t result = 0;
    double p1x = 0;
    double p1y = 0;
    double p2x = 0;
    double p2y = 0;
};
PointPair CalcCrossPoint2Circle(double C1X, double C1Y, double R1, double C2X, double C2Y, double R2,
                                const Value& EqualZero);
PointPair CalcCrossPointLineCircle(double X1, double Y1, double X2, double Y2, double CX, double CY, double RA,
                                   const Value& EqualZero);

// "NONE " x "," y " " with both numbers in the general text form.
std::u16string Pt(double X, double Y);

// The tolerance an EqualZero argument stands for: the default when omitted, else its
// numeric value. False when it is no number.
bool equal_zero_value(const Value& EqualZero, double& out);

}  // namespace geometry
}  // namespace tav
