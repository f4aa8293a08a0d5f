// The portable rules: counts, quoted paths, the option tail, the 14-digit name, layer names,
// and the layer-state file read and rewritten by group pairs.
#include <gtest/gtest.h>

#include "core/text.h"
#include "operations/operation_rules.h"

namespace tav::testing {
namespace {

using namespace ops;

// Both sides of a comparison become UTF-8, so a failed expectation prints readable text.
std::string u8(std::u16string_view s) { return u16_to_utf8(s); }

// The result is optional: a report without a number counts 0, while a history that holds no report
// gives nullopt, so a caller can tell the two apart.
TEST(SelectionCount, TheLastReportCounts) {
    struct Case {
        std::u16string history;
        std::optional<int32_t> count;
    };
    const Case cases[] = {
        {u"オブジェクトを選択: P\r\n認識された数: 12\r\nオブジェクトを選択:", 12},
        {u"認識された数: 3\r\n認識された数: 1\r\n", 1},  // the last report
        {u"認識された数:7", 7},
        {u"認識された数: 2.5\r\n", 2},  // rounded half to even, as the script host rounds
        {u"認識された数: \r\n", 0},
        {u"オブジェクトを選択: \r\n", std::nullopt},
        {u"認識された数 : 4", std::nullopt},  // the report's text, exactly
    };
    // The history is printed with each failure, because the cases share this one expectation and
    // could not be told apart otherwise.
    for (const Case& c : cases) EXPECT_EQ(selection_count(c.history), c.count) << u8(c.history);
}

// Quotes are dropped wherever they stand, not just at the ends; then a single pair is put round
// the path and ^M, the Enter key, follows.
TEST(FileNames, QuotesAreRemovedAndThePathTypedInOnePair) {
    EXPECT_EQ(u8(quoted_path(u"C:\\My Drawings\\a.dwg")), "\"C:\\My Drawings\\a.dwg\"^M");
    // The four quotes of this input all go, so the inner piece \"b\" becomes \b before the new
    // pair is added.
    EXPECT_EQ(u8(quoted_path(u"\"C:\\x\\\"b\".dwg\"")), "\"C:\\x\\b.dwg\"^M");
    EXPECT_EQ(u8(quoted_path(u"D:\\図面\\平面図.dwg")), "\"D:\\図面\\平面図.dwg\"^M");
}

// An extension that is already there stays, even when it differs from the default: plan.dxf does
// not become plan.dxf.dwg.
TEST(FileNames, TheCadApplicationAddsTheExtensionOnlyToANameWithout) {
    EXPECT_EQ(u8(with_default_extension(u"C:\\a\\plan", u".dwg")), "C:\\a\\plan.dwg");
    EXPECT_EQ(u8(with_default_extension(u"C:\\a\\plan.dxf", u".dwg")), "C:\\a\\plan.dxf");
    // Only the last part of the path is searched for a dot; the one in the folder name v1.2 is no
    // extension.
    EXPECT_EQ(u8(with_default_extension(u"C:\\v1.2\\plan", u".dwg")), "C:\\v1.2\\plan.dwg");
}

// The result is the message for the user, or nothing when the path can be typed.
TEST(FileNames, PathsThatCannotBeTypedAsNamed) {
    EXPECT_FALSE(path_problem(u"C:\\図面 1\\a.dwg"));
    // The drive part has 3 characters, so 3 + 256 = 259 is the longest path accepted, and one more
    // x is refused below.
    EXPECT_FALSE(path_problem(u"C:\\" + std::u16string(256, u'x')));  // 259 characters
    EXPECT_EQ(u8(path_problem(u"C:\\" + std::u16string(257, u'x')).value_or(u"")),
              "ファイルのパスが長すぎます（259文字まで）。");
    EXPECT_EQ(u8(path_problem(u"C:\\a^b.dwg").value_or(u"")), "ファイルのパスに「^」を含めることはできません。");
    EXPECT_EQ(u8(path_problem(u"C:\\a\rb.dwg").value_or(u"")), "ファイルのパスに制御文字を含めることはできません。");
}

// The first argument puts "O P  " in front, and an empty second argument falls back to 2000. The
// blanks are part of what is typed, so their number matters.
TEST(DxfOptionTail, ObjectsPartOnlyWithASelection) {
    EXPECT_EQ(u8(dxf_option_tail(true, u"", u"16")), "O P  V 2000 16^M");
    EXPECT_EQ(u8(dxf_option_tail(false, u"", u"16")), "V 2000 16^M");
    EXPECT_EQ(u8(dxf_option_tail(true, u"R12", u"8")), "O P  V R12 8^M");
}

// Each part after the year is padded to two digits, so 9:05:03 gives 090503 and names sort in
// order of time.
TEST(DrawingTimeName, FourteenDigits) {
    EXPECT_EQ(u8(time_digits({2026, 12, 24, 9, 5, 3})), "20261224090503");
    EXPECT_EQ(u8(time_digits({2027, 1, 1, 0, 0, 0})), "20270101000000");
    EXPECT_EQ(u8(time_digits({2026, 10, 31, 23, 59, 59})), "20261031235959");
}

TEST(LayerNames, TheCharactersTheLayerCommandRefuses) {
    for (const std::u16string name : {u"0", u"壁", u"A-1 柱", u"Layer.2", u"$x#y"})
        EXPECT_TRUE(valid_layer_name(name)) << u8(name);
    // A blank is refused at either end only, since "A-1 柱" passes above; control characters are
    // refused as well.
    for (const std::u16string name : {u"", u"a<b", u"a>b", u"a/b", u"a\\b", u"a\"b", u"a:b", u"a;b", u"a?b", u"a*b",
                                      u"a|b", u"a,b", u"a=b", u"a`b", u" a", u"a ", u"a\rb", u"a\x03"})
        EXPECT_FALSE(valid_layer_name(name)) << u8(name);
    // The length limit is inclusive: 255 characters pass and 256 fail.
    EXPECT_TRUE(valid_layer_name(std::u16string(255, u'L')));
    EXPECT_FALSE(valid_layer_name(std::u16string(256, u'L')));
}

// A layer-state file as the CAD application exports it: a head, then one entry per layer.
std::vector<std::u16string> state_file(std::vector<std::u16string> layers) {
    // The lines go in pairs, a group code and then its value. The head is five pairs, the last
    // with an empty value, so the entries added below start on a code line.
    std::vector<std::u16string> lines = {u"0", u"LAYERSTATEDICT", u"0", u"LAYERSTATE", u"1", u"Tavolin", u"91", u"2047",
                                         u"301", u""};
    // An odd number of lines here would shift the pairing, and values would be read as group
    // codes.
    lines.insert(lines.end(), layers.begin(), layers.end());
    return lines;
}

// The pairing decides what is a group. In "  8", "91" the 91 is a value and stays; " 91 ", "7" is
// group 91 in spite of its blanks, so 7 becomes 511 while the code line keeps its blanks; the last
// 91 is the value of group 90.
TEST(LayerStateFile, Group91IsWrittenAs511AndEverythingElseAsItWas) {
    const std::vector<std::u16string> lines = state_file({u"  8", u"91", u" 91 ", u"7", u"90", u"91"});
    EXPECT_EQ(u8(rewrite_layer_state(lines)),
              "0\r\nLAYERSTATEDICT\r\n0\r\nLAYERSTATE\r\n1\r\nTavolin\r\n91\r\n511\r\n301\r\n\r\n"
              "  8\r\n91\r\n 91 \r\n511\r\n90\r\n91\r\n");
}

// Capitals come before small letters, so B, a, A is returned as A (65), B (66), a (97).
TEST(LayerStateFile, LayersSortedByCharacterCode) {
    const auto table = read_layer_table(state_file({u"8", u"B", u"8", u"a", u"8", u"A"}));
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(u8(table[0].Name), "A");
    EXPECT_EQ(u8(table[1].Name), "B");
    EXPECT_EQ(u8(table[2].Name), "a");
}

TEST(LayerStateFile, FieldsOfOneLayer) {
    struct Case {
        std::u16string flags, weight;
        bool visible, frozen, locked;
        const char* print_out;
        const char* lweight;
    };
    // In the flags 1 means off, 2 frozen, 4 locked and 8 printed: 5 = 1 + 4 is off, locked and not
    // printed, 10 = 2 + 8 is frozen and printed. The weight is in hundredths, 25 giving 0.25, and
    // the negative values here read as Default.
    const Case cases[] = {
        {u"5", u"-3", false, false, true, "N", "Default"},  // off and locked
        {u"8", u"0", true, false, false, "P", "0"},
        {u"10", u"25", true, true, false, "P", "0.25"},
        {u"15", u"211", false, true, true, "P", "2.11"},
        {u"0", u"-1", true, false, false, "N", "Default"},
    };
    for (const Case& c : cases) {
        // Group 8 opens the entry with the name; the expectations below show which field each
        // following group fills.
        const auto table = read_layer_table(state_file({u"8", u"壁", u"90", c.flags, u"62", u"1", u"6", u"HIDDEN",
                                                        u"370", c.weight, u"2", u"Color_1"}));
        ASSERT_EQ(table.size(), 1u);
        const LayerInfo& l = table[0];
        EXPECT_EQ(u8(l.Name), "壁");
        EXPECT_EQ(l.Visible, c.visible) << u8(c.flags);
        EXPECT_EQ(l.Freezed, c.frozen) << u8(c.flags);
        EXPECT_EQ(l.Locked, c.locked) << u8(c.flags);
        EXPECT_EQ(u8(l.PrintOut), c.print_out) << u8(c.flags);
        EXPECT_EQ(u8(l.LWeight), c.lweight) << u8(c.weight);
        EXPECT_EQ(u8(l.Color), "1");
        EXPECT_EQ(u8(l.LType), "HIDDEN");
        EXPECT_EQ(u8(l.PrintStyle), "Color_1");
    }
}

// Missing flags are not the same as flags of 0, which would give a visible layer with "N" for
// printing.
TEST(LayerStateFile, ALayerWithoutAGroupKeepsItsEmptyValues) {
    const auto table = read_layer_table(state_file({u"8", u"X"}));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_FALSE(table[0].Visible);
    EXPECT_EQ(u8(table[0].PrintOut), "");
    EXPECT_EQ(u8(table[0].LWeight), "");
}

// The head has no group 8, so its pairs must not be taken for a layer.
TEST(LayerStateFile, NoLayers) { EXPECT_TRUE(read_layer_table(state_file({})).empty()); }

// A CR LF pair is one break, while a lone CR or LF is a break too.
TEST(Lines, BreaksOfEveryKind) {
    const auto lines = split_lines(u"a\r\nb\nc\rd");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(u8(lines[3]), "d");
    // The final break ends the second, empty line and does not start a third.
    EXPECT_EQ(split_lines(u"a\r\n\r\n").size(), 2u);
}

}  // namespace
}  // namespace tav::testing
