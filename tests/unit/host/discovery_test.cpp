/*
 * Checks how a host text window is recognised by its title, how a version class is derived from
 * that title, and how Body exposes the window records it holds. The title checks call free
 * functions with tables of cases and need no fixture. The property tests write straight into the
 * state of a Body and read the values back through its getters, so no window search runs in them.
 */
#include <gtest/gtest.h>

#include "automation/body.h"
#include "host/discovery.h"
#include "support/virtual_platform.h"

namespace tav {
namespace {

struct TitleCase {
    const char16_t* title;
    bool matches;
};

// Titles are compared in half-width form, so full-width Latin and either width of katakana count
// as equal, while letter case still matters and nothing may stand before the product name. The
// blank before the katakana is optional, and text after it is accepted.
TEST(TextWindowTitle, MatchesTheHalfWidthFormWholeAndCaseSensitive) {
    const TitleCase cases[] = {
        {u"AutoCAD ﾃｷｽﾄ - Drawing1.dwg", true},
        {u"AutoCAD テキスト ウィンドウ - Drawing1.dwg", true},
        {u"AutoCAD LT テキスト", true},
        {u"AutoCADﾃｷｽﾄ", true},
        {u"ＡｕｔｏＣＡＤ　テキスト", true},     // full-width Latin narrows too
        {u"AutoCAD テキスト", true},
        {u"autocad テキスト", false},           // letter case counts
        {u"AUTOCAD ﾃｷｽﾄ", false},
        {u"My AutoCAD テキスト", false},        // the whole title must match
        {u"AutoCAD てきすと", false},           // hiragana has no half-width form
        {u"AutoCAD Text Window", false},
        {u"AutoCAD ﾃｷｽ", false},
        {u"", false},
    };
    // A UTF-16 string cannot be streamed into the failure message, so the title's length is
    // printed as a hint to the failing row.
    for (const auto& c : cases) EXPECT_EQ(is_text_window_title(c.title), c.matches) << std::u16string(c.title).size();
}

struct VersionCase {
    const char16_t* title;
    bool unicode;
    int32_t version;
};

// Half-width katakana in the unconverted title gives 2000 whatever the flag says. Only a
// full-width title lets the flag decide, with 2004 for false and 2007 for true.
TEST(TextWindowTitle, VersionClassFromTheTitleAsReadAndTheUnicodeFlag) {
    const VersionCase cases[] = {
        {u"AutoCAD ﾃｷｽﾄ - x", false, 2000},
        {u"AutoCAD ﾃｷｽﾄ - x", true, 2000},   // the half-width title decides first
        {u"AutoCAD テキスト - x", false, 2004},
        {u"AutoCAD テキスト - x", true, 2007},
        {u"AutoCAD LT ﾃｷｽﾄ ｳｨﾝﾄﾞｳ", true, 2000},
    };
    for (const auto& c : cases) EXPECT_EQ(host_version_class(c.title, c.unicode), c.version);
}

class HostPropertiesTest : public ::testing::Test {
protected:
    // Being a fixture member, the platform exists before a test creates its Body and outlives it.
    testing::VirtualPlatform platform;
};

TEST_F(HostPropertiesTest, TwentyPropertiesReportTheStoredRecords) {
    Body body;
    EXPECT_EQ(body.get_MainWindowHandle(), 0);
    EXPECT_EQ(body.get_HistoryWindowTitle(), u"");
    EXPECT_EQ(body.get_TextWindowClass(), u"");

    // This is a reference into the live state, so the getters below see the assignments at once.
    // Every number differs between records and fields, which exposes a getter that reads the wrong
    // one.
    HostWindows& w = body.state().windows;
    w.Main = {0x10, u"MainClass", u"main title", 11, 21};
    w.Text = {0x20, u"TextClass", u"AutoCAD テキスト", 12, 22};
    w.Command = {0x30, u"", u"Headlands", 13, 23};
    w.History = {0x40, u"", u"MountTam", 14, 24};

    EXPECT_EQ(body.get_MainWindowHandle(), 0x10);
    EXPECT_EQ(body.get_MainWindowThreadID(), 11);
    EXPECT_EQ(body.get_MainWindowProcessID(), 21);
    EXPECT_EQ(body.get_MainWindowClass(), u"MainClass");
    EXPECT_EQ(body.get_MainWindowTitle(), u"main title");
    EXPECT_EQ(body.get_TextWindowHandle(), 0x20);
    EXPECT_EQ(body.get_TextWindowThreadID(), 12);
    EXPECT_EQ(body.get_TextWindowProcessID(), 22);
    EXPECT_EQ(body.get_TextWindowClass(), u"TextClass");
    EXPECT_EQ(body.get_TextWindowTitle(), u"AutoCAD テキスト");
    EXPECT_EQ(body.get_CommandWindowHandle(), 0x30);
    EXPECT_EQ(body.get_CommandWindowThreadID(), 13);
    EXPECT_EQ(body.get_CommandWindowProcessID(), 23);
    EXPECT_EQ(body.get_CommandWindowClass(), u"");
    EXPECT_EQ(body.get_CommandWindowTitle(), u"Headlands");
    EXPECT_EQ(body.get_HistoryWindowHandle(), 0x40);
    EXPECT_EQ(body.get_HistoryWindowThreadID(), 14);
    EXPECT_EQ(body.get_HistoryWindowProcessID(), 24);
    EXPECT_EQ(body.get_HistoryWindowClass(), u"");
    EXPECT_EQ(body.get_HistoryWindowTitle(), u"MountTam");

    body.ClearHostWindows();
    EXPECT_EQ(body.get_TextWindowHandle(), 0);
    EXPECT_EQ(body.get_TextWindowTitle(), u"");
}

// The stored number is turned into text without a check against known versions, so an unset 0
// reads as "0" and not as an empty string.
TEST_F(HostPropertiesTest, AcadVersionIsTheStoredClassAsDecimalText) {
    Body body;
    const struct {
        int32_t stored;
        const char16_t* text;
    } cases[] = {{0, u"0"}, {2000, u"2000"}, {2004, u"2004"}, {2007, u"2007"}};
    for (const auto& c : cases) {
        body.state().AcadVersion = c.stored;
        EXPECT_EQ(body.get_AcadVersion(), c.text);
    }
}

// Clearing empties the window records only. What was learnt about the host, the flag and the
// version class, has to survive it.
TEST_F(HostPropertiesTest, ClearHostWindowsKeepsTheUnicodeFlagAndVersion) {
    Body body;
    body.state().windows.Text = {0x20, u"c", u"t", 1, 2};
    body.state().windows.TextWindowIsUnicode = true;
    body.state().AcadVersion = 2007;
    body.ClearHostWindows();
    EXPECT_EQ(body.state().windows.Text.Handle, 0u);
    EXPECT_TRUE(body.state().windows.TextWindowIsUnicode);
    EXPECT_EQ(body.get_AcadVersion(), u"2007");
}

}  // namespace
}  // namespace tav
