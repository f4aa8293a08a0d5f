// Test helper: plays a user on a dialog of another process, by the window messages that a
// mouse and a keyboard would cause, and logs what it did (UTF-16LE, one line per step).
//   dlgplay.exe TITLE LOGFILE SIGNALDIR STEP...
// Steps:
//   wait:NAME        wait (up to 30 s) until SIGNALDIR\NAME exists
//   mark:NAME        create SIGNALDIR\NAME
//   sleep:MS         pause
//   type:N:TEXT      characters into the N-th text box (1-based, creation order)
//   enter:N          the Enter key in the N-th text box
//   click:CAPTION    a mouse click on the button, check box or option button with that caption
//   pick:CLASS:N:C   the character C typed into the N-th ComboBox or ListBox (chooses the item)
//   close            the window's close box
//   owner            logs the dialog's owner window handle and whether it is visible
// A step that cannot find its control logs FAIL and sends the close box, so that a script
// waiting for an event is not left waiting.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring g_log;
HWND g_dialog = nullptr;

void log_line(const std::wstring& s) { g_log += s + L"\r\n"; }

struct Search {
    const wchar_t* title;
    DWORD own_process;
    HWND found;
};

BOOL CALLBACK find_top(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    wchar_t text[256] = {};
    GetWindowTextW(h, text, 256);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != s->own_process && wcscmp(text, s->title) == 0 && IsWindowVisible(h)) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

std::wstring class_of(HWND h) {
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    return cls;
}

BOOL CALLBACK collect(HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

std::vector<HWND> children() {
    std::vector<HWND> all;
    EnumChildWindows(g_dialog, collect, reinterpret_cast<LPARAM>(&all));
    return all;
}

// The n-th child of a class; text boxes inside combo boxes do not count.
HWND nth(const std::wstring& cls, int n) {
    for (HWND h : children()) {
        if (_wcsicmp(class_of(h).c_str(), cls.c_str()) != 0) continue;
        if (_wcsicmp(class_of(GetParent(h)).c_str(), L"ComboBox") == 0) continue;
        if (--n == 0) return h;
    }
    return nullptr;
}

HWND by_caption(const std::wstring& caption) {
    for (HWND h : children()) {
        if (_wcsicmp(class_of(h).c_str(), L"Button") != 0) continue;
        wchar_t text[256] = {};
        GetWindowTextW(h, text, 256);
        if (caption == text) return h;
    }
    return nullptr;
}

std::vector<std::wstring> split(const std::wstring& s, wchar_t sep, size_t max_parts) {
    std::vector<std::wstring> out;
    size_t start = 0;
    while (out.size() + 1 < max_parts) {
        const size_t at = s.find(sep, start);
        if (at == std::wstring::npos) break;
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    out.push_back(s.substr(start));
    return out;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void fail(const std::wstring& step) {
    log_line(L"FAIL " + step);
    PostMessageW(g_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void write_log(const wchar_t* path) {
    if (FILE* f = _wfopen(path, L"wb")) {
        const unsigned char bom[2] = {0xFF, 0xFE};
        std::fwrite(bom, 1, 2, f);
        std::fwrite(g_log.data(), sizeof(wchar_t), g_log.size(), f);
        std::fclose(f);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: dlgplay TITLE LOGFILE SIGNALDIR STEP...\n");
        return 2;
    }
    const std::wstring dir = std::wstring(argv[3]) + L"\\";
    Search s{argv[1], GetCurrentProcessId(), nullptr};
    const DWORD start = GetTickCount();
    while (!s.found && GetTickCount() - start < 30000) {
        EnumWindows(find_top, reinterpret_cast<LPARAM>(&s));
        if (!s.found) Sleep(50);
    }
    if (!s.found) {
        log_line(L"FAIL no window");
        write_log(argv[2]);
        return 3;
    }
    g_dialog = s.found;
    log_line(L"found");
    for (int i = 4; i < argc; ++i) {
        const std::wstring step = argv[i];
        const std::vector<std::wstring> p = split(step, L':', 4);
        const std::wstring& verb = p[0];
        if (verb == L"wait" && p.size() == 2) {
            const DWORD t0 = GetTickCount();
            while (!exists(dir + p[1]) && GetTickCount() - t0 < 30000) Sleep(20);
            if (!exists(dir + p[1])) fail(step);
            Sleep(50);
        } else if (verb == L"mark" && p.size() == 2) {
            write_log(argv[2]);
            if (FILE* f = _wfopen((dir + p[1]).c_str(), L"wb")) std::fclose(f);
        } else if (verb == L"sleep" && p.size() == 2) {
            Sleep(static_cast<DWORD>(_wtoi(p[1].c_str())));
        } else if (verb == L"type" && p.size() >= 3) {
            HWND h = nth(L"Edit", _wtoi(p[1].c_str()));
            if (!h) { fail(step); continue; }
            const std::wstring text = split(step, L':', 3)[2];
            for (wchar_t c : text) {
                PostMessageW(h, WM_CHAR, c, 1);
                Sleep(30);
            }
        } else if (verb == L"enter" && p.size() == 2) {
            HWND h = nth(L"Edit", _wtoi(p[1].c_str()));
            if (!h) { fail(step); continue; }
            PostMessageW(h, WM_KEYDOWN, VK_RETURN, 1);
        } else if (verb == L"click" && p.size() >= 2) {
            HWND h = by_caption(split(step, L':', 2)[1]);
            if (!h) { fail(step); continue; }
            PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
            PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        } else if (verb == L"pick" && p.size() == 4) {
            HWND h = nth(p[1], _wtoi(p[2].c_str()));
            if (!h || p[3].empty()) { fail(step); continue; }
            PostMessageW(h, WM_CHAR, p[3][0], 1);
        } else if (verb == L"close") {
            PostMessageW(g_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (verb == L"owner") {
            wchar_t line[80];
            std::swprintf(line, 80, L"owner=%lld visible=%d",
                          static_cast<long long>(reinterpret_cast<INT_PTR>(GetWindow(g_dialog, GW_OWNER))),
                          IsWindowVisible(g_dialog) ? 1 : 0);
            log_line(line);
        } else {
            log_line(L"FAIL unknown step " + step);
        }
        Sleep(40);
    }
    log_line(L"end");
    write_log(argv[2]);
    return 0;
}
