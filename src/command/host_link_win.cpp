// The command-line protocol's window messages.
#include <windows.h>

#include <cstring>

#include "automation/errors.h"
#include "command/host_link.h"
#include "host/ansi_win.h"

namespace tav::host_link {
namespace {

HWND hwnd(uintptr_t window) { return reinterpret_cast<HWND>(window); }

// A sent message with its wait bounded. While it waits, messages sent to this thread are
// still answered (SMTO_NORMAL). SMTO_ABORTIFHUNG is not used: it gives up at once on a
// host that has been busy for a few seconds, which is no reason to call it gone.
LRESULT send(uintptr_t window, UINT msg, WPARAM wp, LPARAM lp, uint32_t limit) {
    if (limit == kNoMessageLimit) return SendMessageA(hwnd(window), msg, wp, lp);
    DWORD_PTR answer = 0;
    SetLastError(ERROR_SUCCESS);
    const DWORD start = GetTickCount();
    if (SendMessageTimeoutA(hwnd(window), msg, wp, lp, SMTO_NORMAL, limit, &answer))
        return static_cast<LRESULT>(answer);
    const DWORD error = GetLastError();
    const bool waited_out = error == ERROR_SUCCESS && GetTickCount() - start >= limit && IsWindow(hwnd(window));
    if (error == ERROR_TIMEOUT || error == WAIT_TIMEOUT || waited_out) throw OperationFailure{kErrTimeOut, {}};
    return 0;
}

}  // namespace

intptr_t send_command_text(uintptr_t main_window, const std::u16string& text, bool unicode, uint32_t limit) {
    const CommandTextBuffer buffer = unicode ? unicode_command_buffer(text) : ansi_command_buffer(to_ansi(text));
    COPYDATASTRUCT record{};
    record.dwData = 1;
    record.cbData = buffer.count;
    record.lpData = const_cast<unsigned char*>(buffer.data.data());
    return send(main_window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), limit);
}

void post_null(uintptr_t window) { PostMessageA(hwnd(window), WM_NULL, 0, 0); }

bool post_enter_key(uintptr_t command_window) {
    const UINT scan_code = MapVirtualKeyA(VK_RETURN, 0);
    return PostMessageA(hwnd(command_window), WM_KEYDOWN, VK_RETURN, enter_key_lparam(scan_code)) != 0;
}

intptr_t text_length(uintptr_t window, uint32_t limit) { return send(window, WM_GETTEXTLENGTH, 0, 0, limit); }

intptr_t get_text(uintptr_t window, intptr_t n, std::u16string& text, uint32_t limit) {
    std::string buffer(static_cast<size_t>(n) + 1, '\0');
    const LRESULT answer =
        send(window, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(&buffer[0]), limit);
    if (answer != 0) {
        buffer.resize(std::strlen(buffer.c_str()));
        text = from_ansi(buffer);
    }
    return answer;
}

}  // namespace tav::host_link
