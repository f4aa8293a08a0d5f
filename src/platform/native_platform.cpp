// System services of the native (non-Windows) build: real time, no windows, no boxes.
#include <chrono>
#include <thread>

#include "core/text.h"
#include "platform.h"
#include "platform/ansi.h"

namespace tav::platform {
namespace {

class NativeClock final : public Clock {
public:
    uint32_t tick_count() override {
        using namespace std::chrono;
        // The steady clock ignores changes to the system time. Cutting the count to 32 bits makes
        // it wrap as the Windows counter does, which tick_reached allows for.
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void process_messages() override {}
};

class NoBoxes final : public ModalBoxes {
public:
    // Answers OK at once, so a caller never blocks waiting for a user.
    int32_t message_box(uintptr_t, const std::u16string&, const std::u16string&, uint32_t) override { return 1; }
};

class NoInput final : public InputState {
public:
    int16_t async_key_state(int32_t) override { return 0; }
    // Zeroes both coordinates but reports failure, so they are not a real position.
    bool cursor_pos(int32_t& x, int32_t& y) override { x = y = 0; return false; }
};

}  // namespace

Services system_services() {
    // Statics outlive the pointers handed out; all threads share these objects, which hold no
    // state.
    static NativeClock clock;
    static NoBoxes boxes;
    static NoInput input;
    return {&clock, &boxes, &input};
}

}  // namespace tav::platform

namespace tav::platform {

std::u16string from_ansi(std::string_view bytes) { return utf8_to_u16(bytes); }
std::string to_ansi(std::u16string_view text) { return u16_to_utf8(text); }

}  // namespace tav::platform
