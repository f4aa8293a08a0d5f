// The flowing layout of the script-built dialog, in twips: units, the cursor and its
// advance, separator lines, and the final geometry and placement of the window.
#pragma once

#include <cstdint>

namespace tav::dialogs {

// Nearest whole number, halves to even; overflow (a script error) beyond 32 bits.
int32_t round_even(double x);
// A pixel coordinate kept inside what the window system draws (about +-67 million).
int32_t clamp_pixel(double x);
// A font cell height kept to a size the window system can render quickly.
int32_t clamp_font_height(int32_t h);
// Twips to whole pixels (nearest) and back.
int32_t to_pixels(int32_t twips, int32_t twips_per_pixel);

struct Layout {
    int32_t tppx = 15, tppy = 15;
    int32_t unit_width = 0, unit_height = 0;
    int32_t current_x = 0, current_y = 0;
    int32_t max_right = 0, max_bottom = 0;

    // Units from the measured "W" label (pixels): its size plus one pixel on each side.
    void set_units(int32_t label_width, int32_t label_height);
    // Height of the check-box and option-button templates: at least 17 pixels.
    int32_t check_height() const;

    // The width a new control is given (twips), before it reports its own: CtrlWidth columns,
    // or for check boxes and option buttons without a width the 17-pixel box alone.
    // `box_only` kinds are Check and Radio. 0 means a hidden control.
    int32_t control_width(int32_t ctrl_width, bool box_only) const;
    // CtrlHeight rows, or the template's height when CtrlHeight is 0 or less.
    int32_t control_height(int32_t ctrl_height, int32_t template_height) const;

    // Where the next control goes and how the cursor then moves.
    struct Advance {
        int32_t dx = 0, dy = 0, h_max = 0;
    };
    Advance advance(int32_t space_after, int32_t width, int32_t height) const;
    // Records the reported width w of a control placed at the cursor (MaxRight).
    void note_width(int32_t w);
    // Moves the cursor past a control: MaxBottom, the line break, the new row.
    void move_past(const Advance& a);

    // A separator line at the cursor: the dark line's y, then the cursor moves below it.
    int32_t add_line(int32_t space_after);
    // A new group panel: the cursor starts again at its top-left corner.
    void new_group();

    // The cursor as the script sees it, in pixels.
    int32_t cursor_x_pixels() const;
    int32_t cursor_y_pixels() const;
    void set_cursor_x_pixels(int32_t v);
    void set_cursor_y_pixels(int32_t v);
    void inc_cursor_x(int32_t dist);  // quarter columns
    void inc_cursor_y(int32_t dist);  // quarter rows
};

// The final geometry of the dialog, once, at its first showing (twips).
struct FinalGeometryIn {
    int32_t g0_left = 180, g0_top = 180;
    int32_t last_top = 180;  // top of the last group panel
    int32_t max_right = 0, max_bottom = 0, unit_height = 0;
    int32_t cancel_width = 0, cancel_height = 0, ok_height = 0;
    bool no_ok_cancel = false;
    int32_t frame_width = 0, frame_height = 0;  // window size minus client size
};
struct FinalGeometry {
    int32_t panel_width = 0;  // every panel, and every line's X2
    int32_t last_height = 0;
    int32_t cancel_left = 0, cancel_top = 0, ok_left = 0, ok_top = 0;
    int32_t window_width = 0, window_height = 0;
};
FinalGeometry final_geometry(const FinalGeometryIn& in);

// Top-left corner of the window (twips) from HPosition and VPosition; the work area and
// the screen in pixels, the window's outer size in twips.
struct Placement {
    int32_t left = 0, top = 0;
};
Placement place_window(int32_t h_position, int32_t v_position, int32_t tppx, int32_t tppy, int32_t work_left,
                       int32_t work_top, int32_t work_right, int32_t work_bottom, int32_t screen_width,
                       int32_t screen_height, int32_t window_width, int32_t window_height);

}  // namespace tav::dialogs
