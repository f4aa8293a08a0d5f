// The window messages the command-line protocol exchanges with the CAD application.
// Defined for Windows in host_link_win.cpp; everything above them is portable.
#pragma once

#include <cstdint>
#include <string>

#include "command/command_text.h"

namespace tav::host_link {

// The answer of a message that the window did not answer within CommandTimeOut (at least
// one second; no limit when CommandTimeOut is -1): the CAD application is frozen.
inline constexpr intptr_t kNoAnswer = INTPTR_MIN;

// Sends one command text as a data-copy record (dwData 1) to the main window: UTF-16
// when the text window is a Unicode window, else the ANSI code page. The answer of
// the window; 0 means refused, kNoAnswer no answer in time.
intptr_t send_command_text(uintptr_t main_window, const std::u16string& text, bool unicode);

// Posts WM_NULL to the window.
void post_null(uintptr_t window);

// Posts the key-down message of Enter to the command-line window; false when refused.
bool post_enter_key(uintptr_t command_window);

// The answer to WM_GETTEXTLENGTH, sent through the ANSI interface.
intptr_t text_length(uintptr_t window);

// Sends WM_GETTEXT (ANSI) with a buffer of n + 1 characters; on a nonzero answer,
// text receives the buffer converted from the ANSI code page up to its first NUL.
intptr_t get_text(uintptr_t window, intptr_t n, std::u16string& text);

}  // namespace tav::host_link

namespace tav {

// Reads a window's text by message, at most five attempts 250 ms apart (the count starts
// again once the length is known). False when the window gave no text.
bool read_host_text(uintptr_t window, std::u16string& text);

}  // namespace tav
