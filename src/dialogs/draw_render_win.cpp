#include "dialogs/draw_render_win.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "dialogs/layout.h"
#include "host/ansi_win.h"

namespace tav::dialogs {
namespace {

// One GDI object selected into a device context for a scope, then put back and deleted.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object, bool owned) : dc_(dc), object_(object), owned_(owned) {
        old_ = SelectObject(dc, object);
    }
    ~Selected() {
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
    if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
    return static_cast<COLORREF>(c & 0xFFFFFF);
}

HFONT make_font(const std::u16string& face, int32_t height, int32_t escapement) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfOrientation = 0;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    const std::string name = to_ansi(face);
    std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

int px(double v) { return clamp_pixel(v); }

}  // namespace

Surface::Surface() {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
}

Surface::~Surface() {
    if (old_bitmap_) SelectObject(dc_, old_bitmap_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

void Surface::resize(int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (bitmap_ && width == width_ && height == height_) return;
    HDC screen = GetDC(nullptr);
    HBITMAP fresh = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (!fresh) throw std::runtime_error("no bitmap for the picture");
    HDC copy = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(copy, fresh);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(colorref(back_));
    FillRect(copy, &all, brush);
    DeleteObject(brush);
    if (bitmap_) BitBlt(copy, 0, 0, std::min(width, width_), std::min(height, height_), dc_, 0, 0, SRCCOPY);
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
        Selected brush(dc_, p.filled ? CreateSolidBrush(color) : GetStockObject(NULL_BRUSH), p.filled);
        switch (p.type) {
        case Primitive::Type::Line:
            MoveToEx(dc_, px(p.x1), px(p.y1), nullptr);
            LineTo(dc_, px(p.x2), px(p.y2));
            // The line's end point belongs to it too.
            if (p.style != PS_NULL) LineTo(dc_, px(p.x2) + 1, px(p.y2));
            break;
        case Primitive::Type::Circle:
            Ellipse(dc_, px(p.cx - p.r), px(p.cy - p.r), px(p.cx + p.r) + 1, px(p.cy + p.r) + 1);
            break;
        case Primitive::Type::Arc: {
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
            for (const auto& q : p.points) points.push_back({q[0], q[1]});
            Polygon(dc_, points.data(), static_cast<int>(points.size()));
            break;
        }
        case Primitive::Type::Text: {
            Selected font(dc_, make_font(p.face, p.font_height, p.escapement), true);
            SetBkMode(dc_, TRANSPARENT);
            SetTextColor(dc_, color);
            SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
            TextOutW(dc_, px(p.x1), px(p.y1), reinterpret_cast<const wchar_t*>(p.text.c_str()),
                     static_cast<int>(p.text.size()));
            break;
        }
        }
    }
}

uint32_t Surface::pixel(int32_t x, int32_t y) const {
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
    SelectObject(dc, old);
    DeleteDC(dc);
    return copy;
}

}  // namespace tav::dialogs
