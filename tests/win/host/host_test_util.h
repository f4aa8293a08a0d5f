// Small helpers shared by the host tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "automation/body.h"
#include "support/virtual_platform.h"

namespace tav::testing {

inline std::u16string u16(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }

inline uintptr_t handle(HWND w) { return reinterpret_cast<uintptr_t>(w); }
inline int32_t as_long(HWND w) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(w)); }

inline DWORD lock_timeout() {
    DWORD v = 0;
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &v, 0);
    return v;
}
inline void set_lock_timeout(DWORD v) {
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<PVOID>(static_cast<uintptr_t>(v)), 0);
}

namespace detail {
inline BOOL CALLBACK settle_window(HWND w, LPARAM) {
    if (GetWindowThreadProcessId(w, nullptr) != GetCurrentThreadId()) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &ignored);
    }
    return TRUE;
}
}  // namespace detail

// Lets every other thread's top-level window take the messages sent to it so far, such as
// an activation: under virtual time the library's short sleeps give those threads no time.
inline void settle() { EnumWindows(detail::settle_window, 0); }

// Virtual time whose message processing also lets the other threads' windows catch up;
// `during_messages` runs in each processing, as the script's event handlers would.
struct HostPlatform : VirtualPlatform {
    HostPlatform() {
        clock.on_messages = [this] {
            settle();
            if (during_messages) {
                during_messages();
                settle();
            }
        };
    }
    std::function<void()> during_messages;
};

// Brings a window of any thread to the front, as the user would by clicking it.
// It counts as in front once it stays there while every other window takes its pending
// messages three times: a window that another process has just shown can still take the
// foreground back when that process reads its window-system events.
inline bool bring_to_front(HWND w) {
    int calm = 0;
    for (int i = 0; i < 100 && calm < 3; ++i) {
        if (GetForegroundWindow() != w) {
            calm = 0;
            SetForegroundWindow(w);
        } else {
            ++calm;
            Sleep(20);
        }
        settle();
    }
    return GetForegroundWindow() == w;
}

// The class and title of a window, for failure messages.
inline std::string describe(HWND w) {
    char cls[128] = {}, title[128] = {};
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, title, sizeof title);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char out[400];
    snprintf(out, sizeof out, "%p class \"%s\" title \"%s\" process %lu", static_cast<void*>(w), cls, title,
             static_cast<unsigned long>(pid));
    return out;
}

// Waits (really) until a condition holds, for state that another thread changes.
template <class Condition>
bool eventually(Condition condition, DWORD timeout_ms = 3000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeout_ms) return false;
        Sleep(10);
    }
    return true;
}

// The error state as one value, for comparisons in tables.
struct ErrorSnapshot {
    int32_t number;
    std::u16string source;
    std::u16string description;
    std::u16string detail;
    bool operator==(const ErrorSnapshot& o) const {
        return number == o.number && source == o.source && description == o.description && detail == o.detail;
    }
};
inline void PrintTo(const ErrorSnapshot& e, std::ostream* os) {
    auto shown = [](const std::u16string& t) {
        std::string s;
        for (char16_t c : t) {
            if (c >= 32 && c < 127) s += static_cast<char>(c);
            else s += "<" + std::to_string(static_cast<unsigned>(c)) + ">";
        }
        return s;
    };
    *os << "{" << e.number << ", \"" << shown(e.source) << "\", \"" << shown(e.description) << "\", \""
        << shown(e.detail) << "\"}";
}
inline ErrorSnapshot error_of(Body& b) {
    return {b.get_ErrNumber(), b.get_ErrSource(), b.get_ErrDescription(), b.get_ErrDetail()};
}

constexpr int32_t kNoHostNumber = -2147220502;
constexpr const char16_t* kNoHostText = u"AutoCADが起動していないか、応答がありません。";

// All twenty properties empty, as before a connection.
inline void expect_no_windows(Body& b) {
    EXPECT_EQ(b.get_MainWindowHandle(), 0);
    EXPECT_EQ(b.get_MainWindowThreadID(), 0);
    EXPECT_EQ(b.get_MainWindowProcessID(), 0);
    EXPECT_EQ(b.get_MainWindowClass(), u"");
    EXPECT_EQ(b.get_MainWindowTitle(), u"");
    EXPECT_EQ(b.get_TextWindowHandle(), 0);
    EXPECT_EQ(b.get_TextWindowThreadID(), 0);
    EXPECT_EQ(b.get_TextWindowProcessID(), 0);
    EXPECT_EQ(b.get_TextWindowClass(), u"");
    EXPECT_EQ(b.get_TextWindowTitle(), u"");
    EXPECT_EQ(b.get_CommandWindowHandle(), 0);
    EXPECT_EQ(b.get_CommandWindowThreadID(), 0);
    EXPECT_EQ(b.get_CommandWindowProcessID(), 0);
    EXPECT_EQ(b.get_CommandWindowClass(), u"");
    EXPECT_EQ(b.get_CommandWindowTitle(), u"");
    EXPECT_EQ(b.get_HistoryWindowHandle(), 0);
    EXPECT_EQ(b.get_HistoryWindowThreadID(), 0);
    EXPECT_EQ(b.get_HistoryWindowProcessID(), 0);
    EXPECT_EQ(b.get_HistoryWindowClass(), u"");
    EXPECT_EQ(b.get_HistoryWindowTitle(), u"");
}

// The four windows' properties against the real windows: handles, owners, classes, titles.
struct ExpectedHost {
    HWND main, text, command, history;
    std::u16string main_class, main_title, text_class, text_title;
};

inline DWORD thread_of(HWND w, DWORD* process = nullptr) {
    DWORD p = 0;
    const DWORD t = GetWindowThreadProcessId(w, &p);
    if (process) *process = p;
    return t;
}

inline void expect_windows(Body& b, const ExpectedHost& e) {
    DWORD pm = 0, pt = 0, pc = 0, ph = 0;
    const DWORD tm = thread_of(e.main, &pm), tt = thread_of(e.text, &pt), tc = thread_of(e.command, &pc),
                th = thread_of(e.history, &ph);
    EXPECT_EQ(b.get_MainWindowHandle(), as_long(e.main));
    EXPECT_EQ(b.get_MainWindowThreadID(), static_cast<int32_t>(tm));
    EXPECT_EQ(b.get_MainWindowProcessID(), static_cast<int32_t>(pm));
    EXPECT_EQ(b.get_MainWindowClass(), e.main_class);
    EXPECT_EQ(b.get_MainWindowTitle(), e.main_title);
    EXPECT_EQ(b.get_TextWindowHandle(), as_long(e.text));
    EXPECT_EQ(b.get_TextWindowThreadID(), static_cast<int32_t>(tt));
    EXPECT_EQ(b.get_TextWindowProcessID(), static_cast<int32_t>(pt));
    EXPECT_EQ(b.get_TextWindowClass(), e.text_class);
    EXPECT_EQ(b.get_TextWindowTitle(), e.text_title);
    EXPECT_EQ(b.get_CommandWindowHandle(), as_long(e.command));
    EXPECT_EQ(b.get_CommandWindowThreadID(), static_cast<int32_t>(tc));
    EXPECT_EQ(b.get_CommandWindowProcessID(), static_cast<int32_t>(pc));
    EXPECT_EQ(b.get_CommandWindowClass(), u"");
    EXPECT_EQ(b.get_CommandWindowTitle(), u"Headlands");
    EXPECT_EQ(b.get_HistoryWindowHandle(), as_long(e.history));
    EXPECT_EQ(b.get_HistoryWindowThreadID(), static_cast<int32_t>(th));
    EXPECT_EQ(b.get_HistoryWindowProcessID(), static_cast<int32_t>(ph));
    EXPECT_EQ(b.get_HistoryWindowClass(), u"");
    EXPECT_EQ(b.get_HistoryWindowTitle(), u"MountTam");
    EXPECT_NE(tm, 0u);
    EXPECT_NE(pm, 0u);
}

}  // namespace tav::testing
