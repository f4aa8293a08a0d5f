// Finding the CAD application's four windows, and the connection check.
#include "automation/body.h"
#include "host/discovery.h"
#include "host/window_link.h"

namespace tav {
namespace {

// Codes for what an enumeration left: a failure inside it, or (when required) nothing found.
void check_search(window_link::Search s, bool required) {
    if (s == window_link::Search::Failed) throw OperationFailure{kErrSearchFailed, {}};
    if (required && s == window_link::Search::Nothing) throw OperationFailure{kErrNoHost, {}};
}

}  // namespace

bool Body::Connect(bool Activate) {
    HostWindows& w = state().windows;
    try {
        ClearHostWindows();
        state().AcadVersion = 0;

        // The text window: the foreground application's first, then the whole desktop.
        window_link::Search text = window_link::Search::Nothing;
        if (const uint32_t foreground = window_link::foreground_thread()) {
            text = window_link::find_text_window(foreground, w);
            check_search(text, false);
        }
        if (text == window_link::Search::Nothing) check_search(window_link::find_text_window(0, w), true);

        // A missing command-line or history window is caught by the alive check below.
        check_search(window_link::find_command_windows(w), false);
        check_search(window_link::find_main_window(w), true);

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
        if (!window_link::is_window(info->Handle)) return false;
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
