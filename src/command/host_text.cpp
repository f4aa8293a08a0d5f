// Reading the text of the CAD application's command-line and history windows.
#include "command/host_link.h"
#include "platform/platform.h"

namespace tav {

// Asks for the length first because it sizes the buffer; a length of 0 counts as a failed attempt.
// The limit is computed anew for each message, so retries use up the same deadline. A time-out
// exception ends the retries at once.
bool read_host_text(uintptr_t window, std::u16string& text) {
    constexpr int kAttempts = 5;
    constexpr uint32_t kPause = 250;
    auto& clock = platform::clock();
    int failed = 0;
    intptr_t n = 0;
    for (;;) {
        n = host_link::text_length(window, message_limit(thread_state()));
        if (n > 0) break;
        if (++failed >= kAttempts) return false;
        clock.sleep(kPause);
    }
    failed = 0;
    for (;;) {
        if (host_link::get_text(window, n, text, message_limit(thread_state())) != 0) return true;
        if (++failed >= kAttempts) return false;
        clock.sleep(kPause);
    }
}

}  // namespace tav
