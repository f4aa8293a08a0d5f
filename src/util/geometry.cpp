#include "util/geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/decimal.h"
#include "core/number_text.h"
#include "core/value_convert.h"

namespace tav {
namespace geometry {
namespace {

constexpr double kPi = 3.141592653589793;  // the double nearest to the decimal constant
constexpr double kHalfPi = kPi / 2;
constexpr double kTwoPi = 2 * kPi;

bool finite(double x) { return std::isfinite(x); }

// x * factor in decimal arithmetic; false when the product does not fit the decimal.
bool scale_by(double x, const Decimal& factor, double& out) noexcept {
    try {
        out = decimal_to_double(decimal_multiply(decimal_from_double(x), factor));
        return finite(out);
    } catch (...) {
        return false;
    }
}

// sqrt(dy^2 + dx^2); where the squares overflow or lose all their digits the same
// length is taken without squaring. Infinite when the length itself is beyond a double.
double length(double dx, double dy) {
    const double s = dy * dy + dx * dx;
    if (finite(s) && (s >= DBL_MIN || (dx == 0 && dy == 0))) return std::sqrt(s);
    return std::hypot(dx, dy);
}

// x rounded to 15 significant digits, as its general text form read back.
double round15(double x) { return leading_number(format_number(x)); }

bool within(double v, double a, double b, double tolerance) {
    return v >= std::min(a, b) - tolerance && v <= std::max(a, b) + tolerance;
}

}  // namespace

bool equal_zero_value(const Value& EqualZero, double& out) {
    if (EqualZero.is_missing()) {
        out = kDefaultEqualZero;
        return true;
    }
    try {
        out = to_double(EqualZero);
    } catch (...) {
        return false;
    }
    return !std::isnan(out);
}

double PI(const Decimal& pi) { return decimal_to_double(pi); }

double CalcDegToRad(double Degree, const Decimal& pi_by_180) {
    double r = 0;
    return scale_by(Degree, pi_by_180, r) ? r : 0;
}

double CalcRadToDeg(double Radian_, const Decimal& v180_by_pi) {
    double r = 0;
    return scale_by(Radian_, v180_by_pi, r) ? r : 0;
}

double CalcDist(double P1X, double P1Y, double P2X, double P2Y) {
    const double d = length(P2X - P1X, P2Y - P1Y);
    return finite(d) ? d : 0;
}

double CalcAngle(double X1, double Y1, double X2, double Y2, bool Degree, const Decimal& v180_by_pi) {
    // Step 1: the differences to 15 significant digits.
    const double raw_dx = X2 - X1;
    const double raw_dy = Y2 - Y1;
    if (!finite(raw_dx) || !finite(raw_dy)) return 0;
    const double dx = round15(raw_dx);
    const double dy = round15(raw_dy);
    // Step 2.
    if (dx == 0 && dy == 0) return 0;
    // Step 3: the arc tangent of the smaller over the larger difference.
    double a;
    if (std::fabs(dx) >= std::fabs(dy)) {
        a = std::atan(dy / dx);
    } else {
        const double t = std::atan(dx / dy);
        if (t != 0) a = t > 0 ? kHalfPi - std::fabs(t) : -(kHalfPi - std::fabs(t));
        else a = dy > 0 ? kHalfPi : -kHalfPi;
    }
    // Step 4: into (-pi, pi].
    if (dx < 0) a = a > 0 ? a - kPi : a + kPi;
    // Step 5: into [0, 2pi). A tiny negative angle can round up to 2pi itself; it is 0,
    // and so is -0.
    if (a < 0) a += kTwoPi;
    if (a >= kTwoPi || a == 0) a = 0;
    if (!finite(a)) return 0;
    if (!Degree) return a;
    double degrees = 0;
    if (!scale_by(a, v180_by_pi, degrees)) return 0;
    return degrees >= 360 ? 0 : degrees;
}

CircumPoint CalcCircumPoint(double CX, double CY, double Radius, double Angle, const Decimal& pi_by_180) {
    CircumPoint p;
    double radians = 0;
    if (!scale_by(Angle, pi_by_180, radians)) return p;
    const double x = CX + Radius * std::cos(radians);
    const double y = CY + Radius * std::sin(radians);
    if (finite(x)) {
        p.has_x = true;
        p.x = x;
    }
    if (finite(y)) {
        p.has_y = true;
        p.y = y;
    }
    return p;
}

CrossPoint CalcCrossPoint(double P1X, double P1Y, double P2X, double P2Y, double Q1X, double Q1Y, double Q2X,
                          double Q2Y, const Value& EqualZero) {
    CrossPoint c;
    double tolerance = 0;
    if (!equal_zero_value(EqualZero, tolerance)) return c;
    const double ax = P2X - P1X, ay = P2Y - P1Y;
    const double bx = Q2X - Q1X, by = Q2Y - Q1Y;
    // Step 1: parallel lines.
    const double det = ax * by - ay * bx;
    if (!finite(det)) return c;
    if (std::fabs(det) <= tolerance) {
        c.written = true;
        return c;
    }
    // Step 2: the intersection of the infinite lines.
    const double x = (P1X * ay * bx - ax * by * Q1X + bx * ax * (Q1Y - P1Y)) / (-det);
    const double y = (ax * by * P1Y - ay * bx * Q1Y + by * ay * (Q1X - P1X)) / det;
    if (!finite(x) || !finite(y)) return c;
    // Step 3: on a segment means inside its bounding box widened by the tolerance, which
    // holds every point within the tolerance of an end point too.
    const bool on_p = within(x, P1X, P2X, tolerance) && within(y, P1Y, P2Y, tolerance);
    const bool on_q = within(x, Q1X, Q2X, tolerance) && within(y, Q1Y, Q2Y, tolerance);
    c.result = on_p && on_q ? 1 : 2;
    c.written = true;
    c.x = x;
    c.y = y;
    return c;
}

PointPair CalcCrossPoint2Circle(double C1X, double C1Y, double R1, double C2X, double C2Y, double R2,
                                const Value& EqualZero) {
    PointPair none;
    double tolerance = 0;
    if (!equal_zero_value(EqualZero, tolerance)) return none;
    // Step 1: apart, one inside the other, or a zero radius.
    const double h = length(C2X - C1X, C2Y - C1Y);
    if (!finite(h) || !finite(R1) || !finite(R2)) return none;
    if (h > R1 + R2 || h < std::fabs(R1 - R2) || R1 * R2 == 0) return none;
    // Identical circles share every point, so no single points are given.
    if (h == 0) return none;
    // Step 2: the angle at C1 between the centre line and the points. The cosine lies in
    // [-1, 1] after step 1; beyond it only by rounding, when the circles touch.
    double w = (h * h + R1 * R1 - R2 * R2) / (2 * R1 * h);
    if (!finite(w)) return none;
    w = std::max(-1.0, std::min(1.0, w));
    double alpha;
    if (w == 0) {
        alpha = kHalfPi;
    } else {
        alpha = std::atan(std::sqrt(1 - w * w) / w);
        // w = -1 gives -0 here: the point lies opposite C2, at pi.
        if (alpha < 0 || (alpha == 0 && w < 0)) alpha += kPi;
    }
    // Step 3: the direction from C1 to C2.
    const double ex = C2X - C1X, ey = C2Y - C1Y;
    double beta;
    if (std::fabs(ex) > tolerance) {
        beta = std::atan(ey / ex);
        if (ex < 0) beta += kPi;
    } else {
        beta = ey > 0 ? kHalfPi : ey < 0 ? 3 * kPi / 2 : 0;
    }
    // Step 4: P1 left of C1 -> C2, P2 right of it.
    PointPair p;
    p.p1x = C1X + R1 * std::cos(beta + alpha);
    p.p1y = C1Y + R1 * std::sin(beta + alpha);
    p.p2x = C1X + R1 * std::cos(beta - alpha);
    p.p2y = C1Y + R1 * std::sin(beta - alpha);
    if (!finite(p.p1x) || !finite(p.p1y) || !finite(p.p2x) || !finite(p.p2y)) return none;
    // Step 5.
    p.result = std::fabs(p.p1x - p.p2x) <= tolerance && std::fabs(p.p1y - p.p2y) <= tolerance ? 1 : 2;
    return p;
}

PointPair CalcCrossPointLineCircle(double X1, double Y1, double X2, double Y2, double CX, double CY, double RA,
                                   const Value& EqualZero) {
    PointPair none;
    double tolerance = 0;
    if (!equal_zero_value(EqualZero, tolerance)) return none;
    // Step 1.
    const double h = length(X2 - X1, Y2 - Y1);
    if (!finite(h) || h == 0) return none;
    // Step 2: unit direction and the centre's distance from the line.
    const double ux = (X2 - X1) / h, uy = (Y2 - Y1) / h;
    const double dx = CX - X1, dy = CY - Y1;
    const double v = std::fabs(dy * ux - dx * uy);
    if (!(v <= RA)) return none;
    // Step 3: half chord and foot of the perpendicular. v <= RA keeps RA^2 - v^2 >= 0.
    const double b = std::sqrt(RA * RA - v * v);
    const double s = dx * ux + dy * uy;
    const double fx = X1 + ux * s, fy = Y1 + uy * s;
    // Step 4: P1 first along the line's direction.
    PointPair p;
    p.p1x = fx - b * ux;
    p.p1y = fy - b * uy;
    p.p2x = fx + b * ux;
    p.p2y = fy + b * uy;
    if (!finite(p.p1x) || !finite(p.p1y) || !finite(p.p2x) || !finite(p.p2y)) return none;
    // Step 5.
    p.result = b <= tolerance ? 1 : 2;
    return p;
}

std::u16string Pt(double X, double Y) {
    return u"NONE " + format_number(X) + u"," + format_number(Y) + u" ";
}

}  // namespace geometry
}  // namespace tav
