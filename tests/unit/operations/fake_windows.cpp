// Native stand-ins for the pointer's window calls: the windows are a table.
#include "fake_windows.h"

#include "automation/body.h"
#include "operations/pointer_link.h"
#include "platform/platform.h"

namespace tav {

namespace testing {

// One table shared by the tests and the window calls below. It lives as long as the program, so
// entries stay until a test replaces them.
FakeWindows& FakeWindows::current() {
    static FakeWindows windows;
    return windows;
}

}  // namespace testing

namespace pointer_link {

using testing::FakeWindows;

// Table order decides overlaps. Edges count as inside, so with left 10 and width 5, x from 10 to
// 15 hits. Zero means no window.
uintptr_t window_from_point(int32_t x, int32_t y) {
    for (const auto& w : FakeWindows::current().windows)
        if (x >= w.left && x <= w.left + w.width && y >= w.top && y <= w.top + w.height) return w.handle;
    return 0;
}

bool client_size(uintptr_t window, int32_t& width, int32_t& height) {
    for (const auto& w : FakeWindows::current().windows)
        if (w.handle == window) {
            width = w.width;
            height = w.height;
            return true;
        }
    return false;
}

// Shifts the point in place: x 130 with left 100 becomes 30. An unknown handle leaves it
// untouched.
bool screen_to_client(uintptr_t window, int32_t& x, int32_t& y) {
    for (const auto& w : FakeWindows::current().windows)
        if (w.handle == window) {
            x -= w.left;
            y -= w.top;
            return true;
        }
    return false;
}

}  // namespace pointer_link
}  // namespace tav
