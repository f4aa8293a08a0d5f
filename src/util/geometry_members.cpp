// The geometry members: thin calls into the geometry functions with the thread's constants.
#include "automation/body.h"
#include "util/geometry.h"

namespace tav {

// The decimal constants live in the state of the calling thread and are fetched anew on each call,
// so the three conversions here keep nothing of their own between calls.
double Body::get_PI() { return geometry::PI(state().pi); }

double Body::CalcDegToRad(double Degree) { return geometry::CalcDegToRad(Degree, state().pi_by_180); }

double Body::CalcRadToDeg(double Radian_) { return geometry::CalcRadToDeg(Radian_, state().v180_by_pi); }

double Body::CalcDist(double P1X, double P1Y, double P2X, double P2Y) {
    return geometry::CalcDist(P1X, P1Y, P2X, P2Y);
}

// The factor is passed even when Degree is false, where the result stays in radians. With Degree
// true, the direction from (0, 0) to (0, -1) comes back as 270 and not as -90, because the range
// starts at 0.
double Body::CalcAngle(double X1, double Y1, double X2, double Y2, bool Degree) {
    return geometry::CalcAngle(X1, Y1, X2, Y2, Degree, state().v180_by_pi);
}

// Each coordinate has its own flag, so one output can be new while the other still holds the
// caller's old value; no return value reports this.
void Body::CalcCircumPoint(RefArg& retX, RefArg& retY, double CX, double CY, double Radius, double Angle) {
    const auto p = geometry::CalcCircumPoint(CX, CY, Radius, Angle, state().pi_by_180);
    if (p.has_x) retX.set(Value::real(p.x));
    if (p.has_y) retY.set(Value::real(p.y));
}

int32_t Body::CalcCrossPoint(RefArg& X, RefArg& Y, double P1X, double P1Y, double P2X, double P2Y, double Q1X,
                             double Q1Y, double Q2X, double Q2Y, const Value& EqualZero) {
    const auto c = geometry::CalcCrossPoint(P1X, P1Y, P2X, P2Y, Q1X, Q1Y, Q2X, Q2Y, EqualZero);
    // The test is on written because result 0 has two meanings: parallel lines overwrite X and Y
    // with 0, while a failure must leave both alone.
    if (c.written) {
        X.set(Value::real(c.x));
        Y.set(Value::real(c.y));
    }
    return c.result;
}

namespace {

// Shared by both circle members: the four outputs change together or not at all. With result 1
// both points are written and equal, so a caller may read either.
void write_pair(const geometry::PointPair& p, RefArg& p1x, RefArg& p1y, RefArg& p2x, RefArg& p2y) {
    if (p.result == 0) return;
    p1x.set(Value::real(p.p1x));
    p1y.set(Value::real(p.p1y));
    p2x.set(Value::real(p.p2x));
    p2y.set(Value::real(p.p2y));
}

}  // namespace

Value Body::CalcCrossPoint2Circle(RefArg& retP1X, RefArg& retP1Y, RefArg& retP2X, RefArg& retP2Y, double C1X,
                                  double C1Y, double R1, double C2X, double C2Y, double R2, const Value& EqualZero) {
    const auto p = geometry::CalcCrossPoint2Circle(C1X, C1Y, R1, C2X, C2Y, R2, EqualZero);
    write_pair(p, retP1X, retP1Y, retP2X, retP2Y);
    // This member hands its count back inside a Value of 16-bit integer type, while the line and
    // circle member returns the plain number.
    return Value::int16(p.result);
}

int16_t Body::CalcCrossPointLineCircle(RefArg& retP1X, RefArg& retP1Y, RefArg& retP2X, RefArg& retP2Y, double X1,
                                       double Y1, double X2, double Y2, double CX, double CY, double RA,
                                       const Value& EqualZero) {
    const auto p = geometry::CalcCrossPointLineCircle(X1, Y1, X2, Y2, CX, CY, RA, EqualZero);
    write_pair(p, retP1X, retP1Y, retP2X, retP2Y);
    return p.result;
}

std::u16string Body::Pt(double X, double Y) { return geometry::Pt(X, Y); }

}  // namespace tav
