// The window calls of pointer tracking. Defined for Windows in pointer_link_win.cpp.
#pragma once

#include <cstdint>

namespace tav::pointer_link {

// The window under a screen position (WindowFromPoint), 0 for none.
uintptr_t window_from_point(int32_t x, int32_t y);

// The size of the window's client rectangle (GetClientRect); false when it has none.
bool client_size(uintptr_t window, int32_t& width, int32_t& height);

// A screen position in the window's client pixels (ScreenToClient); false on failure.
bool screen_to_client(uintptr_t window, int32_t& x, int32_t& y);

}  // namespace tav::pointer_link
