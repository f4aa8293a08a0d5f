// Window texts and class names read with the ANSI window functions.
#pragma once

#include <windows.h>

#include <string>

namespace tav {

// The window's text (GetWindowTextA into a buffer one longer than the reported length,
// cut at the first NUL, converted from the ANSI code page). False when the length is 0
// or nothing was read.
bool read_window_text(HWND window, std::u16string& text);

// At most max_chars - 1 bytes of the window's text, cut at the first NUL; "" when
// nothing was read.
std::u16string read_window_text_limited(HWND window, int max_chars);

// The window's class name (a 260-byte buffer, cut at the first NUL). False on failure.
bool read_class_name(HWND window, std::u16string& name);

}  // namespace tav
