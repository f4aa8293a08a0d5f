// The host layer's window calls.
#include <windows.h>

#include <exception>

#include "host/discovery.h"
#include "platform/ansi.h"
#include "host/window_link.h"
#include "host/window_text_win.h"

namespace tav::window_link {
namespace {

// The count includes the closing NUL, so title_probe hands on at most 127 bytes of a title, which
// is fewer characters where the ANSI code page uses two bytes for one.
constexpr int kTitleBuffer = 128;

HWND hwnd(uintptr_t window) { return reinterpret_cast<HWND>(window); }
uintptr_t handle(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// Travels to the probes by address through the LPARAM. It can live on the caller's stack because
// the system's enumeration calls return only after the last callback.
struct Enumeration {
    HostWindows* windows;
    Search state = Search::Nothing;
};

LPARAM as_param(Enumeration& s) { return reinterpret_cast<LPARAM>(&s); }
Enumeration& from_param(LPARAM lp) { return *reinterpret_cast<Enumeration*>(lp); }

// The thread is the return value and the process the out parameter of one call, and both stay 0 if
// the window has gone by then.
HostWindowInfo window_info(HWND window, std::u16string cls, std::u16string title) {
    HostWindowInfo info;
    DWORD process = 0;
    info.Handle = handle(window);
    info.Class = std::move(cls);
    info.Title = std::move(title);
    info.ThreadID = GetWindowThreadProcessId(window, &process);
    info.ProcessID = process;
    return info;
}

// A top-level window whose half-width title matches the text window's pattern.
BOOL CALLBACK text_window_probe(HWND window, LPARAM lp) {
    Enumeration& s = from_param(lp);
    // No exception may cross the system's enumeration frames, so whatever is thrown here becomes
    // the state Failed.
    try {
        std::u16string title;
        if (!read_window_text(window, title) || title.empty()) return TRUE;
        if (!is_text_window_title(title)) return TRUE;
        std::u16string cls;
        if (!read_class_name(window, cls)) return TRUE;
        // Written only after title and class were both read, so a window passed over leaves w.Text
        // as it was.
        s.windows->Text = window_info(window, std::move(cls), std::move(title));
        s.windows->TextWindowIsUnicode = IsWindowUnicode(window) != FALSE;
        s.state = Search::Found;
    } catch (...) {
        s.state = Search::Failed;
    }
    // FALSE stops the enumeration after a match and after a failure alike; only the state tells
    // them apart.
    return FALSE;
}

// The command-line and history windows among the text window's descendants.
BOOL CALLBACK command_window_probe(HWND window, LPARAM lp) {
    Enumeration& s = from_param(lp);
    try {
        std::u16string text;
        if (!read_window_text(window, text) || text.empty()) return TRUE;
        HostWindows& w = *s.windows;
        if (text == kCommandWindowText) {
            w.Command = window_info(window, u"", std::move(text));
            // The two windows may come in either order. If the command line comes first,
            // History.Handle is still 0 and the search goes on; the history window then finds
            // Command.Handle set and ends it. Both handles must therefore be 0 at the start, or an
            // old one would end the search early.
            if (w.History.Handle == 0) return TRUE;
        } else if (text == kHistoryWindowText) {
            w.History = window_info(window, u"", std::move(text));
            if (w.Command.Handle == 0) return TRUE;
        } else {
            return TRUE;
        }
        s.state = Search::Found;
    } catch (...) {
        s.state = Search::Failed;
    }
    return FALSE;
}

// A descendant of class "MDIClient".
BOOL CALLBACK mdi_client_probe(HWND window, LPARAM lp) {
    Enumeration& s = from_param(lp);
    try {
        std::u16string cls;
        if (!read_class_name(window, cls) || cls != kMdiClientClass) return TRUE;
        s.state = Search::Found;
    } catch (...) {
        s.state = Search::Failed;
    }
    return FALSE;
}

// A top-level window of the text window's thread with an MDI client and a title.
BOOL CALLBACK main_window_probe(HWND window, LPARAM lp) {
    Enumeration& s = from_param(lp);
    try {
        // The inner search has a state of its own, so finding an MDI client does not yet mark the
        // outer search as Found.
        Enumeration mdi{s.windows};
        EnumChildWindows(window, mdi_client_probe, as_param(mdi));
        // Has to be passed on here: the next test looks only for Nothing, so a failure would
        // otherwise count as a client found.
        if (mdi.state == Search::Failed) {
            s.state = Search::Failed;
            return FALSE;
        }
        if (mdi.state == Search::Nothing) return TRUE;
        std::u16string title, cls;
        if (!read_window_text(window, title) || title.empty()) return TRUE;
        if (!read_class_name(window, cls)) return TRUE;
        s.windows->Main = window_info(window, std::move(cls), std::move(title));
        s.state = Search::Found;
    } catch (...) {
        s.state = Search::Failed;
    }
    return FALSE;
}

struct TitleVisit {
    const std::function<bool(uintptr_t, const std::u16string&)>* visit;
    std::exception_ptr failure;
};

BOOL CALLBACK title_probe(HWND window, LPARAM lp) {
    auto& v = *reinterpret_cast<TitleVisit*>(lp);
    try {
        return (*v.visit)(handle(window), read_window_text_limited(window, kTitleBuffer)) ? TRUE : FALSE;
    } catch (...) {
        // Kept until EnumWindows has returned; visit_top_level_titles then throws it again on its
        // own stack.
        v.failure = std::current_exception();
        return FALSE;
    }
}

}  // namespace

uint32_t foreground_thread() {
    const HWND front = GetForegroundWindow();
    return front ? GetWindowThreadProcessId(front, nullptr) : 0;
}

Search find_text_window(uint32_t thread, HostWindows& w) {
    Enumeration s{&w};
    // A result of 0 from foreground_thread, passed on unchanged, searches the whole desktop.
    if (thread != 0) EnumThreadWindows(thread, text_window_probe, as_param(s));
    else EnumWindows(text_window_probe, as_param(s));
    return s.state;
}

Search find_command_windows(HostWindows& w) {
    Enumeration s{&w};
    // w.Text must be filled first, since a null parent makes this call walk the top-level windows
    // instead. A result of Nothing can still leave one of the two windows stored.
    EnumChildWindows(hwnd(w.Text.Handle), command_window_probe, as_param(s));
    return s.state;
}

Search find_main_window(HostWindows& w) {
    Enumeration s{&w};
    EnumThreadWindows(w.Text.ThreadID, main_window_probe, as_param(s));
    return s.state;
}

bool is_window(uintptr_t window) { return window != 0 && IsWindow(hwnd(window)) != FALSE; }

bool is_iconic(uintptr_t window) { return IsIconic(hwnd(window)) != FALSE; }

void open_icon(uintptr_t window) { OpenIcon(hwnd(window)); }

uintptr_t foreground_window() { return handle(GetForegroundWindow()); }

void set_foreground_window(uintptr_t window) { SetForegroundWindow(hwnd(window)); }

uint32_t window_thread(uintptr_t window) { return GetWindowThreadProcessId(hwnd(window), nullptr); }

bool attach_input(uint32_t from, uint32_t to, bool attach) {
    return AttachThreadInput(from, to, attach ? TRUE : FALSE) != FALSE;
}

bool foreground_lock_timeout(uint32_t& ms) {
    // Read into a local, so that ms keeps its old value when the call fails.
    DWORD value = 0;
    if (!SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &value, 0)) return false;
    ms = value;
    return true;
}

void set_foreground_lock_timeout(uint32_t ms) {
    // Unlike the reading call, this one takes the number itself in the pointer parameter, not its
    // address. The last 0 keeps the change out of the user profile and sends no broadcast.
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<PVOID>(static_cast<uintptr_t>(ms)), 0);
}

void show_window_async(uintptr_t window, int32_t show_command) { ShowWindowAsync(hwnd(window), show_command); }

void visit_top_level_titles(const std::function<bool(uintptr_t, const std::u16string&)>& visit) {
    TitleVisit v{&visit, nullptr};
    EnumWindows(title_probe, reinterpret_cast<LPARAM>(&v));
    if (v.failure) std::rethrow_exception(v.failure);
}

uintptr_t find_window_titled(const std::u16string& title) {
    // The converted title is a temporary that lives until the whole expression ends, so its
    // pointer is valid during the call.
    return handle(FindWindowA(nullptr, to_ansi(title).c_str()));
}

}  // namespace tav::window_link
