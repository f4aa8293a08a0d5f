// Bringing windows to the front, window state, message boxes and waiting for a window to close.
#include <windows.h>

#include <exception>

#include "automation/body.h"
#include "core/text.h"
#include "platform/ansi.h"
#include "host/window_text_win.h"
#include "platform/platform.h"

namespace tav {
namespace {

// Pause after a minimized window is opened, so that it can restore itself before the first attempt
// to bring it forward.
constexpr uint32_t kRestoreSettle = 100;
constexpr uint32_t kActivateRetry = 10;
constexpr uint32_t kTopmostBox = 0x40000;  // MB_TOPMOST
// Size in characters including the terminator, hence the 127 characters of a title that are
// searched.
constexpr int kTitleBuffer = 128;

// Input of the window's thread attached to the foreground thread for one activation.
class InputAttachment {
public:
    // AttachThreadInput refuses to attach a thread to itself, so when the target's thread already
    // owns the foreground, attached_ stays false and the destructor detaches nothing.
    InputAttachment(DWORD window_thread, DWORD foreground_thread)
        : window_(window_thread), foreground_(foreground_thread),
          attached_(AttachThreadInput(window_thread, foreground_thread, TRUE) != FALSE) {}
    ~InputAttachment() {
        if (attached_) AttachThreadInput(window_, foreground_, FALSE);
    }
    InputAttachment(const InputAttachment&) = delete;
    InputAttachment& operator=(const InputAttachment&) = delete;

private:
    DWORD window_;
    DWORD foreground_;
    bool attached_;
};

// The system's foreground lock time-out set to 0 for one activation, then put back.
// A value that cannot be read is left alone, since it could not be restored.
class ForegroundLockLifted {
public:
    // The old value goes into previous_ first; the set call takes its value in the pointer
    // argument itself, so nullptr means 0.
    ForegroundLockLifted() {
        saved_ = SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &previous_, 0) != FALSE;
        if (saved_) SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
    }
    ~ForegroundLockLifted() {
        if (saved_)
            SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                                  reinterpret_cast<PVOID>(static_cast<uintptr_t>(previous_)), 0);
    }
    ForegroundLockLifted(const ForegroundLockLifted&) = delete;
    ForegroundLockLifted& operator=(const ForegroundLockLifted&) = delete;

private:
    DWORD previous_ = 0;
    bool saved_ = false;
};

// Carries the thread's state into the EnumWindows callback and an exception back out of it.
struct TitleSearch {
    ThreadState* state;
    std::exception_ptr failure;
};

// A top-level window whose first 127 characters of text hold the searched title.
BOOL CALLBACK title_probe(HWND window, LPARAM lp) {
    auto& s = *reinterpret_cast<TitleSearch*>(lp);
    // No exception may pass through the system's EnumWindows frames, so it is stored here and
    // thrown again by FindAndActivateWindow.
    try {
        const std::u16string text = read_window_text_limited(window, kTitleBuffer);
        if (find_text(text, s.state->SearchTitle, 1, Compare::Binary) == 0) return TRUE;
        s.state->FoundWindow = reinterpret_cast<uintptr_t>(window);
    } catch (...) {
        s.failure = std::current_exception();
    }
    // Ends the enumeration after a match as well as after a failure; the caller tells them apart
    // by failure and FoundWindow.
    return FALSE;
}

}  // namespace

// A negative timeout retries until the window is in front, 0 asks once and reports success
// whatever the outcome, and a positive one retries until the deadline and then returns false.
bool Body::ActivateWindow(uintptr_t window, int32_t timeout) {
    const HWND target = reinterpret_cast<HWND>(window);
    auto& clock = platform::clock();
    if (IsIconic(target)) {
        OpenIcon(target);
        clock.sleep(kRestoreSettle);
        clock.process_messages();
    }
    bool in_front = false;
    bool result = false;
    {
        const DWORD foreground_thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
        const DWORD window_thread = GetWindowThreadProcessId(target, nullptr);
        // Declared before the lock, so the time-out is put back while the threads are still
        // attached; both are undone at the end of this block, before the last foreground check.
        InputAttachment attachment(window_thread, foreground_thread);
        ForegroundLockLifted lock;
        // Unsigned addition may wrap: 0xFFFFFFF0 + 100 gives 0x54. For a negative timeout the
        // value is meaningless and never tested.
        const uint32_t deadline = clock.tick_count() + static_cast<uint32_t>(timeout);
        for (;;) {
            SetForegroundWindow(target);
            clock.process_messages();
            // Tested before the timeout, so a window that comes forward on the last attempt still
            // counts.
            if (GetForegroundWindow() == target) {
                in_front = result = true;
                break;
            }
            if (timeout == 0) {
                result = true;
                break;
            }
            if (timeout > 0 && platform::tick_reached(clock.tick_count(), deadline)) break;
            clock.sleep(kActivateRetry);
        }
    }
    // Some systems leave no foreground window when the input is detached again; the
    // window that came to the front stays there (with no foreground window this is allowed).
    if (in_front && GetForegroundWindow() == nullptr) SetForegroundWindow(target);
    return result;
}

bool Body::acActivate() {
    return run_operation(u"acActivate", [&] {
        // With false, a reconnect does not call acActivate from inside Connect; the activation
        // happens once, below.
        require_connection(false);
        if (!ActivateWindow(state().windows.Main.Handle, state().CommandTimeOut))
            throw OperationFailure{kErrNoHost, {}};
    });
}

// Returns the window's handle, or 0 when no title matched in time or the match could not be
// activated. CommandTimeOut applies to the search and again to the activation, so 5000 can mean
// nearly 10000 in total.
uintptr_t Body::FindAndActivateWindow(const std::u16string& title) {
    ThreadState& s = state();
    auto& clock = platform::clock();
    s.FoundWindow = 0;
    s.SearchTitle = title;
    const uint32_t start = clock.tick_count();
    for (;;) {
        TitleSearch search{&s, nullptr};
        // The result is not used, since EnumWindows also returns FALSE when the callback stops it
        // on a match.
        EnumWindows(title_probe, reinterpret_cast<LPARAM>(&search));
        if (search.failure) std::rethrow_exception(search.failure);
        if (s.FoundWindow != 0) {
            // Copied because ActivateWindow processes messages, and code run from them could
            // change the shared FoundWindow.
            const uintptr_t found = s.FoundWindow;
            return ActivateWindow(found, s.CommandTimeOut) ? found : 0;
        }
        const int32_t limit = s.CommandTimeOut;
        if (limit >= 0 && platform::tick_reached(clock.tick_count(), start + static_cast<uint32_t>(limit)))
            return 0;
        clock.process_messages();
    }
}

// Needs no connection: the title may belong to any top-level window. A missing window and a failed
// activation give the same error.
bool Body::vbAppActivate(const std::u16string& WindowTitle) {
    return run_operation(u"vbAppActivate", [&] {
        if (FindAndActivateWindow(WindowTitle) == 0)
            throw OperationFailure{kErrTimeOut, u"指定ウインドウのアクティブ化に失敗しました。"};
    });
}

bool Body::acSetWindowState(int32_t WinState) {
    return run_operation(u"acSetWindowState", [&] {
        require_connection(true);
        // Any value other than 0 and 1 maximizes, so 2 and -1 do the same.
        const int command = WinState == 0 ? SW_MINIMIZE : WinState == 1 ? SW_RESTORE : SW_MAXIMIZE;
        // Only posts the request and does not wait for the other application, so success does not
        // mean the state has changed yet.
        ShowWindowAsync(reinterpret_cast<HWND>(state().windows.Main.Handle), command);
    });
}

int32_t Body::acShowMessage(const std::u16string& Message, int32_t Buttons, const std::u16string& WindowTitle) {
    // A lost application is looked for again; a failed search leaves its error state.
    CheckConnection(true);
    return platform::boxes().message_box(0, Message, WindowTitle, static_cast<uint32_t>(Buttons) | kTopmostBox);
}

// Waits for the one window found at the start; FindWindowA compares the whole title, not a part of
// it. If there is none, the result is true at once, and a window opened later under the same title
// is not noticed.
bool Body::WaitWindowClose(const std::u16string& WindowTitle) {
    const std::string title = to_ansi(WindowTitle);
    const HWND window = FindWindowA(nullptr, title.c_str());
    if (!window) return true;
    auto& clock = platform::clock();
    const uint32_t start = clock.tick_count();
    const int32_t limit = state().CommandTimeOut;
    for (;;) {
        // Checked before the limit, so a window that closes just as time runs out still gives
        // true.
        if (!IsWindow(window)) return true;
        if (limit >= 0 && platform::tick_reached(clock.tick_count(), start + static_cast<uint32_t>(limit)))
            return false;
        clock.process_messages();
    }
}

}  // namespace tav
