// Bringing windows to the front, window state, message boxes and waiting for a window to close.
#include "automation/body.h"
#include "core/text.h"
#include "host/window_link.h"
#include "platform/platform.h"
#include "platform/trace.h"

namespace tav {
namespace {

constexpr uint32_t kRestoreSettle = 100;
constexpr uint32_t kActivateRetry = 10;
constexpr uint32_t kTopmostBox = 0x40000;  // MB_TOPMOST
constexpr int32_t kShowMinimized = 6;      // SW_MINIMIZE
constexpr int32_t kShowRestore = 9;        // SW_RESTORE
constexpr int32_t kShowMaximized = 3;      // SW_MAXIMIZE

// Input of the window's thread attached to the foreground thread for one activation.
class InputAttachment {
public:
    InputAttachment(uint32_t window_thread, uint32_t foreground_thread)
        : window_(window_thread), foreground_(foreground_thread),
          attached_(window_link::attach_input(window_thread, foreground_thread, true)) {}
    ~InputAttachment() {
        if (attached_) window_link::attach_input(window_, foreground_, false);
    }
    InputAttachment(const InputAttachment&) = delete;
    InputAttachment& operator=(const InputAttachment&) = delete;

private:
    uint32_t window_;
    uint32_t foreground_;
    bool attached_;
};

// The system's foreground lock time-out set to 0 for one activation, then put back.
// A value that cannot be read is left alone, since it could not be restored.
class ForegroundLockLifted {
public:
    ForegroundLockLifted() : saved_(window_link::foreground_lock_timeout(previous_)) {
        if (saved_) window_link::set_foreground_lock_timeout(0);
    }
    ~ForegroundLockLifted() {
        if (saved_) window_link::set_foreground_lock_timeout(previous_);
    }
    ForegroundLockLifted(const ForegroundLockLifted&) = delete;
    ForegroundLockLifted& operator=(const ForegroundLockLifted&) = delete;

private:
    uint32_t previous_ = 0;
    bool saved_;
};

bool limit_reached(uint32_t now, uint32_t start, int32_t limit) {
    return limit >= 0 && platform::tick_reached(now, start + static_cast<uint32_t>(limit));
}

}  // namespace

bool Body::ActivateWindow(uintptr_t window, int32_t timeout) {
    auto& clock = platform::clock();
    const uint32_t traced_start = clock.tick_count();
    if (window_link::is_iconic(window)) {
        window_link::open_icon(window);
        clock.sleep(kRestoreSettle);
        clock.process_messages();
    }
    bool in_front = false;
    bool result = false;
    {
        const uint32_t foreground_thread = window_link::foreground_thread();
        InputAttachment attachment(window_link::window_thread(window), foreground_thread);
        ForegroundLockLifted lock;
        const uint32_t deadline = clock.tick_count() + static_cast<uint32_t>(timeout);
        for (;;) {
            window_link::set_foreground_window(window);
            clock.process_messages();
            if (window_link::foreground_window() == window) {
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
    if (in_front && window_link::foreground_window() == 0) window_link::set_foreground_window(window);
    if (trace::on())
        trace::event("activate", trace::hex(window) + (in_front ? u" in front " : result ? u" asked " : u" failed ") +
                                     trace::number(clock.tick_count() - traced_start) + u" ms");
    return result;
}

bool Body::acActivate() {
    return run_operation(u"acActivate", [&] {
        require_connection(false);
        if (!ActivateWindow(state().windows.Main.Handle, state().CommandTimeOut))
            throw OperationFailure{kErrNoHost, {}};
    });
}

uintptr_t Body::FindAndActivateWindow(const std::u16string& title) {
    ThreadState& s = state();
    auto& clock = platform::clock();
    s.FoundWindow = 0;
    s.SearchTitle = title;
    const uint32_t start = clock.tick_count();
    for (;;) {
        // The first window whose first 127 characters hold the title (exact search).
        window_link::visit_top_level_titles([&s](uintptr_t window, const std::u16string& text) {
            if (find_text(text, s.SearchTitle, 1, Compare::Binary) == 0) return true;
            s.FoundWindow = window;
            return false;
        });
        if (s.FoundWindow != 0) {
            const uintptr_t found = s.FoundWindow;
            return ActivateWindow(found, s.CommandTimeOut) ? found : 0;
        }
        if (limit_reached(clock.tick_count(), start, s.CommandTimeOut)) return 0;
        clock.process_messages();
    }
}

bool Body::vbAppActivate(const std::u16string& WindowTitle) {
    return run_operation(u"vbAppActivate", [&] {
        if (FindAndActivateWindow(WindowTitle) == 0)
            throw OperationFailure{kErrTimeOut, u"指定ウインドウのアクティブ化に失敗しました。"};
    });
}

bool Body::acSetWindowState(int32_t WinState) {
    return run_operation(u"acSetWindowState", [&] {
        require_connection(true);
        const int32_t command = WinState == 0 ? kShowMinimized : WinState == 1 ? kShowRestore : kShowMaximized;
        window_link::show_window_async(state().windows.Main.Handle, command);
    });
}

int32_t Body::acShowMessage(const std::u16string& Message, int32_t Buttons, const std::u16string& WindowTitle) {
    // A lost application is looked for again; a failed search leaves its error state.
    CheckConnection(true);
    return platform::boxes().message_box(0, Message, WindowTitle, static_cast<uint32_t>(Buttons) | kTopmostBox);
}

bool Body::WaitWindowClose(const std::u16string& WindowTitle) {
    const uintptr_t window = window_link::find_window_titled(WindowTitle);
    if (window == 0) return true;
    auto& clock = platform::clock();
    const uint32_t start = clock.tick_count();
    const int32_t limit = state().CommandTimeOut;
    for (;;) {
        if (!window_link::is_window(window)) return true;
        if (limit_reached(clock.tick_count(), start, limit)) return false;
        clock.process_messages();
    }
}

}  // namespace tav
