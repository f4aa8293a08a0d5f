/*
 * Checks how Body splits a text at a list of delimiters joined by "|" and how it recognises the
 * cancel marker. The parameterised suite covers successful splits; plain tests cover failures, the
 * type of the returned position and InStrCancel. Each test builds its own Body with no host
 * connected, so the results depend on the arguments and on the error state set in the test.
 */
#include "command_fixture.h"

namespace tav::testing {
namespace {

struct SplitCase {
    std::u16string expression;
    std::u16string delimiters;
    std::vector<std::u16string> pieces;
    // 1-based position of the first delimiter of the chain: in "abc _ID def" the match for "_ID"
    // starts at 5.
    int16_t start;
};

// GoogleTest prints a failing parameter through this operator; without it the case would show as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const SplitCase& c) {
    return os << u8(c.delimiters) << " on " << u8(c.expression);
}

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, ReturnsTextsFromIndex0AndTheFirstPositionIn16Bits) {
    const SplitCase& c = GetParam();
    Body body;
    // An error left from before must be gone after a successful split, so one is planted first.
    body.SetError(1003);
    body.AddErrorSource(u"acGetVar");
    RefArg pieces, start;
    ASSERT_TRUE(body.SplitByDelimiterList(pieces, c.expression, c.delimiters, start));
    ASSERT_TRUE(pieces.out.is_array());
    const ValueArray& a = pieces.out.raw_array();
    ASSERT_EQ(a.bounds.size(), 1u);
    EXPECT_EQ(a.bounds[0].lower, 0);
    std::vector<std::u16string> got;
    for (const Value& v : a.items) {
        EXPECT_TRUE(v.is_text());
        got.push_back(v.raw_text());
    }
    EXPECT_EQ(u8(got), u8(c.pieces));
    EXPECT_EQ(start.out, Value::int16(c.start));
    EXPECT_EQ(body.get_ErrNumber(), 0);
    EXPECT_EQ(body.get_ErrSource(), u"");
}

// In the second case the first record is 21 characters plus a line break of two, so the "_ID" of
// the last record is at 24: the last complete chain wins. The third case shows that matching
// ignores case and width.
INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    ::testing::Values(
        SplitCase{u"_ID X = 10.5 Y = 20 Z = 0", u"X =|Y =|Z =", {u" 10.5 ", u" 20 ", u" 0"}, 5},
        SplitCase{u"_ID X = 1 Y = 2 Z = 3\r\n_ID X = 4 Y = 5 Z = 6", u"_ID|X =|Y =|Z =",
                  {u" ", u" 4 ", u" 5 ", u" 6"}, 24},
        SplitCase{u"_id ｘ = 7 Ｙ　= 8", u"_ID|X =|Y =", {u" ", u" 7 ", u" 8"}, 1},
        SplitCase{u"面積 = 12.0000、周長 = 14.0000", u"面積 =|周長 =", {u" 12.0000、", u" 14.0000"}, 1},
        SplitCase{u"abc _ID def", u"_ID", {u" def"}, 5},
        SplitCase{u"X =", u"X =", {u""}, 1}));

TEST(SplitFailure, NamesTheMissingDelimiterAndPutsItselfInTheTrail) {
    Body body;
    RefArg pieces, start;
    // The incoming 9 must not survive: a failed split writes 0.
    start.in = Value::int16(9);
    EXPECT_FALSE(body.SplitByDelimiterList(pieces, u"_ID Y = 2", u"X =|Y =", start));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1004);
    EXPECT_EQ(u8(body.get_ErrDetail()), "デリミタ「X =」が発見出来ませんでした。");
    EXPECT_EQ(u8(body.get_ErrSource()), "SplitByDelimiterList");
    EXPECT_EQ(start.out, Value::int16(0));
    ASSERT_TRUE(pieces.out.is_array());
    EXPECT_EQ(pieces.out.raw_array().items.size(), 2u);

    // "Y =" comes before the only "X =": no chain.
    EXPECT_FALSE(body.SplitByDelimiterList(pieces, u"Y = 1 X = 2", u"X =|Y =", start));
    EXPECT_EQ(u8(body.get_ErrDetail()), "デリミタ「X =」が発見出来ませんでした。");
    // The error was not cleared after the first call, so the second call puts its name in front of
    // the existing trail.
    EXPECT_EQ(u8(body.get_ErrSource()), "SplitByDelimiterList->SplitByDelimiterList");
}

TEST(SplitFailure, AnEmptyListIsAnUnexpectedFailure) {
    Body body;
    RefArg pieces, start;
    EXPECT_FALSE(body.SplitByDelimiterList(pieces, u"abc", u"", start));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1099);
    EXPECT_EQ(u8(body.get_ErrDetail()), "[VbErrNo.9]インデックスが有効範囲にありません。");
    EXPECT_EQ(u8(body.get_ErrSource()), "SplitByDelimiterList");
    EXPECT_EQ(start.out, Value::int16(0));
}

// 40000 fillers put the match at 40001, above the 16-bit maximum of 32767, so the position comes
// back as Int32.
TEST(SplitLongText, GivesAPositionBeyond16BitsIn32Bits) {
    Body body;
    const std::u16string text = std::u16string(40000, u'x') + u"_ID 1";
    RefArg pieces, start;
    ASSERT_TRUE(body.SplitByDelimiterList(pieces, text, u"_ID", start));
    EXPECT_EQ(start.out, Value::int32(40001));
    EXPECT_EQ(pieces.out.raw_array().items[0], Value::text(u" 1"));
}

TEST(InStrCancel, SeesOnlyTheHalfWidthMarker) {
    const struct {
        std::u16string text;
        bool cancelled;
    } cases[] = {
        {u"ｺﾏﾝﾄﾞ: _ID 点を指定: *ｷｬﾝｾﾙ*\r\n", true},
        {u"*ｷｬﾝｾﾙ*", true},
        {u"*キャンセル*", false},
        {u"ｷｬﾝｾﾙ", false},
        {u"* ｷｬﾝｾﾙ *", false},
        {u"", false},
    };
    Body body;
    body.SetError(1002);
    for (const auto& c : cases) EXPECT_EQ(body.InStrCancel(c.text), c.cancelled) << u8(c.text);
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1002) << "the error state is not touched";
}

}  // namespace
}  // namespace tav::testing
