/*
 * Exercises the wildcard matcher and the two list features that share its header: prompt lists,
 * which report which pattern a prompt matched, and delimiter lists, which cut a text into pieces.
 * Most cases are table rows fed to a parameterized test, so a new rule usually needs only a new
 * row. Text comparison ignores case, width and kana type, while binary comparison takes characters
 * as they are. The remaining tests cover validity, matching cost, long patterns and the error
 * raised for a bad pattern.
 */
#include "core/pattern.h"
#include "core/value_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_text_util.h"

namespace tav {
namespace {

using test::u8;

struct LikeCase {
    std::u16string text;
    std::u16string pattern;
    Compare mode;
    bool matches;
};

// Lets GoogleTest print a failing row as readable text. It must stay in the same namespace as
// LikeCase, because argument-dependent lookup finds it there.
std::ostream& operator<<(std::ostream& os, const LikeCase& c) {
    return os << '"' << u8(c.text) << "\" like \"" << u8(c.pattern) << '"'
              << (c.mode == Compare::Text ? " (text)" : " (exact)");
}

class Like : public ::testing::TestWithParam<LikeCase> {};

TEST_P(Like, Matches) {
    const auto& c = GetParam();
    EXPECT_EQ(like(c.text, c.pattern, c.mode), c.matches);
}

constexpr Compare T = Compare::Text;
constexpr Compare B = Compare::Binary;

// A pattern has to cover the whole prompt, including its trailing blank. "* <*>: " therefore
// accepts a prompt with a default such as " <10.0000>: " and rejects one that has only a bracketed
// option list, since that holds no " <".
INSTANTIATE_TEST_SUITE_P(
    Prompts, Like,
    ::testing::Values(
        LikeCase{u"ｵﾌﾟｼｮﾝを入力 [ｵﾝ(ON)/ｵﾌ(OFF)]: ", u"ｵﾌﾟｼｮﾝを入力*", T, true},
        LikeCase{u"ｵﾌﾟｼｮﾝを入力 [ｵﾝ(ON)/ｵﾌ(OFF)]: ", u"* <*>: ", T, false},
        LikeCase{u"半径を指定 <10.0000>: ", u"* <*>: ", T, true},
        LikeCase{u"ｺﾏﾝﾄﾞ: ", u"ｺﾏﾝﾄﾞ: ", T, true},
        LikeCase{u"ｺﾏﾝﾄﾞ:", u"ｺﾏﾝﾄﾞ: ", T, false},  // blanks are significant
        LikeCase{u"ｺﾏﾝﾄﾞ: ", u"ｺﾏﾝﾄﾞ:", T, false},
        // Width, kana type and case are ignored on either side.
        LikeCase{u"ｵﾌﾟｼｮﾝを入力: ", u"オプション*", T, true},
        LikeCase{u"オプションを入力: ", u"ｵﾌﾟｼｮﾝ*", T, true},
        LikeCase{u"ｵﾌﾟｼｮﾝ", u"おぷしょん", T, true},
        LikeCase{u"Select objects: ", u"SELECT*", T, true},
        LikeCase{u"ＳＥＬＥＣＴ", u"select", T, true},
        LikeCase{u"ｵﾌﾟｼｮﾝ", u"ｵﾌｼｮﾝ", T, false},  // a voiced mark is a character
        LikeCase{u"Select objects: ", u"SELECT*", B, false},
        LikeCase{u"ｵﾌﾟｼｮﾝ", u"オプション", B, false}));

// A star may have to give up its first candidate. For "abcbcd" against "a*bcd", the "bc" at index
// 1 is followed by "b", so the star must grow over "bc" and let "bcd" match at index 3. Each
// literal uses up its own character, which is why "aa" fails "a*a*a" although both stars may be
// empty.
INSTANTIATE_TEST_SUITE_P(
    Wildcards, Like,
    ::testing::Values(
        LikeCase{u"", u"", T, true},
        LikeCase{u"a", u"", T, false},
        LikeCase{u"", u"*", T, true},
        LikeCase{u"", u"?", T, false},
        LikeCase{u"", u"#", T, false},
        LikeCase{u"abc", u"*", T, true},
        LikeCase{u"abc", u"a*", T, true},
        LikeCase{u"abc", u"*c", T, true},
        LikeCase{u"abc", u"*b*", T, true},
        LikeCase{u"abc", u"*d*", T, false},
        LikeCase{u"abc", u"a**c", T, true},
        LikeCase{u"abc", u"ab", T, false},
        LikeCase{u"abc", u"bc", T, false},
        LikeCase{u"aaa", u"a*a*a", T, true},
        LikeCase{u"aa", u"a*a*a", T, false},
        LikeCase{u"abcbcd", u"a*bcd", T, true},
        LikeCase{u"abc", u"a?c", T, true},
        LikeCase{u"ac", u"a?c", T, false},
        LikeCase{u"A1", u"A#", T, true},
        LikeCase{u"AB", u"A#", T, false},
        LikeCase{u"A１", u"A#", T, true},  // a full-width digit is a digit under text comparison
        LikeCase{u"A１", u"A#", B, false},
        LikeCase{u"X = 12.5", u"X = ##.#", T, true},
        // One character of the text is one character for the wildcards, whatever its
        // comparison key: ｶﾞ is two characters, ガ and が are one.
        LikeCase{u"ｶﾞ", u"??", T, true},
        LikeCase{u"ｶﾞ", u"?", T, false},
        LikeCase{u"ガ", u"?", T, true},
        LikeCase{u"ガ", u"??", T, false},
        LikeCase{u"が", u"?", T, true},
        LikeCase{u"が", u"??", T, false},
        LikeCase{u"ががが", u"???", T, true},
        LikeCase{u"xがy", u"x?y", T, true},
        LikeCase{u"がx", u"*x", T, true},
        LikeCase{u"がx", u"?*", T, true},
        LikeCase{u"が", u"#", T, false},
        // Literals still compare by key: width and kana type are ignored either way.
        LikeCase{u"ｶﾞｲﾄﾞ", u"ガ*", T, true},
        LikeCase{u"がいど", u"ｶﾞ*", T, true},
        LikeCase{u"ガ", u"ｶﾞ", T, true},
        // No wildcard begins or ends inside a character: ｶ is not a prefix of が.
        LikeCase{u"が", u"ｶ*", T, false},
        LikeCase{u"が", u"ｶ?", T, false},
        LikeCase{u"が", u"*ﾞ", T, false},
        LikeCase{u"ｶﾞ", u"*ﾞ", T, true},
        // Surrogate pairs are two code units and match themselves.
        LikeCase{u"a\U00020B9Fb", u"a??b", B, true},
        LikeCase{u"a\U00020B9Fb", u"a*b", T, true},
        LikeCase{u"\U00020B9Fる", u"\U00020B9F*", T, true},
        LikeCase{u"\U00020B9Fる", u"\U00020B9E*", T, false}));

// A list stands for one item of the text, but an empty "[]" takes no character, so "a[]b" matches
// "ab". "[!]" excludes nothing and accepts a character. A hyphen at either end of a list is a
// literal, and the first "]" closes the list, so "[a]]" means an "a" followed by "]". A half-width
// pair such as ｶﾞ counts as one item when the list holds ガ, yet "[ｶ]ﾞ" can still take its two
// characters separately.
INSTANTIATE_TEST_SUITE_P(
    Brackets, Like,
    ::testing::Values(
        LikeCase{u"b", u"[a-c]", T, true},
        LikeCase{u"d", u"[a-c]", T, false},
        LikeCase{u"d", u"[!a-c]", T, true},
        LikeCase{u"b", u"[!a-c]", T, false},
        LikeCase{u"x", u"[!0-9]", T, true},
        LikeCase{u"5", u"[!0-9]", T, false},
        LikeCase{u"Q", u"[a-z]", T, true},
        LikeCase{u"Ｑ", u"[a-z]", T, true},
        LikeCase{u"Q", u"[a-z]", B, false},
        LikeCase{u"k", u"[a-ce-gk]", T, true},
        LikeCase{u"d", u"[a-ce-gk]", T, false},
        LikeCase{u"-", u"[a-]", T, true},
        LikeCase{u"-", u"[-a]", T, true},
        LikeCase{u"-", u"[!-a]", T, false},
        LikeCase{u"b", u"[-a]", T, false},
        LikeCase{u"*", u"[*]", T, true},
        LikeCase{u"a", u"[*]", T, false},
        LikeCase{u"[", u"[[]", T, true},
        LikeCase{u"?x", u"[?]x", T, true},
        LikeCase{u"ax", u"[?]x", T, false},
        LikeCase{u"#1", u"[#]#", T, true},
        LikeCase{u"]", u"]", T, true},
        LikeCase{u"a]", u"[a]]", T, true},
        LikeCase{u"ab", u"a[]b", T, true},
        LikeCase{u"a", u"[!]", T, true},
        LikeCase{u"!", u"[!!]", T, false},
        LikeCase{u"!", u"!", T, true},
        // A voiced kana in a list matches its half-width pair as one item.
        LikeCase{u"ｶﾞ", u"[ガ]", T, true},
        LikeCase{u"ｷﾞ", u"[ガギ]", T, true},
        LikeCase{u"ｶ", u"[ガ]", T, false},
        LikeCase{u"ｶﾞ", u"[!ガ]*", T, false},
        LikeCase{u"ｶﾞ", u"[ｶ]ﾞ", T, true},
        LikeCase{u"ｻ", u"[ｱ-ﾝ]", T, true},
        LikeCase{u"さ", u"[ｱ-ﾝ]", T, true},
        // A voiced hiragana is one character for a list, and for "[!…]" above all.
        LikeCase{u"が", u"[!ア]", T, true},
        LikeCase{u"がx", u"[!ア]x", T, true},
        LikeCase{u"が", u"[!が]", T, false},
        LikeCase{u"が", u"[!ガ]", T, false},
        LikeCase{u"が", u"[が]", T, true},
        LikeCase{u"が", u"[ガギ]", T, true},
        LikeCase{u"ぎ", u"[ガギ]", T, true},
        LikeCase{u"が", u"[か]", T, false},
        LikeCase{u"が", u"[ぁ-ん]", T, true},
        LikeCase{u"が", u"[!ぁ-ん]", T, false},
        LikeCase{u"が", u"[ｶ]ﾞ", T, false},
        // Malformed patterns match nothing.
        LikeCase{u"[", u"[", T, false},
        LikeCase{u"a[b", u"a[b", T, false},
        LikeCase{u"z", u"[z-a]", T, false},
        LikeCase{u"z", u"[z-a]", B, false}));

// valid() separates a pattern that cannot be used from one that merely does not match; like()
// gives false for both. Range order is judged after folding, so "[a-Z]" is a-z in text mode, but
// in binary mode it runs backwards from 0x61 to 0x5A.
TEST(Pattern, ReportsMalformedPatterns) {
    EXPECT_TRUE(Pattern(u"* <*>: ").valid());
    EXPECT_TRUE(Pattern(u"").valid());
    EXPECT_FALSE(Pattern(u"ab[c").valid());
    EXPECT_FALSE(Pattern(u"[9-0]", Compare::Binary).valid());
    EXPECT_TRUE(Pattern(u"[a-Z]", Compare::Text).valid());  // a-z once case is folded
    EXPECT_FALSE(Pattern(u"[a-Z]", Compare::Binary).valid());
}

// The pattern is "*a" thirty times over 2000 letters. The first check fails only at the last
// character, after a backtracking matcher would have tried every way of sharing the letters among
// the stars. No clock is read, so exponential cost would show as a test that does not finish.
TEST(Pattern, StaysFastOnPathologicalInput) {
    // Backtracking matchers take exponential time here.
    const std::u16string text(2000, u'a');
    std::u16string pattern;
    for (int i = 0; i < 30; ++i) pattern += u"*a";
    EXPECT_FALSE(like(text + u"b", pattern + u"c", Compare::Text));
    EXPECT_TRUE(like(text, pattern, Compare::Text));
}

// The pattern holds 300 items, far more than the bits of one machine word, so a matcher that keeps
// its states in bits has to carry them across words.
TEST(Pattern, HasManyStatesBeyondOneWord) {
    std::u16string pattern;
    std::u16string text;
    for (int i = 0; i < 150; ++i) {
        pattern += u"?*";
        text += u"xy";
    }
    EXPECT_TRUE(like(text, pattern, Compare::Binary));
    // Each "?" needs a character of its own while the stars may be empty, so 150 is the shortest
    // length that matches and 149 is one too few.
    EXPECT_FALSE(like(text.substr(0, 149), pattern, Compare::Binary));
}

// The text window's title, converted to half-width form, is tested exactly.
struct TitleCase {
    std::u16string title;
    bool matches;
};

std::ostream& operator<<(std::ostream& os, const TitleCase& c) { return os << u8(c.title); }

class TextWindowTitle : public ::testing::TestWithParam<TitleCase> {};

// The probe is binary, so it does not ignore width itself: the title must go through to_half_width
// first, or a full-width テキスト would fail. Case and kana type still count after the conversion,
// which is why "autocad" and てきすと are rejected. The pattern has no leading star, so "My AutoCAD"
// fails too.
TEST_P(TextWindowTitle, MatchesAfterHalfWidthConversion) {
    const Pattern probe(u"AutoCAD*ﾃｷｽﾄ*", Compare::Binary);
    EXPECT_EQ(probe.matches(to_half_width(GetParam().title)), GetParam().matches);
}

// The trailing star also accepts nothing, so a title that ends right after ﾃｷｽﾄ matches, as does
// one with a product suffix between the two words.
INSTANTIATE_TEST_SUITE_P(
    Titles, TextWindowTitle,
    ::testing::Values(
        TitleCase{u"AutoCAD ﾃｷｽﾄ ｳｨﾝﾄﾞｳ - Drawing1.dwg", true},
        TitleCase{u"AutoCAD テキスト ウィンドウ - Drawing1.dwg", true},
        TitleCase{u"ＡｕｔｏＣＡＤ LT テキストウィンドウ", true},
        TitleCase{u"AutoCADﾃｷｽﾄ", true},
        TitleCase{u"autocad テキスト ウィンドウ", false},
        TitleCase{u"AutoCAD - Drawing1.dwg", false},
        TitleCase{u"AutoCAD てきすと", false},
        TitleCase{u"My AutoCAD テキスト", false},
        TitleCase{u"", false}));

// --- prompt lists -----------------------------------------------------------------------------

TEST(PromptList, GivesTheIndexOfTheFirstMatchingPattern) {
    // The list is cut at "|" and the index counts from 0, with -1 for no match.
    const PromptList list(u"ｵﾌﾟｼｮﾝ*|現在層にする*");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.match(to_half_width(u"オプションを入力 [?/作成(M)/設定(S)]: ")), 0);
    EXPECT_EQ(list.match(u"オプションを入力: "), 0);
    EXPECT_EQ(list.match(u"現在層にする画層名を入力: "), 1);
    EXPECT_EQ(list.match(u"ｺﾏﾝﾄﾞ: "), -1);

    // Order decides, not closeness: "*" in front hides the exact prompt behind it. In the same way
    // "ABC" takes "abc" under text comparison, and only binary comparison gets as far as index 1.
    EXPECT_EQ(PromptList(u"*|ｺﾏﾝﾄﾞ: ").match(u"ｺﾏﾝﾄﾞ: "), 0);
    EXPECT_EQ(PromptList(u"ABC|abc").match(u"abc"), 0);
    EXPECT_EQ(PromptList(u"ABC|abc", Compare::Binary).match(u"abc"), 1);
}

// An empty pattern between two bars keeps its place and matches only an empty prompt, so "b" in
// "a||b" has index 2. A wholly empty list is different: it has no patterns and matches nothing,
// not even an empty prompt. Blanks are not trimmed, so " " matches one blank and not "".
TEST(PromptList, KeepsEmptyAndBlankPatterns) {
    const PromptList list(u"a||b");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.match(u""), 1);
    EXPECT_EQ(list.match(u"b"), 2);
    EXPECT_EQ(list.match(u"c"), -1);

    EXPECT_EQ(PromptList(u"").size(), 0u);
    EXPECT_EQ(PromptList(u"").match(u""), -1);
    EXPECT_EQ(PromptList(u"|").match(u""), 0);
    EXPECT_EQ(PromptList(u" ").match(u""), -1);
    EXPECT_EQ(PromptList(u" ").match(u" "), 0);
}

// A malformed pattern still occupies its index. Were it dropped from the list, "*" would be
// reported as 0 and a script would take the wrong branch.
TEST(PromptList, SkipsMalformedPatterns) {
    const PromptList list(u"[abc|*");
    EXPECT_FALSE(list[0].valid());
    EXPECT_EQ(list.match(u"a"), 1);
}

// One bad pattern makes the whole list invalid wherever it stands, even though match() can still
// use the others. An empty list is valid because nothing in it is malformed, and a lone "]" is an
// ordinary literal.
TEST(PromptList, IsValidOnlyWhenEveryPatternIs) {
    EXPECT_TRUE(PromptList(u"").valid());
    EXPECT_TRUE(PromptList(u"a*|[a-c]|[[]|]").valid());
    const char16_t* malformed[] = {u"[abc|*", u"*|[", u"a|[z-a]", u"[!", u"ab[c]d[e"};
    for (const char16_t* list : malformed) EXPECT_FALSE(PromptList(list).valid()) << u8(list);
}

// The return inside the handler is the passing exit; reaching the last line means that nothing was
// thrown. The message is compared byte for byte as UTF-8.
TEST(Pattern, InvalidPatternRaisesTheScriptHostsError) {
    try {
        throw_invalid_pattern();
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 93);
        EXPECT_STREQ(e.what(), "パターン文字列が不正です。");
        return;
    }
    ADD_FAILURE() << "nothing raised";
}

// --- delimiter lists ------------------------------------------------------------------------

struct SplitCase {
    std::u16string expression;
    std::u16string delimiters;
    std::vector<std::u16string> pieces;
    size_t start;
};

std::ostream& operator<<(std::ostream& os, const SplitCase& c) {
    return os << u8(c.delimiters) << " on " << u8(c.expression);
}

class SplitByDelimiterList : public ::testing::TestWithParam<SplitCase> {};

// Each piece runs from the end of its delimiter to the start of the next one, and the last runs to
// the end of the text. Whatever stands before the first delimiter is dropped, so there are as many
// pieces as delimiters.
TEST_P(SplitByDelimiterList, CutsAtTheLastChain) {
    const auto& c = GetParam();
    DelimiterSplit r = split_by_delimiter_list(c.expression, c.delimiters);
    ASSERT_TRUE(r.ok()) << u8(r.detail());
    // Both sides are turned into UTF-8 so that a mismatch prints as readable text.
    std::vector<std::string> got, want;
    for (auto& p : r.pieces) got.push_back(u8(p));
    for (auto& p : c.pieces) want.push_back(u8(p));
    EXPECT_EQ(got, want);
    // start is the position of the chain's first delimiter, counted from 1. In "_ID X = 1.5 ..."
    // the "X =" begins at index 4, so start is 5.
    EXPECT_EQ(r.start, c.start);
}

// In the two-line case the second "_ID" follows 21 characters, a line break of two and a prompt of
// seven, which puts it at index 30 and start at 31. The cut uses the length of the text that
// matched, not of the delimiter: ガ is one character, but ｶﾞ is removed as two and leaves "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitByDelimiterList,
    ::testing::Values(
        SplitCase{u"_ID X = 1.5 Y = 2.25 Z = 0", u"X =|Y =|Z =", {u" 1.5 ", u" 2.25 ", u" 0"}, 5},
        // Only the last chain counts.
        SplitCase{u"_ID X = 1 Y = 2 Z = 3\r\nｺﾏﾝﾄﾞ: _ID X = 4 Y = 5 Z = 6\r\n",
                  u"_ID|X =|Y =|Z =",
                  {u" ", u" 4 ", u" 5 ", u" 6\r\n"},
                  31},
        SplitCase{u"a _ID b _ID c", u"_ID", {u" c"}, 9},
        // Another case or width in the delimiter; the matched text is cut off whole.
        SplitCase{u"_id ｘ = 7", u"_ID|X =", {u" ", u" 7"}, 1},
        SplitCase{u"ﾃﾞﾙﾀX = 3", u"デルタx =", {u" 3"}, 1},
        SplitCase{u"aｶﾞb", u"ガ", {u"b"}, 2},
        SplitCase{u"aｶﾞbｷﾞc", u"ガ|ギ", {u"b", u"c"}, 2},
        SplitCase{u"xaybz", u"a|b", {u"y", u"z"}, 2},
        SplitCase{u"ab", u"a|b", {u"", u""}, 1},
        SplitCase{u"X = 1 X = 2", u"X =|X =", {u" 1 ", u" 2"}, 1},
        SplitCase{u"aa", u"a|a", {u"", u""}, 1},
        // Each earlier delimiter is taken before the later one's occurrence.
        SplitCase{u"Y = 0 X = 1 Y = 2", u"X =|Y =", {u" 1 ", u" 2"}, 7}));

struct SplitFailure {
    std::u16string expression;
    std::u16string delimiters;
    DelimiterSplit::Status status;
    std::u16string missing;
};

std::ostream& operator<<(std::ostream& os, const SplitFailure& c) {
    return os << u8(c.delimiters) << " on " << u8(c.expression);
}

class SplitByDelimiterListFailure : public ::testing::TestWithParam<SplitFailure> {};

// A start of 0 cannot be mistaken for a real position, since those begin at 1. When a delimiter is
// not found, the pieces still have one entry per delimiter, so a caller must look at the status
// and not at the number of pieces. With no delimiters at all there are no pieces.
TEST_P(SplitByDelimiterListFailure, NamesTheMissingDelimiter) {
    const auto& c = GetParam();
    DelimiterSplit r = split_by_delimiter_list(c.expression, c.delimiters);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.start, 0u);
    EXPECT_EQ(u8(r.missing), u8(c.missing));
    if (c.status == DelimiterSplit::Status::NotFound) {
        EXPECT_EQ(r.pieces.size(), split_text(c.delimiters, u'|').size());
        EXPECT_EQ(u8(r.detail()), u8(u"デリミタ「" + c.missing + u"」が発見出来ませんでした。"));
    } else {
        EXPECT_TRUE(r.pieces.empty());
    }
}

// For "Y = 1 X = 2" the missing delimiter is "X =", although the text contains it, because none
// stands before the only "Y =". A trailing bar adds an empty delimiter, which is never found and
// is reported as an empty name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitByDelimiterListFailure,
    ::testing::Values(
        SplitFailure{u"Y = 2", u"X =|Y =", DelimiterSplit::Status::NotFound, u"X ="},
        SplitFailure{u"Y = 1 X = 2", u"X =|Y =", DelimiterSplit::Status::NotFound, u"X ="},
        SplitFailure{u"X = 1", u"X =|Y =", DelimiterSplit::Status::NotFound, u"Y ="},
        SplitFailure{u"", u"_ID", DelimiterSplit::Status::NotFound, u"_ID"},
        SplitFailure{u"_ID", u"_ID|", DelimiterSplit::Status::NotFound, u""},
        SplitFailure{u"_ID", u"", DelimiterSplit::Status::NoDelimiters, u""}));

// The instantiated suite above is registered under the prefix "Cases/", so this plain test can
// share its name. The message is written out here in full instead of being built from the missing
// field.
TEST(SplitByDelimiterList, GivesTheDetailTextExactly) {
    DelimiterSplit r = split_by_delimiter_list(u"Y = 2", u"X =|Y =");
    EXPECT_EQ(u8(r.detail()), "デリミタ「X =」が発見出来ませんでした。");
}

}  // namespace
}  // namespace tav
