// The layout arithmetic: units, the cursor, lines, the final geometry and the placement.
#include <gtest/gtest.h>

#include "dialogs/layout.h"

namespace tav::dialogs {
namespace {

struct UnitCase {
    int32_t tpp, w, h, unit_width, unit_height, check_height;
};

TEST(LayoutUnits, FromTheMeasuredLetter) {
    // A "W" label plus one pixel on every side; check boxes at least 17 pixels high.
    const UnitCase cases[] = {
        {15, 7, 13, 135, 225, 255},  // 96 dpi: 15 rows of 15 twips fall short of 17 pixels
        {15, 8, 16, 150, 270, 270},
        {12, 7, 13, 108, 180, 204},  // 120 dpi
        {15, 6, 15, 120, 255, 255},  // exactly 17 pixels
    };
    for (const UnitCase& c : cases) {
        Layout l;
        l.tppx = l.tppy = c.tpp;
        l.set_units(c.w, c.h);
        EXPECT_EQ(l.unit_width, c.unit_width) << c.tpp << " " << c.w;
        EXPECT_EQ(l.unit_height, c.unit_height) << c.tpp << " " << c.h;
        EXPECT_EQ(l.check_height(), c.check_height) << c.tpp << " " << c.h;
    }
}

Layout standard() {
    Layout l;
    l.set_units(7, 13);
    return l;
}

TEST(LayoutWidth, ColumnsOrTheBoxAlone) {
    const Layout l = standard();
    EXPECT_EQ(l.control_width(16, false), 2160);  // 144 pixels
    EXPECT_EQ(l.control_width(1, false), 135);
    EXPECT_EQ(l.control_width(0, false), 0);
    EXPECT_EQ(l.control_width(-3, false), 0);
    EXPECT_EQ(l.control_width(0, true), 255);  // 17 pixels
    EXPECT_EQ(l.control_height(8, 300), 1800);
    EXPECT_EQ(l.control_height(0, 300), 300);
    EXPECT_EQ(l.control_height(-1, 195), 195);
}

struct AdvanceCase {
    int32_t space_after, width, height;
    int32_t dx, dy, h_max;
};

TEST(LayoutAdvance, BySpaceAfter) {
    const Layout l = standard();
    const AdvanceCase cases[] = {
        {4, 2160, 300, 0, 525, 525},   // a gap of one row unit below
        {0, 2160, 300, 0, 300, 300},
        {1, 2160, 300, 0, 356, 356},   // 300 + 56.25
        {2, 2160, 300, 0, 412, 412},   // 300 + 112.5, half to even
        {6, 2160, 300, 0, 638, 638},   // 300 + 337.5, half to even
        {-1, 2160, 300, 2160, 0, 300}, // same row, touching
        {-20, 2160, 300, 2160, 0, 300},
    };
    for (const AdvanceCase& c : cases) {
        const Layout::Advance a = l.advance(c.space_after, c.width, c.height);
        EXPECT_EQ(a.dx, c.dx) << c.space_after;
        EXPECT_EQ(a.dy, c.dy) << c.space_after;
        EXPECT_EQ(a.h_max, c.h_max) << c.space_after;
    }
}

TEST(LayoutAdvance, RowsTakeTheLastControlsHeight) {
    Layout l = standard();
    // A tall list, then a short text box on its right, then a new row.
    l.note_width(1000);
    l.move_past(l.advance(-1, 1000, 1800));
    EXPECT_EQ(l.current_x, 1000);
    EXPECT_EQ(l.current_y, 0);
    l.note_width(2160);
    l.move_past(l.advance(4, 2160, 300));
    EXPECT_EQ(l.current_x, 0);
    EXPECT_EQ(l.current_y, 525);  // from the text box, not the list
    EXPECT_EQ(l.max_bottom, 1800);
    EXPECT_EQ(l.max_right, 3160);
}

TEST(LayoutLine, TwoPixelsAndTheGap) {
    Layout l = standard();
    l.current_x = 300;
    EXPECT_EQ(l.add_line(-3), 0);
    EXPECT_EQ(l.current_y, 30);
    EXPECT_EQ(l.current_x, 0);
    Layout m = standard();
    m.add_line(0);
    EXPECT_EQ(m.current_y, 30);
    Layout n = standard();
    n.add_line(4);
    EXPECT_EQ(n.current_y, 255);
    EXPECT_EQ(n.max_bottom, 255);
}

TEST(LayoutCursor, PixelsAndQuarterUnits) {
    Layout l = standard();
    l.set_cursor_x_pixels(10);
    EXPECT_EQ(l.cursor_x_pixels(), 10);
    EXPECT_EQ(l.current_x, 150);
    l.inc_cursor_x(4);
    EXPECT_EQ(l.current_x, 285);
    l.inc_cursor_x(-1);
    EXPECT_EQ(l.current_x, 251);  // 285 - 33.75
    l.set_cursor_y_pixels(3);
    l.inc_cursor_y(1);
    EXPECT_EQ(l.current_y, 101);  // 45 + 56.25
    EXPECT_EQ(l.max_right, 0);
    EXPECT_EQ(l.max_bottom, 0);
}

TEST(LayoutFinal, ButtonsBesideTheLastPanel) {
    FinalGeometryIn in;
    in.max_right = 2160;
    in.max_bottom = 2000;
    in.unit_height = 225;
    in.cancel_width = 1455;
    in.cancel_height = in.ok_height = 300;
    in.frame_width = 90;
    in.frame_height = 375;
    const FinalGeometry g = final_geometry(in);
    EXPECT_EQ(g.panel_width, 2160);
    EXPECT_EQ(g.cancel_left, 2520);
    EXPECT_EQ(g.cancel_top, 180 + 2000 - 300);
    EXPECT_EQ(g.ok_top, 1880 - 300 - 112);  // UnitHeight / 2 = 112.5, half to even
    EXPECT_EQ(g.window_width, 2160 + 540 + 1455 + 90);
    EXPECT_EQ(g.window_height, 180 + 180 + 2000 + 375);
}

TEST(LayoutFinal, ShortPanelsStretchToTheButtons) {
    FinalGeometryIn in;
    in.max_right = 1000;
    in.max_bottom = 300;
    in.unit_height = 225;
    in.cancel_width = 1455;
    in.cancel_height = in.ok_height = 300;
    const FinalGeometry g = final_geometry(in);
    EXPECT_EQ(g.ok_top, 180);  // level with panel 0
    EXPECT_EQ(g.cancel_top, 180 + 300 + 112);
    EXPECT_EQ(g.last_height, g.cancel_top + 300 - 180);
    in.no_ok_cancel = true;
    const FinalGeometry n = final_geometry(in);
    EXPECT_EQ(n.last_height, 300);  // never stretched without buttons
    EXPECT_EQ(n.window_width, 1000 + 360);
    EXPECT_EQ(n.window_height, 180 + 180 + 300);
}

struct PlaceCase {
    int32_t h, v, left_px, top_px;
};

TEST(LayoutPlacement, ByPositionCodes) {
    // Work area 100,50 - 1200,1000 on a 1280 x 1024 screen; the window is 300 x 200 pixels.
    const PlaceCase cases[] = {
        {0, 0, 100, 50},       {-10, -10, 890, 790}, {1, 1, 490, 412}, {2, 2, 900, 800},
        {5, 7, 105, 57},       {0, -990, 100, 50},   // above the work area: raised to its top
        {-1500, 0, -600, 50},  // beyond the left edge: left alone
        {1300, 3, 1400, 53},   // beyond the right edge: left alone
    };
    for (const PlaceCase& c : cases) {
        const Placement p = place_window(c.h, c.v, 15, 15, 100, 50, 1200, 1000, 1280, 1024, 4500, 3000);
        EXPECT_EQ(p.left, c.left_px * 15) << c.h << "," << c.v;
        EXPECT_EQ(p.top, c.top_px * 15) << c.h << "," << c.v;
    }
}

TEST(LayoutRounding, HalvesToEvenAndOverflow) {
    EXPECT_EQ(round_even(2.5), 2);
    EXPECT_EQ(round_even(3.5), 4);
    EXPECT_EQ(round_even(-2.5), -2);
    EXPECT_EQ(round_even(-2.6), -3);
    EXPECT_EQ(round_even(112.5), 112);
    EXPECT_THROW(round_even(3e9), std::exception);
    EXPECT_THROW(round_even(-3e9), std::exception);
}

}  // namespace
}  // namespace tav::dialogs
