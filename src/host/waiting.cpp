// Plain waits that keep the thread's window messages flowing.
#include "automation/body.h"
#include "platform/platform.h"

namespace tav {

// Sleeps in short slices with messages processed between them, so that the script's
// dialogs stay responsive during a long wait.
void Body::Wait(int32_t MiliSecond) {
    auto& clock = platform::clock();
    clock.process_messages();
    if (MiliSecond <= 0) return;
    const uint32_t start = clock.tick_count();
    const uint32_t total = static_cast<uint32_t>(MiliSecond);
    for (;;) {
        const uint32_t elapsed = clock.tick_count() - start;
        if (elapsed >= total) return;
        const uint32_t slice = total - elapsed < 10 ? total - elapsed : 10;
        clock.sleep(slice);
        clock.process_messages();
    }
}

void Body::vbDoEvents() { platform::clock().process_messages(); }

}  // namespace tav
