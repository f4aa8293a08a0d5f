// A drawing surface that keeps what was drawn: a bitmap in a memory device context, filled
// with its background colour, painted onto its window on demand.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/draw_commands.h"

namespace tav::dialogs {

class Surface {
public:
    Surface();
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // A new size keeps what fits of the old image.
    void resize(int32_t width, int32_t height);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    uint32_t back_color() const { return back_; }
    void set_back_color(uint32_t color) { back_ = color; }
    // Fills the image with the background colour.
    void clear();
    void draw(const std::vector<Primitive>& primitives);
    int32_t text_width(const std::u16string& face, int32_t height, const std::u16string& text);
    uint32_t pixel(int32_t x, int32_t y) const;
    void paint(HDC target) const;
    // A copy of the image for a button picture; the caller owns it.
    HBITMAP copy_bitmap() const;

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_bitmap_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint32_t back_ = 0x80000000u | COLOR_BTNFACE;
};

}  // namespace tav::dialogs
