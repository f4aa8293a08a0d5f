// Scripted dialogs behind the host-dialog window calls, for native tests: top-level windows
// of some process with controls that answer the button, combo-box, list-box and text
// messages as the system's controls do, and a record of every message.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tav::testing {

enum class ControlKind { Button, Check, Radio, DropList, DropDown, List, Edit, Static };

struct FakeControl {
    int32_t id = 0;
    uintptr_t handle = 0;
    uintptr_t dialog = 0;
    ControlKind kind = ControlKind::Button;
    std::vector<std::u16string> items;
    int32_t selected = -1;
    std::u16string text;
    int32_t check = 0;
    bool enabled = true;
    bool visible = true;
    bool exists = true;
};

struct FakeWindow {
    uintptr_t handle = 0;
    std::u16string title;
    uint32_t process_id = 0;
    bool exists = true;
    std::map<int32_t, uintptr_t> controls;  // identifier -> handle
};

// One message as it left the library.
struct Traffic {
    uintptr_t window = 0;
    uint32_t message = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
    std::u16string text;  // the text of a text message
    bool posted = false;
    int32_t bound = 0;    // the answer time allowed (sent messages)
    uint32_t at = 0;

    bool operator==(const Traffic& o) const {
        return window == o.window && message == o.message && wparam == o.wparam && lparam == o.lparam &&
               text == o.text && posted == o.posted;
    }
};

class FakeDialogs {
public:
    FakeDialogs();
    ~FakeDialogs();
    FakeDialogs(const FakeDialogs&) = delete;
    FakeDialogs& operator=(const FakeDialogs&) = delete;

    static FakeDialogs& current();

    uintptr_t add_window(const std::u16string& title, uint32_t process_id = 0);
    FakeControl& add(uintptr_t dialog, int32_t id, ControlKind kind, std::vector<std::u16string> items = {});
    FakeControl& control(uintptr_t dialog, int32_t id);
    FakeControl* control_by_handle(uintptr_t handle);
    FakeWindow* window(uintptr_t handle);
    // Closes the window and its controls.
    void close(uintptr_t dialog);

    std::vector<FakeWindow> windows;
    std::map<uintptr_t, FakeControl> controls;
    std::vector<Traffic> traffic;
    // Runs after a message took its effect (sent ones before the answer returns).
    std::function<void(const Traffic&)> on_message;
    // Top-level searches, window lookups and activations.
    int searches = 0;
    std::vector<uintptr_t> activated;
    bool activation_succeeds = true;
    // The host's main window has gone.
    bool host_gone = false;
    // No sent message is answered (a frozen application).
    bool frozen = false;
    // A sent message throws (an unexpected failure).
    bool throw_on_send = false;
    // BM_SETCHECK is ignored by the control.
    bool check_sticks = false;

    // The traffic to and from the controls of one window, in order.
    std::vector<Traffic> traffic_of(uintptr_t dialog) const;

    std::optional<intptr_t> answer(Traffic t);

private:
    uintptr_t next_handle_ = 0x1000;
};

}  // namespace tav::testing
