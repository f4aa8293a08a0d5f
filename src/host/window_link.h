// The window calls of the host layer: finding the CAD application's windows, the
// foreground and its guard, and the title searches. Defined for Windows in
// window_link_win.cpp; the rules above them (host_windows.cpp, activation.cpp) are portable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "automation/thread_state.h"

namespace tav::window_link {

// What one enumeration left: nothing found, the windows found, or a failure inside it.
enum class Search : uint8_t { Nothing, Found, Failed };

// The thread of the foreground window; 0 when there is none.
uint32_t foreground_thread();

// The first top-level window of the thread (0: of the whole desktop) whose half-width
// title matches the text window's pattern: fills w.Text and w.TextWindowIsUnicode.
Search find_text_window(uint32_t thread, HostWindows& w);
// The command-line and history windows among w.Text's descendants; fills what it finds,
// Found only with both.
Search find_command_windows(HostWindows& w);
// A top-level window of w.Text's thread holding an MDI client, with a title: fills w.Main.
Search find_main_window(HostWindows& w);

bool is_window(uintptr_t window);

bool is_iconic(uintptr_t window);
void open_icon(uintptr_t window);
uintptr_t foreground_window();
void set_foreground_window(uintptr_t window);
// The thread that created the window; 0 for none.
uint32_t window_thread(uintptr_t window);
// Attaches (or detaches) the input of thread `from` to that of thread `to`; false when refused.
bool attach_input(uint32_t from, uint32_t to, bool attach);
// The system's foreground lock time-out; false when it cannot be read.
bool foreground_lock_timeout(uint32_t& ms);
void set_foreground_lock_timeout(uint32_t ms);
// Shows the window asynchronously with the show command (SW_*); the answer is ignored.
void show_window_async(uintptr_t window, int32_t show_command);

// Calls visit with every top-level window and the first 127 characters of its text, in
// window order, until visit returns false. An exception from visit ends the enumeration
// and is thrown again afterwards.
void visit_top_level_titles(const std::function<bool(uintptr_t window, const std::u16string& title)>& visit);
// A top-level window whose title is exactly the text (any class); 0 for none.
uintptr_t find_window_titled(const std::u16string& title);

}  // namespace tav::window_link
