// Finding the CAD application's four windows, the stored host windows and the connection check.
#include <windows.h>

#include "automation/body.h"
#include "host/discovery.h"
#include "host/window_text_win.h"

namespace tav {
namespace {

// Result of one enumeration: nothing found yet, found, or a failure inside the probe.
enum class SearchState { Nothing, Found, Failed };

struct Search {
    HostWindows* windows;
    SearchState state = SearchState::Nothing;
};

LPARAM as_param(Search& s) { return reinterpret_cast<LPARAM>(&s); }
Search& from_param(LPARAM lp) { return *reinterpret_cast<Search*>(lp); }

HostWindowInfo window_info(HWND window, std::u16string cls, std::u16string title) {
    HostWindowInfo info;
    DWORD process = 0;
    info.Handle = reinterpret_cast<uintptr_t>(window);
    info.Class = std::move(cls);
    info.Title = std::move(title);
    info.ThreadID = GetWindowThreadProcessId(window, &process);
    info.ProcessID = process;
    return info;
}

// A top-level window whose half-width title matches the text window's pattern.
BOOL CALLBACK text_window_probe(HWND window, LPARAM lp) {
    Search& s = from_param(lp);
    try {
        std::u16string title;
        if (!read_window_text(window, title) || title.empty()) return TRUE;
        if (!is_text_window_title(title)) return TRUE;
        std::u16string cls;
        if (!read_class_name(window, cls)) return TRUE;
        s.windows->Text = window_info(window, std::move(cls), std::move(title));
        s.windows->TextWindowIsUnicode = IsWindowUnicode(window) != FALSE;
        s.state = SearchState::Found;
    } catch (...) {
        s.state = SearchState::Failed;
    }
    return FALSE;
}

// The command-line and history windows among the text window's descendants.
BOOL CALLBACK command_window_probe(HWND window, LPARAM lp) {
    Search& s = from_param(lp);
    try {
        std::u16string text;
        if (!read_window_text(window, text) || text.empty()) return TRUE;
        HostWindows& w = *s.windows;
        if (text == kCommandWindowText) {
            w.Command = window_info(window, u"", std::move(text));
            if (w.History.Handle == 0) return TRUE;
        } else if (text == kHistoryWindowText) {
            w.History = window_info(window, u"", std::move(text));
            if (w.Command.Handle == 0) return TRUE;
        } else {
            return TRUE;
        }
        s.state = SearchState::Found;
    } catch (...) {
        s.state = SearchState::Failed;
    }
    return FALSE;
}

// A descendant of class "MDIClient".
BOOL CALLBACK mdi_client_probe(HWND window, LPARAM lp) {
    Search& s = from_param(lp);
    try {
        std::u16string cls;
        if (!read_class_name(window, cls) || cls != kMdiClientClass) return TRUE;
        s.state = SearchState::Found;
    } catch (...) {
        s.state = SearchState::Failed;
    }
    return FALSE;
}

// A top-level window of the text window's thread with an MDI client and a title.
BOOL CALLBACK main_window_probe(HWND window, LPARAM lp) {
    Search& s = from_param(lp);
    try {
        Search mdi{s.windows};
        EnumChildWindows(window, mdi_client_probe, as_param(mdi));
        if (mdi.state == SearchState::Failed) {
            s.state = SearchState::Failed;
            return FALSE;
        }
        if (mdi.state == SearchState::Nothing) return TRUE;
        std::u16string title, cls;
        if (!read_window_text(window, title) || title.empty()) return TRUE;
        if (!read_class_name(window, cls)) return TRUE;
        s.windows->Main = window_info(window, std::move(cls), std::move(title));
        s.state = SearchState::Found;
    } catch (...) {
        s.state = SearchState::Failed;
    }
    return FALSE;
}

// Codes for what an enumeration left: a failure inside the probe, or (when required)
// nothing found.
void check_search(const Search& s, bool required) {
    if (s.state == SearchState::Failed) throw OperationFailure{kErrSearchFailed, {}};
    if (required && s.state == SearchState::Nothing) throw OperationFailure{kErrNoHost, {}};
}

HWND handle_of(const HostWindowInfo& info) { return reinterpret_cast<HWND>(info.Handle); }

}  // namespace

bool Body::Connect(bool Activate) {
    HostWindows& w = state().windows;
    try {
        ClearHostWindows();
        state().AcadVersion = 0;

        // The text window: the foreground application's first, then the whole desktop.
        Search text{&w};
        const DWORD foreground_thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
        if (foreground_thread != 0) EnumThreadWindows(foreground_thread, text_window_probe, as_param(text));
        check_search(text, false);
        if (text.state == SearchState::Nothing) {
            EnumWindows(text_window_probe, as_param(text));
            check_search(text, true);
        }

        // A missing command-line or history window is caught by the alive check below.
        Search command{&w};
        EnumChildWindows(handle_of(w.Text), command_window_probe, as_param(command));
        check_search(command, false);

        Search main{&w};
        EnumThreadWindows(w.Text.ThreadID, main_window_probe, as_param(main));
        check_search(main, true);

        state().AcadVersion = host_version_class(w.Text.Title, w.TextWindowIsUnicode);
        if (!HostWindowsAlive()) throw OperationFailure{kErrNoHost, {}};
    } catch (...) {
        ClearHostWindows();
        fail_current(u"Connect");
        return false;
    }

    // Held buttons fail without a trail entry and keep the windows found.
    if (!WaitButtonsReleased()) return false;
    if (Activate) acActivate();
    ClearError();
    return true;
}

bool Body::HostWindowsAlive() {
    const HostWindows& w = state().windows;
    for (const HostWindowInfo* info : {&w.Main, &w.Text, &w.Command, &w.History})
        if (!info->Handle || !IsWindow(handle_of(*info))) return false;
    return true;
}

bool Body::CheckConnection(bool Activate) {
    if (HostWindowsAlive()) return true;
    return Connect(Activate);
}

void Body::require_connection(bool activate) {
    if (!CheckConnection(activate)) throw InnerFailure{};
}

}  // namespace tav
