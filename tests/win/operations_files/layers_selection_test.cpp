// Selections, layers and layer states in cadsim: what it received, and its drawing afterwards.
#include "operations_session.h"

namespace tav::testing {
namespace {

using Lines = std::vector<std::string>;

class Layers : public OperationsSession {};

// The settings are empty and the last argument is false, so once S has made the layer current
// nothing more is typed. The layer keeps the values it was created with.
TEST_P(Layers, AnExistingLayerOnlyBecomesCurrent) {
    type("-LAYER N 壁^M^M");
    ASSERT_TRUE(body.acSetCLayer(u"壁", Value::text(u""), u"", Value::text(u""), u"", false)) << error_line();
    EXPECT_EQ(typed(cad), (Lines{"_-LAYER S 壁^M", "^M"}));
    EXPECT_EQ(fact(cad, "var CLAYER="), "var CLAYER=壁");
    EXPECT_EQ(fact(cad, "layer 壁 "), "layer 壁 color=7 ltype=Continuous lw=-3 plot=1 on=1 frozen=0 locked=0");
    EXPECT_TRUE(cad.wait_idle());
}

// S is tried first, and its refusal is how a missing layer is found. After the cancel, M and the
// settings are typed between UNDO BE and UNDO E, which makes them one step.
TEST_P(Layers, AMissingLayerIsMadeWithItsSettingsAsOneUndoStep) {
    ASSERT_TRUE(body.acSetCLayer(u"壁 1", Value::int32(1), u"HIDDEN", Value::real(0.25), u"n", false)) << error_line();
    EXPECT_EQ(typed(cad), (Lines{"_-LAYER S 壁 1^M", "^C^M", "_UNDO BE^M", "-LAYER M 壁 1^M", "C 1^M", "^M",
                                 "L HIDDEN^M", "^M", "LW 0.25^M", "^M", "P N^M^M", "^M", "_UNDO E "}));
    EXPECT_EQ(fact(cad, "var CLAYER="), "var CLAYER=壁 1");
    // The lineweight is reported in hundredths of a millimetre, so 0.25 reads as 25. The "n"
    // argument was typed as P N and gives plot=0.
    EXPECT_EQ(fact(cad, "layer 壁 1 "), "layer 壁 1 color=1 ltype=HIDDEN lw=25 plot=0 on=1 frozen=0 locked=0");
    EXPECT_TRUE(cad.wait_idle());
    // A group left open would swallow the user's later commands into the same undo step.
    EXPECT_EQ(fact(cad, "undo=").find("group"), std::string::npos);

    // The commands after it are undone one by one; one more UNDO takes the layer back.
    type("LINE 0,0 10,0 ^M");
    EXPECT_EQ(facts(cad, "entity ").size(), 1u);
    type("_UNDO 1 ");
    EXPECT_TRUE(facts(cad, "entity ").empty());
    // The first UNDO took back the line alone; the layer is still there and current until the
    // second one.
    EXPECT_EQ(fact(cad, "var CLAYER="), "var CLAYER=壁 1");
    type("_UNDO 1 ");
    EXPECT_EQ(fact(cad, "layer 壁 1 "), "");
    EXPECT_EQ(fact(cad, "var CLAYER="), "var CLAYER=0");
}

// The last argument is true, so the layer is changed although S finds it. Only the colour was
// given: red becomes 1, while linetype, lineweight and plotting keep their values because nothing
// is typed for them.
TEST_P(Layers, OverWriteChangesAnExistingLayer) {
    type("-LAYER N 柱^M^M");
    ASSERT_TRUE(body.acSetCLayer(u"柱", Value::text(u"red"), u"", Value::text(u""), u"", true)) << error_line();
    EXPECT_EQ(typed(cad), (Lines{"_-LAYER S 柱^M", "^C^M", "_UNDO BE^M", "-LAYER M 柱^M", "C red^M", "^M", "^M",
                                 "_UNDO E "}));
    EXPECT_EQ(fact(cad, "layer 柱 "), "layer 柱 color=1 ltype=Continuous lw=-3 plot=1 on=1 frozen=0 locked=0");
}

// One refused setting: the three arguments, the keystrokes at which cadsim refuses, and the
// message the object has to report. In each row the other two settings are empty.
struct Refusal {
    const char* name;
    Value color;
    std::u16string linetype;
    Value weight;
    std::string typed;
    std::u16string detail;
    friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

// M has already created the layer and made it current when the setting is refused. The group is
// therefore closed and undone at once, which removes the layer and brings back layer 0.
TEST_P(Layers, ARefusedSettingIsUndoneAndLeavesNoLayer) {
    const Refusal refusals[] = {
        {"color", Value::text(u"purple"), u"", Value::text(u""), "C purple^M", u"色の設定が出来ませんでした。"},
        {"linetype", Value::text(u""), u"NOSUCH", Value::text(u""), "L NOSUCH^M", u"線種の設定が出来ませんでした。"},
        {"lineweight", Value::text(u""), u"", Value::real(0.33), "LW 0.33^M", u"線の太さの設定が出来ませんでした。"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // Each row reuses the layer name 新, so it depends on the previous row having left no layer
        // behind; otherwise S would find one. The cleared log keeps the keystrokes apart.
        ASSERT_TRUE(cad.clear_log());
        EXPECT_FALSE(body.acSetCLayer(u"新", r.color, r.linetype, r.weight, u"", false));
        EXPECT_EQ(error_line(), error_line(1004, u"acSetCLayer", r.detail));
        // The two cancels leave the -LAYER prompts before UNDO is typed. E has to close the group
        // first, so that the single UNDO 1 covers all of it.
        EXPECT_EQ(typed(cad, 6), (Lines{"_-LAYER S 新^M", "^C^M", "_UNDO BE^M", "-LAYER M 新^M", r.typed,
                                        "^C^C_UNDO E _UNDO 1 "}));
        EXPECT_TRUE(cad.wait_idle());
        EXPECT_EQ(fact(cad, "layer 新 "), "");
        EXPECT_EQ(fact(cad, "var CLAYER="), "var CLAYER=0");
        EXPECT_EQ(fact(cad, "undo=").find("group"), std::string::npos);
    }
}

TEST_P(Layers, ARefusedNameTypesNothing) {
    // Three names hold a character that a layer name may not have (<, : and *), and the last one
    // is empty. All four are refused before the first keystroke.
    for (const std::u16string name : {u"a<b", u"図面:1", u"x*", u""}) {
        EXPECT_FALSE(body.acSetCLayer(name, Value::text(u""), u"", Value::text(u""), u"", false));
        EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1004);
    }
    EXPECT_TRUE(typed(cad).empty());
}

TEST_P(Layers, TheLayerTableIsReadFromTheExportedState) {
    // Layer names are one name in any letter case to the CAD application: B, a and C.
    type("-LAYER N B,a,C^MLO C^MOFF B^MLW 0.25^Ma^MP N^MB^MC 3^MC^M^M");
    RefArg count;
    ASSERT_TRUE(body.acGetLayerList(count)) << error_line();
    // Three layers were made and layer 0 is always there, which gives four. The count comes back
    // as an int16.
    EXPECT_EQ(count.out, Value::int16(4));
    // Colour, lineweight and plotting are expected as text, because GetLayerInfo hands them out as
    // strings: "3", "0.25" or "Default", "P" or "N".
    struct Row {
        const char* name;
        bool visible, frozen, locked;
        const char *color, *lweight, *print_out;
    };
    // Sorted by character code: digits, capitals, small letters.
    const Row rows[] = {{"0", true, false, false, "7", "Default", "P"},
                        {"B", false, false, false, "7", "Default", "N"},
                        {"C", true, false, true, "3", "Default", "P"},
                        {"a", true, false, false, "7", "0.25", "P"}};
    for (int i = 0; i < 4; ++i) {
        RefArg name, visible, frozen, locked, color, ltype, lweight, print_out, style;
        // GetLayerInfo counts from 1, while the array starts at 0. It reads the list fetched by
        // acGetLayerList, so that call has to come first.
        ASSERT_TRUE(body.GetLayerInfo(i + 1, name, visible, frozen, locked, color, ltype, lweight, print_out, style));
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(u8(name.out.raw_text()), r.name);
        EXPECT_EQ(visible.out, Value::boolean(r.visible));
        EXPECT_EQ(frozen.out, Value::boolean(r.frozen));
        EXPECT_EQ(locked.out, Value::boolean(r.locked));
        EXPECT_EQ(u8(color.out.raw_text()), r.color);
        EXPECT_EQ(u8(ltype.out.raw_text()), "Continuous");
        EXPECT_EQ(u8(lweight.out.raw_text()), r.lweight);
        EXPECT_EQ(u8(print_out.out.raw_text()), r.print_out);
    }
    RefArg a, b, c, d, e, f, g, h, i;
    // With four layers, index 5 is the first one past the end and has to fail with an error.
    EXPECT_FALSE(body.GetLayerInfo(5, a, b, c, d, e, f, g, h, i));
    EXPECT_EQ(error_line(), error_line(1004, u"GetLayerInfo", u"不正なインデックスを指定しました。"));
    // The state used for the export is gone from the drawing again; the files stay.
    EXPECT_TRUE(facts(cad, "layerstate ").empty());
    EXPECT_TRUE(exists(file(u"Tavolin.las")));
    EXPECT_TRUE(exists(file(u"Tavolin.tmp")));
    EXPECT_NE(read(file(u"Tavolin.las")).find("\r\n91\r\n511\r\n"), std::string::npos);
    EXPECT_TRUE(cad.wait_idle());
}

TEST_P(Layers, ASavedStateIsRestored) {
    type("-LAYER N K^MLO K^M^M");
    ASSERT_TRUE(body.acSaveLayerState()) << error_line();
    // A second save replaces the file of the first.
    ASSERT_TRUE(body.acSaveLayerState()) << error_line();
    // Both properties are changed after the save, so the restored state has to lock K and turn it
    // on again; restoring just one of them would not pass.
    type("-LAYER U K^MOFF K^M^M");
    EXPECT_EQ(fact(cad, "layer K "), "layer K color=7 ltype=Continuous lw=-3 plot=1 on=0 frozen=0 locked=0");
    ASSERT_TRUE(cad.clear_log());
    ASSERT_TRUE(body.acLoadLayerState()) << error_line();
    const std::string temp = u8(file(u"Tavolin"));
    // The state of the same name is deleted before the import, then the file is read in and
    // restored. The path is typed without an extension.
    EXPECT_EQ(typed(cad), (Lines{"_-LAYER A D Tavolin", "<Enter>", "I " + temp + "^M", "R Tavolin^M", "^C^C"}));
    EXPECT_EQ(fact(cad, "layer K "), "layer K color=7 ltype=Continuous lw=-3 plot=1 on=1 frozen=0 locked=1");
    // Unlike after the export for the layer list, the state stays in the drawing here. Its two
    // layers are 0 and K.
    EXPECT_EQ(fact(cad, "layerstate "), "layerstate Tavolin layers=2");
    EXPECT_TRUE(cad.wait_idle());
}

// Nothing has saved a state in this session. The call has to report that and leave the command
// line free.
TEST_P(Layers, LoadingWithoutAStateFileFails) {
    EXPECT_FALSE(body.acLoadLayerState());
    EXPECT_EQ(error_line(), error_line(1004, u"acLoadLayerState", u"復元する画層状態が見つかりませんでした。。"));
    EXPECT_TRUE(cad.wait_idle());
}

// --- selection ----------------------------------------------------------------------------

class Selection : public OperationsSession {
protected:
    // The objects get the numbers 1 to 3 in the order drawn. M makes L current, so only the third
    // line lands on it; the last command returns to layer 0.
    void SetUp() override {
        OperationsSession::SetUp();
        // Three lines, the third on a locked layer.
        type("LINE 0,0 10,0 ^M");
        type("LINE 0,5 10,5 ^M");
        type("-LAYER M L^MLO L^M^M");
        type("LINE 0,9 10,9 ^M");
        type("-LAYER S 0^M^M");
    }
    // Both outputs are cleared before each call, so a value left by an earlier selection cannot
    // satisfy a later check.
    bool select(const std::u16string& select_string, bool locked_too = true) {
        count = RefArg{};
        cancel = RefArg{};
        return body.acSelect(u"", count, select_string, locked_too, cancel);
    }
    RefArg count, cancel;
};

TEST_P(Selection, TheUserSelects) {
    // The number says how many objects are selected, not which one: two objects, here 1 and 2, as
    // the previous selection shows below.
    ASSERT_TRUE(cad.queue("select 2"));
    ASSERT_TRUE(select(u"")) << error_line();
    EXPECT_EQ(count.out, Value::int32(2));
    EXPECT_EQ(typed(cad), (Lines{"_SELECT ", "^C^C", "^C^C_SELECT L  UNDO 1 ", "_SELECT ", "_SELECT P^M^M"}));
    EXPECT_EQ(fact(cad, "previous="), "previous=1 2");
    EXPECT_EQ(facts(cad, "entity ").size(), 3u);  // the undo step took back only the selection
}

TEST_P(Selection, ASelectionTextWithTheLockedLayerLeftOut) {
    ASSERT_TRUE(cad.queue("enter"));
    ASSERT_TRUE(select(u"ALL ", false)) << error_line();
    EXPECT_EQ(count.out, Value::int32(2));
    // CHANGE passes over objects on locked layers, which is what filters out the third line. It is
    // cancelled before it can alter anything, and SELECT P then takes up the filtered set.
    EXPECT_EQ(typed(cad), (Lines{"^C^C_SELECT L  UNDO 1 ", "_CHANGE ALL ", "^C", "_SELECT P^M^M"}));
    EXPECT_EQ(fact(cad, "previous="), "previous=1 2");
    // Shows that the cancelled CHANGE left the first line's properties and end points as they
    // were.
    EXPECT_EQ(facts(cad, "entity ")[0], "entity 1 LINE layer=0 color=BYLAYER ltype=ByLayer lw=-1 from=0,0,0 to=10,0,0");
}

TEST_P(Selection, ASelectionTextWithTheLockedLayer) {
    ASSERT_TRUE(cad.queue("enter"));
    ASSERT_TRUE(select(u"ALL ")) << error_line();
    // The same text as in the test before, but with locked layers allowed: the line on L counts
    // too, so 3 instead of 2.
    EXPECT_EQ(count.out, Value::int32(3));
}

TEST_P(Selection, PickedAndPrevious) {
    // Here the numbers do name the objects: 2 lies on layer 0 and 3 on the locked layer L.
    ASSERT_TRUE(cad.setup("pick 2 3"));
    ASSERT_TRUE(select(u"PICKED", false)) << error_line();
    EXPECT_EQ(count.out, Value::int32(1));  // the picked object on the locked layer stays out
    EXPECT_EQ(typed(cad), (Lines{"_CHANGE ", " ^C", "_SELECT P^M^M"}));
    ASSERT_TRUE(cad.clear_log());
    // The lower-case keyword works as well. It finds the one object the filtered call left as the
    // previous selection.
    ASSERT_TRUE(select(u"prev")) << error_line();
    EXPECT_EQ(count.out, Value::int32(1));
    EXPECT_EQ(typed(cad), (Lines{"^C^C_SELECT P  ", "_SELECT P^M^M"}));
    ASSERT_TRUE(cad.clear_log());
    ASSERT_TRUE(select(u"PICKED")) << error_line();  // nothing picked now
    // An empty pick is a success with count 0, not an error. The zero is expected as an int16,
    // whereas a count of selected objects is an int32.
    EXPECT_EQ(count.out, Value::int16(0));
    EXPECT_EQ(typed(cad), (Lines{"_SELECT ", "^C"}));
    EXPECT_TRUE(cad.wait_idle());
}

// A cancel differs from an empty selection: the call returns false with error 1000, and the cancel
// output is true. The count is still set to 0.
TEST_P(Selection, TheUserCancels) {
    ASSERT_TRUE(cad.queue("escape"));
    EXPECT_FALSE(select(u"W "));
    EXPECT_EQ(error_line(), error_line(1000, u"acSelect"));
    EXPECT_EQ(cancel.out, Value::boolean(true));
    EXPECT_EQ(count.out, Value::int16(0));
    EXPECT_TRUE(cad.wait_idle());
}

// --- DXF insertion ------------------------------------------------------------------------

class DxfInsert : public OperationsSession {};

// DXF text alternates a group code with its value. Codes 10, 20 and 30 give the start 1.5,2,0;
// codes 11, 21 and 31 give the end 3,4,0; code 8 gives the layer 部品.
constexpr char kLineDxf[] =
    "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\n部品\r\n10\r\n1.5\r\n20\r\n2\r\n30\r\n0\r\n11\r\n3\r\n21\r\n4\r\n"
    "31\r\n0\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";

TEST_P(DxfInsert, AFileWithBlanksAndJapaneseInItsPath) {
    CreateDirectoryW(wide(file(u"図面 1")).c_str(), nullptr);
    // Windows allows no double quotes in a file name, so the file is written without them. acDxfIn
    // has to drop them from the path to find it.
    const std::u16string path = file(u"図面 1\\部品 \"A\".dxf");
    write(file(u"図面 1\\部品 A.dxf"), ansi(kLineDxf));
    ASSERT_TRUE(body.acDxfIn(path)) << error_line();
    // The asterisk before the name inserts the parts of the drawing singly, which is why the
    // result is a LINE and not a block. The answers 0,0 1 0 keep position, scale and rotation
    // unchanged.
    EXPECT_EQ(typed(cad), (Lines{"_-INSERT^M", "*" + u8(file(u"図面 1\\部品 A.dxf")) + "^M", "0,0 1 0^M"}));
    EXPECT_EQ(fact(cad, "entity "), "entity 1 LINE layer=部品 color=BYLAYER ltype=ByLayer lw=-1 from=1.5,2,0 to=3,4,0");
}

// A file that does not exist and one that is no drawing give the same message, and neither may
// leave a command waiting.
TEST_P(DxfInsert, MissingAndUnreadableFilesFail) {
    write(file(u"bad.dxf"), "this is no drawing\r\n");
    for (const std::u16string name : {u"none.dxf", u"bad.dxf"}) {
        EXPECT_FALSE(body.acDxfIn(file(name)));
        EXPECT_EQ(error_line(), error_line(1004, u"acDxfIn", u"ファイルが見つかりませんでした。"));
        EXPECT_TRUE(cad.wait_idle());
    }
    // Clears the error of the loop, so that the next check sees only what the overlong path
    // reports. 270 characters are too many before the folder is even added.
    body.ClearError();
    EXPECT_FALSE(body.acDxfIn(file(std::u16string(270, u'x'))));
    EXPECT_EQ(error_line(), error_line(1004, u"acDxfIn", u"ファイルのパスが長すぎます（259文字まで）。"));
    EXPECT_TRUE(facts(cad, "entity ").empty());
}

// A TEST_P suite runs only when it is instantiated, so a new fixture in this file needs its own
// line here. Each test runs once for each entry of kVersionClasses.
INSTANTIATE_TEST_SUITE_P(Classes, Layers, ::testing::ValuesIn(kVersionClasses));
INSTANTIATE_TEST_SUITE_P(Classes, Selection, ::testing::ValuesIn(kVersionClasses));
INSTANTIATE_TEST_SUITE_P(Classes, DxfInsert, ::testing::ValuesIn(kVersionClasses));

}  // namespace
}  // namespace tav::testing
