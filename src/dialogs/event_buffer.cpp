/*
 * Keeps dialog events in the thread's state, as one last event and as a buffer used like a stack,
 * and lets a caller wait for the next one. remember_event has to run before append_event, which
 * copies the last event into the buffer; it also sets the flag that ends wait_event.
 */
#include "dialogs/event_buffer.h"

#include "platform/platform.h"

namespace tav::dialogs {

const char16_t kOverflowMessage[] = u"イベントバッファ数が999を超えました。\r\nプログラムを見直す必要があります。";

void remember_event(ThreadState& s, DialogEvent e) {
    s.LastEvent = std::move(e);
    s.EventPending = 1;
}

void append_event(ThreadState& s, const std::function<void(const std::u16string&)>& show_overflow) {
    if (!s.EventBufferOn) return;
    if (s.EventCount < kEventBufferLimit) {
        ++s.EventCount;
        const size_t slot = static_cast<size_t>(s.EventCount);
        // Slot 0 stays unused. The first growth gives 11 entries for slots 1 to 10, and later ones
        // add 10.
        if (s.EventBuffer.size() <= slot) s.EventBuffer.resize(s.EventBuffer.size() + (s.EventBuffer.empty() ? 11 : 10));
        s.EventBuffer[slot] = s.LastEvent;
        return;
    }
    // Off before the message: events that arrive while the box is open are not buffered,
    // so the message shows once.
    s.EventBufferOn = false;
    discard_events(s);
    if (show_overflow) show_overflow(kOverflowMessage);
}

void discard_events(ThreadState& s) {
    s.EventCount = 0;
    s.EventBuffer.clear();
    s.EventBuffer.shrink_to_fit();
}

bool take_buffered_event(ThreadState& s, DialogEvent& out) {
    if (s.EventCount <= 0) return false;
    out = s.EventBuffer.at(static_cast<size_t>(s.EventCount));
    --s.EventCount;
    return true;
}

bool wait_event(ThreadState& s, DialogEvent& out) {
    auto& clock = platform::clock();
    s.EventPending = 0;
    for (;;) {
        if (!s.DialogVisible) return false;
        clock.process_messages();
        clock.sleep(kWaitPollInterval);
        // Tested before visibility is checked again, so an event that also closes the dialog is
        // still returned.
        if (s.EventPending != 0) break;
    }
    out = s.LastEvent;
    return true;
}

}  // namespace tav::dialogs
