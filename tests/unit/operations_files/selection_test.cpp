// acSelect's branches by SelectString and its count, against a scripted selection command.
#include "operations_fixture.h"

namespace tav::testing {
namespace {

// Standing after the command, this means that no objects were picked beforehand.
constexpr char16_t kSelect[] = u"オブジェクトを選択: ";
// _CHANGE asks this once it has its objects, so it has to be cancelled before the count.
constexpr char16_t kChangePoint[] = u"変更点を指定 または [プロパティ(P)]: ";

// What the count step shows: the echo of the selection command and its report.
std::u16string report(int n) {
    // The digits are ASCII, so copying them char by char into UTF-16 keeps them.
    const std::string digits = std::to_string(n);
    return u"コマンド: _SELECT P\r\n認識された数: " + std::u16string(digits.begin(), digits.end()) +
           u"\r\nオブジェクトを選択:\r\n";
}

// The count comes from selecting the previous set again: the host is idle afterwards and the
// number stands only in the history.
Line count_line(int n) { return {u"_SELECT P^M^M", kIdle, report(n)}; }

class Select : public OperationsTest {
protected:
    bool select(const std::u16string& select_string, bool locked_too = true, const std::u16string& message = u"") {
        // Both outputs are members so that a test can read them after the call; new ones keep a
        // second call from passing on old values.
        count = RefArg{};
        cancel = RefArg{};
        return body.acSelect(message, count, select_string, locked_too, cancel);
    }
    RefArg count, cancel;
};

struct BranchCase {
    const char* name;
    std::u16string select_string;
    bool locked_too;
    std::vector<Line> dialogue;
    // The kind matters too: Int16 zero when no number was reported, Int32 when one was read from
    // the report.
    Value count;
    friend void PrintTo(const BranchCase& c, std::ostream* os) { *os << c.name; }
};

class SelectBranches : public Select, public ::testing::WithParamInterface<BranchCase> {};

TEST_P(SelectBranches, TypesTheTextsOfItsBranchAndCounts) {
    const BranchCase& c = GetParam();
    say(c.dialogue);
    ASSERT_TRUE(select(c.select_string, c.locked_too)) << error_line();
    EXPECT_EQ(typed, expected());
    EXPECT_EQ(count.out, c.count);
    EXPECT_EQ(count.out.kind(), c.count.kind());
    // The ^C typed by the library itself, as in "picked_none", does not count as a cancel by the
    // user.
    EXPECT_EQ(cancel.out, Value::boolean(false));
}

// locked_too chooses between _SELECT and _CHANGE, and the keywords match in any case. In
// "text_unlocked" the host first reports 3 for _CHANGE ALL, then ^C ends that command and the
// count step reports 2. The result is 2, so the number comes from the last report and not from the
// selection itself. In "empty_picked_unlocked" _CHANGE is idle at once instead of asking for a
// change point, so no count step follows and the result stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectBranches,
    ::testing::Values(
        // Nothing picked: the selection command asks, and is cancelled.
        BranchCase{"picked_none", u"PICKED", true, {{u"_SELECT ", kSelect}, {u"^C", kIdle}}, Value::int16(0)},
        BranchCase{"picked_none_unlocked", u"picked", false, {{u"_CHANGE ", kSelect}, {u"^C", kIdle}},
                   Value::int16(0)},
        // Picked objects are taken by the command, which ends at once.
        BranchCase{"picked", u"PICKED", true, {{u"_SELECT ", kIdle}, count_line(4)}, Value::int32(4)},
        BranchCase{"picked_unlocked", u"PICKED", false,
                   {{u"_CHANGE ", kChangePoint}, {u" ^C", kIdle}, count_line(2)}, Value::int32(2)},
        BranchCase{"prev", u"PREV", true, {{u"^C^C_SELECT P  ", kIdle}, count_line(12)}, Value::int32(12)},
        BranchCase{"prev_unlocked", u"Prev", false, {{u"^C^C_CHANGE P  ^C", kIdle}, count_line(3)},
                   Value::int32(3)},
        // An empty SelectString with objects picked takes them without asking.
        BranchCase{"empty_picked", u"", true, {{u"_SELECT ", kIdle}, count_line(5)}, Value::int32(5)},
        BranchCase{"empty_picked_unlocked", u"", false, {{u"_CHANGE ", kIdle}}, Value::int16(0)},
        // A selection text is typed after the command; the user ends the selection.
        BranchCase{"text",
                   u"W 0,0 100,100 ",
                   true,
                   {{u"^C^C_SELECT L  UNDO 1 ", kIdle},
                    {u"_SELECT W 0,0 100,100 ", kIdle, u"コマンド: _SELECT W 0,0 100,100\r\n認識された数: 2\r\n"},
                    count_line(2)},
                   Value::int32(2)},
        BranchCase{"text_unlocked",
                   u"ALL ",
                   false,
                   {{u"^C^C_SELECT L  UNDO 1 ", kIdle},
                    {u"_CHANGE ALL ", kChangePoint, u"コマンド: _CHANGE ALL\r\n認識された数: 3\r\n"},
                    {u"^C", kIdle},
                    count_line(2)},
                   Value::int32(2)},
        // A selection that found nothing: no report, count 0.
        BranchCase{"nothing",
                   u"L ",
                   true,
                   {{u"^C^C_SELECT L  UNDO 1 ", kIdle},
                    {u"_SELECT L ", kIdle, u"コマンド: _SELECT L\r\n"},
                    {u"_SELECT P^M^M", kIdle, u"コマンド: _SELECT P\r\n以前の選択セットはありません。\r\n"}},
                   Value::int16(0)}),
    [](const ::testing::TestParamInfo<BranchCase>& info) { return std::string(info.param.name); });

// Each round starts over completely: _SELECT tests for picked objects, ^C^C leaves it, then SI
// lets the user select. The first round counts 3, which brings the message and another round; the
// second counts 1 and ends the loop.
TEST_F(Select, SingleObjectModeAsksAgainWhileMoreThanOneIsSelected) {
    say({{u"_SELECT ", kSelect},
         {u"^C^C", kIdle},
         {u"^C^C_SELECT L  UNDO 1 ", kIdle},
         {u"_SELECT SI^M", kIdle, u"コマンド: _SELECT SI\r\n認識された数: 3\r\n"},
         count_line(3),
         {u"_SELECT ", kSelect},
         {u"^C^C", kIdle},
         {u"^C^C_SELECT L  UNDO 1 ", kIdle},
         {u"_SELECT SI^M", kIdle, u"コマンド: _SELECT SI\r\n認識された数: 1\r\n"},
         count_line(1)});
    ASSERT_TRUE(select(u"sgl")) << error_line();
    EXPECT_EQ(typed, expected());
    EXPECT_EQ(count.out, Value::int32(1));
    // One box for the one round that had too many objects.
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(u8(platform.boxes.shown[0].text), "単一のオブジェクトを選択して下さい。");
    EXPECT_EQ(u8(platform.boxes.shown[0].title), "Tavolin");
    // The low byte holds the button and icon bits: 64 is the information icon with a single OK
    // button.
    EXPECT_EQ(platform.boxes.shown[0].style & 0xFFu, 64u);
}

// The prompt is idle after a cancelled selection just as after a finished one; only the marker in
// the history tells them apart. No count step may follow.
TEST_F(Select, ACancelledSelectionFailsWithTheMarker) {
    say({{u"^C^C_SELECT L  UNDO 1 ", kIdle},
         {u"_SELECT W ", kIdle, u"コマンド: _SELECT W\r\n一方のコーナーを指定: *キャンセル*\r\n"}});
    EXPECT_FALSE(select(u"W "));
    EXPECT_EQ(error_line(), error_line(1000, u"acSelect"));
    EXPECT_EQ(cancel.out, Value::boolean(true));
    EXPECT_EQ(count.out, Value::int16(0));
    EXPECT_EQ(typed, expected());
}

// A single blank is not an empty SelectString: it takes the path of a selection text, with the
// preparing input first.
TEST_F(Select, ACancelledChangeSelectionFailsBeforeTheCount) {
    say({{u"^C^C_SELECT L  UNDO 1 ", kIdle},
         {u"_CHANGE  ", kIdle, u"コマンド: _CHANGE\r\nオブジェクトを選択: *キャンセル*\r\n"}});
    // A selection text that is only a blank follows the command's own blank.
    EXPECT_FALSE(select(u" ", false));
    EXPECT_EQ(error_line(), error_line(1000, u"acSelect"));
    EXPECT_EQ(typed, expected());
}

TEST_F(Select, TheMessageStandsInTheStatusLineWhileTheUserSelects) {
    // MODEMACRO holds the text of the status line. It is set before the selection starts and
    // emptied with "." only after the count, so the message stands for the whole time the user
    // selects.
    say({{u"_SETVAR MODEMACRO^M", u"MODEMACRO の新しい値を入力 <\"\">: "},
         {u"壁を選択^M", kIdle},
         {u"^C^C_SELECT L  UNDO 1 ", kIdle},
         {u"_SELECT W ", kIdle, u"コマンド: _SELECT W\r\n認識された数: 2\r\n"},
         count_line(2),
         {u"_SETVAR MODEMACRO^M.^M", kIdle}});
    ASSERT_TRUE(select(u"W ", true, u"壁を選択")) << error_line();
    EXPECT_EQ(typed, expected());
    EXPECT_EQ(count.out, Value::int32(2));
}

// The message must go on the failing path too. Here the clearing input starts with ^C^C and comes
// directly after the selection, without a count step, and the error is still the 1000 of a cancel.
TEST_F(Select, TheMessageIsClearedWhenTheUserCancels) {
    say({{u"_SETVAR MODEMACRO^M", u"MODEMACRO の新しい値を入力 <\"\">: "},
         {u"壁を選択^M", kIdle},
         {u"^C^C_SELECT L  UNDO 1 ", kIdle},
         {u"_SELECT W ", kIdle, u"コマンド: _SELECT W\r\n*キャンセル*\r\n"},
         {u"^C^C_SETVAR MODEMACRO^M.^M", kIdle}});
    EXPECT_FALSE(select(u"W ", true, u"壁を選択"));
    EXPECT_EQ(error_line(), error_line(1000, u"acSelect"));
    EXPECT_EQ(typed, expected());
}

// Both outputs still get defined values when the member fails this early, and the source shows
// that the error comes from the connection step inside acSelect.
TEST_F(Select, TheConnectionCheckComesFirst) {
    host.connected = false;
    say({});
    EXPECT_FALSE(select(u"PREV"));
    EXPECT_EQ(error_line(), error_line(1002, u"acSelect->Connect"));
    EXPECT_EQ(cancel.out, Value::boolean(false));
    EXPECT_EQ(count.out, Value::int16(0));
    EXPECT_TRUE(typed.empty());
}

// --- DXF insertion ----------------------------------------------------------------------------

class DxfIn : public OperationsTest {};

TEST_F(DxfIn, InsertsTheFileExplodedAtTheOrigin) {
    // The asterisk makes the insertion come in as single objects instead of a block. ^M ends the
    // path because it may contain blanks; in the last input the blanks separate point, scale and
    // rotation.
    say({{u"_-INSERT^M", u"ブロック名を入力 または [?]: "},
         {u"*C:\\図面 1\\部品.dxf^M", u"挿入位置を指定 または [基点(B)/尺度(S)/回転(R)]: "},
         {u"0,0 1 0^M", kIdle}});
    // The quotes around the file name must be dropped; the blank in the folder name must stay.
    ASSERT_TRUE(body.acDxfIn(u"C:\\図面 1\\\"部品.dxf\"")) << error_line();
    EXPECT_EQ(typed, expected());
}

TEST_F(DxfIn, TheDefaultFileAndAFileTheCadApplicationCannotRead) {
    // An empty path falls back to Tavolin.dxf in the temporary folder. The idle prompt in place of
    // the question for the insertion point means the file was not taken, so the point is not
    // typed.
    say({{u"_-INSERT^M", u"ブロック名を入力 または [?]: "}, {u"*C:\\Temp\\Tavolin.dxf^M", kIdle}});
    EXPECT_FALSE(body.acDxfIn(u""));
    EXPECT_EQ(error_line(), error_line(1004, u"acDxfIn", u"ファイルが見つかりませんでした。"));
    EXPECT_EQ(typed, expected());
}

TEST_F(DxfIn, APathLongerThanTheSystemTakesFailsBeforeAnythingIsTyped) {
    say({});
    // The path has 3 + 300 + 4 = 307 characters, above the limit of 259 named in the message.
    EXPECT_FALSE(body.acDxfIn(u"C:\\" + std::u16string(300, u'x') + u".dxf"));
    EXPECT_EQ(error_line(), error_line(1004, u"acDxfIn", u"ファイルのパスが長すぎます（259文字まで）。"));
    EXPECT_TRUE(typed.empty());
}

}  // namespace
}  // namespace tav::testing
