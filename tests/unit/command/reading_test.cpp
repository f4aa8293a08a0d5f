/*
 * Covers the calls that read text from the host: acGetPrompt, acGetHistory, acGetDefaultValue and
 * the DefaultPromptReal property. Tests place text in the scripted window, often after connecting
 * with a version, and compare what comes back as UTF-8. The version decides the form: with 2004
 * and 2007 prompt and history come back half width unless the ByReal argument is true, while 2000
 * and 0 leave them unchanged. Failures are checked by error number and by the trail of calls,
 * which shows how deep the failing step lay.
 */
#include "command_fixture.h"

namespace tav::testing {
namespace {

using Reading = CommandTest;

// --- the retry rule of window reads -----------------------------------------------------------

TEST_F(Reading, RetriesASilentWindowFiveTimes250msApart) {
    struct Case {
        int silent_length, silent_text;
        bool ok;
        std::vector<uint32_t> sleeps;
    };
    // Five attempts have four gaps; no sleep follows the last one, whether it succeeds or fails.
    const std::vector<uint32_t> four(4, 250);
    const Case cases[] = {
        {0, 0, true, {}},
        {4, 0, true, four},
        {5, 0, false, four},
        {0, 4, true, four},
        {0, 5, false, four},
        {4, 4, true, std::vector<uint32_t>(8, 250)},  // the count starts again once the length is known
        {4, 5, false, std::vector<uint32_t>(8, 250)},
    };
    for (const Case& c : cases) {
        platform.clock.sleeps.clear();
        // The read counters run on from case to case unless they are reset, and the length count
        // is compared exactly below.
        host.length_reads = host.text_reads = 0;
        host.silent_length_reads = c.silent_length;
        host.silent_text_reads = c.silent_text;
        host.prompt = u"始点を指定: ";
        RefArg prompt;
        EXPECT_EQ(body.acGetPrompt(prompt, false), c.ok) << c.silent_length << "/" << c.silent_text;
        EXPECT_EQ(platform.clock.sleeps, c.sleeps) << c.silent_length << "/" << c.silent_text;
        // The count stops at five attempts. It also shows that retrying the text does not ask for
        // the length again: {0, 4} reads the length once.
        EXPECT_EQ(host.length_reads, std::min(c.silent_length + 1, 5));
        if (c.ok) {
            EXPECT_EQ(u8(prompt.out.raw_text()), u8(u"始点を指定: "));
            EXPECT_EQ(body.get_ErrNumber(), 0);
        } else {
            EXPECT_FALSE(prompt.written);
            EXPECT_EQ(error_line(), error_line(1002, u"acGetPrompt"));
            // A pending error would make the check for error number 0 fail in the next successful
            // case.
            body.ClearError();
        }
    }
}

// --- prompt forms -------------------------------------------------------------------------------

struct PromptCase {
    int32_t version;
    std::u16string window;
    // True asks for the text exactly as the window holds it, whatever the version.
    bool by_real;
    std::u16string read;
};

class PromptForms : public CommandTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptForms, ReadHalfWidthFrom2004On) {
    const PromptCase& c = GetParam();
    host.connect(body, c.version);
    host.prompt = c.window;
    RefArg prompt;
    ASSERT_TRUE(body.acGetPrompt(prompt, c.by_real)) << error_line();
    EXPECT_EQ(prompt.out.kind(), Value::Kind::Text);
    EXPECT_EQ(u8(prompt.out.raw_text()), u8(c.read));
}

// Narrowing changes katakana and full-width Latin letters and leaves hiragana and kanji alone:
// "オプションを入力 [作成(Ｍ)]: " becomes "ｵﾌﾟｼｮﾝを入力 [作成(M)]: ". A voiced kana such as ド turns into two
// characters, so the text can grow.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptForms,
    ::testing::Values(PromptCase{2007, u"コマンド: ", false, u"ｺﾏﾝﾄﾞ: "},
                      PromptCase{2007, u"コマンド: ", true, u"コマンド: "},
                      PromptCase{2004, u"オプションを入力 [作成(Ｍ)]: ", false, u"ｵﾌﾟｼｮﾝを入力 [作成(M)]: "},
                      PromptCase{2000, u"ｺﾏﾝﾄﾞ: ", false, u"ｺﾏﾝﾄﾞ: "},
                      PromptCase{2000, u"コマンド: ", false, u"コマンド: "},  // the 2000 class is not converted
                      PromptCase{0, u"コマンド: ", false, u"コマンド: "}));

// --- history --------------------------------------------------------------------------------

struct HistoryCase {
    const char* name;
    int32_t version;
    std::u16string window;
    std::u16string delimiters;
    bool by_real;
    std::vector<std::u16string> result;  // one entry: a text; more: an array
    // States the expected kind of the result: one delimiter or none gives a plain text, a chain of
    // them an array.
    bool array;
    bool cancelled;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const HistoryCase& c) { return os << c.name; }

class History : public CommandTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(History, DropsTheIdlePromptCutsAndFindsTheCancelMarker) {
    const HistoryCase& c = GetParam();
    host.connect(body, c.version);
    host.history = c.window;
    RefArg history, cancelled;
    ASSERT_TRUE(body.acGetHistory(history, c.delimiters, cancelled, c.by_real)) << error_line();
    std::vector<std::u16string> got;
    if (c.array) {
        // Stops the test here if the result is no array, before raw_array is used on it.
        ASSERT_TRUE(history.out.is_array());
        const ValueArray& a = history.out.raw_array();
        ASSERT_EQ(a.bounds.size(), 1u);
        // Callers index the result from 0: item 0 is the text after the first delimiter.
        EXPECT_EQ(a.bounds[0].lower, 0);
        for (const Value& v : a.items) got.push_back(v.raw_text());
    } else {
        ASSERT_EQ(history.out.kind(), Value::Kind::Text);
        got.push_back(history.out.raw_text());
    }
    EXPECT_EQ(u8(got), u8(c.result));
    EXPECT_EQ(cancelled.out, Value::boolean(c.cancelled));
}

// One echo of the command with its answer. The case that joins two of them shows that the cut
// starts at the last echo.
const std::u16string kIdLines = u"ｺﾏﾝﾄﾞ: _ID 点を指定: X = 1.0000     Y = 2.0000     Z = 0.0000\r\n";

// The idle prompt is dropped only when the history ends with it exactly, without a blank after the
// colon, and it is compared in the width of the window: with 2004 a half-width ending stays,
// although narrowing would make both look alike. A chain such as "_ID|X =|Y =|Z =" gives four
// parts, each running from behind its delimiter to the next one. The cancel marker counts only in
// the text that is returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, History,
    ::testing::Values(
        HistoryCase{"2004 drops the full-width idle prompt, half width",
                    2004, u"コマンド: LINE\r\nコマンド:", u"", false, {u"ｺﾏﾝﾄﾞ: LINE\r\n"}, false, false},
        HistoryCase{"2004 ByReal keeps the full width",
                    2004, u"コマンド: LINE\r\nコマンド:", u"", true, {u"コマンド: LINE\r\n"}, false, false},
        HistoryCase{"2007 the same", 2007, u"Ａ\r\nコマンド:", u"", false, {u"A\r\n"}, false, false},
        HistoryCase{"2004 a half-width ending stays", 2004, u"x\r\nｺﾏﾝﾄﾞ:", u"", false, {u"x\r\nｺﾏﾝﾄﾞ:"}, false, false},
        HistoryCase{"2004 only at the very end", 2004, u"コマンド: ", u"", false, {u"ｺﾏﾝﾄﾞ: "}, false, false},
        HistoryCase{"2000 drops the half-width idle prompt",
                    2000, u"ｺﾏﾝﾄﾞ: LINE\r\nｺﾏﾝﾄﾞ:", u"", false, {u"ｺﾏﾝﾄﾞ: LINE\r\n"}, false, false},
        HistoryCase{"2000 keeps a full-width ending",
                    2000, u"x\r\nコマンド:", u"", false, {u"x\r\nコマンド:"}, false, false},
        HistoryCase{"one delimiter gives the text after its last occurrence",
                    2000, kIdLines + kIdLines + u"ｺﾏﾝﾄﾞ:", u"_ID", false,
                    {u" 点を指定: X = 1.0000     Y = 2.0000     Z = 0.0000\r\n"}, false, false},
        HistoryCase{"a chain gives an array",
                    2000, kIdLines + u"ｺﾏﾝﾄﾞ:", u"_ID|X =|Y =|Z =", false,
                    {u" 点を指定: ", u" 1.0000     ", u" 2.0000     ", u" 0.0000\r\n"}, true, false},
        HistoryCase{"a cancel marker before the last echo does not count",
                    2000, u"_ID *ｷｬﾝｾﾙ*\r\n" + kIdLines + u"ｺﾏﾝﾄﾞ:", u"_ID", false,
                    {u" 点を指定: X = 1.0000     Y = 2.0000     Z = 0.0000\r\n"}, false, false},
        HistoryCase{"a cancel marker after it does",
                    2000, u"ｺﾏﾝﾄﾞ: _ID 点を指定: *ｷｬﾝｾﾙ*\r\nｺﾏﾝﾄﾞ:", u"_ID", false,
                    {u" 点を指定: *ｷｬﾝｾﾙ*\r\n"}, false, true},
        HistoryCase{"a full-width marker counts too",
                    2004, u"コマンド: _ID 点を指定: *キャンセル*\r\nコマンド:", u"_ID", true,
                    {u" 点を指定: *キャンセル*\r\n"}, false, true},
        HistoryCase{"without delimiters the whole history is searched",
                    2004, u"*キャンセル*\r\nコマンド: LINE\r\nコマンド:", u"", false,
                    {u"*ｷｬﾝｾﾙ*\r\nｺﾏﾝﾄﾞ: LINE\r\n"}, false, true},
        HistoryCase{"a marker inside the delimiter chain counts",
                    2000, u"_ID *ｷｬﾝｾﾙ* X = 1", u"_ID|X =", false, {u" *ｷｬﾝｾﾙ* ", u" 1"}, true, true}));

TEST_F(Reading, HistoryFailuresKeepTheCancelFlagFalse) {
    host.connect(body, 2000);
    host.history = u"ｺﾏﾝﾄﾞ: *ｷｬﾝｾﾙ* X = 1\r\nｺﾏﾝﾄﾞ:";
    RefArg history, cancelled;
    // Starts as true, so the false expected after the failure must have been written by the call.
    // The history does hold a marker, but the missing "Y =" decides.
    cancelled.in = Value::boolean(true);
    EXPECT_FALSE(body.acGetHistory(history, u"X =|Y =", cancelled, false));
    EXPECT_EQ(error_line(), error_line(1004, u"acGetHistory->SplitByDelimiterList", u"デリミタ「Y =」が発見出来ませんでした。"));
    EXPECT_EQ(cancelled.out, Value::boolean(false));

    body.ClearError();
    // A new RefArg is needed because `written` has to speak for this call alone.
    history = RefArg{};
    EXPECT_FALSE(body.acGetHistory(history, u"Q =", cancelled, false));
    EXPECT_EQ(error_line(), error_line(1004, u"acGetHistory->SplitByDelimiterList", u"デリミタ「Q =」が発見出来ませんでした。"));
    EXPECT_FALSE(history.written) << "one delimiter: nothing is returned on failure";

    body.ClearError();
    // Here the read itself fails, before there is a text to split, so the trail ends at
    // acGetHistory; the flag is still false.
    host.silent_length_reads = 5;
    EXPECT_FALSE(body.acGetHistory(history, u"", cancelled, false));
    EXPECT_EQ(error_line(), error_line(1002, u"acGetHistory"));
    EXPECT_EQ(cancelled.out, Value::boolean(false));

    body.ClearError();
    host.connected = false;
    EXPECT_FALSE(body.acGetHistory(history, u"", cancelled, false));
    EXPECT_EQ(error_line(), error_line(1002, u"acGetHistory->Connect"));
}

TEST_F(Reading, HistoryPositionsBeyond16BitsStillWork) {
    // A long history: the echo stands far beyond position 32767.
    host.connect(body, 2000);
    // Each filler line carries a cancel marker. The loop goes past 70000 characters, so the echo
    // also lies beyond the unsigned 16-bit range, and a position that wrapped round would miss it.
    std::u16string lines;
    while (lines.size() < 70000) lines += u"ｺﾏﾝﾄﾞ: LINE 始点を指定: *ｷｬﾝｾﾙ*\r\n";
    host.history = lines + u"ｺﾏﾝﾄﾞ: _ID 点を指定: X = 1  Y = 2  Z = 3\r\nｺﾏﾝﾄﾞ:";
    RefArg history, cancelled;
    ASSERT_TRUE(body.acGetHistory(history, u"_ID|X =|Y =|Z =", cancelled, false)) << error_line();
    // Item 3 is what follows "Z =". It ends with the line break because the idle prompt behind it
    // has been dropped.
    EXPECT_EQ(u8(history.out.raw_array().items[3].raw_text()), " 3\r\n");
    EXPECT_EQ(cancelled.out, Value::boolean(false)) << "the old markers stand before the echo";
}

// --- default values -------------------------------------------------------------------------

struct DefaultCase {
    std::u16string prompt;
    bool ok;
    // Not looked at when `ok` is false; such a case must leave the argument unwritten.
    std::u16string value;
};

class DefaultValue : public CommandTest, public ::testing::WithParamInterface<DefaultCase> {};

// The value runs from the first < to the last >, and the last > has to stand behind the first <.
// So "<はい> または <いいえ>" gives "はい> または <いいえ", and "値 > x <: " fails although it has both characters.
TEST_P(DefaultValue, StandsBetweenTheBrackets) {
    const DefaultCase& c = GetParam();
    host.prompt = c.prompt;
    RefArg value;
    ASSERT_EQ(body.acGetDefaultValue(value), c.ok) << u8(c.prompt);
    if (c.ok) {
        EXPECT_EQ(u8(value.out.raw_text()), u8(c.value));
        // An empty pair of brackets is a success with an empty text, so the error number is what
        // tells it apart from a missing default.
        EXPECT_EQ(body.get_ErrNumber(), 0);
    } else {
        EXPECT_FALSE(value.written);
        EXPECT_EQ(error_line(),
                  error_line(1004, u"acGetDefaultValue", u"既定値を囲む<>がプロンプト内に見つかりませんでした。"));
    }
}

// Prompts for a new colour are treated specially: "<1 (赤)>" gives "1" and "< BYLAYER >" loses its
// blanks. Elsewhere the content is returned untouched, so "< a (b) >" keeps both its blanks and
// its parentheses.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultValue,
    ::testing::Values(DefaultCase{u"新しい色を入力 [トゥルーカラー(T)/カラーブック(CO)] <1 (赤)>: ", true, u"1"},
                      DefaultCase{u"新しい色を入力 < BYLAYER >: ", true, u"BYLAYER"},
                      DefaultCase{u"長さを指定 <10.0000>: ", true, u"10.0000"},
                      DefaultCase{u"文字列を入力 < a (b) >: ", true, u" a (b) "},  // other prompts untrimmed
                      DefaultCase{u"選択 <はい> または <いいえ>: ", true, u"はい> または <いいえ"},
                      DefaultCase{u"値 <>: ", true, u""},
                      DefaultCase{u"値 > x <: ", false, u""},
                      DefaultCase{u"値を入力: ", false, u""},
                      DefaultCase{u"<", false, u""}));

// With 2004 a plain acGetPrompt would narrow these digits; the default value keeps them full
// width, so code that turns it into a number has to expect both forms.
TEST_F(Reading, DefaultValueReadsThePromptAsTheWindowHoldsIt) {
    host.connect(body, 2004);
    host.prompt = u"高さを指定 <２．５>: ";
    RefArg value;
    ASSERT_TRUE(body.acGetDefaultValue(value));
    EXPECT_EQ(u8(value.out.raw_text()), u8(u"２．５"));

    // The prompt is fetched through acGetPrompt, whose failure passes through and adds its name to
    // the trail.
    host.silent_length_reads = 5;
    EXPECT_FALSE(body.acGetDefaultValue(value));
    EXPECT_EQ(error_line(), error_line(1002, u"acGetDefaultValue->acGetPrompt"));
}

TEST_F(Reading, DefaultPromptRealFollowsTheVersionClass) {
    host.connect(body, 0);
    EXPECT_EQ(body.get_DefaultPromptReal(), body.get_DefaultPrompt());
    // Set while class 0 is connected and still returned after connecting to 2000, so a new
    // connection does not reset it. With 2004 the property gives the full-width idle prompt
    // instead of the text set here.
    body.put_DefaultPrompt(u"Command: ");
    EXPECT_EQ(body.get_DefaultPromptReal(), u"Command: ");
    host.connect(body, 2000);
    EXPECT_EQ(body.get_DefaultPromptReal(), u"Command: ");
    host.connect(body, 2004);
    EXPECT_EQ(body.get_DefaultPromptReal(), u"コマンド: ");
}

}  // namespace
}  // namespace tav::testing
