// The seams between the library and the system: time, message processing, modal
// boxes, and keyboard and mouse state. Tests replace them per thread.
#pragma once

#include <cstdint>
#include <string>

namespace tav::platform {

// The tick counter, sleeping, and processing of the thread's pending window messages.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t tick_count() = 0;
    virtual void sleep(uint32_t ms) = 0;
    virtual void process_messages() = 0;
};

// Modal message boxes shown to the user; returns the button chosen (1 OK, 2 Cancel, ... 7 No).
class ModalBoxes {
public:
    virtual ~ModalBoxes() = default;
    virtual int32_t message_box(uintptr_t owner, const std::u16string& text, const std::u16string& title,
                                uint32_t style) = 0;
};

// Asynchronous key state (bit 15 = down now) and the cursor position in screen coordinates.
class InputState {
public:
    virtual ~InputState() = default;
    virtual int16_t async_key_state(int32_t virtual_key) = 0;
    virtual bool cursor_pos(int32_t& x, int32_t& y) = 0;
};

struct Services {
    Clock* clock;
    ModalBoxes* boxes;
    InputState* input;
};

// The calling thread's services: the system's unless a test installed its own.
Services& services();
// The system's services, for restoring after a test.
Services system_services();

inline Clock& clock() { return *services().clock; }
inline ModalBoxes& boxes() { return *services().boxes; }
inline InputState& input() { return *services().input; }

// Sleeps through the clock seam, then processes pending messages.
void sleep_and_pump(uint32_t ms);

// Elapsed-time check that survives the 49.7-day wrap of the tick counter.
inline bool tick_reached(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}

}  // namespace tav::platform
