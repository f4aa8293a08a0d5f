// System services of the Windows build.
#include <windows.h>

#include "platform.h"

namespace tav::platform {
namespace {

class WinClock final : public Clock {
public:
    uint32_t tick_count() override { return GetTickCount(); }
    void sleep(uint32_t ms) override { Sleep(ms); }
    void process_messages() override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Leave the quit request for the thread's own loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
};

class WinBoxes final : public ModalBoxes {
public:
    int32_t message_box(uintptr_t owner, const std::u16string& text, const std::u16string& title,
                        uint32_t style) override {
        return MessageBoxW(reinterpret_cast<HWND>(owner), reinterpret_cast<LPCWSTR>(text.c_str()),
                           reinterpret_cast<LPCWSTR>(title.c_str()), style);
    }
};

class WinInput final : public InputState {
public:
    int16_t async_key_state(int32_t vk) override { return GetAsyncKeyState(vk); }
    bool cursor_pos(int32_t& x, int32_t& y) override {
        POINT p{};
        if (!GetCursorPos(&p)) return false;
        x = p.x;
        y = p.y;
        return true;
    }
};

}  // namespace

Services system_services() {
    static WinClock clock;
    static WinBoxes boxes;
    static WinInput input;
    return {&clock, &boxes, &input};
}

}  // namespace tav::platform
