// The events of the script-built dialog: the last event, the buffer (newest first, at most
// 999) and the wait for the next event. All of it lives in the thread's state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "automation/thread_state.h"

namespace tav::dialogs {

constexpr int32_t kEventBufferLimit = 999;
constexpr uint32_t kWaitPollInterval = 10;

// The message shown when a 1000th event arrives while buffering is on.
extern const char16_t kOverflowMessage[];

// Sets the last event and the pending flag.
void remember_event(ThreadState& s, DialogEvent e);
// Appends the last event to the buffer when buffering is on. At the 1000th event buffering
// goes off, the buffer is emptied, and `show_overflow` is called with the message.
void append_event(ThreadState& s, const std::function<void(const std::u16string&)>& show_overflow);
// Empties the buffer and its capacity.
void discard_events(ThreadState& s);

// Takes the newest buffered event; false when the buffer is empty.
bool take_buffered_event(ThreadState& s, DialogEvent& out);

// Waits for the next event, processing messages and sleeping 10 ms between polls. Events
// from before the call do not count. False, at once or later, when no dialog is visible,
// since nothing could record an event then.
bool wait_event(ThreadState& s, DialogEvent& out);

}  // namespace tav::dialogs
