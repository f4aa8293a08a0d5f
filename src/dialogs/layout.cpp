/*
 * Computes where controls and the dialog window go, mostly in twips, with pixel conversions for
 * the cursor. Layout holds a running cursor and the furthest right and bottom edges: advance works
 * out a step from a control's size and move_past applies it. note_width measures from the cursor,
 * so it belongs before move_past for the same control. final_geometry then places the buttons and
 * sizes the window from those edges, and place_window positions it on the screen.
 */
#include "dialogs/layout.h"

#include <algorithm>
#include <cmath>

#include "core/value_convert.h"

namespace tav::dialogs {

int32_t round_even(double x) {
    // Written as a negation so that NaN throws too. The limits are the points where rounding would
    // leave the 32-bit range.
    if (!(x > -2147483648.5 && x < 2147483647.5)) throw_overflow();
    double r = std::floor(x);
    const double d = x - r;
    // 2.5 stays 2, 3.5 becomes 4, and -1.5 has floor -2 and stays there.
    if (d > 0.5 || (d == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    return static_cast<int32_t>(r);
}

int32_t clamp_pixel(double x) {
    constexpr double kLimit = 1 << 26;
    if (std::isnan(x)) return 0;
    // Clamped before rounding so the result fits. Unlike round_even, lround takes halves away from
    // zero: 2.5 gives 3.
    return static_cast<int32_t>(std::lround(std::clamp(x, -kLimit, kLimit)));
}

int32_t clamp_font_height(int32_t h) { return std::clamp(h, -2048, 2048); }

int32_t to_pixels(int32_t twips, int32_t twips_per_pixel) {
    return round_even(static_cast<double>(twips) / twips_per_pixel);
}

void Layout::set_units(int32_t label_width, int32_t label_height) {
    // The label's size plus two pixels, in twips: 13 pixels at 15 twips each give 195 + 30 = 225.
    unit_height = label_height * tppy + 2 * tppy;
    unit_width = label_width * tppx + 2 * tppx;
}

int32_t Layout::check_height() const { return unit_height < 17 * tppy ? 17 * tppy : unit_height; }

int32_t Layout::control_width(int32_t ctrl_width, bool box_only) const {
    if (ctrl_width > 0) return round_even(static_cast<double>(ctrl_width) * unit_width);
    return box_only ? 17 * tppx : 0;
}

int32_t Layout::control_height(int32_t ctrl_height, int32_t template_height) const {
    if (ctrl_height > 0) return round_even(static_cast<double>(ctrl_height) * unit_height);
    return template_height;
}

Layout::Advance Layout::advance(int32_t space_after, int32_t width, int32_t height) const {
    Advance a;
    if (space_after == 0) {
        a.dy = height;
        a.h_max = a.dy;
    } else if (space_after > 0) {
        // The space counts in quarters of a unit: height 300, unit height 240 and a space of 2
        // give 300 + 120 = 420.
        a.dy = round_even(height + unit_height / 4.0 * space_after);
        a.h_max = a.dy;
    } else {
        // A negative SpaceAfter keeps the next control on this row, touching this one.
        a.dx = width;
        a.h_max = height;
    }
    return a;
}

void Layout::note_width(int32_t w) { max_right = std::max(max_right, current_x + w); }

void Layout::move_past(const Advance& a) {
    max_bottom = std::max(max_bottom, current_y + a.h_max);
    current_x += a.dx;
    // A step down starts a new row at the left edge. A step of zero both ways leaves the cursor
    // alone.
    if (a.dx == 0 && a.dy != 0) current_x = 0;
    current_y += a.dy;
}

int32_t Layout::add_line(int32_t space_after) {
    if (space_after < 0) space_after = 0;
    const int32_t y = current_y;
    // Two pixels for the line itself plus the space after it; the caller gets the y from before
    // the step.
    const int32_t v = round_even(unit_height / 4.0 * space_after + 2.0 * tppy);
    max_bottom = std::max(max_bottom, current_y + v);
    current_x = 0;
    current_y += v;
    return y;
}

void Layout::new_group() {
    // max_right is kept, so the panel width covers the widest group.
    max_bottom = 0;
    current_x = 0;
    current_y = 0;
}

int32_t Layout::cursor_x_pixels() const { return round_even(static_cast<double>(current_x) / tppx); }
int32_t Layout::cursor_y_pixels() const { return round_even(static_cast<double>(current_y) / tppy); }
void Layout::set_cursor_x_pixels(int32_t v) { current_x = round_even(static_cast<double>(v) * tppx); }
void Layout::set_cursor_y_pixels(int32_t v) { current_y = round_even(static_cast<double>(v) * tppy); }
void Layout::inc_cursor_x(int32_t dist) {
    current_x = round_even(current_x + static_cast<double>(dist) * unit_width / 4);
}
void Layout::inc_cursor_y(int32_t dist) {
    current_y = round_even(current_y + static_cast<double>(dist) * unit_height / 4);
}

FinalGeometry final_geometry(const FinalGeometryIn& in) {
    FinalGeometry g;
    g.last_height = in.max_bottom;
    g.panel_width = in.max_right;
    // The button column starts after the panel and a margin on each side of it. Cancel ends level
    // with the last panel's bottom, and OK sits half a unit above Cancel.
    const int32_t column = 2 * in.g0_left + g.panel_width;
    g.cancel_left = column;
    g.cancel_top = in.last_top + g.last_height - in.cancel_height;
    g.ok_left = column;
    g.ok_top = round_even(g.cancel_top - in.ok_height - in.unit_height / 2.0);
    if (g.ok_top < in.g0_top && !in.no_ok_cancel) {
        // The buttons are taller than the panels: the last panel grows to their height.
        const int32_t d = in.g0_top - g.ok_top;
        // With g0_top at 120 and OK at 20, all three values grow by 100, which keeps the buttons'
        // spacing and bottom alignment.
        g.last_height += d;
        g.cancel_top += d;
        g.ok_top += d;
    }
    g.window_width = in.no_ok_cancel ? column + in.frame_width
                                     : g.cancel_left + in.g0_left + in.cancel_width + in.frame_width;
    g.window_height = in.last_top + in.g0_top + g.last_height + in.frame_height;
    return g;
}

Placement place_window(int32_t h, int32_t v, int32_t tppx, int32_t tppy, int32_t l, int32_t t, int32_t r,
                       int32_t b, int32_t screen_width, int32_t screen_height, int32_t W, int32_t H) {
    // 0 means the near edge, 1 the centre of the whole screen and 2 the far edge; larger values
    // are pixels from the near edge, negative ones pixels back from the far edge. With p = -10, hi
    // = 1000, 15 twips per pixel and size 3000, the result is 990 * 15 - 3000 = 11850.
    auto pos = [](int32_t p, int32_t tpp, int32_t lo, int32_t hi, int32_t screen, int32_t size) -> int32_t {
        const double d_tpp = tpp;
        if (p < 0) return round_even((static_cast<double>(p) + hi) * d_tpp - size);
        if (p == 0) return round_even(lo * d_tpp);
        if (p == 1) return round_even((static_cast<double>(screen) * tpp - size) / 2);
        if (p == 2) return round_even(hi * d_tpp - size);
        return round_even((static_cast<double>(p) + lo) * d_tpp);
    };
    Placement out;
    out.left = pos(h, tppx, l, r, screen_width, W);
    out.top = pos(v, tppy, t, b, screen_height, H);
    // The title bar never goes above the work area.
    if (out.top < t * tppy) out.top = t * tppy;
    return out;
}

}  // namespace tav::dialogs
