// A host that is busy or frozen: every message to it waits at most the time left of
// CommandTimeOut; a host busy for a few seconds is still waited for.
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

#include "cadsim_session.h"

namespace tav::testing {
namespace {

// A window on a thread of its own whose procedure is slow to answer WM_GETTEXTLENGTH:
// busy_ms once, or (blocked) until released.
class SlowWindow {
public:
    // Returns once the thread has created its window, so that hwnd can be used straight away.
    SlowWindow() {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // A manual-reset event: once set, later length requests pass as well, even while blocked
        // is still true.
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] { run(); });
        WaitForSingleObject(ready_, 10000);
    }
    ~SlowWindow() {
        // Must come first. A window procedure still waiting here could not get to the WM_CLOSE
        // posted next, and join would hang until its wait ran out.
        SetEvent(release_);
        // Posted because only the thread that created a window can destroy it.
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        thread_.join();
        // The events are closed after the join, as the window procedure may use release_ until
        // then.
        CloseHandle(ready_);
        CloseHandle(release_);
    }
    // Fills in the state that a connection would leave, without calling Connect. All four handles
    // name the same window, so whichever one is read meets the delay.
    void connect(Body& body) {
        HostWindows& w = body.state().windows;
        for (HostWindowInfo* info : {&w.Main, &w.Text, &w.Command, &w.History})
            info->Handle = reinterpret_cast<uintptr_t>(hwnd);
        body.state().AcadVersion = 2004;
    }
    void release() { SetEvent(release_); }

    // Written by the window thread before ready_ is set and read by the test after waiting for it,
    // so it needs no lock.
    HWND hwnd = nullptr;
    // Atomic because the test sets it while the window thread reads it.
    std::atomic<DWORD> busy_ms{0};
    std::atomic<bool> blocked{false};

private:
    static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<SlowWindow*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (self && msg == WM_GETTEXTLENGTH) {
            // Taking the value and zeroing it in one step makes the delay happen once; the next
            // request is answered at once.
            if (const DWORD ms = self->busy_ms.exchange(0)) Sleep(ms);
            // The limit of 30 s keeps the thread from hanging for good if nothing sets the event.
            if (self->blocked) WaitForSingleObject(self->release_, 30000);
        }
        if (msg == WM_CLOSE) {
            DestroyWindow(h);
            // Ends the message loop in run, which lets the destructor's join return.
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
    }
    void run() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = "TavSlowWindow";
        // The result is ignored: for a second SlowWindow in the same process the class already
        // exists, and creating the window works with it.
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, "TavSlowWindow", "slow prompt: ", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, wc.hInstance, nullptr);
        // Messages sent during creation find no pointer yet, which is why proc tests self. It must
        // be set before ready_, or a first request could be answered without the delay.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetEvent(ready_);
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    }

    HANDLE ready_;
    HANDLE release_;
    std::thread thread_;
};

class SlowHost : public ::testing::Test {
protected:
    SlowHost() { window.connect(body); }
    std::string error_line() {
        return std::to_string(body.get_ErrNumber()) + " " + u8(body.get_ErrSource()) + " [" + u8(body.get_ErrDetail()) +
               "]";
    }
    // Declared before body, so body is destroyed while the window still exists.
    SlowWindow window;
    Body body;
};

TEST_F(SlowHost, BusyForLongerThanAHungWindowIsStillWaitedFor) {
    window.busy_ms = 5600;  // past the five seconds after which a system calls a window hung
    RefArg prompt;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(body.acGetPrompt(prompt, false)) << error_line();
    // Proves that the read really sat through the delay; 100 ms are allowed for the coarse tick
    // count.
    EXPECT_GE(GetTickCount() - start, 5500u);
    EXPECT_EQ(prompt.out, Value::text(u"slow prompt: "));
}

TEST_F(SlowHost, BlockedWindowEndsTheReadAtCommandTimeOut) {
    window.blocked = true;
    body.put_CommandTimeOut(1500);
    RefArg prompt;
    const DWORD start = GetTickCount();
    EXPECT_FALSE(body.acGetPrompt(prompt, false));
    const DWORD took = GetTickCount() - start;
    EXPECT_EQ(error_line(), std::to_string(kErrorBase + 1003) + " acGetPrompt []");
    EXPECT_GE(took, 1400u);
    // Far below the 30 s the window would stay blocked, so it was the limit that ended the read.
    EXPECT_LT(took, 5000u);
    // A failed read leaves the caller's variable untouched.
    EXPECT_FALSE(prompt.written);
}

TEST_F(SlowHost, WithoutALimitTheReadWaitsUntilTheWindowAnswers) {
    window.blocked = true;
    body.put_CommandTimeOut(-1);
    std::thread releaser([this] {
        Sleep(2500);
        window.release();
    });
    RefArg prompt;
    const DWORD start = GetTickCount();
    // Kept in a variable because ASSERT returns from the test at once, and destroying a thread
    // that is not joined ends the process.
    const bool ok = body.acGetPrompt(prompt, false);
    const DWORD took = GetTickCount() - start;
    releaser.join();
    ASSERT_TRUE(ok) << error_line();
    EXPECT_GE(took, 2400u);
}

// cadsim with its window thread suspended: an application that stops answering.
class Frozen {
public:
    // The initialisers run in the order of the members, so thread_ must be declared before
    // suspended_. SuspendThread reports failure as -1.
    explicit Frozen(uint32_t thread_id)
        : thread_(OpenThread(THREAD_SUSPEND_RESUME, FALSE, thread_id)),
          suspended_(thread_ && SuspendThread(thread_) != static_cast<DWORD>(-1)) {}
    ~Frozen() {
        // Resumes only what was suspended here, as each suspension is counted.
        if (suspended_) ResumeThread(thread_);
        if (thread_) CloseHandle(thread_);
    }
    // A copy would resume the thread and close the handle a second time.
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;
    bool ok() const { return suspended_; }

private:
    HANDLE thread_;
    bool suspended_;
};

using FrozenApplication = CadsimSession;

TEST_P(FrozenApplication, LimitedOperationsEndAsTimeOutsAndTheApplicationAnswersAgainAfter) {
    RefArg index;
    // Sent before the freeze, while cadsim can still take it.
    ASSERT_TRUE(body.acPostCommand(u"_LINE "));
    body.put_CommandTimeOut(2000);
    {
        // The block's end resumes the thread, so the last read below meets a running application.
        Frozen frozen(static_cast<uint32_t>(body.get_CommandWindowThreadID()));
        ASSERT_TRUE(frozen.ok());
        // The trails show where each call gives up. Sending already fails while posting its text,
        // so it does not reach the wait for the idle prompt.
        const struct {
            const char* what;
            std::function<bool()> call;
            std::u16string trail;
        } cases[] = {
            {"wait", [&] { return body.acWaitPrompt(u"次の点*", index, false); }, u"acWaitPrompt->acGetPrompt"},
            {"prompt", [&] { RefArg p; return body.acGetPrompt(p, false); }, u"acGetPrompt"},
            {"send", [&] { return body.acSendCommand(u"0,0 ", u"", index, true); }, u"acPostCommand"},
        };
        for (const auto& c : cases) {
            body.ClearError();
            const DWORD start = GetTickCount();
            EXPECT_FALSE(c.call()) << c.what;
            const DWORD took = GetTickCount() - start;
            EXPECT_EQ(error_line(), error_line(1003, c.trail)) << c.what;
            // Each call has the full 2000 ms for itself; the time used by an earlier one does not
            // count.
            EXPECT_GE(took, 1900u) << c.what;
            EXPECT_LT(took, 6000u) << c.what;
        }
    }
    body.put_CommandTimeOut(60000);
    RefArg prompt;
    EXPECT_TRUE(body.acGetPrompt(prompt, false)) << error_line();
}

INSTANTIATE_TEST_SUITE_P(Classes, FrozenApplication, ::testing::ValuesIn(kVersionClasses),
                         [](const auto& info) { return std::string("v") + info.param.name; });

}  // namespace
}  // namespace tav::testing
