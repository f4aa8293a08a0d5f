// Test helper: sends one control-channel request to the cadsim of the given process and
// writes the reply's payload to a file (UTF-16LE with a byte-order mark).
//   cadsimreply.exe PROCESS_ID REQUEST OUTFILE
// Exit code 0 when cadsim answered "ok".
#include <windows.h>

#include <string>

#include "support/cadsim_client.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const std::wstring title = std::wstring(L"cadsim-control ") + argv[1];
    const HWND control = FindWindowExW(HWND_MESSAGE, nullptr, L"CadsimControl", title.c_str());
    if (!control) return 3;
    const std::string request = cadsim_client::detail::narrow(argv[2]);
    std::string reply;
    cadsim_client::detail::reply_target() = &reply;
    COPYDATASTRUCT cds{cadsim_client::kControlMagic, static_cast<DWORD>(request.size()),
                       const_cast<char*>(request.data())};
    DWORD_PTR result = 0;
    const LRESULT sent = SendMessageTimeoutW(control, WM_COPYDATA,
                                             reinterpret_cast<WPARAM>(cadsim_client::detail::reply_window()),
                                             reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 10000, &result);
    cadsim_client::detail::reply_target() = nullptr;
    if (!sent || !result) return 4;
    const size_t nl = reply.find('\n');
    const std::wstring payload =
        L"\xFEFF" + cadsim_client::detail::widen(nl == std::string::npos ? std::string() : reply.substr(nl + 1));
    const HANDLE file = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 5;
    DWORD written = 0;
    WriteFile(file, payload.data(), static_cast<DWORD>(payload.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return reply.compare(0, 2, "ok") == 0 ? 0 : 1;
}
