// The command-line protocol's window messages.
#include <windows.h>

#include <cstring>

#include "command/host_link.h"
#include "platform/ansi.h"

namespace tav::host_link {
namespace {

HWND hwnd(uintptr_t window) { return reinterpret_cast<HWND>(window); }

}  // namespace

intptr_t send_command_text(uintptr_t main_window, const std::u16string& text, bool unicode) {
    const CommandTextBuffer buffer = unicode ? unicode_command_buffer(text) : ansi_command_buffer(to_ansi(text));
    COPYDATASTRUCT record{};
    record.dwData = 1;
    record.cbData = buffer.count;
    record.lpData = const_cast<unsigned char*>(buffer.data.data());
    return SendMessageA(hwnd(main_window), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
}

void post_null(uintptr_t window) { PostMessageA(hwnd(window), WM_NULL, 0, 0); }

bool post_enter_key(uintptr_t command_window) {
    const UINT scan_code = MapVirtualKeyA(VK_RETURN, 0);
    return PostMessageA(hwnd(command_window), WM_KEYDOWN, VK_RETURN, enter_key_lparam(scan_code)) != 0;
}

intptr_t text_length(uintptr_t window) { return SendMessageA(hwnd(window), WM_GETTEXTLENGTH, 0, 0); }

intptr_t get_text(uintptr_t window, intptr_t n, std::u16string& text) {
    std::string buffer(static_cast<size_t>(n) + 1, '\0');
    const LRESULT answer =
        SendMessageA(hwnd(window), WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(&buffer[0]));
    if (answer != 0) {
        buffer.resize(std::strlen(buffer.c_str()));
        text = from_ansi(buffer);
    }
    return answer;
}

}  // namespace tav::host_link
