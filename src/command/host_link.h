// The window messages the command-line protocol exchanges with the CAD application.
// Defined for Windows in host_link_win.cpp; everything above them is portable.
//
// A sent message waits at most `limit` milliseconds for its answer (kNoMessageLimit: for
// ever); one that gets none in time throws OperationFailure with code 1003. A host that
// is merely busy is waited for up to the limit.
#pragma once

#include <cstdint>
#include <string>

#include "command/command_text.h"
#include "command/host_budget.h"

namespace tav::host_link {

// Sends one command text as a data-copy record (dwData 1) to the main window: UTF-16
// when the text window is a Unicode window, else the ANSI code page. The answer of
// the window; 0 means refused.
intptr_t send_command_text(uintptr_t main_window, const std::u16string& text, bool unicode, uint32_t limit);

// Posts WM_NULL to the window.
void post_null(uintptr_t window);

// Posts the key-down message of Enter to the command-line window; false when refused.
bool post_enter_key(uintptr_t command_window);

// The answer to WM_GETTEXTLENGTH, sent through the ANSI interface.
intptr_t text_length(uintptr_t window, uint32_t limit);

// Sends WM_GETTEXT (ANSI) with a buffer of n + 1 characters; on a nonzero answer,
// text receives the buffer converted from the ANSI code page up to its first NUL.
intptr_t get_text(uintptr_t window, intptr_t n, std::u16string& text, uint32_t limit);

}  // namespace tav::host_link

namespace tav {

// Reads a window's text by message, at most five attempts 250 ms apart (the count starts
// again once the length is known), each message bounded by message_limit. False when the
// window gave no text; throws as the messages do when the host does not answer in time.
bool read_host_text(uintptr_t window, std::u16string& text);

}  // namespace tav
