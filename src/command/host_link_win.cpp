// The command-line protocol's window messages.
#include <windows.h>

#include <cstring>

#include "automation/errors.h"
#include "command/host_link.h"
#include "platform/ansi.h"

namespace tav::host_link {
namespace {

HWND hwnd(uintptr_t window) { return reinterpret_cast<HWND>(window); }

// Probes sent and answered on this thread; an answer that comes after its wait gave up
// only moves the count on.
thread_local uint64_t t_probes_sent = 0;
thread_local uint64_t t_probes_answered = 0;

void CALLBACK probe_answered(HWND, UINT, ULONG_PTR id, LRESULT) {
    if (id > t_probes_answered) t_probes_answered = id;
}

// True when the window's thread takes a message within limit ms. A message it has not
// taken yet cannot be withdrawn, and a sent one that nobody takes is not timed out on every
// platform; so a harmless WM_NULL goes first, with a callback, and the real message follows
// only once the host answers. Messages sent to this thread are answered meanwhile.
bool answers_within(uintptr_t window, uint32_t limit) {
    const uint64_t id = ++t_probes_sent;
    if (!SendMessageCallbackA(hwnd(window), WM_NULL, 0, 0, probe_answered, static_cast<ULONG_PTR>(id)))
        return true;  // the message itself reports the gone window
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (t_probes_answered >= id) return true;
        const DWORD used = GetTickCount() - start;
        if (used >= limit) return false;
        const DWORD left = limit - used;
        MsgWaitForMultipleObjectsEx(0, nullptr, left < 10 ? left : 10, QS_SENDMESSAGE, 0);
    }
}

// A sent message with its wait bounded: the probe, then the message itself, which waits
// for the rest of the limit (at least a moment, since the host has just answered). While it
// waits, messages sent to this thread are still answered (SMTO_NORMAL). SMTO_ABORTIFHUNG is
// not used: it gives up at once on a host that has been busy for a few seconds, which is no
// reason to call it gone.
LRESULT send(uintptr_t window, UINT msg, WPARAM wp, LPARAM lp, uint32_t limit) {
    if (limit == kNoMessageLimit) return SendMessageA(hwnd(window), msg, wp, lp);
    constexpr DWORD kAfterProbe = 250;
    const DWORD start = GetTickCount();
    if (!answers_within(window, limit)) throw OperationFailure{kErrTimeOut, {}};
    const DWORD used = GetTickCount() - start;
    const DWORD left = used < limit ? limit - used : 0;
    DWORD_PTR answer = 0;
    SetLastError(ERROR_SUCCESS);
    if (SendMessageTimeoutA(hwnd(window), msg, wp, lp, SMTO_NORMAL, left > kAfterProbe ? left : kAfterProbe, &answer))
        return static_cast<LRESULT>(answer);
    const DWORD error = GetLastError();
    if (error == ERROR_TIMEOUT || error == WAIT_TIMEOUT) throw OperationFailure{kErrTimeOut, {}};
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
