// Pointer tracking's window calls.
#include <windows.h>

#include "operations/pointer_link.h"

namespace tav::pointer_link {

// The handle travels as an integer, so the header needs no windows.h.
uintptr_t window_from_point(int32_t x, int32_t y) {
    return reinterpret_cast<uintptr_t>(WindowFromPoint(POINT{x, y}));
}

bool client_size(uintptr_t window, int32_t& width, int32_t& height) {
    RECT r{};
    // On failure width and height keep the caller's values.
    if (!GetClientRect(reinterpret_cast<HWND>(window), &r)) return false;
    width = r.right - r.left;
    height = r.bottom - r.top;
    return true;
}

bool screen_to_client(uintptr_t window, int32_t& x, int32_t& y) {
    // Converts a copy, so x and y stay screen coordinates when the call fails.
    POINT p{x, y};
    if (!ScreenToClient(reinterpret_cast<HWND>(window), &p)) return false;
    x = p.x;
    y = p.y;
    return true;
}

}  // namespace tav::pointer_link
