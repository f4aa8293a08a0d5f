// The drawing language: mapping, rotation, arcs, rings, polygons, aligned text, faults, and a
// bounded fuzz run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/value_convert.h"
#include "dialogs/draw_commands.h"
#include "draw_fuzz_one.h"

namespace tav::dialogs {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Fixed conditions for the tests: a white background and a text measure of 10 pixels per character
// whatever the height, so expected text positions can be worked out by hand. Tests change single
// fields on the returned copy.
DrawTarget target(int32_t w = 200, int32_t h = 100, double aspect = 1, int32_t rotation = 0) {
    DrawTarget t;
    t.width = w;
    t.height = h;
    t.aspect = aspect;
    t.rotation = rotation;
    t.back_color = 0xFFFFFF;
    t.face = u"F";
    t.text_width = [](int32_t height, const std::u16string& s) { return static_cast<int32_t>(s.size()) * 10; };
    return t;
}

// Runs on a fresh colour table each time, so no colour state passes from one call to the next. A
// ScriptError goes straight through and the primitives collected so far are lost, which is why the
// fault table further down calls run_draw_commands itself.
std::vector<Primitive> run(const std::u16string& text, const DrawTarget& t = target()) {
    auto table = initial_color_table();
    std::vector<Primitive> out;
    run_draw_commands(text, t, table, out);
    return out;
}

struct MapCase {
    double aspect;
    int32_t w, h;
    double s, off_x, off_y;
};

TEST(DrawMapping, FitsTheLogicalSpace) {
    // The expected values fit a space whose longer side is 100 units. Aspect 4 gives 100 x 25: the
    // scale is the smaller of 200/100 and 100/25, so 2, and the 50 rows left over are halved into
    // off_y 25. Aspect 0.5 gives 50 x 100, hence s 1 and off_x (200 - 50) / 2 = 75.
    const MapCase cases[] = {
        {1, 200, 100, 1, 50, 0}, {2, 200, 100, 2, 0, 0}, {0.5, 200, 100, 1, 75, 0},
        {1, 100, 300, 1, 0, 100}, {4, 200, 100, 2, 0, 25},
    };
    for (const MapCase& c : cases) {
        const Mapping m = fit_logical_space(c.aspect, c.w, c.h);
        EXPECT_DOUBLE_EQ(m.s, c.s) << c.aspect << " " << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(m.off_x, c.off_x) << c.aspect;
        EXPECT_DOUBLE_EQ(m.off_y, c.off_y) << c.aspect;
    }
    // The same mapping seen through a command: on the default 200 x 100 target s is 1 and off_x
    // 50, so x 0 and 100 land on 50 and 150.
    const auto p = run(u"L,0,0,1,0,0,100,100");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_DOUBLE_EQ(p[0].x1, 50);
    EXPECT_DOUBLE_EQ(p[0].y1, 0);
    EXPECT_DOUBLE_EQ(p[0].x2, 150);
    EXPECT_DOUBLE_EQ(p[0].y2, 100);
}

TEST(DrawRotation, TurnsCounterClockwiseOnTheScreen) {
    // From the centre to the right edge, turned by 90 degrees: to the top edge.
    const auto p = run(u"l,0,0,1,50,50,100,50", target(100, 100, 1, 90));
    ASSERT_EQ(p.size(), 1u);
    // A tolerance is needed here because the sine and cosine of a right angle are not exact in
    // doubles.
    EXPECT_NEAR(p[0].x1, 50, 1e-9);
    EXPECT_NEAR(p[0].y1, 50, 1e-9);
    EXPECT_NEAR(p[0].x2, 50, 1e-9);
    EXPECT_NEAR(p[0].y2, 0, 1e-9);
    double x = 10, y = 0;
    // The point is changed in place, so x and y carry the result.
    rotate_point(180, x, y, 0, 0);
    EXPECT_NEAR(x, -10, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
}

struct ArcCase {
    const char16_t* text;
    int32_t version, rotation;
    double start, end;  // radians
    double cx;
};

TEST(DrawArcs, DegreesOrRadiansByVersion) {
    // From version 320 on the angles are degrees: the rotation is added and the result brought
    // into one turn, so 0 to 90 turned by 30 becomes 30 to 120, -90 becomes 270 and 380 becomes
    // 20. In the 319 rows they are radians and pass through unchanged, negative ones included.
    const ArcCase cases[] = {
        {u"A,0,0,1,50,50,10,0,90", 320, 30, 30 * kPi / 180, 120 * kPi / 180, 50},
        {u"A,0,0,1,50,50,10,-90,0", 320, 0, 270 * kPi / 180, 0, 50},
        {u"A,0,0,1,50,50,10,350,380", 320, 0, 350 * kPi / 180, 20 * kPi / 180, 50},
        {u"A,0,0,1,100,50,10,-30.5,0", 320, 0, 330 * kPi / 180, 0, 100},  // -30 after halving to even
        {u"A,0,0,1,100,50,10,0,1.5", 319, 90, 0, 1.5, 100},                // not rotated
        {u"A,0,0,1,50,50,10,-1,-2", 319, 0, -1, -2, 50},
    };
    for (const ArcCase& c : cases) {
        DrawTarget t = target(100, 100, 1, c.rotation);
        t.draw_version = c.version;
        const auto p = run(c.text, t);
        ASSERT_EQ(p.size(), 1u) << ::testing::PrintToString(std::u16string(c.text));
        EXPECT_EQ(p[0].type, Primitive::Type::Arc);
        EXPECT_NEAR(p[0].start, c.start, 1e-12);
        EXPECT_NEAR(p[0].end, c.end, 1e-12);
        EXPECT_NEAR(p[0].cx, c.cx, 1e-9);
        EXPECT_DOUBLE_EQ(p[0].r, 10);
    }
    DrawTarget t = target(100, 100);
    t.draw_version = 300;
    // 7 radians is more than a full turn of about 6.283, and the older versions refuse it instead
    // of wrapping it as the degree form does.
    EXPECT_THROW(run(u"A,0,0,1,50,50,10,0,7", t), ScriptError);  // beyond two pi
}

TEST(DrawColours, BackgroundDecidesWhiteOrBlack) {
    auto table = initial_color_table();
    // Entry 0 follows the background and entry 7 contrasts with it. The background is compared as
    // one whole number, not by brightness: 0x7FFFFF still gives white while 0x808080 gives black.
    refresh_color_table(table, 0x000000);
    EXPECT_EQ(table[7], 0xFFFFFFu);
    EXPECT_EQ(table[0], 0u);
    refresh_color_table(table, 0xFFFFFF);
    EXPECT_EQ(table[7], 0u);
    refresh_color_table(table, 0x808080);
    EXPECT_EQ(table[7], 0u);
    refresh_color_table(table, 0x7FFFFF);
    EXPECT_EQ(table[7], 0xFFFFFFu);
    refresh_color_table(table, 0x8000000F);  // a system colour counts as negative
    EXPECT_EQ(table[7], 0xFFFFFFu);
    // The fixed entries must come through all the refreshes above unchanged.
    EXPECT_EQ(table[1], 0x0000FFu);
    EXPECT_EQ(table[5], 0xFF0000u);
    DrawTarget t = target();
    // 0x123456 lies below the switching point, so colour 7 in the second command comes out white.
    t.back_color = 0x123456;
    const auto p = run(u"C,0,2,3,50,50,10|C,7,0,1,50,50,10|C,5,0,1,1,1,1", t);
    EXPECT_EQ(p[0].color, 0x123456u);  // colour 0 draws in the background colour
    EXPECT_EQ(p[0].style, 2);
    EXPECT_EQ(p[0].width, 3);
    EXPECT_EQ(p[1].color, 0xFFFFFFu);
    EXPECT_EQ(p[2].color, 0xFF0000u);
}

TEST(DrawRings, DiscOrBand) {
    // The last two fields are the outer and inner radius. With inner 0 the result is a filled disc
    // of radius 20. With inner 10 it is a circle stroked along the middle of the band: radius (20
    // + 10) / 2 = 15 and width 20 - 10 = 10, which replaces the pen width of 1.
    const auto p = run(u"D,1,0,1,50,50,20,0|D,1,0,1,50,50,20,10", target(100, 100));
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(p[0].filled);
    EXPECT_DOUBLE_EQ(p[0].r, 20);
    EXPECT_FALSE(p[1].filled);
    EXPECT_DOUBLE_EQ(p[1].r, 15);
    EXPECT_EQ(p[1].width, 10);
    EXPECT_THROW(run(u"D,1,0,1,50,50,10,20", target(100, 100)), ScriptError);  // a band of negative width
}

TEST(DrawPolygons, CornersRoundedAndFilled) {
    // The field after the pen is the number of corners, followed by their x,y pairs. Corners are
    // stored as whole pixels after mapping: 50,100.6 moves to 100,100.6 and rounds to 100,101.
    const auto p = run(u"S,3,0,1,3,0,0,100,0,50,100.6", target(200, 100));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].filled);
    ASSERT_EQ(p[0].points.size(), 3u);
    EXPECT_EQ(p[0].points[0], (std::array<int32_t, 2>{50, 0}));
    EXPECT_EQ(p[0].points[1], (std::array<int32_t, 2>{150, 0}));
    EXPECT_EQ(p[0].points[2], (std::array<int32_t, 2>{100, 101}));
}

TEST(DrawText, AlignmentTable) {
    const struct {
        const char16_t* code;
        double tx, ty;
    } cases[] = {
        {u"TL", 100, 50}, {u"TC", 90, 50}, {u"TR", 80, 50}, {u"ML", 100, 45}, {u"MC", 90, 45},
        {u"MR", 80, 45},  {u"BC", 90, 40}, {u"BR", 80, 40}, {u"BL", 100, 40}, {u"mc", 100, 40},
        {u"", 100, 40},
    };
    for (const auto& c : cases) {
        double tx = 0, ty = 0;
        align_text(c.code, 100, 50, 20, 10, tx, ty);
        EXPECT_DOUBLE_EQ(tx, c.tx) << ::testing::PrintToString(std::u16string(c.code));
        EXPECT_DOUBLE_EQ(ty, c.ty) << ::testing::PrintToString(std::u16string(c.code));
    }
}

TEST(DrawText, CentredAndTurnedAboutTheAnchor) {
    // 200 x 100, aspect 1: s = 1, offX = 50. "ab" is 20 pixels wide in the test's measure.
    auto p = run(u"T,1,0,1,50,50,MC,10,0,ab");
    // The anchor 50,50 maps to pixel 100,50, and MC then moves the corner back by half of 20 x 10.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_DOUBLE_EQ(p[0].x1, 90);
    EXPECT_DOUBLE_EQ(p[0].y1, 45);
    EXPECT_EQ(p[0].font_height, 10);
    EXPECT_EQ(p[0].escapement, 0);
    EXPECT_EQ(p[0].face, u"F");
    p = run(u"T,1,0,1,50,50,MC,10,90,ab");
    // The corner (-10, -5) from the anchor turns to (-5, +10): the text runs upwards.
    EXPECT_NEAR(p[0].x1, 95, 1e-9);
    EXPECT_NEAR(p[0].y1, 60, 1e-9);
    // The escapement is in tenths of a degree.
    EXPECT_EQ(p[0].escapement, 900);
    p = run(u"T,1,0,1,50,50,TL,10,30,ab", target(200, 100, 1, 60));
    EXPECT_EQ(p[0].escapement, 900);  // Rotation plus the text's own angle
}

TEST(DrawText, Escapes) {
    // Commas and pipes split the command text, so text needs escapes to show them. Names must
    // match in case, and each escape uses up its own semicolon, so the "PIPE;" after "$COMM;"
    // stays literal.
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"a$COMM;b", u"a,b"}, {u"$PIPE;$DBLC;", u"|\""}, {u"$comm;", u"$comm;"},
        {u"$COMM;PIPE;", u",PIPE;"}, {u"\"open", u"\"open"},
    };
    for (const auto& c : cases) {
        const auto p = run(u"T,1,0,1,0,0,TL,5,0," + std::u16string(c.in));
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].text, c.out);
    }
    EXPECT_EQ(run(u"T,1,0,1,0,0,TL,5,0,a,b")[0].text, u"a");  // a raw comma ends the text
}

TEST(DrawFaults, ClearErrorsAndWhatCameBeforeStays) {
    // Each row gives the error number and how many primitives were finished before the fault.
    // Missing fields and unknown colours give 9, a zero corner count 5, numbers too large for
    // their type 6, and a bad line style or width 380.
    const struct {
        const char16_t* text;
        int32_t error;
        size_t drawn;
    } cases[] = {
        {u"L,0,0,1,0,0,10,10|", 9, 1},        // a trailing separator: an empty command
        {u"L,0,0,1,0,0|L,0,0,1,0,0,1,1", 9, 0},
        {u"C,0,7,1,50,50,5", 380, 0},          // no such line style
        {u"C,0,0,0,50,50,5", 380, 0},          // width below 1
        {u"C,8,0,1,50,50,5", 9, 0},            // no such colour
        {u"S,0,0,1,0", 5, 0},
        {u"S,0,0,1,2,0,0,10", 9, 0},
        {u"S,0,0,1,1e12,1,2", 6, 0},           // a count beyond 32 bits
        {u"S,0,0,1,400000000,1,2", 9, 0},      // a huge count without its fields
        {u"L,0,0,1,1E999,0,0,0", 6, 0},
        {u"C,0,0,1e10,1,1,1", 6, 0},
        {u"X", 9, 0},                           // the pen is read for every letter
        {u"T,0,0,1,0,0,TL,5,0", 9, 0},
    };
    for (const auto& c : cases) {
        auto table = initial_color_table();
        std::vector<Primitive> out;
        try {
            run_draw_commands(c.text, target(), table, out);
            // Reached only when nothing was thrown. The failure is non-fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "no fault: " << ::testing::PrintToString(std::u16string(c.text));
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.number(), c.error) << ::testing::PrintToString(std::u16string(c.text));
        }
        // Checked after the catch, because out must still hold the commands completed before the
        // fault.
        EXPECT_EQ(out.size(), c.drawn) << ::testing::PrintToString(std::u16string(c.text));
    }
}

TEST(DrawFaults, QuietCases) {
    EXPECT_TRUE(run(u"").empty());
    // The pen fields are valid here, so only the letter is at issue, unlike the lone "X" in the
    // fault table.
    EXPECT_TRUE(run(u"Q,1,0,1|Z,0,0,1,5").empty());  // unknown letters draw nothing
    const auto p = run(u"L,x,0,1,abc,1e300,50,50");  // non-numbers count as 0
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].color, 0xFFFFFFu);  // colour 0 on white
    EXPECT_DOUBLE_EQ(p[0].x1, 50);
    EXPECT_TRUE(std::isfinite(p[0].y1));
    EXPECT_EQ(run(u"T,0,0,1,0,0,TL,99999,0,x")[0].font_height, 2048);  // kept renderable
}

// A xorshift generator with 64 bits of state, used so that one seed gives the same inputs on every
// platform. The seed must not be zero, since a zero state yields only zeros.
class Random {
public:
    explicit Random(uint64_t seed) : s_(seed) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return static_cast<uint32_t>(s_);
    }
    // A bound of 0 gives 0 instead of a division by zero. The range is 0 to n - 1.
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }

private:
    uint64_t s_;
};

// A bounded run in the suite; TAV_DRAW_FUZZ_ITERATIONS sets a longer one by hand.
TEST(DrawFuzz, AnyTextEndsInPrimitivesOrAKnownError) {
    const char* env = std::getenv("TAV_DRAW_FUZZ_ITERATIONS");
    const long iterations = env ? std::atol(env) : 20000;
    const std::string seeds[] = {
        "L,1,0,1,0,0,100,100|C,2,1,2,50,50,20|A,3,0,1,50,50,30,0,270",
        "D,4,0,1,50,50,20,10|D,5,0,1,20,20,5,0|S,6,0,1,3,0,0,100,0,50,100",
        "T,7,0,1,50,50,MC,10,45,a$COMM;b$PIPE;c",
        "",
    };
    // Separators, numbers near or beyond the numeric limits and half-finished commands, which
    // changing single bytes would rarely produce.
    const std::string pieces[] = {"|", ",", "1e308", "-1e308", "99999999999", "-", ".", "&H", "$COMM;", "S,0,0,1,",
                                  "T,0,0,1,", "A,", "\xe3\x81\x82", "\"", "nan", "inf", "0"};
    Random rnd(20261224);
    for (long n = 0; n < iterations; ++n) {
        std::string s = seeds[rnd.below(4)];
        const int changes = 1 + static_cast<int>(rnd.below(5));
        for (int k = 0; k < changes; ++k) {
            // The position is never past the end, so insert, erase and substr cannot throw
            // out_of_range, even after earlier changes have emptied the string.
            const size_t at = s.empty() ? 0 : rnd.below(static_cast<uint32_t>(s.size()));
            switch (rnd.below(4)) {
            case 0: if (!s.empty()) s[at] = static_cast<char>(rnd.below(256)); break;
            case 1: s.insert(at, pieces[rnd.below(sizeof pieces / sizeof *pieces)]); break;
            case 2: s.erase(at, rnd.below(8)); break;
            // Repeats up to 39 characters in place. substr returns a copy, so inserting into the
            // same string is fine.
            default: s.insert(at, s.substr(at, rnd.below(40))); break;
            }
        }
        // Four random bytes go in front of the text, so the input is never shorter than four
        // bytes.
        std::string data(4, '\0');
        for (char& c : data) c = static_cast<char>(rnd.below(256));
        data += s;
        const std::string fault = fuzz::fuzz_one(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        // Stops at the first fault and prints the input's bytes; with the fixed seed the same
        // number leads to the same input again.
        ASSERT_EQ(fault, "") << "input " << n << ": " << ::testing::PrintToString(data);
    }
}

}  // namespace
}  // namespace tav::dialogs
