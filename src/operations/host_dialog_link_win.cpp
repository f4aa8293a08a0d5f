// Window calls on the CAD application's dialogs.
#include <windows.h>

#include <cstring>

#include "automation/body.h"
#include "platform/ansi.h"
#include "operations/host_dialog_link.h"

#ifndef SMTO_ERRORONEXIT
// Makes the timed send fail as soon as the receiving window is destroyed, instead of using up the
// whole bound.
#define SMTO_ERRORONEXIT 0x0020
#endif

namespace tav::dialog_link {
namespace {

HWND hwnd(uintptr_t window) { return reinterpret_cast<HWND>(window); }

// A negative bound waits until the window answers; a hung or vanished window still ends the wait.
UINT timeout_of(int32_t bound_ms) { return bound_ms < 0 ? 0x7FFFFFFF : static_cast<UINT>(bound_ms); }

// Both senders and read_text go through here. An empty result means that the window hung, vanished
// or let the bound pass; an answer of 0 is still a value, so callers test the optional and not the
// number.
std::optional<intptr_t> send_bounded(uintptr_t window, uint32_t message, WPARAM wparam, LPARAM lparam,
                                     int32_t bound_ms) {
    DWORD_PTR answer = 0;
    SetLastError(0);
    if (!SendMessageTimeoutA(hwnd(window), message, wparam, lparam, SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT,
                             timeout_of(bound_ms), &answer))
        return std::nullopt;
    return static_cast<intptr_t>(answer);
}

}  // namespace

uintptr_t find_top_window(const std::u16string& title, uint32_t process_id) {
    const std::string ansi = to_ansi(title);
    HWND after = nullptr;
    // Windows of several processes can carry the same title, so a match in another process only
    // moves the starting point of the next search behind it.
    while (HWND found = FindWindowExA(nullptr, after, nullptr, ansi.c_str())) {
        DWORD pid = 0;
        GetWindowThreadProcessId(found, &pid);
        if (pid == process_id) return reinterpret_cast<uintptr_t>(found);
        after = found;
    }
    return 0;
}

uintptr_t dialog_item(uintptr_t dialog, int32_t id) {
    return reinterpret_cast<uintptr_t>(GetDlgItem(hwnd(dialog), id));
}

bool is_window(uintptr_t window) { return IsWindow(hwnd(window)) != FALSE; }

bool is_enabled(uintptr_t window) { return IsWindowEnabled(hwnd(window)) != FALSE; }

bool is_visible(uintptr_t window) { return IsWindowVisible(hwnd(window)) != FALSE; }

uint32_t window_style(uintptr_t window) { return static_cast<uint32_t>(GetWindowLongA(hwnd(window), GWL_STYLE)); }

std::optional<intptr_t> send(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                             int32_t bound_ms) {
    return send_bounded(window, message, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam), bound_ms);
}

std::optional<intptr_t> send_text(uintptr_t window, uint32_t message, uintptr_t wparam, const std::u16string& text,
                                  int32_t bound_ms) {
    const std::string ansi = to_ansi(text);
    // The call blocks until the answer or the bound, so the local ansi buffer outlives the
    // receiver's use of lParam.
    return send_bounded(window, message, static_cast<WPARAM>(wparam), reinterpret_cast<LPARAM>(ansi.c_str()),
                        bound_ms);
}

// Sends two messages, and each gets the full bound: with 500 ms the call can take up to 1000 ms.
// If either one stays unanswered, there is no text.
std::optional<std::u16string> read_text(uintptr_t window, int32_t bound_ms) {
    const std::optional<intptr_t> length = send_bounded(window, WM_GETTEXTLENGTH, 0, 0, bound_ms);
    if (!length) return std::nullopt;
    // The length is in bytes of the ANSI form, or more; room for a NUL and a margin.
    std::string buffer(static_cast<size_t>(*length > 0 ? *length : 0) + 2, '\0');
    // The size passed includes the NUL: a reported length of 5 gives a buffer of 7, so up to 6
    // bytes of text fit.
    if (!send_bounded(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(&buffer[0]), bound_ms))
        return std::nullopt;
    buffer.resize(std::strlen(buffer.c_str()));
    return from_ansi(buffer);
}

bool activate(Body& body, uintptr_t dialog, int32_t timeout) { return body.ActivateWindow(dialog, timeout); }

// Returns without waiting for the window to handle the message; true means only that it was
// queued.
bool post(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return PostMessageA(hwnd(window), message, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam)) != FALSE;
}

}  // namespace tav::dialog_link
