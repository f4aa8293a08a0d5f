/*
 * Turns a string of drawing commands into pixel primitives appended to the caller's list.
 * run_draw_commands refreshes the two background-dependent colours, derives one scale and offset
 * for the target, then splits the string into commands and each command into fields. The first
 * three fields set the pen, and the letter decides how the others are read. Coordinates are scaled
 * first and turned about the target's centre second. Errors are thrown while fields are read,
 * before the command's primitive is appended.
 */
#include "dialogs/draw_commands.h"

#include <cmath>

#include "core/number_text.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "dialogs/layout.h"

namespace tav::dialogs {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxPenWidth = 32767;

// Pixel values stay finite, so that rotation never meets infinities; the window system
// clips them much earlier.
double bounded(double v) {
    constexpr double kLimit = 1e12;
    // Both comparisons below are false for NaN, which would otherwise pass through unchanged.
    if (std::isnan(v)) return 0;
    return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v);
}

[[noreturn]] void throw_invalid_property_value() { throw ScriptError(380, "プロパティの値が不正です。"); }

// The fields of one command, read on demand: a missing field is the fault of its command.
class Fields {
public:
    explicit Fields(std::vector<std::u16string> pieces) : pieces_(std::move(pieces)) {}
    size_t size() const { return pieces_.size(); }
    const std::u16string& text(size_t i) const {
        if (i >= pieces_.size()) throw_subscript_out_of_range();
        return pieces_[i];
    }
    double number(size_t i) const {
        const auto v = leading_number_checked(text(i));
        if (!v) throw_overflow();
        return *v;
    }
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A value outside the 32-bit
    // range throws overflow.
    int32_t whole(size_t i) const { return round_even(number(i)); }

private:
    std::vector<std::u16string> pieces_;
};

// Runs after the command string has been split at "|" and ",", so a text can hold those characters
// only in their escaped form.
std::u16string unescape(const std::u16string& text) {
    std::u16string t = replace_text(text, u"$COMM;", u",", Compare::Binary);
    t = replace_text(t, u"$PIPE;", u"|", Compare::Binary);
    return replace_text(t, u"$DBLC;", u"\"", Compare::Binary);
}

// start/end of a new-style arc: whole degrees turned by the rotation, into 0 to 359.
int32_t arc_degrees(double field, int32_t rotation) {
    // The sum is rounded, not its parts. 350 turned by 20 gives 370, so 10; 10 turned by -40 gives
    // -30, which % leaves negative, so 360 is added for 330. The result is never negative, hence
    // these arcs never ask for a radius line.
    int32_t d = round_even(field + rotation) % 360;
    if (d < 0) d += 360;
    return d;
}

}  // namespace

std::array<uint32_t, 8> initial_color_table() {
    return {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF};
}

void refresh_color_table(std::array<uint32_t, 8>& table, uint32_t back_color) {
    table[0] = back_color;
    // A system colour has its top bit set, so the cast makes it negative and picks white. The test
    // compares the whole number, not brightness: pure blue, 0xFF0000, counts as light.
    table[7] = static_cast<int32_t>(back_color) >= 0x808080 ? 0x000000 : 0xFFFFFF;
}

void rotate_point(double a, double& x, double& y, double cx, double cy) {
    const double t = std::fmod(a, 360.0) * kPi / 180;  // whole turns first: huge angles stay finite
    // Both distances are taken before x is overwritten, because the new y needs the old x. With a
    // = 90, a point 10 to the right of the centre ends up 10 above it.
    const double dx = x - cx, dy = y - cy;
    x = cx + dx * std::cos(t) + dy * std::sin(t);
    y = cy - dx * std::sin(t) + dy * std::cos(t);
}

// The longer side of the logical space is 100 units, and the smaller of the two scales wins so
// that all of it fits, centred on the other axis. Aspect 2 on 400 by 400 pixels: the space is 100
// by 50, the scales are 4 and 8, so s = 4 and off_y = (400 - 200) / 2 = 100.
Mapping fit_logical_space(double aspect, int32_t width, int32_t height) {
    Mapping m;
    if (aspect >= 1) {
        m.w = 100;
        m.h = 100 / aspect;
    } else {
        m.w = 100 * aspect;
        m.h = 100;
    }
    const double sx = width / m.w, sy = height / m.h;
    if (std::isnan(sx) || std::isnan(sy)) {
        m.s = 0;  // an empty target with an empty space: everything at the corner
    } else if (sx > sy) {
        m.s = sy;
        m.off_x = (width - m.w * m.s) / 2;
    } else {
        m.s = sx;
        m.off_y = (height - m.h * m.s) / 2;
    }
    return m;
}

void align_text(const std::u16string& code, double x, double y, double w, double h, double& tx, double& ty) {
    // Starts as bottom left, which is also the result for "BL" and for unknown codes. "MC" at (50,
    // 40) with a text of 20 by 10 gives (40, 35).
    tx = x;
    ty = y - h;
    if (code.size() != 2) return;
    const char16_t v = code[0], a = code[1];
    if (v == u'T' && (a == u'L' || a == u'C' || a == u'R')) ty = y;
    else if (v == u'M' && (a == u'L' || a == u'C' || a == u'R')) ty = y - h / 2;
    else if (v == u'B' && (a == u'C' || a == u'R')) ty = y - h;
    else return;
    if (a == u'C') tx = x - w / 2;
    else if (a == u'R') tx = x - w;
}

void run_draw_commands(const std::u16string& commands, const DrawTarget& target,
                       std::array<uint32_t, 8>& color_table, std::vector<Primitive>& out) {
    refresh_color_table(color_table, target.back_color);
    const Mapping m = fit_logical_space(target.aspect, target.width, target.height);
    const double cx = target.width / 2.0, cy = target.height / 2.0;
    const int32_t r = target.rotation;
    auto X = [&](double v) { return bounded(v * m.s + m.off_x); };
    auto Y = [&](double v) { return bounded(v * m.s + m.off_y); };
    // Lengths take the scale but not the offset.
    auto L = [&](double v) { return bounded(v * m.s); };
    auto turn = [&](double& x, double& y) {
        if (r != 0) rotate_point(r, x, y, cx, cy);
    };

    for (const std::u16string& command : split_text(commands, u'|')) {
        const char16_t letter = command.empty() ? u'\0' : tav::detail::upper_unit(command[0]);
        // Fields start at the third character; the one after the letter is skipped whatever it is.
        Fields f(split_text(command.size() > 2 ? std::u16string_view(command).substr(2) : std::u16string_view(),
                            u','));
        // The pen is set for every command, whatever its letter.
        Primitive p;
        const int32_t color_index = f.whole(0);
        if (color_index < 0 || color_index > 7) throw_subscript_out_of_range();
        p.color = color_table[static_cast<size_t>(color_index)];
        p.style = f.whole(1);
        if (p.style < 0 || p.style > 6) throw_invalid_property_value();
        p.width = f.whole(2);
        if (p.width < 1 || p.width > kMaxPenWidth) throw_invalid_property_value();

        switch (letter) {
        case u'L':
            p.type = Primitive::Type::Line;
            p.x1 = X(f.number(3));
            p.y1 = Y(f.number(4));
            p.x2 = X(f.number(5));
            p.y2 = Y(f.number(6));
            turn(p.x1, p.y1);
            turn(p.x2, p.y2);
            break;
        case u'C':
            p.type = Primitive::Type::Circle;
            p.cx = X(f.number(3));
            p.cy = Y(f.number(4));
            p.r = L(f.number(5));
            turn(p.cx, p.cy);
            break;
        case u'A':
            p.type = Primitive::Type::Arc;
            p.cx = X(f.number(3));
            p.cy = Y(f.number(4));
            p.r = L(f.number(5));
            // From 320 on the angles are degrees, and both they and the centre follow the target's
            // rotation. Below 320 the rotation leaves the arc where it is.
            if (target.draw_version >= 320) {
                p.start = arc_degrees(f.number(6), r) * kPi / 180;
                p.end = arc_degrees(f.number(7), r) * kPi / 180;
                turn(p.cx, p.cy);
            } else {
                // Radians as given; the primitive takes -2 pi to 2 pi.
                p.start = f.number(6);
                p.end = f.number(7);
                if (std::fabs(p.start) > 2 * kPi || std::fabs(p.end) > 2 * kPi) throw_invalid_argument();
            }
            break;
        case u'D': {
            p.type = Primitive::Type::Circle;
            p.cx = X(f.number(3));
            p.cy = Y(f.number(4));
            turn(p.cx, p.cy);
            const double r1 = f.number(5), r2 = f.number(6);
            // A ring is one circle drawn with a thick pen along its middle radius, replacing the
            // width from field 2. Radii 30 and 20 at scale 2 give width 20 and radius 50, covering
            // 40 to 60. A second radius larger than the first gives a negative width and throws. A
            // second radius of 0 makes a filled disc that keeps the pen width.
            if (r2 != 0) {
                p.width = round_even(L(r1 - r2));
                if (p.width < 1 || p.width > kMaxPenWidth) throw_invalid_property_value();
                p.r = L((r1 + r2) / 2);
            } else {
                p.filled = true;
                p.r = L(r1);
            }
            break;
        }
        case u'S': {
            p.type = Primitive::Type::Polygon;
            // The points follow as x, y pairs from field 4: n = 3 uses fields 4 to 9, so at least
            // 10 are needed. Further fields are ignored.
            const int32_t n = f.whole(3);
            if (n < 1) throw_invalid_argument();
            // The fields must be there before anything is made of them.
            if (f.size() < 4 + 2 * static_cast<size_t>(n)) throw_subscript_out_of_range();
            p.points.reserve(static_cast<size_t>(n));
            for (int32_t k = 0; k < n; ++k) {
                double x = X(f.number(4 + 2 * static_cast<size_t>(k)));
                double y = Y(f.number(5 + 2 * static_cast<size_t>(k)));
                turn(x, y);
                p.points.push_back({clamp_pixel(x), clamp_pixel(y)});
            }
            p.filled = true;
            break;
        }
        case u'T': {
            p.type = Primitive::Type::Text;
            p.text = unescape(f.text(8));
            double ax = X(f.number(3)), ay = Y(f.number(4));
            turn(ax, ay);
            const std::u16string& code = f.text(5);
            const double h = L(f.number(6));
            const double angle = r + f.number(7);
            // h can be as large as 1e12, where round_even would throw, so it is cut before
            // rounding.
            p.font_height = clamp_font_height(round_even(h < -1e6 ? -1e6 : (h > 1e6 ? 1e6 : h)));
            p.escapement = round_even(std::fmod(angle, 360.0) * 10);
            p.face = target.face;
            // Without a measuring function the width is 0, and centred or right-aligned text
            // starts at its anchor.
            const double w = target.text_width ? target.text_width(p.font_height, p.text) : 0;
            double tx = 0, ty = 0;
            align_text(code, ax, ay, w, h, tx, ty);
            // The anchor has already been turned about the target's centre. The corner now turns
            // about the anchor by the full angle, so the aligned point of the text stays put.
            rotate_point(angle, tx, ty, ax, ay);
            p.x1 = tx;
            p.y1 = ty;
            break;
        }
        default:
            // Continues the command loop and so skips the append below; a bad pen field has
            // already thrown by now.
            continue;  // an unknown letter draws nothing
        }
        out.push_back(std::move(p));
    }
}

}  // namespace tav::dialogs
