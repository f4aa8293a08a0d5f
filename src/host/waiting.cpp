// Plain waits that keep the thread's window messages flowing, and the keyboard state.
#include "automation/body.h"
#include "platform/platform.h"

namespace tav {
namespace {

constexpr int32_t kVkLeftButton = 1;
constexpr int32_t kVkRightButton = 2;
constexpr int32_t kVkReturnKey = 13;
constexpr uint32_t kButtonsHeldLimit = 5000;
constexpr uint32_t kButtonsPollInterval = 50;

bool key_down(int32_t vk) { return (platform::input().async_key_state(vk) & 0x8000) != 0; }

}  // namespace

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

// Waits for the user to let go of the mouse buttons and Enter, so that what is sent next
// does not mix with the user's own input.
bool Body::WaitButtonsReleased() {
    auto& clock = platform::clock();
    const uint32_t deadline = clock.tick_count() + kButtonsHeldLimit;
    for (;;) {
        if (!key_down(kVkLeftButton) && !key_down(kVkRightButton) && !key_down(kVkReturnKey)) return true;
        if (static_cast<int32_t>(clock.tick_count() - deadline) > 0) {
            error().ErrDetail = u"Enterキーかマウスボタンが押され続けています。";
            SetError(kErrCommandFailed);
            return false;
        }
        clock.sleep(kButtonsPollInterval);
        clock.process_messages();
    }
}

int16_t Body::apiGetAsyncKeyState(int32_t vKey) {
    try {
        return platform::input().async_key_state(vKey);
    } catch (...) {
        return 0;
    }
}

}  // namespace tav
