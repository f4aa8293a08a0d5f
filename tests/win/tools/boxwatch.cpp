// Test helper: waits for a top-level window with the given title, writes the texts of its
// static controls (UTF-16LE, one per line) to a file, then presses the button with the given
// control identifier (1 OK, 2 Cancel, 6 Yes, 7 No ...), after HOLD_MS more when given (a user
// who reads the box first; the tour takes its screenshot meanwhile).
//   boxwatch.exe TITLE OUTFILE BUTTON_ID [TIMEOUT_MS [HOLD_MS]]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
    const wchar_t* title;
    DWORD own_process;
    HWND found;
};

BOOL CALLBACK find_box(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->own_process && wcscmp(text, s->title) == 0 && IsWindowVisible(hwnd)) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collect_statics(HWND hwnd, LPARAM lp) {
    auto* out = reinterpret_cast<std::wstring*>(lp);
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (_wcsicmp(cls, L"Static") == 0) {
        const int n = GetWindowTextLengthW(hwnd);
        if (n > 0) {
            std::wstring t(static_cast<size_t>(n) + 1, L'\0');
            GetWindowTextW(hwnd, &t[0], n + 1);
            t.resize(static_cast<size_t>(n));
            *out += t;
            *out += L"\r\n";
        }
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: boxwatch TITLE OUTFILE BUTTON_ID [TIMEOUT_MS [HOLD_MS]]\n");
        return 2;
    }
    const int button = _wtoi(argv[3]);
    const DWORD timeout = argc > 4 ? static_cast<DWORD>(_wtoi(argv[4])) : 20000;
    Search s{argv[1], GetCurrentProcessId(), nullptr};
    const DWORD start = GetTickCount();
    while (!s.found) {
        EnumWindows(find_box, reinterpret_cast<LPARAM>(&s));
        if (s.found) break;
        if (GetTickCount() - start > timeout) return 3;
        Sleep(50);
    }
    Sleep(200);  // let the box finish its layout
    if (argc > 5) Sleep(static_cast<DWORD>(_wtoi(argv[5])));
    std::wstring texts;
    EnumChildWindows(s.found, collect_statics, reinterpret_cast<LPARAM>(&texts));
    LONG style = GetWindowLongW(s.found, GWL_EXSTYLE);
    texts += (style & WS_EX_TOPMOST) ? L"[topmost]\r\n" : L"[not topmost]\r\n";
    if (FILE* f = _wfopen(argv[2], L"wb")) {
        const unsigned char bom[2] = {0xFF, 0xFE};
        std::fwrite(bom, 1, 2, f);
        std::fwrite(texts.data(), sizeof(wchar_t), texts.size(), f);
        std::fclose(f);
    }
    HWND b = GetDlgItem(s.found, button);
    if (b) PostMessageW(s.found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(b));
    else PostMessageW(s.found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    return 0;
}
