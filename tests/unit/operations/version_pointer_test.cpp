// acGetAcadVer, and pointer tracking with acStartMousePos and acGetMousePos.
#include "fake_windows.h"
#include "scripted_cad.h"

namespace tav::testing {
namespace {

// Runs acGetAcadVer and the pointer calls against a scripted CAD dialogue and compares the
// outputs, the typed text and the error line. The helpers below build SETVAR steps, which the
// tests join with + and queue on cad before the call. The version cases are a table run through
// one parameterised test. The pointer tests put two windows in the shared window list, start
// tracking once, which reads VIEWSIZE and VIEWCTR, and from then on only move the cursor.
const std::u16string kIdle = u"コマンド: ";

// The error base is added here, so callers pass the bare code. Passing -kErrorBase cancels it and
// gives the number 0, which is how the version test asks for a cleared error.
std::string failed(int32_t code, const std::u16string& trail, const std::u16string& detail = u"") {
    return std::to_string(kErrorBase + code) + " " + u16_to_utf8(trail) + " [" + u16_to_utf8(detail) + "]";
}

// A read-only variable: SETVAR prints its value and ends.
std::vector<Step> read_only(const std::string& name, const std::u16string& shown) {
    return {{"_SETVAR " + name + "^M", kIdle, utf8_to_u16(name) + u" = " + shown + u" (読み込み専用)"}};
}
// The prompt returns to idle just as it does for a known variable, so only the printed message
// tells the two apart.
std::vector<Step> unknown(const std::string& name) { return {{"_SETVAR " + name + "^M", kIdle, u"変数名が不明です。"}}; }

// --- acGetAcadVer ---------------------------------------------------------------------------------

struct VersionCase {
    // Becomes part of the test name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<Step> dialogue;
    // Keys before the bar and their values after it, both split at commas.
    std::u16string table;
    std::u16string year, edition;
};

class AcadVer : public OperationTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(AcadVer, TranslatesTheVersionVariables) {
    const VersionCase& c = GetParam();
    body.SetError(1003);  // a failure before: success clears it
    cad.then(c.dialogue);
    RefArg year, edition;
    ASSERT_TRUE(body.acGetAcadVer(year, edition, c.table)) << error_line();
    EXPECT_EQ(year.out, Value::text(c.year));
    EXPECT_EQ(edition.out, Value::text(c.edition));
    EXPECT_EQ(error_line(), failed(-kErrorBase, u""));
    // A step left over would mean that the call read fewer variables than the case scripts.
    EXPECT_EQ(cad.pending(), 0u);
}

// VERSION is asked first, and only when it is unknown does the dialogue go on to ACADVER, which
// leads to edition R. The strings use kIdle while statics are initialised, so this must stay below
// it.
const std::vector<Step> kFull2006 = unknown("VERSION") + read_only("ACADVER", u"\"16.2s (LMS Tech)\"");

// In ScriptTableFirstKeyFound the printed value contains "(LMS" but not "15.0h", so the second
// value, 5678, is returned. The three ignored tables have a single entry, lists of 3 and 2, and
// two bars; each falls back to 2006.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcadVer,
    ::testing::Values(
        VersionCase{"FullEditionYearFromTheTable", kFull2006, u"", u"2006", u"R"},
        VersionCase{"LaterKeyOverrides", unknown("VERSION") + read_only("ACADVER", u"\"15.06s (LMS Tech)\""), u"",
                    u"2002", u"R"},
        VersionCase{"NoKey", unknown("VERSION") + read_only("ACADVER", u"\"17.2s\""), u"", u"9999", u"R"},
        VersionCase{"AcadverUnreadable", unknown("VERSION") + unknown("ACADVER"), u"", u"9999", u"R"},
        VersionCase{"Lt2000iIs2001", read_only("VERSION", u"\"2000i\""), u"", u"2001", u"LT"},
        VersionCase{"LtYearAsText", read_only("VERSION", u"\"2004\""), u"", u"2004", u"LT"},
        VersionCase{"ScriptTableFirstKeyFound", kFull2006, u"15.0h,(LMS|1234,5678", u"5678", u"R"},
        VersionCase{"ScriptTableOverLt", read_only("VERSION", u"\"2005\""), u"2004,2005|L4,L5", u"L5", u"LT"},
        VersionCase{"ScriptTableWithOneEntryIgnored", kFull2006, u"16.2s|X", u"2006", u"R"},
        VersionCase{"ScriptTableWithUnequalListsIgnored", kFull2006, u"a,b,16.2s|X,Y", u"2006", u"R"},
        VersionCase{"ScriptTableWithTwoBarsIgnored", kFull2006, u"a,16.2s|X,Y|Z", u"2006", u"R"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OperationTest, AcadVerWithoutTheApplicationEmptiesTheOutputs) {
    host.connected = false;
    RefArg year, edition = omitted();
    // An old value goes in to show that the failed call hands back an empty text in its place.
    year.in = Value::text(u"old");
    EXPECT_FALSE(body.acGetAcadVer(year, edition, u""));
    EXPECT_EQ(year.out, Value::text(u""));
    EXPECT_EQ(error_line(), failed(1002, u"acGetAcadVer->Connect"));
}

// --- pointer tracking -----------------------------------------------------------------------------

class Pointer : public OperationTest {
protected:
    static constexpr uintptr_t kView = 500, kOther = 600;
    Pointer() {
        // The view's client area: 1000 x 500 pixels at (100, 50) on the screen.
        FakeWindows::current().windows = {{kView, 100, 50, 1000, 500}, {kOther, 1200, 0, 50, 50}};
    }
    // The window list outlives the fixture, so windows left in it would still be there for the
    // next test.
    ~Pointer() override { FakeWindows::current().windows.clear(); }
    // Takes screen coordinates: client pixel (500, 250) of the view is reached with (600, 300).
    void point_at(int32_t x, int32_t y) {
        platform.input.cursor_x = x;
        platform.input.cursor_y = y;
    }
    // The cursor must be over the view before the call, because the window under it is the one
    // tracked.
    bool start(int32_t at_y = 300) {
        cad.then(read_only("VIEWSIZE", u"100.0000") + read_only("VIEWCTR", u"50.0000,50.0000,0.0000"));
        point_at(600, at_y);
        return body.acStartMousePos();
    }
};

TEST_F(Pointer, MapsClientPixelsToDrawingCoordinates) {
    ASSERT_TRUE(start()) << error_line();
    EXPECT_EQ(cad.typed(), (std::vector<std::string>{"_SETVAR VIEWSIZE^M", "_SETVAR VIEWCTR^M"}));
    // 100 drawing units over 500 pixels make 0.2 units a pixel on both axes, with the centre at
    // (50, 50). Pixel (0, 0) is 500 left and 250 above the centre, so x = 50 - 100 = -50 and y =
    // 50 + 50 = 100; y grows upwards in the drawing.
    struct Case {
        int32_t px, py;
        double x, y;
    } cases[] = {{0, 0, -50, 100}, {1000, 500, 150, 0}, {500, 250, 50, 50}};
    for (const Case& c : cases) {
        point_at(100 + c.px, 50 + c.py);
        RefArg x, y;
        ASSERT_TRUE(body.acGetMousePos(x, y)) << c.px;
        EXPECT_EQ(x.out, Value::real(c.x)) << c.px;
        EXPECT_EQ(y.out, Value::real(c.y)) << c.px;
    }
    EXPECT_EQ(cad.typed().size(), 2u) << "nothing more is typed";
}

TEST_F(Pointer, OverAnotherWindowThereIsNoPositionAndNoError) {
    ASSERT_TRUE(start());
    body.SetError(1003);
    // The first point lies in kOther, the second in no window at all. The error set before must
    // survive both calls.
    for (const auto& at : {std::pair<int32_t, int32_t>{1210, 10}, {5, 900}}) {
        point_at(at.first, at.second);
        RefArg x, y;
        EXPECT_FALSE(body.acGetMousePos(x, y));
        EXPECT_FALSE(x.written);
        EXPECT_FALSE(y.written);
        EXPECT_EQ(error_line(), failed(1003, u""));
    }
}

TEST_F(Pointer, AnUnreadableViewFailsTheStart) {
    cad.then(unknown("VIEWSIZE"));
    EXPECT_FALSE(body.acStartMousePos());
    EXPECT_EQ(error_line(), failed(1004, u"acStartMousePos->acRecalcMousePos->acGetVar",
                                   u"システム変数「VIEWSIZE」は存在しません。"));
}

// The first VIEWCTR has two parts that are no numbers, which gives error 13; the second has one
// part only, so reading the other gives error 9.
TEST_F(Pointer, StartFailuresKeepTheLastMapping) {
    ASSERT_TRUE(start());
    struct Case {
        std::vector<Step> dialogue;
        std::string error;
    } cases[] = {
        {read_only("VIEWSIZE", u"100.0000") + read_only("VIEWCTR", u"なし,なし"),
         failed(1099, u"acStartMousePos->acRecalcMousePos", u"[VbErrNo.13]型が一致しません。")},
        {read_only("VIEWSIZE", u"100.0000") + read_only("VIEWCTR", u"50.0000"),
         failed(1099, u"acStartMousePos->acRecalcMousePos", u"[VbErrNo.9]インデックスが有効範囲にありません。")},
    };
    for (const Case& c : cases) {
        cad.then(c.dialogue);
        // Had the failed start taken over this window, the reading at (600, 300) below would find
        // no position.
        point_at(1210, 10);  // over the other window
        EXPECT_FALSE(body.acStartMousePos());
        EXPECT_EQ(error_line(), c.error);
        point_at(600, 300);
        RefArg x, y;
        EXPECT_TRUE(body.acGetMousePos(x, y)) << "the view of the last start stands";
        EXPECT_EQ(x.out, Value::real(50));
    }
}

TEST_F(Pointer, AViewWithoutHeightIsAnUnexpectedFailure) {
    FakeWindows::current().windows[0].height = 0;
    // The cursor goes to the view's top edge, since y 300 is outside a window of no height. The
    // scale divides by that height, hence error 11.
    EXPECT_FALSE(start(50));
    EXPECT_EQ(error_line(), failed(1099, u"acStartMousePos->acRecalcMousePos", u"[VbErrNo.11]0 で除算しました。"));
}

}  // namespace
}  // namespace tav::testing
