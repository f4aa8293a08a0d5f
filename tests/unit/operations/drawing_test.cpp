// acText, acLine, acCircle, acRect, acGetTextHeight and acCheckTextHeight.
#include <cmath>
#include <limits>

#include "scripted_cad.h"

namespace tav::testing {
namespace {

// acShowMessage adds the topmost flag to the style it is given.
constexpr uint32_t kTopmostBox = 0x40000;

using Typed = std::vector<std::string>;

// The prompt that counts as ready for a command: cases that start here expect no ^C^C, while those
// starting from a point prompt expect one first.
const std::u16string kIdle = u"コマンド: ";

// Builds the text error_line() gives for a failure: the number with kErrorBase added, the call
// trail, then the detail in brackets. A nested failure is written as one trail joined with "->",
// outermost operation first.
std::string failed(int32_t code, const std::u16string& trail, const std::u16string& detail = u"") {
    return std::to_string(kErrorBase + code) + " " + u16_to_utf8(trail) + " [" + u16_to_utf8(detail) + "]";
}

// --- lines, circles, rectangles: one table of calls and what they type ----------------------------

struct DrawCase {
    // Becomes the suffix of the test name, so it must be unique within the suite and use only
    // characters GoogleTest accepts there.
    const char* name;
    std::u16string start_prompt;
    std::function<bool(Body&)> draw;
    // One entry for each post, in order. The split into posts is part of what is checked, not just
    // the joined text.
    Typed typed;
};

class Draw : public OperationTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(Draw, TypesTheWholeCommandInOneGo) {
    const DrawCase& c = GetParam();
    cad.idle(c.start_prompt);
    // Scripts the answer to a cancel for each case, although only a case that starts outside the
    // command prompt types it. A step that is not reached does no harm: the idle cases leave it
    // unused and still pass.
    cad.then({{"^C^C", kIdle, u""}});
    ASSERT_TRUE(c.draw(body)) << error_line();
    EXPECT_EQ(cad.typed(), c.typed);
}

// Wraps a value as the by-reference argument of acRect. The callers keep the result in a named
// local because the operation takes a variable it could write to, not a temporary.
RefArg by_polyline(const Value& v) {
    RefArg a;
    a.in = v;
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Draw,
    ::testing::Values(
        DrawCase{"Line", kIdle, [](Body& b) { return b.acLine(0, 0, 10.5, -2); }, {"_LINE NONE 0,0 NONE 10.5,-2  "}},
        DrawCase{"LineCancelsFirst", u"中心点を指定: ", [](Body& b) { return b.acLine(-0.5, 1E-05, 1E+15, 100); },
                 {"^C^C", "_LINE NONE -0.5,1E-05 NONE 1E+15,100  "}},
        DrawCase{"Circle", kIdle, [](Body& b) { return b.acCircle(1, 2, 2.5); }, {"_CIRCLE NONE 1,2 2.5 "}},
        DrawCase{"RectangleAsFourLines", kIdle,
                 [](Body& b) {
                     // A missing argument selects the four-line form. For corners 0,0 and 4,3 it
                     // goes round 4,0, then 4,3, 0,3 and back to 0,0, with the text split over two
                     // posts after the first side.
                     RefArg omitted = by_polyline(Value::missing());
                     return b.acRect(0, 0, 4, 3, omitted);
                 },
                 {"_LINE NONE 0,0 NONE 4,0 ", "NONE 4,3 NONE 0,3 NONE 0,0  "}},
        DrawCase{"RectangleAsPolyline", u"1 点目を指定: ",
                 [](Body& b) {
                     // True switches to the RECTANGLE command, which needs only the two opposite
                     // corners and goes out as one post after the cancel.
                     RefArg yes = by_polyline(Value::boolean(true));
                     return b.acRect(0, 0, 4, 3, yes);
                 },
                 {"^C^C", "_RECTANGLE NONE 0,0 NONE 4,3 "}},
        DrawCase{"RectangleByPolylineFalse", kIdle,
                 [](Body& b) {
                     // An integer 0 counts as false and gives the same four lines as a missing
                     // argument, here round the unit square from 1,1.
                     RefArg no = by_polyline(Value::int16(0));
                     return b.acRect(1, 1, 2, 2, no);
                 },
                 {"_LINE NONE 1,1 NONE 2,1 ", "NONE 2,2 NONE 1,2 NONE 1,1  "}}),
    [](const auto& info) { return std::string(info.param.name); });

// The arguments are checked before anything is typed, and the error names the parameter at fault.
// Besides NaN and infinity, the last case covers a text with a line break, which is refused in the
// same way as Txt.
TEST_F(OperationTest, DrawingRejectsNumbersThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::function<bool()> call;
        std::u16string trail, argument;
    } cases[] = {
        {[&] { return body.acLine(nan, 0, 1, 1); }, u"acLine", u"X1"},
        {[&] { return body.acCircle(0, 0, inf); }, u"acCircle", u"Radius"},
        {[&] {
             // Kept in a local because the call needs a variable. It is the infinite Y2 that makes
             // this call fail, not the omitted argument.
             RefArg p = omitted();
             return body.acRect(0, 0, 1, -inf, p);
         },
         u"acRect", u"Y2"},
        {[&] { return body.acText(u"L", 0, 0, nan, 0, u"abc", Value::missing(), Value::missing()); }, u"acText",
         u"TxtHeight"},
        {[&] { return body.acText(u"A", 0, 0, 1, 0, u"abc", Value::real(inf), Value::real(1)); }, u"acText", u"X2"},
        {[&] { return body.acText(u"L", 0, 0, 1, 0, u"一行目\r\n二行目", Value::missing(), Value::missing()); },
         u"acText", u"Txt"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call());
        EXPECT_EQ(error_line(), failed(1099, c.trail,
                                       u"[VbErrNo.5]プロシージャの呼び出し、または引数が不正です。(" + c.argument + u")"));
        // Resets the error so that the next pass reads the outcome of its own call.
        body.ClearError();
    }
    // Checked once after the loop, so it covers every case: no refused call may have sent even a
    // cancel.
    EXPECT_TRUE(cad.typed().empty());
}

// --- acText ---------------------------------------------------------------------------------------

struct TextCase {
    const char* name;
    int32_t version;
    // A second point is used only when both are given. With X2 = 10 and Y2 missing, the text is
    // placed by the single point 1,2.
    Value x2, y2;
    std::u16string prompt;  // after the first post
    // The first entry is also the trigger of the scripted step, so it must not be empty and must
    // match the first post exactly.
    Typed typed;
};

class Text : public OperationTest, public ::testing::WithParamInterface<TextCase> {};

// acText works in two posts. The first gives the justification and the points, then the prompt
// that comes back decides the second: a height prompt is answered with "3.5 90" and the text, an
// angle prompt with "90" and the text, leaving the height out.
TEST_P(Text, ChoosesTheCommandByVersionAndAnswersTheHeightOrAnglePrompt) {
    const TextCase& c = GetParam();
    host.connect(body, c.version);
    // The 2000 prompt is written in half-width kana, so this also checks that acText accepts that
    // form as idle.
    cad.idle(c.version == 2000 ? u"ｺﾏﾝﾄﾞ: " : kIdle);
    cad.then({{c.typed[0], c.prompt, u""}});
    ASSERT_TRUE(body.acText(u"BL", 1, 2, 3.5, 90, u"表題 \"A\"", c.x2, c.y2)) << error_line();
    EXPECT_EQ(cad.typed(), c.typed);
}

// Version 2000 gets _TEXT, which keeps asking for further lines and so needs a second Enter to
// end. The later versions here get -TEXT and one Enter. In SecondPoint, Y2 is given as the text
// "0.5" and is accepted as a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, Text,
    ::testing::Values(
        TextCase{"Height2004", 2004, Value::missing(), Value::missing(), u"高さを指定 <2.5000>: ",
                 {"-TEXT BL NONE 1,2 ", "3.5 90 表題 \"A\"^M"}},
        TextCase{"Angle2007", 2007, Value::missing(), Value::missing(), u"文字列の角度を指定 <0>: ",
                 {"-TEXT BL NONE 1,2 ", "90 表題 \"A\"^M"}},
        TextCase{"Height2000TwoEnters", 2000, Value::missing(), Value::missing(), u"高さを指定 <2.5000>: ",
                 {"_TEXT BL NONE 1,2 ", "3.5 90 表題 \"A\"^M^M"}},
        TextCase{"SecondPoint", 2004, Value::real(10), Value::text(u"0.5"), u"高さを指定 <2.5000>: ",
                 {"-TEXT BL NONE 1,2 NONE 10,0.5 ", "3.5 90 表題 \"A\"^M"}},
        TextCase{"OnlyX2GivenUsesOnePoint", 2004, Value::real(10), Value::missing(), u"高さを指定 <2.5000>: ",
                 {"-TEXT BL NONE 1,2 ", "3.5 90 表題 \"A\"^M"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The command prompt returns where a height or angle prompt was due. acText must stop there, since
// the rest of its text would otherwise be typed as a new command.
TEST_F(OperationTest, TextFailsWhenTheCommandEndsBeforeTheHeight) {
    cad.then({{"-TEXT L NONE 0,0 ", kIdle, u"** 無効な位置合わせです **"}});
    EXPECT_FALSE(body.acText(u"L", 0, 0, 1, 0, u"abc", Value::missing(), Value::missing()));
    EXPECT_EQ(error_line(),
              failed(1004, u"acText", u"コマンド実行中にAutoCADがコマンド待ち状態に戻りました。"));
    EXPECT_EQ(cad.typed(), (Typed{"-TEXT L NONE 0,0 "}));
}

// --- text height ----------------------------------------------------------------------------------

std::vector<Step> style_height(const std::u16string& height) {
    return {{"-STYLE^M^M^M", u"文字の高さを指定 <" + height + u">: ", u""}, {"^C", kIdle, u""}};
}

// The default is handed back exactly as printed, as the text "0.0000" and not as the number 0.
TEST_F(OperationTest, TextHeightIsTheDefaultOfTheStyleHeightPromptAsText) {
    cad.then(style_height(u"0.0000"));
    RefArg height;
    ASSERT_TRUE(body.acGetTextHeight(height)) << error_line();
    EXPECT_EQ(height.out, Value::text(u"0.0000"));
    EXPECT_EQ(cad.typed(), (Typed{"-STYLE^M^M^M", "^C"}));
}

// A height of zero means the style does not fix it, so the check succeeds without asking, even
// though the caller omitted the height argument.
TEST_F(OperationTest, CheckTextHeightWithoutFixedHeightShowsNothing) {
    cad.then(style_height(u"0.0000"));
    RefArg height = omitted();
    ASSERT_TRUE(body.acCheckTextHeight(true, height)) << error_line();
    EXPECT_TRUE(platform.boxes.shown.empty());
}

TEST_F(OperationTest, CheckTextHeightAsksWhetherToContinueWithAFixedHeight) {
    // The question shows the height as 2.5 although the prompt said 2.5000. The value handed back
    // to the caller keeps its zeros.
    const std::u16string question =
        u"文字スタイル管理(STYLE)で「高さ」が「2.5」に固定されています。\r\n"
        u"このコマンドによる文字記入時の高さが「2.5」に固定されますが続行しますか？";
    struct Case {
        // The button the message box reports: 6 is Yes and 7 is No.
        int32_t answer;
        bool ok;
    } cases[] = {{6, true}, {7, false}};
    for (const Case& c : cases) {
        // The error, the boxes shown and the answers carry over between passes, so each is set
        // afresh. Without clearing the boxes, the count of one below would fail on the second
        // pass.
        body.ClearError();
        platform.boxes.shown.clear();
        platform.boxes.answers = {c.answer};
        cad.then(style_height(u"2.5000"));
        RefArg height;
        EXPECT_EQ(body.acCheckTextHeight(true, height), c.ok);
        EXPECT_EQ(height.out, Value::text(u"2.5000"));
        ASSERT_EQ(platform.boxes.shown.size(), 1u);
        EXPECT_EQ(platform.boxes.shown[0].text, question);
        // 52 is 48 for the warning icon plus 4 for the Yes and No buttons.
        EXPECT_EQ(platform.boxes.shown[0].style, 52u | kTopmostBox);
        EXPECT_EQ(platform.boxes.shown[0].title, u"Tavolin");
        // On Yes the error stays empty. Passing -kErrorBase cancels the base that failed() adds,
        // which leaves the number 0. On No the check fails with 1000 and no detail, the code used
        // for a cancel.
        EXPECT_EQ(error_line(), c.ok ? failed(-kErrorBase, u"") : failed(1000, u"acCheckTextHeight"));
    }
}

// With false as the first argument there is nothing to choose: the box has the warning icon and
// only an OK button, and the check fails after it. The text shows 10.0000 as 10, so only zeros
// after the decimal point are dropped.
TEST_F(OperationTest, CheckTextHeightThatCannotContinueExplainsAndFails) {
    cad.then(style_height(u"10.0000"));
    RefArg height;
    EXPECT_FALSE(body.acCheckTextHeight(false, height));
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(platform.boxes.shown[0].text,
              u"文字スタイル管理(STYLE)で「高さ」が「10」に固定されています。\r\n"
              u"このコマンドは「高さ」が固定してある場合、正常に動作しません。\r\n"
              u"現在の文字スタイルの「高さ」を「0」にするか、「高さ」が「0」の文字スタイルを新規作成してから再実行して下さい。");
    EXPECT_EQ(platform.boxes.shown[0].style, 48u | kTopmostBox);
    EXPECT_EQ(error_line(), failed(1000, u"acCheckTextHeight"));
}

TEST_F(OperationTest, CheckTextHeightPassesOnTheFailureOfTheHeightRead) {
    // STYLE falls straight back to the command prompt, which has no default in angle brackets. The
    // error keeps the detail of the innermost step, and each operation it passes through adds its
    // name in front.
    cad.then({{"-STYLE^M^M^M", kIdle, u"** 不明なスタイル **"}});
    RefArg height;
    EXPECT_FALSE(body.acCheckTextHeight(true, height));
    EXPECT_EQ(error_line(), failed(1004, u"acCheckTextHeight->acGetTextHeight->acGetDefaultValue",
                                   u"既定値を囲む<>がプロンプト内に見つかりませんでした。"));
}

}  // namespace
}  // namespace tav::testing
