// Activation, title search and waiting for a window to close, on a scripted desktop in
// virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/body.h"
#include "core/text.h"
#include "fake_desktop.h"
#include "support/virtual_platform.h"

namespace tav {
namespace {

using testing::FakeDesktop;

constexpr uintptr_t kTarget = 0x100, kOther = 0x200;
constexpr uint32_t kTargetThread = 5, kOtherThread = 7;

class HostActivationTest : public ::testing::Test {
protected:
    HostActivationTest() {
        desktop.windows = {{kOther, u"guard window", kOtherThread}, {kTarget, u"Drawing1 - target window", kTargetThread}};
        desktop.foreground = kOther;
    }
    std::string error_line() {
        return std::to_string(body.get_ErrNumber()) + " " + u16_to_utf8(body.get_ErrSource()) + " [" +
               u16_to_utf8(body.get_ErrDetail()) + "]";
    }

    testing::VirtualPlatform platform;
    FakeDesktop desktop;
    Body body;
};

struct ActivateCase {
    int32_t timeout;
    int refusals;    // foreground requests refused first; -1 all
    uint32_t step;   // virtual milliseconds that each message processing takes
    bool result;
    size_t retries;  // 10 ms sleeps
    bool in_front;
};

TEST_F(HostActivationTest, ActivateWindowRetriesEvery10msUntilItsTimeOut) {
    const ActivateCase cases[] = {
        {100, 0, 0, true, 0, true},        // in front at the first attempt
        {100, 3, 0, true, 3, true},        // fourth attempt wins
        {100, -1, 0, false, 10, false},    // attempts at 0, 10, ... 100 ms
        {25, -1, 0, false, 3, false},      // 0, 10, 20, 30 ms
        {100, -1, 40, false, 2, false},    // slow message processing counts: 40, 90, 140 ms
        {0, -1, 0, true, 0, false},        // a single attempt counts as success
        {-1, 3000, 1000, true, 3000, true},  // no limit: an hour of refusals is waited out
    };
    for (const ActivateCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "timeout " << c.timeout << " refusals " << c.refusals);
        desktop.foreground = kOther;
        desktop.refusals = c.refusals;
        desktop.calls.clear();
        desktop.foreground_requests = 0;
        platform.clock.sleeps.clear();
        platform.clock.on_messages = [&] { platform.clock.now += c.step; };
        EXPECT_EQ(body.ActivateWindow(kTarget, c.timeout), c.result);
        EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(c.retries, 10));
        EXPECT_EQ(desktop.foreground == kTarget, c.in_front);
        EXPECT_EQ(desktop.foreground_requests, static_cast<int>(c.retries + 1));
        // The input joins the foreground thread's and the lock is lifted for the attempts;
        // the lock comes back first, then the input is detached, on success and failure.
        ASSERT_GE(desktop.calls.size(), 4u);
        EXPECT_EQ(desktop.calls.front(), "attach 5 7");
        EXPECT_EQ(desktop.calls[1], "lock 0");
        EXPECT_EQ(desktop.calls[desktop.calls.size() - 2], "lock 200000");
        EXPECT_EQ(desktop.calls.back(), "detach 5 7");
        EXPECT_EQ(desktop.lock_timeout, 200000u);
    }
}

TEST_F(HostActivationTest, MinimisedWindowIsRestoredAndSettlesFirst) {
    desktop.find(kTarget)->iconic = true;
    ASSERT_TRUE(body.ActivateWindow(kTarget, 100));
    EXPECT_EQ(desktop.calls.front(), "open");
    EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>{100});
}

TEST_F(HostActivationTest, UnreadableLockTimeOutIsLeftAlone) {
    desktop.lock_readable = false;
    ASSERT_TRUE(body.ActivateWindow(kTarget, 100));
    for (const std::string& call : desktop.calls) EXPECT_NE(call.rfind("lock", 0), 0u) << call;
}

TEST_F(HostActivationTest, WindowThatCameToTheFrontStaysThereAfterTheInputIsDetached) {
    desktop.detach_clears_foreground = true;
    ASSERT_TRUE(body.ActivateWindow(kTarget, 100));
    EXPECT_EQ(desktop.foreground, kTarget);

    // A window that never came to the front is not pushed there afterwards.
    desktop.foreground = kOther;
    desktop.refusals = -1;
    EXPECT_TRUE(body.ActivateWindow(kTarget, 0));
    EXPECT_EQ(desktop.foreground, 0u);
    EXPECT_EQ(desktop.calls.back(), "detach 5 7");
}

TEST_F(HostActivationTest, TitleSearchRepeatsWithoutSleepingUntilCommandTimeOut) {
    struct Case {
        int32_t timeout;
        int searches;
    };
    // A search at 0, 1, 2, ... ms; the one at or past the limit gives up.
    const Case cases[] = {{0, 1}, {1, 2}, {50, 51}};
    platform.clock.on_messages = [&] { platform.clock.now += 1; };
    for (const Case& c : cases) {
        desktop.title_searches = 0;
        body.put_CommandTimeOut(c.timeout);
        EXPECT_EQ(body.FindAndActivateWindow(u"no such title"), 0u) << c.timeout;
        EXPECT_EQ(desktop.title_searches, c.searches) << c.timeout;
        EXPECT_TRUE(platform.clock.sleeps.empty());
    }
    body.put_CommandTimeOut(0);
    EXPECT_FALSE(body.vbAppActivate(u"no such title"));
    EXPECT_EQ(error_line(), std::to_string(kErrorBase + 1003) + " vbAppActivate [指定ウインドウのアクティブ化に失敗しました。]");
}

TEST_F(HostActivationTest, TitleSearchFindsAPartOfTheTitleExactlyAndWaitsForItWithoutLimit) {
    body.put_CommandTimeOut(-1);
    int pumps = 0;
    platform.clock.on_messages = [&] {
        platform.clock.now += 1000;
        if (++pumps == 500) desktop.windows.push_back({0x300, u"late window - 図面", 9});
    };
    EXPECT_EQ(body.FindAndActivateWindow(u"window - 図"), 0x300u);
    EXPECT_EQ(desktop.title_searches, 501);
    EXPECT_EQ(body.state().FoundWindow, 0x300u);
    EXPECT_EQ(body.state().SearchTitle, u"window - 図");

    // The search is exact: letter case counts.
    body.put_CommandTimeOut(0);
    EXPECT_EQ(body.FindAndActivateWindow(u"TARGET"), 0u);
    EXPECT_TRUE(body.vbAppActivate(u"target"));
    EXPECT_EQ(body.get_ErrNumber(), 0);
    EXPECT_EQ(desktop.foreground, kTarget);
}

TEST_F(HostActivationTest, FoundWindowThatStaysBehindGivesZeroWithoutAnotherSearch) {
    body.put_CommandTimeOut(30);
    desktop.refusals = -1;
    EXPECT_EQ(body.FindAndActivateWindow(u"target"), 0u);
    EXPECT_EQ(desktop.title_searches, 1);
    EXPECT_EQ(body.state().FoundWindow, kTarget);
    EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(3, 10));  // the activation's retries only
    EXPECT_FALSE(body.vbAppActivate(u"target"));
    EXPECT_EQ(u16_to_utf8(body.get_ErrSource()), "vbAppActivate");
}

TEST_F(HostActivationTest, WaitWindowCloseHonoursCommandTimeOutAndLeavesTheErrorState) {
    EXPECT_TRUE(body.WaitWindowClose(u"no such window"));
    EXPECT_EQ(platform.clock.pumps, 0);

    body.SetError(1004);
    const int32_t before = body.get_ErrNumber();
    body.put_CommandTimeOut(100);
    platform.clock.on_messages = [&] { platform.clock.now += 10; };
    EXPECT_FALSE(body.WaitWindowClose(u"guard window"));
    EXPECT_EQ(platform.clock.pumps, 10);  // checks at 0, 10, ... 100 ms; the last one gives up
    EXPECT_TRUE(platform.clock.sleeps.empty());
    EXPECT_EQ(body.get_ErrNumber(), before);

    // The title must be whole; without a limit the wait lasts until the window goes.
    EXPECT_TRUE(body.WaitWindowClose(u"guard"));
    body.put_CommandTimeOut(-1);
    int pumps = 0;
    platform.clock.on_messages = [&] {
        platform.clock.now += 1000;
        if (++pumps == 400) desktop.remove(kOther);
    };
    EXPECT_TRUE(body.WaitWindowClose(u"guard window"));
    EXPECT_EQ(pumps, 400);
}

}  // namespace
}  // namespace tav
