// Finding the host windows among real windows of other threads.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "automation/body.h"
#include "host/fake_host.h"
#include "host/host_test_util.h"
#include "support/virtual_platform.h"

namespace tav {
namespace {

using testing::FakeHost;
using testing::FakeHostShape;
using testing::PlainWindow;
using testing::u16;

// Builds small host windows on other threads of the test process, lets Body search for them and
// compares its records and error state with what was built. Table tests vary one FakeHostShape per
// row, and later tests change the foreground, held keys or the host's lifetime. One Body serves
// all rows of a table, so error state and window records carry over unless a row resets them. Time
// is virtual, which lets waits be checked as exact lists of sleeps.
class DiscoveryTest : public ::testing::Test {
protected:
    testing::HostPlatform platform;
    Body body;
};

// Titles come from the shape, not from the windows. An ANSI host receives its title through the
// system code page, so the two agree only if that page can hold the characters.
testing::ExpectedHost expected(const FakeHost& h) {
    return {h.main,
            h.text,
            h.command,
            h.history,
            u"FakeMain",
            u16(h.shape().main_title),
            h.shape().unicode ? u"FakeTextW" : u"FakeTextA",
            u16(h.shape().text_title)};
}

struct TitleCase {
    const wchar_t* title;
    bool unicode;
    int32_t version;  // 0: no text window is found
};

TEST_F(DiscoveryTest, TextWindowTitleDecidesDiscoveryAndVersionClass) {
    // Half-width ﾃｷｽﾄ gives 2000 for both window kinds, whereas full-width テキスト gives 2004 on an
    // ANSI window and 2007 on a Unicode one. The last three rows fail on letter case, missing
    // katakana and a title that doesn't begin with AutoCAD.
    const TitleCase cases[] = {
        {L"AutoCAD ﾃｷｽﾄ - Drawing1.dwg", false, 2000},
        {L"AutoCAD ﾃｷｽﾄ - Drawing1.dwg", true, 2000},
        {L"AutoCAD テキスト - Drawing1.dwg", false, 2004},
        {L"AutoCAD テキスト - Drawing1.dwg", true, 2007},
        {L"AutoCAD LT テキスト ウィンドウ", false, 2004},
        {L"ＡｕｔｏＣＡＤ テキスト", false, 2004},  // narrowed before the test, kept as shown
        {L"autocad テキスト", false, 0},
        {L"AutoCAD Text", true, 0},
        {L"Drawing - AutoCAD テキスト", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "unicode " << c.unicode << " version " << c.version);
        FakeHostShape shape;
        shape.text_title = c.title;
        shape.unicode = c.unicode;
        // Lives for one pass only, so its windows are gone before the next row searches.
        FakeHost host(shape);
        // A failure adds its name in front of an existing trail. Without this, the second failing
        // row in succession would report "Connect->Connect".
        body.ClearError();
        const bool found = c.version != 0;
        EXPECT_EQ(body.Connect(false), found);
        if (found) {
            testing::expect_windows(body, expected(host));
            // Versions other than 2000 and 2004 fall through to 2007, so a row with a new version
            // needs its own branch here.
            EXPECT_EQ(body.get_AcadVersion(), c.version == 2000 ? u"2000" : c.version == 2004 ? u"2004" : u"2007");
            EXPECT_EQ(body.state().windows.TextWindowIsUnicode, c.unicode);
            EXPECT_EQ(testing::error_of(body), (testing::ErrorSnapshot{0, u"", u"", u""}));
        } else {
            EXPECT_EQ(testing::error_of(body),
                      (testing::ErrorSnapshot{testing::kNoHostNumber, u"Connect", testing::kNoHostText, u""}));
            // The first failing row follows a successful one, so this also proves that a failed
            // Connect wipes the earlier records.
            testing::expect_no_windows(body);
            EXPECT_EQ(body.get_AcadVersion(), u"0");
        }
    }
}

struct ShapeCase {
    const char* what;
    FakeHostShape shape;
};

TEST_F(DiscoveryTest, MissingWindowsFailWith1002AndEmptyRecords) {
    // Starts from the complete default shape and applies one change, so a row's failure can only
    // come from that change.
    auto shaped = [](auto change) {
        FakeHostShape s;
        change(s);
        return s;
    };
    const ShapeCase cases[] = {
        {"no command line", shaped([](FakeHostShape& s) { s.command = false; })},
        {"no history", shaped([](FakeHostShape& s) { s.history = false; })},
        {"no MDI client", shaped([](FakeHostShape& s) { s.mdi_client = false; })},
        {"main window without title", shaped([](FakeHostShape& s) { s.main_title = L""; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host(c.shape);
        body.ClearError();
        // Set after ClearError to show that this failure fills number, source and description but
        // leaves the detail text as it was.
        body.error().ErrDetail = u"earlier detail";
        EXPECT_FALSE(body.Connect(false));
        // The number is 1002 added to the COM error base 0x80040000: -2147221504 + 1002 =
        // -2147220502.
        EXPECT_EQ(testing::error_of(body), (testing::ErrorSnapshot{testing::kNoHostNumber, u"Connect",
                                                                    testing::kNoHostText, u"earlier detail"}));
        testing::expect_no_windows(body);
    }
}

TEST_F(DiscoveryTest, ForegroundApplicationWinsOverTheFirstInWindowOrder) {
    FakeHostShape a_shape, b_shape;
    a_shape.text_title = L"AutoCAD テキスト - first";
    b_shape.text_title = L"AutoCAD ﾃｷｽﾄ - second";
    FakeHost a(a_shape), b(b_shape);
    PlainWindow other;

    for (const FakeHost* front : {&a, &b, &a}) {
        // Either top-level window of a host in front is enough to select that host.
        for (HWND w : {front->main, front->text}) {
            ASSERT_TRUE(testing::bring_to_front(w));
            ASSERT_TRUE(body.Connect(false));
            EXPECT_EQ(body.get_TextWindowHandle(), testing::as_long(front->text));
            EXPECT_EQ(body.get_MainWindowHandle(), testing::as_long(front->main));
        }
    }

    // Neither in front: the first text window in the system's window order.
    ASSERT_TRUE(testing::bring_to_front(other.hwnd));
    // The activations above have reordered the windows, so the expected one is looked up from the
    // top of the current order instead of assumed to be the first created.
    HWND first = nullptr;
    for (HWND w = GetTopWindow(nullptr); w && !first; w = GetWindow(w, GW_HWNDNEXT))
        if (w == a.text || w == b.text) first = w;
    ASSERT_TRUE(body.Connect(false));
    EXPECT_EQ(body.get_TextWindowHandle(), testing::as_long(first));
    EXPECT_EQ(GetForegroundWindow(), other.hwnd);
}

TEST_F(DiscoveryTest, ConnectActivatesOnlyWhenAsked) {
    FakeHost host;
    PlainWindow other;
    // With another window in front, the first check can catch an unwanted activation and the
    // second a missing one.
    ASSERT_TRUE(testing::bring_to_front(other.hwnd));
    ASSERT_TRUE(body.Connect(false));
    EXPECT_EQ(GetForegroundWindow(), other.hwnd);
    ASSERT_TRUE(body.Connect(true));
    EXPECT_EQ(GetForegroundWindow(), host.main);
}

TEST_F(DiscoveryTest, FailedActivationDoesNotFailConnect) {
    FakeHost host;
    PlainWindow other;
    // The foreground guard stand-in: whatever comes to the front, the other window takes it back.
    platform.during_messages = [&] { SetForegroundWindow(other.hwnd); };
    body.put_CommandTimeOut(100);
    // Leaves an old error behind, so the empty snapshot below proves that a successful Connect
    // clears it.
    body.SetError(1003);
    EXPECT_TRUE(body.Connect(true));
    EXPECT_EQ(testing::error_of(body), (testing::ErrorSnapshot{0, u"", u"", u""}));
    EXPECT_EQ(GetForegroundWindow(), other.hwnd);
    // Ten sleeps of 10 ms, which add up to the 100 set as the timeout above.
    EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(10, 10));  // acActivate's retries
}

TEST_F(DiscoveryTest, HeldButtonsFailConnectWithoutTrailAndKeepTheWindows) {
    FakeHost host;
    platform.input.down[1] = true;
    EXPECT_FALSE(body.Connect(false));
    // Unlike a missing host, this failure leaves the source empty. The detail text says that Enter
    // or a mouse button is being held down.
    EXPECT_EQ(testing::error_of(body),
              (testing::ErrorSnapshot{-2147220500, u"", u"コマンド実行エラーが発生しました。",
                                      u"Enterキーかマウスボタンが押され続けています。"}));
    // The windows were found before the wait for the buttons failed, so handles and version stay
    // filled.
    EXPECT_EQ(body.get_TextWindowHandle(), testing::as_long(host.text));
    EXPECT_EQ(body.get_AcadVersion(), u"2004");
    // 101 sleeps of 50 ms make 5050 ms of virtual time, and no real time is spent.
    EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(101, 50));

    // Let go after two seconds: the wait ends and Connect succeeds.
    platform.clock.sleeps.clear();
    const uint32_t start = platform.clock.now;
    // Virtual key 13 is Enter, and the high bit 0x8000 means it is down. down[1] is still set, so
    // success also shows that this function takes the place of the table.
    platform.input.key_state = [&](int32_t vk) -> int16_t {
        return vk == 13 && platform.clock.now - start < 2000 ? static_cast<int16_t>(0x8000) : 0;
    };
    EXPECT_TRUE(body.Connect(false));
    // Enter reads as down at 0, 50 and so on up to 1950 ms, which is 40 polls with a sleep after
    // each. The poll at 2000 ms finds it up.
    EXPECT_EQ(platform.clock.sleeps.size(), 40u);
}

TEST_F(DiscoveryTest, ConnectionCheckReconnectsAndReportsALostApplication) {
    auto first = std::make_unique<FakeHost>();
    ASSERT_TRUE(body.Connect(false));
    EXPECT_TRUE(body.HostWindowsAlive());
    EXPECT_TRUE(body.CheckConnection(false));
    EXPECT_EQ(body.get_TextWindowHandle(), testing::as_long(first->text));

    // A new application after the old one went: the check finds it.
    first.reset();
    EXPECT_FALSE(body.HostWindowsAlive());
    FakeHost second;
    EXPECT_TRUE(body.acSetWindowState(1));
    EXPECT_EQ(body.get_TextWindowHandle(), testing::as_long(second.text));
    // Both hosts live in the test process, so the thread ID, not the process ID, tells the new one
    // from the old.
    EXPECT_EQ(body.get_MainWindowThreadID(), static_cast<int32_t>(second.thread_id()));
}

TEST_F(DiscoveryTest, LostApplicationLeavesTheOperationAndConnectInTheTrail) {
    {
        FakeHost host;
        ASSERT_TRUE(body.Connect(false));
    }
    EXPECT_FALSE(body.acSetWindowState(1));
    EXPECT_EQ(testing::error_of(body), (testing::ErrorSnapshot{testing::kNoHostNumber, u"acSetWindowState->Connect",
                                                                testing::kNoHostText, u""}));
    testing::expect_no_windows(body);
    EXPECT_FALSE(body.acActivate());
    // The error was not cleared in between, so the second failure's names go in front of the first
    // one's trail, newest first.
    EXPECT_EQ(body.get_ErrSource(), u"acActivate->Connect->acSetWindowState->Connect");
}

TEST_F(DiscoveryTest, OneWindowGoneIsEnoughForReconnection) {
    FakeHost host;
    ASSERT_TRUE(body.Connect(false));
    // A reference into Body's own state: the writes below change the handles that HostWindowsAlive
    // tests.
    HostWindows& w = body.state().windows;
    for (HostWindowInfo* info : {&w.Main, &w.Text, &w.Command, &w.History}) {
        const uintptr_t kept = info->Handle;
        info->Handle = 0x7FFFFFF0;  // names no window
        EXPECT_FALSE(body.HostWindowsAlive());
        // Restored before the next pass, so exactly one handle is bad at a time and each of the
        // four is shown to matter by itself.
        info->Handle = kept;
        EXPECT_TRUE(body.HostWindowsAlive());
    }
}

}  // namespace
}  // namespace tav
