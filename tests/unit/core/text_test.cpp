/*
 * Checks the text functions against fixed inputs and results: width, kana and case conversion,
 * comparison, search, replacement, splitting, trimming and UTF-8 conversion. Table suites feed
 * their rows to one short TEST_P body, and a stream operator for each row type prints the row when
 * a case fails. Converted texts mostly pass through u8 on both sides of the comparison, so a
 * mismatch shows readable text instead of code units. The tests share no state and can run in any
 * order.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_text_util.h"

namespace tav {
namespace {

using test::u8;

struct Conversion {
    std::u16string in;
    std::u16string out;
};

// GoogleTest finds this operator by argument-dependent lookup, so it must stay in the namespace of
// the row type. The expected text is left out because the assertion prints it anyway.
std::ostream& operator<<(std::ostream& os, const Conversion& c) { return os << u8(c.in); }

// --- width -----------------------------------------------------------------------------

class HalfWidth : public ::testing::TestWithParam<Conversion> {};

TEST_P(HalfWidth, Converts) { EXPECT_EQ(u8(to_half_width(GetParam().in)), u8(GetParam().out)); }

// The result can be longer than the input: the 15 voiced letters from ガ to ド become 30 units, a
// base and a mark each. ￥ and ＼ both give a backslash, so narrowing cannot be undone for every
// input.
INSTANTIATE_TEST_SUITE_P(
    Cases, HalfWidth,
    ::testing::Values(
        Conversion{u"", u""},
        Conversion{u"コマンド: ", u"ｺﾏﾝﾄﾞ: "},
        Conversion{u"オプションを入力", u"ｵﾌﾟｼｮﾝを入力"},
        Conversion{u"*キャンセル*", u"*ｷｬﾝｾﾙ*"},
        Conversion{u"ガギグゲゴザジズゼゾダヂヅデド", u"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ"},
        Conversion{u"バパビピブプベペボポ", u"ﾊﾞﾊﾟﾋﾞﾋﾟﾌﾞﾌﾟﾍﾞﾍﾟﾎﾞﾎﾟ"},
        Conversion{u"ヴヷヺ", u"ｳﾞﾜﾞｦﾞ"},
        Conversion{u"ァィゥェォャュョッ", u"ｧｨｩｪｫｬｭｮｯ"},
        Conversion{u"。「」、・ー", u"｡｢｣､･ｰ"},
        Conversion{u"゛゜", u"ﾞﾟ"},
        Conversion{u"カ\u3099ハ\u309A", u"ｶﾞﾊﾟ"},  // combining marks
        Conversion{u"ＡｕｔｏＣＡＤ　１２３！～", u"AutoCAD 123!~"},
        Conversion{u"￥＼", u"\\\\"},
        // No half-width form: stays.
        Conversion{u"ひらがな漢字ヰヱヵヶヮ", u"ひらがな漢字ヰヱヵヶヮ"},
        Conversion{u"ｵﾌﾟｼｮﾝ abc", u"ｵﾌﾟｼｮﾝ abc"},
        Conversion{u"テ\U00020B9Fスト", u"ﾃ\U00020B9Fｽﾄ"}));

class FullWidth : public ::testing::TestWithParam<Conversion> {};

TEST_P(FullWidth, Converts) { EXPECT_EQ(u8(to_full_width(GetParam().in)), u8(GetParam().out)); }

// Here two units can become one: ｶ and ﾞ merge to ガ. ｱ has no voiced form and ｶ no semi-voiced
// one, so ｱﾞｶﾟ keeps four units, and the two marks left over have no base at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullWidth,
    ::testing::Values(
        Conversion{u"", u""},
        Conversion{u"ｺﾏﾝﾄﾞ: ", u"コマンド：　"},
        Conversion{u"ｶﾞｷﾞｸﾞｹﾞｺﾞ", u"ガギグゲゴ"},
        Conversion{u"ﾊﾟﾋﾞﾌﾟﾍﾞﾎﾟ", u"パビプベポ"},
        Conversion{u"ｳﾞﾜﾞｦﾞ", u"ヴヷヺ"},
        // A mark that cannot merge stands on its own.
        Conversion{u"ｱﾞｶﾟﾞﾟ", u"ア゛カ゜゛゜"},
        Conversion{u"ｶﾞ", u"ガ"},
        Conversion{u"｡｢｣､･ｰ", u"。「」、・ー"},
        Conversion{u"Ab 1\\", u"Ａｂ　１＼"},
        Conversion{u"¥¢£", u"￥￠￡"},
        Conversion{u"漢字\U00020B9Fかな", u"漢字\U00020B9Fかな"}));

TEST(Width, EveryFullWidthKatakanaSurvivesTheRoundTrip) {
    // The range includes letters without a half-width form, such as ヰ. They pass because both
    // conversions leave them alone, while ガ goes to two units and has to merge back into one.
    for (char16_t k = 0x30A1; k <= 0x30FC; ++k) {
        std::u16string s(1, k);
        EXPECT_EQ(u8(to_full_width(to_half_width(s))), u8(s)) << "U+" << std::hex << int(k);
    }
}

TEST(Width, EveryHalfWidthFormSurvivesTheRoundTrip) {
    // The last two codes are the sound marks. Alone they have no base to merge with, so ﾞ must
    // widen to ゛ and narrow back to ﾞ.
    for (char16_t h = 0xFF61; h <= 0xFF9F; ++h) {
        std::u16string s(1, h);
        EXPECT_EQ(u8(to_half_width(to_full_width(s))), u8(s)) << "U+" << std::hex << int(h);
    }
    // Printable ASCII only. The space travels through U+3000, and the backslash through ＼ rather
    // than ￥.
    for (char16_t a = 0x20; a <= 0x7E; ++a) {
        std::u16string s(1, a);
        EXPECT_EQ(u8(to_half_width(to_full_width(s))), u8(s)) << "U+" << std::hex << int(a);
    }
}

TEST(Width, FullWidthKatakanaOnlyWidensHalfWidthKatakana) {
    // Only kana letters and the long vowel mark widen. Half-width punctuation such as ｡ and ｢
    // stays as it is, unlike in to_full_width, and so do Latin letters, digits and spaces.
    EXPECT_EQ(u8(to_full_width_katakana(u"ｶﾞｲﾄﾞ ABC 12 ｰ ｡｢ 漢")), u8(u"ガイド ABC 12 ー ｡｢ 漢"));
}

// --- kana and case ------------------------------------------------------------------------

TEST(Kana, ConvertsBetweenKatakanaAndHiragana) {
    // ヷ has no single hiragana counterpart and stays. Half-width kana stay too, so a caller has to
    // widen them first.
    EXPECT_EQ(u8(to_hiragana(u"カタカナ・ヴ・ヽヾ・ヷ・ｶﾀ")), u8(u"かたかな・ゔ・ゝゞ・ヷ・ｶﾀ"));
    EXPECT_EQ(u8(to_katakana(u"ひらがな・ゔ・ゝゞ・ｶﾀ・漢")), u8(u"ヒラガナ・ヴ・ヽヾ・ｶﾀ・漢"));
}

TEST(Case, ConvertsLatinGreekAndCyrillic) {
    // Two letters break a fixed offset between the cases: ÿ (U+00FF) goes to Ÿ (U+0178), and the
    // final sigma ς shares the capital Σ with σ.
    EXPECT_EQ(u8(to_upper(u"abc xyz ａｚ àþÿ αως жё 1_")), u8(u"ABC XYZ ＡＺ ÀÞŸ ΑΩΣ ЖЁ 1_"));
    // × (U+00D7) lies among the accented capitals but is not a letter, so a plain range test would
    // wrongly change it.
    EXPECT_EQ(u8(to_lower(u"ABC XYZ ＡＺ ÀÞŸ ΑΩ ЖЁ 1_×")), u8(u"abc xyz ａｚ àþÿ αω жё 1_×"));
    // A tab, an ideographic space and a line break start a new word just as a blank does, and the
    // letters after the first are lowered.
    EXPECT_EQ(u8(to_proper_case(u"hELLO wORLD\tfoo\u3000bar\r\nbaz")),
              u8(u"Hello World\tFoo\u3000Bar\r\nBaz"));
}

struct StrConvCase {
    std::u16string in;
    int32_t conversion;
    // Empty when the combination of flags is refused.
    std::optional<std::u16string> out;
};

std::ostream& operator<<(std::ostream& os, const StrConvCase& c) {
    return os << u8(c.in) << " / " << c.conversion;
}

class StrConv : public ::testing::TestWithParam<StrConvCase> {};

TEST_P(StrConv, Converts) {
    const auto& c = GetParam();
    auto got = str_conv(c.in, c.conversion);
    // This must be an ASSERT: if only one side held a value, going on could dereference an empty
    // optional.
    ASSERT_EQ(got.has_value(), c.out.has_value());
    if (got) {
        EXPECT_EQ(u8(*got), u8(*c.out));
    }
}

// The flags add up. 4 + 32 takes ｶﾞｲﾄﾞ to ガイド and then to がいど; the other order would stop at ガイド,
// because the kana step ignores half-width letters. Opposite pairs (4 + 8, 16 + 32), the tested
// higher bits and -1 give no result.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrConv,
    ::testing::Values(
        StrConvCase{u"ｱｲｳ", 4, u"アイウ"},
        StrConvCase{u"abc Def", 1, u"ABC DEF"},
        StrConvCase{u"abc Def", 2, u"abc def"},
        StrConvCase{u"abc dEF", 3, u"Abc Def"},
        StrConvCase{u"ＡＢＣガ", 8, u"ABCｶﾞ"},
        StrConvCase{u"あいう", 16, u"アイウ"},
        StrConvCase{u"アイウ", 32, u"あいう"},
        // Widening comes before the kana conversion, narrowing after it.
        StrConvCase{u"ｶﾞｲﾄﾞ", 4 + 32, u"がいど"},
        StrConvCase{u"がいど", 8 + 16, u"ｶﾞｲﾄﾞ"},
        StrConvCase{u"abc", 4 + 1, u"ＡＢＣ"},
        StrConvCase{u"abc", 0, u"abc"},
        StrConvCase{u"abc", 4 + 8, std::nullopt},
        StrConvCase{u"abc", 16 + 32, std::nullopt},
        StrConvCase{u"abc", 64, std::nullopt},
        StrConvCase{u"abc", 128, std::nullopt},
        StrConvCase{u"abc", 256, std::nullopt},
        StrConvCase{u"abc", -1, std::nullopt}));

// --- comparison ------------------------------------------------------------------------------

struct EqualCase {
    std::u16string a, b;
    Compare mode;
    bool equal;
};

std::ostream& operator<<(std::ostream& os, const EqualCase& c) { return os << u8(c.a) << " vs " << u8(c.b); }

class EqualText : public ::testing::TestWithParam<EqualCase> {};

TEST_P(EqualText, Compares) {
    const auto& c = GetParam();
    EXPECT_EQ(equal_text(c.a, c.b, c.mode), c.equal);
    // Equality and ordering have to agree: compare_text may return 0 only where equal_text returns
    // true.
    EXPECT_EQ(compare_text(c.a, c.b, c.mode) == 0, c.equal);
}

// Text comparison ignores width, case and the choice of kana, but not sound marks: カ and ガ differ,
// and ｶ is not equal to ｶﾞ although it is a prefix of it. Binary comparison ignores none of these.
INSTANTIATE_TEST_SUITE_P(
    Cases, EqualText,
    ::testing::Values(
        EqualCase{u"ガ", u"ｶﾞ", Compare::Text, true},
        EqualCase{u"ｶﾞ", u"が", Compare::Text, true},
        EqualCase{u"ぱ", u"ﾊﾟ", Compare::Text, true},
        EqualCase{u"*ｷｬﾝｾﾙ*", u"＊キャンセル＊", Compare::Text, true},
        EqualCase{u"AutoCAD", u"ａｕｔｏｃａｄ", Compare::Text, true},
        EqualCase{u"", u"", Compare::Text, true},
        EqualCase{u"カ", u"ガ", Compare::Text, false},
        EqualCase{u"ｶ", u"ｶﾞ", Compare::Text, false},
        EqualCase{u"ハ", u"パ", Compare::Text, false},
        EqualCase{u"abc", u"abd", Compare::Text, false},
        EqualCase{u"abc", u"ABC", Compare::Binary, false},
        EqualCase{u"ガ", u"ｶﾞ", Compare::Binary, false},
        EqualCase{u"abc", u"abc", Compare::Binary, true}));

TEST(CompareText, OrdersByFoldedCodeValues) {
    EXPECT_LT(compare_text(u"ABC", u"abd"), 0);
    EXPECT_GT(compare_text(u"abd", u"ABC"), 0);
    // This case needs folding, which the default mode does: by raw codes a (0x61) comes after A
    // (0x41) and the result would be positive. Once folded, the shorter text is a prefix and comes
    // first.
    EXPECT_LT(compare_text(u"ab", u"ABC"), 0);
    // The raw code of B (0x42) is below that of a (0x61); folded, the order would be reversed.
    EXPECT_LT(compare_text(u"B", u"a", Compare::Binary), 0);
}

// --- searching -----------------------------------------------------------------------------

struct FindCase {
    std::u16string text, needle;
    // A position counted from 1. The forward search begins there; the reverse search takes it as
    // the last unit that a match may cover.
    size_t start;
    Compare mode;
    // The position of the match counted from 1, or 0 for none.
    size_t expected;
};

std::ostream& operator<<(std::ostream& os, const FindCase& c) {
    return os << u8(c.needle) << " in " << u8(c.text) << " from " << c.start;
}

class FindText : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindText, Finds) {
    const auto& c = GetParam();
    EXPECT_EQ(find_text(c.text, c.needle, c.start, c.mode), c.expected);
}

// In ガガ*キャンセル* the star is unit 3, though it would be the fifth unit once both ガ are expanded. A
// start of 0 acts as 1, an empty needle is found at the start position, and a start past the end
// finds nothing. A surrogate pair counts as two units.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindText,
    ::testing::Values(
        FindCase{u"abcabc", u"bc", 1, Compare::Binary, 2},
        FindCase{u"abcabc", u"bc", 3, Compare::Binary, 5},
        FindCase{u"abcabc", u"BC", 1, Compare::Binary, 0},
        FindCase{u"abcabc", u"BC", 3, Compare::Text, 5},
        FindCase{u"X=ｶﾞｲﾄﾞ", u"ガイド", 1, Compare::Text, 3},
        // Positions count the text's own units after expanding keys (ガ is ｶﾞ).
        FindCase{u"ガガ*キャンセル*", u"*ｷｬﾝｾﾙ*", 1, Compare::Text, 3},
        FindCase{u"ガガ*キャンセル*", u"*ｷｬﾝｾﾙ*", 3, Compare::Text, 3},
        FindCase{u"ガガ*キャンセル*", u"*ｷｬﾝｾﾙ*", 4, Compare::Text, 0},
        FindCase{u"ガガ*キャンセル*", u"*ｷｬﾝｾﾙ*", 1, Compare::Binary, 0},
        // A match never ends or starts inside a text character.
        FindCase{u"ガ", u"ｶ", 1, Compare::Text, 0},
        FindCase{u"ガ", u"ﾞ", 1, Compare::Text, 0},
        FindCase{u"ｶﾞ", u"ｶ", 1, Compare::Text, 1},
        FindCase{u"aガb", u"ガb", 1, Compare::Text, 2},
        FindCase{u"", u"a", 1, Compare::Text, 0},
        FindCase{u"abc", u"", 2, Compare::Text, 2},
        FindCase{u"abc", u"c", 4, Compare::Text, 0},
        FindCase{u"abc", u"a", 0, Compare::Text, 1},
        FindCase{u"a\U00020B9Fb", u"\U00020B9Fb", 1, Compare::Text, 2}));

class FindTextRev : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTextRev, FindsTheLastOccurrenceWithinTheLimit) {
    const auto& c = GetParam();
    EXPECT_EQ(find_text_rev(c.text, c.needle, c.start, c.mode), c.expected);
}

// The largest size_t value, so the reverse search has no limit.
constexpr size_t kAll = std::u16string_view::npos;

// The whole match has to fit within the limit. With limit 5 in abcabc, the match at 4 would end at
// 6, so the one at 1 is returned; with limit 2 neither fits. The same holds for ｶﾞｶﾞ: limit 3 cuts
// the second pair, limit 4 admits it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTextRev,
    ::testing::Values(
        FindCase{u"abcabc", u"abc", kAll, Compare::Text, 4},
        FindCase{u"abcabc", u"ABC", 6, Compare::Text, 4},
        FindCase{u"abcabc", u"abc", 5, Compare::Text, 1},
        FindCase{u"abcabc", u"abc", 2, Compare::Text, 0},
        FindCase{u"abcabc", u"ABC", kAll, Compare::Binary, 0},
        FindCase{u"abcabc", u"abc", 5, Compare::Binary, 1},
        FindCase{u"ガガ", u"ｶﾞ", kAll, Compare::Text, 2},
        FindCase{u"ｶﾞｶﾞ", u"ガ", 3, Compare::Text, 1},
        FindCase{u"ｶﾞｶﾞ", u"ガ", 4, Compare::Text, 3},
        FindCase{u"ｶﾞ", u"ｶ", kAll, Compare::Text, 1},
        FindCase{u"ガ", u"ｶ", kAll, Compare::Text, 0},
        FindCase{u"", u"a", kAll, Compare::Text, 0}));

TEST(ReplaceText, ReplacesEveryOccurrenceUnderTheGivenComparison) {
    // Built by count, because a string made from a literal pointer would stop at the zero
    // character.
    const std::u16string nul(1, u'\0');
    EXPECT_EQ(u8(replace_text(u"_find a find b", u"FIND ", u"FIND" + nul)),
              u8(u"_FIND" + nul + u"a FIND" + nul + u"b"));
    EXPECT_EQ(u8(replace_text(u"_find a FIND b", u"FIND ", u"X", Compare::Binary)), u8(u"_find a Xb"));
    // The whole matched text goes, whatever its width.
    EXPECT_EQ(u8(replace_text(u"ｶﾞｲﾄﾞ", u"ガ", u"X")), u8(u"Xｲﾄﾞ"));
    // Matches are taken from the left and do not overlap: the first two letters are used up and
    // the third remains. Working from the right would give ab.
    EXPECT_EQ(u8(replace_text(u"aaa", u"aa", u"b")), u8(u"ba"));
    EXPECT_EQ(u8(replace_text(u"abc", u"", u"x")), u8(u"abc"));
}

TEST(SplitText, BehavesAsTheScriptHostSplit) {
    using V = std::vector<std::u16string>;
    // An empty text has no parts, whereas a lone separator has two empty ones.
    EXPECT_EQ(split_text(u"", u'|'), V{});
    EXPECT_EQ(split_text(u"a", u'|'), V{u"a"});
    EXPECT_EQ(split_text(u"a|", u'|'), (V{u"a", u""}));
    EXPECT_EQ(split_text(u"|", u'|'), (V{u"", u""}));
    EXPECT_EQ(split_text(u"a||b c", u'|'), (V{u"a", u"", u"b c"}));
}

TEST(Trim, RemovesBlanksOrWhiteSpace) {
    EXPECT_EQ(u8(trim(u"  a b  ")), "a b");
    EXPECT_EQ(u8(trim_left(u"  a b  ")), "a b  ");
    EXPECT_EQ(u8(trim_right(u"  a b  ")), "  a b");
    EXPECT_EQ(u8(trim(u"   ")), "");
    // The plain trims remove blanks only, so tabs stay; trim_white also takes tabs, line breaks
    // and the ideographic space.
    EXPECT_EQ(u8(trim(u"\ta\t")), "\ta\t");
    EXPECT_EQ(u8(trim_white(u"\u3000\t\r\n a \r\n")), "a");
}

TEST(Utf, ConvertsBothWaysAndReplacesInvalidInput) {
    const std::u16string s = u"aé漢ｶﾞ\U00020B9F";
    EXPECT_EQ(utf8_to_u16(u16_to_utf8(s)), s);
    EXPECT_EQ(u16_to_utf8(u"\U00020B9F"), "\xF0\xA0\xAE\x9F");
    // The literal is split because b is a hexadecimal digit and would otherwise become part of the
    // escape.
    EXPECT_EQ(utf8_to_u16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(utf8_to_u16("\xE3\x81"), u"\uFFFD");          // cut short
    // The number of replacement characters matters too: C0 cannot begin a sequence, so each byte
    // is replaced separately, while the cut sequence above and the surrogate below give one each.
    EXPECT_EQ(utf8_to_u16("\xC0\x80"), u"\uFFFD\uFFFD");    // overlong
    EXPECT_EQ(utf8_to_u16("\xED\xA0\x80"), u"\uFFFD");      // encoded surrogate
    EXPECT_EQ(u16_to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tav
