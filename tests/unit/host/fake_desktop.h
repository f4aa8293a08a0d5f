// A scripted desktop behind the host layer's window calls, for native tests: top-level
// windows with titles, the foreground and its guard, and a log of the calls that change
// system state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tav::testing {

class FakeDesktop {
public:
    struct Window {
        uintptr_t handle;
        std::u16string title;
        uint32_t thread;
        bool iconic = false;
    };

    FakeDesktop();
    ~FakeDesktop();
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;
    static FakeDesktop& current();

    // Top-level windows in window order.
    std::vector<Window> windows;
    uintptr_t foreground = 0;
    // Foreground requests refused before one is granted (-1: all are refused).
    int refusals = 0;
    // The system's foreground lock time-out; unreadable when false.
    uint32_t lock_timeout = 200000;
    bool lock_readable = true;
    // Some systems leave no foreground window when the input is detached again.
    bool detach_clears_foreground = false;

    // "attach a b", "detach a b", "lock n", "open", "front h", "show h n", in order.
    std::vector<std::string> calls;
    int foreground_requests = 0;
    int title_searches = 0;

    Window* find(uintptr_t handle);
    void remove(uintptr_t handle);
};

}  // namespace tav::testing
