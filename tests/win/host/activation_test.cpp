// Activation against the foreground guard, title search, window state, message boxes and
// waiting for a window to close; real windows, virtual time.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/body.h"
#include "host/fake_host.h"
#include "host/host_test_util.h"
#include "support/virtual_platform.h"

namespace tav {
namespace {

using testing::FakeHost;
using testing::PlainWindow;

class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override { testing::set_lock_timeout(kLockTimeout); }
    void TearDown() override { testing::set_lock_timeout(saved_lock_); }

    static constexpr DWORD kLockTimeout = 200000;
    DWORD saved_lock_ = testing::lock_timeout();
    testing::HostPlatform platform;
    Body body;
};

struct ActivateCase {
    int32_t timeout;
    int stolen;      // attempts at which the guard stand-in takes the foreground back; -1 all
    uint32_t step;   // virtual milliseconds that each message processing takes
    bool result;
    size_t retries;  // 10 ms sleeps
    bool in_front;
};

TEST_F(ActivationTest, ActivateWindowRetriesEvery10msUntilItsTimeOut) {
    // Refusals and their retry timing are checked exactly in virtual time by the portable
    // tests: a second thread taking the foreground back does not always win under Wine on a
    // loaded machine. Here a real window comes to the front with the lock time-out and the
    // input attachment as the window system holds them.
    const ActivateCase cases[] = {
        {100, 0, 0, true, 0, true},        // in front at the first attempt
        {0, 0, 0, true, 0, true},          // a single attempt
        {-1, 0, 1000, true, 0, true},      // no limit
    };
    PlainWindow target(L"activation target"), guard(L"guard");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "timeout " << c.timeout << " stolen " << c.stolen);
        ASSERT_TRUE(testing::bring_to_front(guard.hwnd));
        int attempts = 0;
        std::vector<DWORD> lock_during;
        HWND guard_active_during = nullptr;
        platform.clock.sleeps.clear();
        platform.during_messages = [&] {
            lock_during.push_back(testing::lock_timeout());
            if (attempts == 0) guard_active_during = guard.active_seen_by_thread();
            platform.clock.now += c.step;
            if (c.stolen < 0 || attempts < c.stolen) SetForegroundWindow(guard.hwnd);
            ++attempts;
        };
        EXPECT_EQ(body.ActivateWindow(testing::handle(target.hwnd), c.timeout), c.result);
        EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(c.retries, 10));
        EXPECT_EQ(GetForegroundWindow() == target.hwnd, c.in_front);
        EXPECT_EQ(testing::lock_timeout(), kLockTimeout);  // put back on success and failure
        EXPECT_EQ(lock_during, std::vector<DWORD>(c.retries + 1, 0));
        // The target's input joined the foreground thread's for the attempts, and left it after.
        EXPECT_EQ(guard_active_during, target.hwnd);
        EXPECT_NE(guard.active_seen_by_thread(), target.hwnd);
    }
}

TEST_F(ActivationTest, MinimisedWindowIsRestoredFirst) {
    PlainWindow target;
    ShowWindow(target.hwnd, SW_MINIMIZE);
    ASSERT_TRUE(testing::eventually([&] { return IsIconic(target.hwnd) != FALSE; }));
    EXPECT_TRUE(body.ActivateWindow(testing::handle(target.hwnd), 0));
    ASSERT_FALSE(platform.clock.sleeps.empty());
    EXPECT_EQ(platform.clock.sleeps.front(), 100u);
    EXPECT_FALSE(IsIconic(target.hwnd));
}

TEST_F(ActivationTest, AcActivateBringsTheMainWindowForward) {
    FakeHost host;
    PlainWindow other;
    ASSERT_TRUE(body.Connect(false));
    ASSERT_TRUE(testing::bring_to_front(other.hwnd));
    body.SetError(1003);
    EXPECT_TRUE(body.acActivate());
    EXPECT_EQ(GetForegroundWindow(), host.main);
    EXPECT_EQ(testing::error_of(body), (testing::ErrorSnapshot{0, u"", u"", u""}));

    // Kept out of the front until CommandTimeOut: 1002 with its own name only.
    ASSERT_TRUE(testing::bring_to_front(other.hwnd));
    platform.during_messages = [&] { SetForegroundWindow(other.hwnd); };
    body.put_CommandTimeOut(50);
    EXPECT_FALSE(body.acActivate());
    EXPECT_EQ(testing::error_of(body),
              (testing::ErrorSnapshot{testing::kNoHostNumber, u"acActivate", testing::kNoHostText, u""}));
    EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(5, 10));
}

TEST_F(ActivationTest, AcActivateReconnectsWithoutActivatingTwice) {
    auto first = std::make_unique<FakeHost>();
    ASSERT_TRUE(body.Connect(false));
    first.reset();
    FakeHost second;
    PlainWindow other;
    ASSERT_TRUE(testing::bring_to_front(other.hwnd));
    int attempts = 0;
    platform.during_messages = [&] { ++attempts; };
    EXPECT_TRUE(body.acActivate());
    EXPECT_EQ(body.get_MainWindowHandle(), testing::as_long(second.main));
    EXPECT_EQ(GetForegroundWindow(), second.main);
    EXPECT_EQ(attempts, 1);  // one activation: the reconnection itself did not activate
}

struct TitleSearchCase {
    const wchar_t* search;
    int32_t timeout;
    bool found;
};

TEST_F(ActivationTest, VbAppActivateFindsAPartOfTheFirst127Characters) {
    const std::wstring long_title = std::wstring(125, L'x') + L"TAIL";  // bytes 126 and 127 are "TA"
    PlainWindow drawing(L"図面1 - 設計 [編集]"), long_window(long_title), other;
    const TitleSearchCase cases[] = {
        {L"設計", 0, true},
        {L"図面1 - 設計 [編集]", 0, true},
        {L"xTA", 0, true},
        {L"TAIL", 0, false},
        {L"設計図", 0, false},
        {L"設計図", 30, false},
    };
    platform.during_messages = [&] { platform.clock.now += 10; };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::u16(c.search).size());
        ASSERT_TRUE(testing::bring_to_front(other.hwnd));
        platform.clock.pumps = 0;
        body.put_CommandTimeOut(c.timeout);
        EXPECT_EQ(body.vbAppActivate(testing::u16(c.search)), c.found);
        if (c.found) {
            EXPECT_EQ(testing::error_of(body), (testing::ErrorSnapshot{0, u"", u"", u""}));
            EXPECT_NE(GetForegroundWindow(), other.hwnd);
        } else {
            EXPECT_EQ(testing::error_of(body),
                      (testing::ErrorSnapshot{-2147220501, u"vbAppActivate", u"待機時間内に指定した応答がありませんでした。",
                                              u"指定ウインドウのアクティブ化に失敗しました。"}));
            EXPECT_EQ(GetForegroundWindow(), other.hwnd);
            body.ClearError();
        }
        if (c.timeout == 0) {
            EXPECT_LE(platform.clock.pumps, 1);  // one search, no second round
        }
    }
    EXPECT_EQ(body.state().SearchTitle, u"設計図");
}

TEST_F(ActivationTest, TitleSearchRepeatsWithoutSleepingUntilCommandTimeOut) {
    PlainWindow other;
    ASSERT_TRUE(testing::bring_to_front(other.hwnd));
    int searches = 0;
    platform.during_messages = [&] {
        ++searches;
        platform.clock.now += 7;
    };
    body.put_CommandTimeOut(200);
    const uint32_t start = platform.clock.now;
    EXPECT_EQ(body.FindAndActivateWindow(u"no such window anywhere"), 0u);
    EXPECT_EQ(searches, 29);  // 28 * 7 = 196 < 200 <= 29 * 7
    EXPECT_EQ(platform.clock.now - start, 203u);
    EXPECT_TRUE(platform.clock.sleeps.empty());
    EXPECT_EQ(body.state().FoundWindow, 0u);
}

TEST_F(ActivationTest, TitleSearchWithoutLimitWaitsForTheWindow) {
    PlainWindow other;
    ASSERT_TRUE(testing::bring_to_front(other.hwnd));
    std::unique_ptr<PlainWindow> late;
    int searches = 0;
    platform.during_messages = [&] {
        platform.clock.now += 100000;
        if (++searches == 20 && !late) late = std::make_unique<PlainWindow>(L"late dialog");
    };
    body.put_CommandTimeOut(-1);
    const uintptr_t found = body.FindAndActivateWindow(u"late dia");
    ASSERT_TRUE(late);
    EXPECT_EQ(found, testing::handle(late->hwnd));
    EXPECT_EQ(body.state().FoundWindow, found);
    EXPECT_EQ(GetForegroundWindow(), late->hwnd);
}

// A found window that stays behind is checked in virtual time by the portable tests.

struct CloseCase {
    int32_t timeout;
    int closes_after;  // message processings before the window goes; -1 never
    bool result;
    int pumps;
};

TEST_F(ActivationTest, WaitWindowCloseHonoursCommandTimeOutAndLeavesTheErrorState) {
    const CloseCase cases[] = {
        {300, 5, true, 5},
        {300, -1, false, 30},   // 10 ms per processing: 30 of them reach 300 ms
        {0, -1, false, 0},      // a single look
        {-1, 400, true, 400},   // no limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "timeout " << c.timeout);
        auto dialog = std::make_unique<PlainWindow>(L"印刷中");
        int pumps = 0;
        platform.during_messages = [&] {
            platform.clock.now += 10;
            if (++pumps == c.closes_after) dialog.reset();
        };
        body.put_CommandTimeOut(c.timeout);
        body.SetError(1001);
        body.AddErrorSource(u"acGetVar");
        const testing::ErrorSnapshot before = testing::error_of(body);
        EXPECT_EQ(body.WaitWindowClose(u"印刷中"), c.result);
        EXPECT_EQ(pumps, c.pumps);
        EXPECT_EQ(testing::error_of(body), before);
        EXPECT_TRUE(platform.clock.sleeps.empty());
    }
}

TEST_F(ActivationTest, WaitWindowCloseMatchesTheWholeTitleOnly) {
    PlainWindow dialog(L"印刷中");
    body.put_CommandTimeOut(0);
    EXPECT_TRUE(body.WaitWindowClose(u"印刷"));         // no window has exactly this title
    EXPECT_TRUE(body.WaitWindowClose(u"no such window"));
    EXPECT_FALSE(body.WaitWindowClose(u"印刷中"));
    EXPECT_EQ(platform.clock.pumps, 0);
}

struct StateCase {
    int32_t state;
    bool iconic;
    bool zoomed;
};

TEST_F(ActivationTest, AcSetWindowStateMinimisesRestoresAndMaximises) {
    FakeHost host;
    ASSERT_TRUE(body.Connect(false));
    const StateCase cases[] = {{0, true, false}, {1, false, false}, {2, false, true},
                               {1, false, false}, {-1, false, true}, {0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        body.SetError(1003);
        EXPECT_TRUE(body.acSetWindowState(c.state));
        EXPECT_EQ(body.get_ErrNumber(), 0);
        EXPECT_TRUE(testing::eventually([&] {
            return (IsIconic(host.main) != FALSE) == c.iconic && (IsZoomed(host.main) != FALSE) == c.zoomed;
        }));
    }
}

TEST_F(ActivationTest, AcShowMessageShowsATopmostBoxAndLeavesTheErrorState) {
    FakeHost host;
    ASSERT_TRUE(body.Connect(false));
    body.SetError(1003);
    body.AddErrorSource(u"acGetVar");
    const testing::ErrorSnapshot before = testing::error_of(body);
    platform.boxes.answers = {7};
    EXPECT_EQ(body.acShowMessage(u"続けますか？", 4 + 32, u"確認"), 7);
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(platform.boxes.shown[0].text, u"続けますか？");
    EXPECT_EQ(platform.boxes.shown[0].title, u"確認");
    EXPECT_EQ(platform.boxes.shown[0].style, 0x40024u);
    EXPECT_EQ(platform.boxes.shown[0].owner, 0u);
    EXPECT_EQ(testing::error_of(body), before);

    // A topmost style given by the script stays a single flag.
    EXPECT_EQ(body.acShowMessage(u"x", 0x40000, u"Tavolin"), 1);
    EXPECT_EQ(platform.boxes.shown[1].style, 0x40000u);
}

TEST_F(ActivationTest, AcShowMessageWithoutApplicationStillShowsTheBox) {
    EXPECT_EQ(body.acShowMessage(u"message", 0, u"Tavolin"), 1);
    EXPECT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(testing::error_of(body),
              (testing::ErrorSnapshot{testing::kNoHostNumber, u"Connect", testing::kNoHostText, u""}));
}

// The system's own input state, without the test seams.
TEST(ActivationKeys, ApiGetAsyncKeyStateSeesAHeldMouseButton) {
    Body body;
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ASSERT_EQ(SendInput(1, &in, sizeof in), 1u);
    EXPECT_LT(body.apiGetAsyncKeyState(1), 0);
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(1, &in, sizeof in), 1u);
    EXPECT_EQ(body.apiGetAsyncKeyState(1) & 0x8000, 0);
}

}  // namespace
}  // namespace tav
