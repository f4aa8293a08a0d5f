// The stored host windows and the connection check.
#include <windows.h>

#include "automation/body.h"

namespace tav {

bool Body::HostWindowsAlive() {
    const HostWindows& w = state().windows;
    for (const HostWindowInfo* info : {&w.Main, &w.Text, &w.Command, &w.History})
        if (!info->Handle || !IsWindow(reinterpret_cast<HWND>(info->Handle))) return false;
    return true;
}

void Body::ClearHostWindows() {
    HostWindows& w = state().windows;
    w.Main = {};
    w.Text = {};
    w.Command = {};
    w.History = {};
}

bool Body::CheckConnection(bool Activate) {
    if (HostWindowsAlive()) return true;
    return Connect(Activate);
}

void Body::require_connection(bool activate) {
    if (!CheckConnection(activate)) throw InnerFailure{};
}

}  // namespace tav
