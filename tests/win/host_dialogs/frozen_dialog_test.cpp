// A dialog whose thread has stopped answering: each message to it waits at most the time
// left of the operation's bound, so no call hangs on it.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "automation/body.h"
#include "command/host_budget.h"

namespace tav::testing {
namespace {

// A top-level window with an OK button, created on a thread of its own that then stops
// processing messages until released.
class FrozenDialog {
public:
    FrozenDialog() {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] {
            hwnd = CreateWindowExW(0, L"STATIC", L"凍結した画面", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE, 10, 10, 60, 24, hwnd,
                            reinterpret_cast<HMENU>(1), GetModuleHandleW(nullptr), nullptr);
            SetEvent(ready_);
            WaitForSingleObject(release_, 60000);
            DestroyWindow(hwnd);
        });
        WaitForSingleObject(ready_, 10000);
    }
    ~FrozenDialog() {
        SetEvent(release_);
        thread_.join();
        CloseHandle(ready_);
        CloseHandle(release_);
    }

    HWND hwnd = nullptr;

private:
    HANDLE ready_ = nullptr;
    HANDLE release_ = nullptr;
    std::thread thread_;
};

TEST(FrozenDialog, EveryMessageEndsWithTheTimeLeft) {
    FrozenDialog frozen;
    ASSERT_NE(frozen.hwnd, nullptr);
    Body body;
    // The "application" is this process.
    HostWindowInfo& main = body.state().windows.Main;
    main.Handle = reinterpret_cast<uintptr_t>(frozen.hwnd);
    main.ProcessID = GetCurrentProcessId();
    body.state().CommandTimeOut = 1500;
    const uintptr_t d = body.FindDialogWindow(u"凍結した画面");
    ASSERT_EQ(d, reinterpret_cast<uintptr_t>(frozen.hwnd));
    {
        const HostBudget budget(body.state(), body.state().CommandTimeOut);
        DWORD start = GetTickCount();
        EXPECT_FALSE(body.ClickDialogButton(d, 1, true));
        const DWORD click = GetTickCount() - start;
        EXPECT_GE(click, 1300u);
        EXPECT_LT(click, 4000u);
        // The time is spent: the next message still gets its second, no more.
        start = GetTickCount();
        EXPECT_FALSE(body.SetDialogCheck(d, 1, 1));
        const DWORD check = GetTickCount() - start;
        EXPECT_GE(check, 900u);
        EXPECT_LT(check, 3000u);
    }
    main = {};
}

}  // namespace
}  // namespace tav::testing
