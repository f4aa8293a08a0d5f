// Keystrokes in the script host's notation, sent with the system's input injection.
#include <windows.h>

#include <optional>
#include <vector>

#include "automation/body.h"
#include "core/sendkeys_parse.h"
#include "core/value_convert.h"
#include "platform/platform.h"

namespace tav {
namespace {

constexpr UINT kSyncTimeout = 1000;

bool is_extended_key(uint16_t vk) {
    switch (vk) {
    case VK_CANCEL: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_SNAPSHOT:
    case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK:
    case VK_LWIN: case VK_RWIN: case VK_APPS: case VK_RCONTROL: case VK_RMENU:
        return true;
    default:
        return false;
    }
}

// The key that types a character on the thread's keyboard layout.
std::optional<CharKey> layout_key(char32_t c) {
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    const SHORT scan = VkKeyScanW(static_cast<WCHAR>(c));
    if (scan == -1) return std::nullopt;
    const uint8_t shifts = static_cast<uint8_t>((scan >> 8) & 0xFF);
    if (shifts & ~(kKeyShift | kKeyControl | kKeyAlt)) return std::nullopt;
    return CharKey{static_cast<uint16_t>(scan & 0xFF), shifts};
}

INPUT to_input(const KeyInput& k) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    if (k.kind == KeyInput::Kind::Unicode) {
        in.ki.wScan = k.code;
        in.ki.dwFlags = KEYEVENTF_UNICODE;
    } else {
        in.ki.wVk = k.code;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(k.code, MAPVK_VK_TO_VSC));
        if (is_extended_key(k.code)) in.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
    }
    if (k.key_up) in.ki.dwFlags |= KEYEVENTF_KEYUP;
    return in;
}

// After a partial injection no modifier may stay down.
void release_modifiers() {
    INPUT ups[3] = {};
    const WORD keys[3] = {VK_SHIFT, VK_CONTROL, VK_MENU};
    for (int i = 0; i < 3; ++i) {
        ups[i].type = INPUT_KEYBOARD;
        ups[i].ki.wVk = keys[i];
        ups[i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(3, ups, sizeof(INPUT));
}

// Waits until the window in front has taken the injected input. Its thread retrieves
// one message per turn of its loop and answers a sent message at the start of each turn,
// so one round trip per message that the input can produce (a key message and the
// character it translates to) lets the whole input through.
void wait_until_processed(size_t events) {
    auto& clock = platform::clock();
    clock.process_messages();
    const HWND front = GetForegroundWindow();
    if (!front) return;
    if (GetWindowThreadProcessId(front, nullptr) == GetCurrentThreadId()) {
        for (size_t i = 0; i <= 2 * events && HIWORD(GetQueueStatus(QS_KEY)) != 0; ++i) clock.process_messages();
        return;
    }
    for (size_t i = 0; i <= 2 * events; ++i) {
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(front, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSyncTimeout, &answer)) break;
    }
}

void send_key_inputs(const std::vector<KeyInput>& keys) {
    if (keys.empty()) return;
    std::vector<INPUT> inputs;
    inputs.reserve(keys.size());
    for (const KeyInput& k : keys) inputs.push_back(to_input(k));
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) {
        release_modifiers();
        throw ScriptError(70, "書き込みできません。");
    }
    wait_until_processed(inputs.size());
}

}  // namespace

bool Body::vbSendKeys(const std::u16string& SendString) {
    try {
        const SendKeysParse parsed = parse_send_keys(SendString);
        if (!parsed.ok()) throw_invalid_argument();
        send_key_inputs(to_key_inputs(parsed.strokes, layout_key));
        ClearError();
        return true;
    } catch (...) {
        int32_t number = 0;
        std::u16string description;
        describe_current_exception(number, description);
        SetError(kErrCommandFailed);
        error().ErrDetail = vb_error_detail(number, description);
        AddErrorSource(u"vbSendKeys");
        return false;
    }
}

}  // namespace tav
