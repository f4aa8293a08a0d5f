// The value input dialog's pure rules: layout in twips, screens, bounds, conversions, lists.
#include <gtest/gtest.h>

#include <ostream>

#include "core/text.h"
#include "dialogs/prompt_dialog.h"

namespace tav {

// Checks the rules behind a value input dialog using plain sizes, strings and numbers as input.
// The layout tests hand layout_prompt a fake label measurer plus the room available and compare
// the rectangles it returns. An entry goes with a PromptRequest into accept_text_value, which
// gives back either a typed value or a message. Further tests cover placement on screens, bounds
// that exclude each other, list splitting, preselection and line breaks. The PrintTo overloads
// stand outside the unnamed namespace because gtest finds them by argument-dependent lookup in the
// namespace of the printed type.
void PrintTo(const TwipRect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}
void PrintTo(const TwipPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
void PrintTo(const TwipSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

namespace {

// The label as measured: natural size, and the height once broken at a width.
struct Label {
    // Returned when the layout asks with a maximum width of 0, which here means measuring without
    // a limit.
    TwipSize natural;
    // Used when a nonzero width is asked for; the width itself is echoed back. It stays 0 in the
    // tests that expect no wrapping.
    int32_t wrapped_height = 0;
    // Records the widths in call order, so a test can check both how often the label was measured
    // and with which limits.
    std::vector<int32_t> widths_asked{};
    MeasureLabel measure() {
        // The lambda captures this, so the Label must outlive the returned function and must not
        // be moved while it is in use.
        return [this](int32_t max_width) {
            widths_asked.push_back(max_width);
            return max_width == 0 ? natural : TwipSize{max_width, wrapped_height};
        };
    }
};

// Room for a label up to 19000 - 345 = 18655 wide, so the natural widths tested against it never
// need breaking.
constexpr TwipSize kRoom{19000, 15000};

// The baseline for the other layout tests: a label 180 high leaves the form at 3900 x 1455. The
// label keeps its own width of 600 and is not stretched to the entry's 3555.
TEST(PromptLayout, AOneLineMessageKeepsTheDesign) {
    Label label{{600, 180}};
    const PromptLayout l = layout_prompt(label.measure(), kRoom);
    EXPECT_EQ(l.client, (TwipSize{3900, 1455}));
    EXPECT_EQ(l.label, (TwipRect{180, 120, 600, 180}));
    EXPECT_EQ(l.entry, (TwipRect{180, 360, 3555, 315}));
    EXPECT_EQ(l.ok, (TwipRect{720, 900, 1455, 375}));
    EXPECT_EQ(l.cancel, (TwipRect{2280, 900, 1455, 375}));
    EXPECT_FALSE(l.label_wraps);
    // One unlimited measurement has to be enough when the text fits; a second call would add
    // another element here.
    EXPECT_EQ(label.widths_asked, std::vector<int32_t>{0});
}

// The shift is the label height minus the 180 of one line. Here 360 - 180 = 180, so the entry goes
// from 360 to 540, the buttons from 900 to 1080, and the form grows by the same amount.
TEST(PromptLayout, ASecondLineMovesEverythingBelowDownByOneLine) {
    Label label{{900, 360}};
    const PromptLayout l = layout_prompt(label.measure(), kRoom);
    EXPECT_EQ(l.client, (TwipSize{3900, 1455 + 180}));
    EXPECT_EQ(l.label, (TwipRect{180, 120, 900, 360}));
    EXPECT_EQ(l.entry, (TwipRect{180, 540, 3555, 315}));
    EXPECT_EQ(l.ok, (TwipRect{720, 1080, 1455, 375}));
    EXPECT_EQ(l.cancel, (TwipRect{2280, 1080, 1455, 375}));
}

// The excess over the entry width is d = 5000 - 3555 = 1445. Form and entry grow by d, while the
// buttons keep their size and move right by d.
TEST(PromptLayout, ALineWiderThanTheEntryWidensTheFormAndShiftsTheButtons) {
    Label label{{5000, 180}};
    const PromptLayout l = layout_prompt(label.measure(), kRoom);
    const int32_t d = 5000 - 3555;
    EXPECT_EQ(l.client, (TwipSize{3900 + d, 1455}));
    EXPECT_EQ(l.entry, (TwipRect{180, 360, 3555 + d, 315}));
    EXPECT_EQ(l.ok, (TwipRect{720 + d, 900, 1455, 375}));
    EXPECT_EQ(l.cancel, (TwipRect{2280 + d, 900, 1455, 375}));
    // The buttons still end where the entry ends.
    EXPECT_EQ(l.cancel.left + l.cancel.width, l.entry.left + l.entry.width);
}

// The 345 is the form width left beside the entry, 3900 - 3555. The label is first measured
// freely, found too wide, then measured again at 18655. Its height of 1800 adds 1620 to the form,
// giving 3075, which is well below 15000, so nothing scrolls.
TEST(PromptLayout, ALineWiderThanTheScreenIsBrokenAtTheWidestLabelThatFits) {
    Label label{{150000, 180}, 1800};  // 10 000 characters on one line
    const TwipSize room{19000, 15000};
    const PromptLayout l = layout_prompt(label.measure(), room);
    EXPECT_EQ(label.widths_asked, (std::vector<int32_t>{0, 19000 - 345}));
    EXPECT_TRUE(l.label_wraps);
    EXPECT_FALSE(l.label_scrolls);
    EXPECT_EQ(l.client.width, room.width);
    EXPECT_EQ(l.label, (TwipRect{180, 120, 19000 - 345, 1800}));
    EXPECT_EQ(l.entry.top, 360 + 1800 - 180);
}

// Both limits apply here. Everything except the label needs 1455 - 180 = 1275 of height, so the
// label gets 7000 - 1275 = 5725 of the 60000 it asked for and scrolls. The last two checks make
// sure that the cut label neither covers the entry nor pushes the OK button off the form.
TEST(PromptLayout, MoreLinesThanTheScreenHoldsScrollAndTheFormFitsTheScreen) {
    Label label{{150000, 180}, 60000};
    const TwipSize room{9000, 7000};
    const PromptLayout l = layout_prompt(label.measure(), room);
    EXPECT_TRUE(l.label_scrolls);
    EXPECT_EQ(l.client, room);
    EXPECT_EQ(l.label.height, 7000 - 1275);
    EXPECT_LE(l.ok.top + l.ok.height, l.client.height);
    EXPECT_LE(l.label.top + l.label.height, l.entry.top);
}

// Height alone must not trigger wrapping. Fifty lines are 9000 high, 49 more lines than the design
// has, so the form becomes 1455 + 8820 = 10275 high and still fits into 15000. The width of 1200
// is below the entry's, so the form stays 3900 wide.
TEST(PromptLayout, FiftyShortLinesGrowTheFormWithoutBreakingThem) {
    Label label{{1200, 50 * 180}};
    const PromptLayout l = layout_prompt(label.measure(), kRoom);
    EXPECT_FALSE(l.label_wraps);
    EXPECT_EQ(l.client, (TwipSize{3900, 1455 + 49 * 180}));
}

// The difference is halved once, not each size separately. For a width of 4001, (19200 - 4001) / 2
// = 15199 / 2 gives 7599, whereas 9600 - 4001 / 2 would give 7600.
TEST(PromptPosition, CentresWithIntegerHalves) {
    EXPECT_EQ(centre_on_screen({19200, 15360}, {4000, 2000}), (TwipPoint{7600, 6680}));
    EXPECT_EQ(centre_on_screen({19200, 15360}, {4001, 2001}), (TwipPoint{7599, 6679}));
}

struct PlaceCase {
    // Becomes part of the gtest test name, so it has to be unique in the table and free of blanks
    // and punctuation.
    const char* name;
    TwipPoint at;
    TwipSize window;
    std::vector<TwipRect> screens;
    TwipPoint expected;
};

class PromptPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PromptPlacement, KeepsTheFormOnAScreen) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(keep_on_screens(c.at, c.window, c.screens), c.expected);
}

const std::vector<TwipRect> kOne{{0, 0, 19200, 15360}};
// The second screen adjoins the first on the right and spans 19200 to 48000 horizontally. It is
// also taller, so the two have different bottom limits.
const std::vector<TwipRect> kTwo{{0, 0, 19200, 15360}, {19200, 0, 28800, 16200}};

// A form reaching over an edge is pushed back just far enough: 19200 - 4000 = 15200 at the right,
// 15360 - 2000 = 13360 at the bottom. The form spanning 18000 to 22000 has 1200 on the first
// screen and 2800 on the second, so it moves to the second one's left edge. At 60000 it ends up at
// 48000 - 4000 = 44000. A form wider than the screen is aligned left at 0, which keeps its
// beginning visible.
INSTANTIATE_TEST_SUITE_P(
    Table, PromptPlacement,
    ::testing::Values(PlaceCase{"inside", {3000, 2250}, {4000, 2000}, kOne, {3000, 2250}},
                    PlaceCase{"top_left_corner", {0, 0}, {4000, 2000}, kOne, {0, 0}},
                    PlaceCase{"off_every_screen", {-60000, -45000}, {4000, 2000}, kOne, {0, 0}},
                    PlaceCase{"beyond_the_right", {90000, 3000}, {4000, 2000}, kOne, {15200, 3000}},
                    PlaceCase{"half_over_the_bottom", {1000, 14000}, {4000, 2000}, kOne, {1000, 13360}},
                    PlaceCase{"on_the_second_screen", {30000, 9000}, {4000, 2000}, kTwo, {30000, 9000}},
                    PlaceCase{"across_both_screens_mostly_second", {18000, 100}, {4000, 2000}, kTwo,
                              {19200, 100}},
                    PlaceCase{"where_a_gone_screen_was", {60000, 500}, {4000, 2000}, kTwo, {44000, 500}},
                    PlaceCase{"larger_than_the_screen", {500, 500}, {30000, 2000}, kOne, {0, 500}}),
    [](const ::testing::TestParamInfo<PlaceCase>& i) { return std::string(i.param.name); });

struct AcceptCase {
    const char* name;
    PromptMode mode;
    const char16_t* min;
    const char16_t* max;
    bool permit_null;
    const char16_t* entry;
    bool accepted;
    Value value;              // when accepted
    const char16_t* message;  // when rejected
};
// Prints the row's name in failure reports, where gtest would otherwise dump the bytes of the
// struct.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class PromptAccept : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(PromptAccept, ChecksTheEntry) {
    const AcceptCase& c = GetParam();
    PromptRequest r;
    r.Mode = c.mode;
    r.MinValueString = c.min;
    r.MaxValueString = c.max;
    r.PermitNullString = c.permit_null;
    const TextAcceptance a = accept_text_value(r, c.entry);
    // An assertion that ends the test, because value and message below are meaningful for one
    // outcome each. The message is printed to show why an entry was refused.
    ASSERT_EQ(a.accepted, c.accepted) << u16_to_utf8(a.message);
    if (c.accepted) {
        // The kind is compared separately, so the check does not depend on how == treats an int32
        // 9 and a real 9.
        EXPECT_EQ(a.value.kind(), c.value.kind());
        EXPECT_TRUE(a.value == c.value);
    } else {
        EXPECT_EQ(a.message, c.message);
    }
}

// Accepted entries come back as int32 in Integer mode, as real in Real mode and as text in Text
// mode.
const PromptMode I = PromptMode::Integer, R = PromptMode::Real, T = PromptMode::Text;

// In a bound, = includes the limit while < and > exclude it. A bound without an operator is
// ignored, and one whose number is unreadable counts as 0. With a lower bound of 5 and an upper
// bound of 1, the entry 3 breaks both, and the message names the lower. Integer entries round half
// to even: 2.5 gives 2, 3.5 gives 4. Numeric entries that are empty, unreadable or too large share
// the overflow message. Blanks count as text, so they pass where an empty entry is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, PromptAccept,
    ::testing::Values(
        AcceptCase{"int_below_inclusive", I, u"=1", u"<10", false, u"0", false, {}, u"1以上の数値を入力して下さい。"},
        AcceptCase{"int_at_strict_upper", I, u"=1", u"<10", false, u"10", false, {}, u"10未満の数値を入力して下さい。"},
        AcceptCase{"int_inside", I, u"=1", u"<10", false, u"9", true, Value::int32(9), nullptr},
        AcceptCase{"int_at_inclusive_lower", I, u"=1", u"<10", false, u"1", true, Value::int32(1), nullptr},
        AcceptCase{"real_at_strict_lower", R, u">0", u"", false, u"0", false, {}, u"0より大きい数値を入力して下さい。"},
        AcceptCase{"real_above_strict_lower", R, u">0", u"", false, u"0.5", true, Value::real(0.5), nullptr},
        AcceptCase{"real_above_inclusive_upper", R, u"", u"=2.5", false, u"2.51", false, {},
                   u"2.5以下の数値を入力して下さい。"},
        AcceptCase{"real_at_inclusive_upper", R, u"", u"=2.5", false, u"2.5", true, Value::real(2.5), nullptr},
        AcceptCase{"lower_checked_before_upper", R, u"=5", u"=1", false, u"3", false, {},
                   u"5以上の数値を入力して下さい。"},
        AcceptCase{"bound_with_blanks", I, u"= 3", u"", false, u"2", false, {}, u"3以上の数値を入力して下さい。"},
        AcceptCase{"bound_without_operator_is_none", I, u"5", u"1", false, u"3", true, Value::int32(3), nullptr},
        AcceptCase{"bound_without_number_is_zero", R, u">x", u"", false, u"0", false, {},
                   u"0より大きい数値を入力して下さい。"},
        AcceptCase{"small_bound_in_exponent_form", R, u">0.00001", u"", false, u"0", false, {},
                   u"1E-05より大きい数値を入力して下さい。"},
        AcceptCase{"int_half_to_even_down", I, u"", u"", false, u"2.5", true, Value::int32(2), nullptr},
        AcceptCase{"int_half_to_even_up", I, u"", u"", false, u"3.5", true, Value::int32(4), nullptr},
        AcceptCase{"int_negative_half", I, u"", u"", false, u"-2.5", true, Value::int32(-2), nullptr},
        AcceptCase{"int_rounded_value_is_bounded", I, u"", u"<3", false, u"2.5", true, Value::int32(2), nullptr},
        AcceptCase{"int_empty", I, u"", u"", false, u"", false, {}, u"オーバーフローしました。"},
        AcceptCase{"int_letters", I, u"", u"", false, u"abc", false, {}, u"オーバーフローしました。"},
        AcceptCase{"int_too_large", I, u"", u"", false, u"2147483648", false, {}, u"オーバーフローしました。"},
        AcceptCase{"real_too_large", R, u"", u"", false, u"1E400", false, {}, u"オーバーフローしました。"},
        AcceptCase{"real_letters", R, u"", u"", false, u"1.2.3", false, {}, u"オーバーフローしました。"},
        AcceptCase{"text_empty_refused", T, u"", u"", false, u"", false, {}, u"空白文字は許可されていません。"},
        AcceptCase{"text_empty_permitted", T, u"", u"", true, u"", true, Value::text(u""), nullptr},
        AcceptCase{"text_blanks_are_not_empty", T, u"", u"", false, u"  ", true, Value::text(u"  "), nullptr},
        AcceptCase{"text_ignores_bounds", T, u"=5", u"", false, u"1", true, Value::text(u"1"), nullptr}),
    [](const ::testing::TestParamInfo<AcceptCase>& i) { return std::string(i.param.name); });

struct BoundsCase {
    PromptMode mode;
    const char16_t* min;
    const char16_t* max;
    bool admits;
};

// The mode matters as much as the bounds. Between >1 and <2 there is a real number but no integer,
// and 1.5 to 1.9 holds no integer either, while 1.5 to 2 admits 2. Integer bounds are also held
// against the 32-bit range: at least 3000000000 or below -2147483648 leaves nothing. Text mode
// ignores bounds, so even =10 with =1 admits a value.
TEST(PromptBounds, BoundsThatNoEntryCanPassAreRecognised) {
    const BoundsCase cases[] = {
        {R, u"=10", u"=1", false}, {R, u"=1", u"=1", true},  {R, u">1", u"=1", false}, {R, u"=1", u"<1", false},
        {R, u">1", u"<2", true},   {R, u"", u"=1", true},    {R, u"=1", u"", true},    {I, u">1", u"<2", false},
        {I, u"=1.5", u"=1.9", false}, {I, u"=1.5", u"=2", true}, {I, u"=3000000000", u"", false},
        {I, u"", u"<-2147483648", false}, {I, u"", u"", true}, {T, u"=10", u"=1", true},
    };
    // The rows have no names, so a failure prints the two bound strings to identify the row.
    for (const BoundsCase& c : cases)
        EXPECT_EQ(bounds_admit_a_value(c.mode, lower_bound_of(c.min), upper_bound_of(c.max)), c.admits)
            << u16_to_utf8(c.min) << " " << u16_to_utf8(c.max);
}

// An empty string gives no items at all, not one empty item. Otherwise there is one item more than
// there are bars, so the three bars in the last case give four items, two of them empty, and the
// blanks around A are kept.
TEST(PromptList, SplitsAtEveryBarWithoutTrimming) {
    EXPECT_EQ(split_combo_list(u"A|B|C"), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    EXPECT_EQ(split_combo_list(u""), std::vector<std::u16string>{});
    EXPECT_EQ(split_combo_list(u"一つ"), std::vector<std::u16string>{u"一つ"});
    EXPECT_EQ(split_combo_list(u" A ||B|"), (std::vector<std::u16string>{u" A ", u"", u"B", u""}));
}

// Indices count from 0, so 3 is already past the end of three items. Anything outside the list
// gives -1, and so does index 0 when the list is empty.
TEST(PromptList, PreselectsOnlyAnItemThatExists) {
    EXPECT_EQ(combo_preselection(1, 3), 1);
    EXPECT_EQ(combo_preselection(0, 1), 0);
    EXPECT_EQ(combo_preselection(3, 3), -1);
    EXPECT_EQ(combo_preselection(-1, 3), -1);
    EXPECT_EQ(combo_preselection(-7, 3), -1);
    EXPECT_EQ(combo_preselection(0, 0), -1);
}

// A carriage return followed by a line feed counts as one break and must not be doubled, while
// either character alone becomes the full pair. Text that already uses pairs therefore comes back
// unchanged.
TEST(PromptMessage, EveryLineBreakBecomesCarriageReturnLineFeed) {
    EXPECT_EQ(crlf_lines(u"a\nb\r\nc\rd"), u"a\r\nb\r\nc\r\nd");
    EXPECT_EQ(crlf_lines(u"\r\n\r\n"), u"\r\n\r\n");
    EXPECT_EQ(crlf_lines(u"一行"), u"一行");
}

}  // namespace
}  // namespace tav
