// Windows on a virtual screen for the pointer-tracking tests: client areas only.
#pragma once

#include <cstdint>
#include <vector>

namespace tav::testing {

struct FakeWindow {
    uintptr_t handle;
    int32_t left, top, width, height;  // the client area on the screen, right and bottom edges included
};

struct FakeWindows {
    std::vector<FakeWindow> windows;  // the first one containing a point is under it
    static FakeWindows& current();
};

}  // namespace tav::testing
