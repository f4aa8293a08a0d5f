/*
 * Draws primitives with GDI into a bitmap that stays selected in a memory device context, and
 * copies that bitmap to a window or into a new bitmap. The constructor makes only the context; the
 * bitmap appears with the first resize, clear or draw. Changing the background colour does not
 * repaint: clear and a resize to a new size use it. While drawing, scoped holders put back and
 * delete the pen, brush and font of each primitive, and shapes far outside the bitmap are cut or
 * skipped before GDI sees them.
 */
#include "dialogs/draw_render_win.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "dialogs/layout.h"
#include "platform/ansi.h"

namespace tav::dialogs {
namespace {

// One GDI object selected into a device context for a scope, then put back and deleted.
class Selected {
public:
    // Several holders on one context are destroyed in reverse order, so each puts back what it
    // found. `owned` is false for stock objects, which are not to be deleted.
    Selected(HDC dc, HGDIOBJ object, bool owned) : dc_(dc), object_(object), owned_(owned) {
        old_ = SelectObject(dc, object);
    }
    ~Selected() {
        // Deselected first, since GDI objects must not be deleted while selected into a context.
        SelectObject(dc_, old_);
        if (owned_ && object_) DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ old_;
    bool owned_;
};

COLORREF colorref(uint32_t c) {
    // The top bit marks a system colour whose index is the low byte: 0x8000000F asks for index 15.
    if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
    return static_cast<COLORREF>(c & 0xFFFFFF);
}

// The caller owns the font. A positive height is taken by GDI as the cell height, a negative one
// as the character height.
HFONT make_font(const std::u16string& face, int32_t height, int32_t escapement) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfOrientation = 0;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    const std::string name = to_ansi(face);
    // Copies one character less than the field holds; the zeroed structure supplies the terminator
    // for a long name.
    std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

int px(double v) { return clamp_pixel(v); }

// The window system rasterises what it is given, also far outside the bitmap, and some
// implementations run out of memory on huge shapes: everything is cut to a margin around
// the bitmap first. Only shapes that could not be seen anyway change.
constexpr double kMargin = 4096;
constexpr double kMaxRadius = 32767;

double near_axis(double v, int32_t size) {
    // For a size of 200, a coordinate of 10000 becomes 4296.
    return std::clamp(v, -kMargin, size + kMargin);
}

// Liang-Barsky: the part of the segment inside the box, or false when none is.
bool clip_segment(double& x1, double& y1, double& x2, double& y2, double lo_x, double lo_y, double hi_x,
                  double hi_y) {
    // t0 and t1 bound the visible part as fractions of the segment. A negative p[i] means the
    // segment enters across that edge and raises t0; a positive one means it leaves and lowers t1.
    // With x from -10000 to 10000 and a box from -4096 to 4196, t0 = 0.2952 and t1 = 0.7098, which
    // puts the ends exactly on the edges.
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - lo_x, hi_x - x1, y1 - lo_y, hi_y - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: either wholly outside it, or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The new start is held back until the new end has been computed from the old start.
    const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    return true;
}

// A circle that the bitmap could show: not too large, not wholly outside the margin.
bool circle_in_reach(double cx, double cy, double r, int32_t w, int32_t h) {
    // A negative radius is possible, as commands do not check its sign. The test uses the bounding
    // square: with r = 50, a centre at x = -4200 is out of reach, while one at -4100 passes.
    r = std::fabs(r);
    if (r > kMaxRadius) return false;
    return cx + r >= -kMargin && cx - r <= w + kMargin && cy + r >= -kMargin && cy - r <= h + kMargin;
}

}  // namespace

Surface::Surface() {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
}

Surface::~Surface() {
    // The context's original bitmap goes back in first, so that ours is no longer selected when it
    // is deleted.
    if (old_bitmap_) SelectObject(dc_, old_bitmap_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

void Surface::resize(int32_t width, int32_t height) {
    // An empty size becomes 1 by 1, so a bitmap exists after a successful call.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (bitmap_ && width == width_ && height == height_) return;
    // Compatible with the screen rather than with dc_: a new memory context holds a monochrome
    // bitmap and would yield another one.
    HDC screen = GetDC(nullptr);
    HBITMAP fresh = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    // Thrown before the old bitmap is touched, so the surface keeps its image and size.
    if (!fresh) throw std::runtime_error("no bitmap for the picture");
    HDC copy = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(copy, fresh);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(colorref(back_));
    FillRect(copy, &all, brush);
    DeleteObject(brush);
    // Copied over the filled background, so only the area beyond the old image shows the fill.
    if (bitmap_) BitBlt(copy, 0, 0, std::min(width, width_), std::min(height, height_), dc_, 0, 0, SRCCOPY);
    // A bitmap can be selected into one context at a time, so it must leave this one before dc_
    // takes it.
    SelectObject(copy, old);
    DeleteDC(copy);
    if (old_bitmap_) SelectObject(dc_, old_bitmap_);
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = fresh;
    old_bitmap_ = SelectObject(dc_, bitmap_);
    width_ = width;
    height_ = height;
}

void Surface::clear() {
    if (!bitmap_) resize(1, 1);
    RECT all{0, 0, width_, height_};
    HBRUSH brush = CreateSolidBrush(colorref(back_));
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
}

int32_t Surface::text_width(const std::u16string& face, int32_t height, const std::u16string& text) {
    // Measured with an unrotated font, so the width runs along the baseline whatever angle the
    // text is drawn at.
    Selected font(dc_, make_font(face, height, 0), true);
    SIZE size{};
    GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()), &size);
    return size.cx;
}

void Surface::draw(const std::vector<Primitive>& primitives) {
    if (!bitmap_) resize(1, 1);
    SetArcDirection(dc_, AD_COUNTERCLOCKWISE);
    SetPolyFillMode(dc_, ALTERNATE);
    for (const Primitive& p : primitives) {
        const COLORREF color = colorref(p.color);
        Selected pen(dc_, CreatePen(p.style, p.width, color), true);
        // The null brush leaves the inside of unfilled shapes untouched.
        Selected brush(dc_, p.filled ? CreateSolidBrush(color) : GetStockObject(NULL_BRUSH), p.filled);
        switch (p.type) {
        case Primitive::Type::Line: {
            double x1 = p.x1, y1 = p.y1, x2 = p.x2, y2 = p.y2;
            if (!clip_segment(x1, y1, x2, y2, -kMargin, -kMargin, width_ + kMargin, height_ + kMargin)) break;
            // LineTo leaves out its last pixel, so a one-pixel stroke to the right adds it. An end
            // moved by clipping lies outside the bitmap and needs none.
            const bool whole = x2 == p.x2 && y2 == p.y2;
            MoveToEx(dc_, px(x1), px(y1), nullptr);
            LineTo(dc_, px(x2), px(y2));
            // The line's end point belongs to it too.
            if (whole && p.style != PS_NULL) LineTo(dc_, px(x2) + 1, px(y2));
            break;
        }
        case Primitive::Type::Circle:
            if (!circle_in_reach(p.cx, p.cy, p.r, width_, height_)) break;
            // GDI leaves out the right and bottom edges of the box, hence the + 1: centre 50 and
            // radius 10 give 40 to 61, covering pixels 40 to 60.
            Ellipse(dc_, px(p.cx - p.r), px(p.cy - p.r), px(p.cx + p.r) + 1, px(p.cy + p.r) + 1);
            break;
        case Primitive::Type::Arc: {
            if (!circle_in_reach(p.cx, p.cy, p.r, width_, height_)) break;
            // The sign only asks for a radius line; the arc uses the size of the angle. Its ends
            // are given as points 1000 pixels out on the two rays, which keeps the direction exact
            // for small circles, and sine is subtracted because y grows downwards.
            const double a = std::fabs(p.start), b = std::fabs(p.end);
            const int xs = px(p.cx + 1000 * std::cos(a)), ys = px(p.cy - 1000 * std::sin(a));
            const int xe = px(p.cx + 1000 * std::cos(b)), ye = px(p.cy - 1000 * std::sin(b));
            Arc(dc_, px(p.cx - p.r), px(p.cy - p.r), px(p.cx + p.r) + 1, px(p.cy + p.r) + 1, xs, ys, xe, ye);
            // A negative angle also draws the radius to that end of the arc.
            for (double angle : {p.start, p.end}) {
                if (angle >= 0) continue;
                MoveToEx(dc_, px(p.cx), px(p.cy), nullptr);
                LineTo(dc_, px(p.cx + p.r * std::cos(-angle)), px(p.cy - p.r * std::sin(-angle)));
            }
            break;
        }
        case Primitive::Type::Polygon: {
            std::vector<POINT> points;
            points.reserve(p.points.size());
            for (const auto& q : p.points)
                points.push_back({px(near_axis(q[0], width_)), px(near_axis(q[1], height_))});
            Polygon(dc_, points.data(), static_cast<int>(points.size()));
            break;
        }
        case Primitive::Type::Text: {
            Selected font(dc_, make_font(p.face, p.font_height, p.escapement), true);
            SetBkMode(dc_, TRANSPARENT);
            SetTextColor(dc_, color);
            // The position is the top-left corner already turned by run_draw_commands; the font's
            // escapement turns the text about that same point.
            SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
            TextOutW(dc_, px(near_axis(p.x1, width_)), px(near_axis(p.y1, height_)), reinterpret_cast<const wchar_t*>(p.text.c_str()),
                     static_cast<int>(p.text.size()));
            break;
        }
        }
    }
}

uint32_t Surface::pixel(int32_t x, int32_t y) const {
    // Outside the bitmap GetPixel gives CLR_INVALID, 0xFFFFFFFF.
    const COLORREF c = GetPixel(dc_, x, y);
    return static_cast<uint32_t>(c);
}

void Surface::paint(HDC target) const {
    if (bitmap_) BitBlt(target, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY);
}

HBITMAP Surface::copy_bitmap() const {
    HDC screen = GetDC(nullptr);
    HBITMAP copy = CreateCompatibleBitmap(screen, width_, height_);
    ReleaseDC(nullptr, screen);
    if (!copy) return nullptr;
    HDC dc = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY);
    // Released from the temporary context so that the caller can select the copy into its own.
    SelectObject(dc, old);
    DeleteDC(dc);
    return copy;
}

}  // namespace tav::dialogs
