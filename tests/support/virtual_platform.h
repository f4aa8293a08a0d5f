// Test doubles for the platform seams: virtual time, scripted message boxes and key state.
// Installing a VirtualPlatform replaces the calling thread's services until it is destroyed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tav::testing {

class VirtualClock final : public platform::Clock {
public:
    uint32_t tick_count() override { return now; }
    // Returns at once and moves now forward, so a time-out of a minute passes without real
    // waiting.
    void sleep(uint32_t ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
    void process_messages() override {
        ++pumps;
        if (on_messages) on_messages();
    }

    uint32_t now = 1000000;
    std::vector<uint32_t> sleeps;
    int pumps = 0;
    // Runs whenever messages are processed: stands in for the script's event handlers.
    std::function<void()> on_messages;
};

struct ShownBox {
    uintptr_t owner;
    std::u16string text;
    std::u16string title;
    uint32_t style;
};

class ScriptedBoxes final : public platform::ModalBoxes {
public:
    int32_t message_box(uintptr_t owner, const std::u16string& text, const std::u16string& title,
                        uint32_t style) override {
        shown.push_back({owner, text, title, style});
        // With no answer queued the box returns 1; the box is recorded either way.
        if (answers.empty()) return 1;
        const int32_t a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<ShownBox> shown;
    std::deque<int32_t> answers;
};

class ScriptedInput final : public platform::InputState {
public:
    int16_t async_key_state(int32_t vk) override {
        // When key_state is set it replaces the map down entirely.
        if (key_state) return key_state(vk);
        auto it = down.find(vk);
        // Only the high bit is set, which marks a key as held down in GetAsyncKeyState; a key
        // missing from the map is up.
        return it != down.end() && it->second ? static_cast<int16_t>(0x8000) : 0;
    }
    bool cursor_pos(int32_t& x, int32_t& y) override {
        x = cursor_x;
        y = cursor_y;
        return true;
    }
    std::map<int32_t, bool> down;
    std::function<int16_t(int32_t)> key_state;
    int32_t cursor_x = 0;
    int32_t cursor_y = 0;
};

// The installed services point at this object's own members, so it must outlive the code under
// test and cannot be copied. Nested instances have to be destroyed in reverse order, because each
// one puts back the services it found.
class VirtualPlatform {
public:
    VirtualPlatform() : saved_(platform::services()) {
        platform::services() = {&clock, &boxes, &input};
    }
    ~VirtualPlatform() { platform::services() = saved_; }
    VirtualPlatform(const VirtualPlatform&) = delete;
    VirtualPlatform& operator=(const VirtualPlatform&) = delete;

    VirtualClock clock;
    ScriptedBoxes boxes;
    ScriptedInput input;

private:
    platform::Services saved_;
};

}  // namespace tav::testing
