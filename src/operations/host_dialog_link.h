// The window calls with which the CAD application's dialogs are found and operated.
// Defined for Windows in host_dialog_link_win.cpp; the rules above them are portable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tav {
class Body;
}

namespace tav::dialog_link {

// Window messages and values of the dialog controls.
enum : uint32_t {
    kSetText = 0x0C,
    kGetText = 0x0D,
    kGetTextLength = 0x0E,
    kCommand = 0x111,
    kButtonGetCheck = 0xF0,
    kButtonSetCheck = 0xF1,
    kButtonClick = 0xF5,
    kComboGetCount = 0x146,
    kComboSelectString = 0x14D,
    kComboSetCurSel = 0x14E,
    kComboFindStringExact = 0x158,
    kListSetCurSel = 0x186,
    kListGetCount = 0x18B,
    kListSelectString = 0x18C,
    kListFindStringExact = 0x1A2,
};

// The disabled bit of a window style.
constexpr uint32_t kStyleDisabled = 0x8000000;

// A top-level window of the given process whose title is exactly `title`, or 0.
uintptr_t find_top_window(const std::u16string& title, uint32_t process_id);

// The dialog's control with that identifier, or 0.
uintptr_t dialog_item(uintptr_t dialog, int32_t id);

bool is_window(uintptr_t window);
bool is_enabled(uintptr_t window);
bool is_visible(uintptr_t window);
uint32_t window_style(uintptr_t window);

// Sends a message and waits at most `bound_ms` for the answer (a negative bound: until the
// window answers or is found hung). The answer, or nothing when the window did not answer.
std::optional<intptr_t> send(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                             int32_t bound_ms);

// The same with lParam pointing to the text in the ANSI code page.
std::optional<intptr_t> send_text(uintptr_t window, uint32_t message, uintptr_t wparam, const std::u16string& text,
                                  int32_t bound_ms);

// WM_GETTEXT through the ANSI interface, the text cut at its first NUL; nothing when the
// window did not answer.
std::optional<std::u16string> read_text(uintptr_t window, int32_t bound_ms);

// Brings the dialog to the front with the object's ActivateWindow.
bool activate(Body& body, uintptr_t dialog, int32_t timeout);

// Posts a message; false when refused.
bool post(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);

}  // namespace tav::dialog_link
