// The picture drawing language: commands separated by "|", fields by ",", in a logical
// space of 100 units fitted to the target; the result is a list of pixel primitives.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tav::dialogs {

// One thing to draw, in the target's pixels. Angles in radians; y grows downwards.
struct Primitive {
    enum class Type : uint8_t { Line, Circle, Arc, Polygon, Text };
    Type type = Type::Line;
    uint32_t color = 0;   // pen and text colour, 0xBBGGRR
    int32_t style = 0;    // pen style 0 to 6
    int32_t width = 1;    // pen width
    bool filled = false;  // solid fill in `color`
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;                   // Line; Text: top-left corner in x1, y1
    double cx = 0, cy = 0, r = 0;                            // Circle, Arc
    double start = 0, end = 0;                               // Arc, counter-clockwise; negative: also the radius
    std::vector<std::array<int32_t, 2>> points;              // Polygon, closed
    int32_t font_height = 0;                                 // Text: cell height in pixels
    int32_t escapement = 0;                                  // Text: tenths of a degree, counter-clockwise
    std::u16string face;                                     // Text
    std::u16string text;                                     // Text
};

// What a DRAW call needs to know about its target and its control entry.
struct DrawTarget {
    int32_t width = 0;   // inner width in pixels (SW)
    int32_t height = 0;  // SH
    uint32_t back_color = 0;
    std::u16string face;
    double aspect = 1;
    int32_t rotation = 0;
    int32_t draw_version = 320;
    // The width in pixels of a text in the target's face at the given cell height.
    std::function<int32_t(int32_t height, const std::u16string& text)> text_width;
};

// The eight colours of a new dialog: black, red, yellow, green, cyan, blue, magenta, white.
std::array<uint32_t, 8> initial_color_table();

// Entry 0 becomes the background colour; entry 7 black on a light background (0x808080 or
// more as a signed number) and white otherwise, system colours included.
void refresh_color_table(std::array<uint32_t, 8>& table, uint32_t back_color);

// Turns (x, y) by a degrees about (cx, cy), counter-clockwise on a y-down screen.
void rotate_point(double a, double& x, double& y, double cx, double cy);

// The fitted mapping of the logical space: scale and offsets.
struct Mapping {
    double w = 100, h = 100, s = 1, off_x = 0, off_y = 0;
};
Mapping fit_logical_space(double aspect, int32_t width, int32_t height);

// Runs the commands in order, appending what they draw to `out`. The first faulty command
// throws the script error it causes; what came before it stays in `out`.
void run_draw_commands(const std::u16string& commands, const DrawTarget& target,
                       std::array<uint32_t, 8>& color_table, std::vector<Primitive>& out);

// The top-left corner of an aligned text before rotation (alignment codes TL ... BR).
void align_text(const std::u16string& code, double x, double y, double w, double h, double& tx, double& ty);

}  // namespace tav::dialogs
