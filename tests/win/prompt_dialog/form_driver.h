// A user at the keyboard for the library's dialogs: another thread of the test that finds
// the dialog windows and types, picks, clicks and closes through real window messages while
// the test's own thread waits inside the member that shows them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tav::driver {

inline std::u16string u16(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }
inline std::wstring wstr(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

inline std::wstring text_of(HWND w) {
    const int n = GetWindowTextLengthW(w);
    std::wstring t(static_cast<size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(w, &t[0], n + 1);
    t.resize(static_cast<size_t>(got > 0 ? got : 0));
    return t;
}

inline std::wstring class_of(HWND w) {
    wchar_t c[64] = {};
    GetClassNameW(w, c, 64);
    return c;
}

// Waits (really) until a condition holds.
template <class Condition>
bool eventually(Condition condition, DWORD timeout_ms = 5000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeout_ms) return false;
        Sleep(20);
    }
    return true;
}

struct Find {
    std::function<bool(HWND)> test;
    HWND found = nullptr;
};
inline BOOL CALLBACK find_probe(HWND w, LPARAM lp) {
    auto& f = *reinterpret_cast<Find*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w) && f.test(w)) {
        f.found = w;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of this process that passes the test, waited for.
inline HWND wait_window(std::function<bool(HWND)> test, DWORD timeout_ms = 10000) {
    Find f{std::move(test)};
    eventually(
        [&] {
            f.found = nullptr;
            EnumWindows(find_probe, reinterpret_cast<LPARAM>(&f));
            return f.found != nullptr;
        },
        timeout_ms);
    return f.found;
}

constexpr int kEntry = 100;
constexpr int kList = 101;
constexpr int kLabel = 102;

// The keyboard focus of the thread that owns the window.
inline HWND focus_of(HWND w) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// The value input form ("Tavolin" with its text box), once it has the focus in its entry: a
// user cannot type into a form before that either.
inline HWND wait_form(DWORD timeout_ms = 10000) {
    HWND form = wait_window(
        [](HWND w) { return text_of(w) == L"Tavolin" && GetDlgItem(w, kEntry) != nullptr; }, timeout_ms);
    if (!form) return nullptr;
    eventually([form] {
        HWND f = focus_of(form);
        return f && (f == GetDlgItem(form, kEntry) || f == GetDlgItem(form, kList));
    });
    Sleep(50);
    return form;
}

// A message box (or any dialog) that the window owns.
inline HWND wait_owned_box(HWND owner, DWORD timeout_ms = 5000) {
    return wait_window([owner](HWND w) { return GetWindow(w, GW_OWNER) == owner && class_of(w) == L"#32770"; },
                       timeout_ms);
}

inline BOOL CALLBACK collect_static(HWND w, LPARAM lp) {
    if (_wcsicmp(class_of(w).c_str(), L"Static") == 0) {
        const std::wstring t = text_of(w);
        if (!t.empty()) *reinterpret_cast<std::wstring*>(lp) += t;
    }
    return TRUE;
}

// The text of a message box: its static controls' texts.
inline std::u16string box_text(HWND box) {
    std::wstring all;
    EnumChildWindows(box, collect_static, reinterpret_cast<LPARAM>(&all));
    return u16(all);
}

// A left click in the middle of a button.
inline void click(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    RECT r{};
    GetClientRect(button, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(button, WM_LBUTTONUP, 0, at);
}

// Selects the whole entry and types the text character by character.
inline void type(HWND form, const std::u16string& text) {
    HWND edit = GetDlgItem(form, kEntry);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    if (text.empty()) PostMessageW(edit, WM_CHAR, VK_BACK, 1);
    for (char16_t c : text) PostMessageW(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
}

inline void press_key(HWND target, UINT key) {
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

inline void close_box(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

inline bool gone(HWND w, DWORD timeout_ms = 5000) {
    return eventually([w] { return !IsWindow(w) || !IsWindowVisible(w); }, timeout_ms);
}

// Runs the user's steps on their own thread for as long as the test's thread is busy.
class User {
public:
    explicit User(std::function<void()> steps) : thread_(std::move(steps)) {}
    ~User() { thread_.join(); }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

private:
    std::thread thread_;
};

// The screen as a 24-bit bitmap file.
inline bool save_screen(const std::wstring& path) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD row = static_cast<DWORD>((w * 3 + 3) & ~3);
    const DWORD size = row * static_cast<DWORD>(h);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + size;
    bool ok = false;
    if (FILE* f = _wfopen(path.c_str(), L"wb")) {
        ok = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
             fwrite(bits, size, 1, f) == 1;
        fclose(f);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

// A Linux path given by the build, on Wine's Z: drive.
inline std::wstring windows_path(const char* linux_path) {
    std::wstring p;
    for (const char* c = linux_path; *c; ++c) p += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return linux_path[0] == '/' ? L"Z:" + p : p;
}

// Rectangles of a window's visible children in its client coordinates, for overlap checks.
struct Part {
    int id;
    std::wstring cls;
    RECT rect;
};
inline std::vector<Part> visible_parts(HWND dialog) {
    std::vector<Part> parts;
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!IsWindowVisible(w)) continue;
        RECT r{};
        GetWindowRect(w, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        parts.push_back({GetDlgCtrlID(w), class_of(w), r});
    }
    return parts;
}

}  // namespace tav::driver
