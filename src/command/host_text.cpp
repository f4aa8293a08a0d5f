// Reading the text of the CAD application's command-line and history windows.
#include "command/host_link.h"
#include "platform/platform.h"

namespace tav {

bool read_host_text(uintptr_t window, std::u16string& text) {
    constexpr int kAttempts = 5;
    constexpr uint32_t kPause = 250;
    auto& clock = platform::clock();
    int failed = 0;
    intptr_t n = 0;
    for (;;) {
        n = host_link::text_length(window);
        if (n > 0) break;
        // A frozen window is not asked again: each try would wait the whole limit.
        if (n == host_link::kNoAnswer) return false;
        if (++failed >= kAttempts) return false;
        clock.sleep(kPause);
    }
    failed = 0;
    for (;;) {
        const intptr_t answer = host_link::get_text(window, n, text);
        if (answer == host_link::kNoAnswer) return false;
        if (answer != 0) return true;
        if (++failed >= kAttempts) return false;
        clock.sleep(kPause);
    }
}

}  // namespace tav
