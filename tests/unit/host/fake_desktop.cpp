/*
 * Implements the window_link functions on top of one FakeDesktop, so that host code linked against
 * them runs without real windows. The free functions carry no context, so they reach the desktop
 * through a single registered instance, which must exist before any of them needs it. Calls that
 * change system state are written to its log, and tests compare that log to check order.
 */
#include "fake_desktop.h"

#include <stdexcept>

#include "host/window_link.h"

namespace tav::testing {
namespace {

// Set by the constructor and cleared by the destructor; it does not own the object.
FakeDesktop* g_current = nullptr;

}  // namespace

FakeDesktop::FakeDesktop() {
    // A throwing constructor never gets its destructor run, so a rejected second desktop leaves
    // the first one registered.
    if (g_current) throw std::logic_error("one FakeDesktop at a time");
    g_current = this;
}

FakeDesktop::~FakeDesktop() { g_current = nullptr; }

FakeDesktop& FakeDesktop::current() {
    if (!g_current) throw std::logic_error("no FakeDesktop installed");
    return *g_current;
}

// The pointer leads into the vector, so adding or removing windows can invalidate it. Null means
// an unknown handle.
FakeDesktop::Window* FakeDesktop::find(uintptr_t handle) {
    for (Window& w : windows)
        if (w.handle == handle) return &w;
    return nullptr;
}

void FakeDesktop::remove(uintptr_t handle) {
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i].handle == handle) windows.erase(windows.begin() + static_cast<long>(i));
}

}  // namespace tav::testing

namespace tav::window_link {

using testing::FakeDesktop;

// Gives 0 when nothing is in front or the foreground handle is not on the list.
uint32_t foreground_thread() {
    FakeDesktop& d = FakeDesktop::current();
    const FakeDesktop::Window* w = d.find(d.foreground);
    return w ? w->thread : 0;
}

// No CAD application on this desktop.
Search find_text_window(uint32_t, HostWindows&) { return Search::Nothing; }
Search find_command_windows(HostWindows&) { return Search::Nothing; }
Search find_main_window(HostWindows&) { return Search::Nothing; }

bool is_window(uintptr_t window) { return FakeDesktop::current().find(window) != nullptr; }

bool is_iconic(uintptr_t window) {
    const FakeDesktop::Window* w = FakeDesktop::current().find(window);
    return w && w->iconic;
}

void open_icon(uintptr_t window) {
    FakeDesktop& d = FakeDesktop::current();
    d.calls.push_back("open");
    if (FakeDesktop::Window* w = d.find(window)) w->iconic = false;
}

uintptr_t foreground_window() { return FakeDesktop::current().foreground; }

// The request is counted and logged before the outcome is decided, so refused attempts show up
// too.
void set_foreground_window(uintptr_t window) {
    FakeDesktop& d = FakeDesktop::current();
    ++d.foreground_requests;
    d.calls.push_back("front " + std::to_string(window));
    // A negative count refuses for good and is never used up. With 3, three calls count down to 0
    // and the fourth is granted.
    if (d.refusals < 0) return;
    if (d.refusals > 0) {
        --d.refusals;
        return;
    }
    if (d.find(window)) d.foreground = window;
}

uint32_t window_thread(uintptr_t window) {
    const FakeDesktop::Window* w = FakeDesktop::current().find(window);
    return w ? w->thread : 0;
}

bool attach_input(uint32_t from, uint32_t to, bool attach) {
    FakeDesktop& d = FakeDesktop::current();
    d.calls.push_back((attach ? "attach " : "detach ") + std::to_string(from) + " " + std::to_string(to));
    // The foreground is lost only on detaching, after the log entry is made.
    if (!attach && d.detach_clears_foreground) d.foreground = 0;
    return true;
}

bool foreground_lock_timeout(uint32_t& ms) {
    FakeDesktop& d = FakeDesktop::current();
    // On failure the caller's variable stays untouched.
    if (!d.lock_readable) return false;
    ms = d.lock_timeout;
    return true;
}

void set_foreground_lock_timeout(uint32_t ms) {
    FakeDesktop& d = FakeDesktop::current();
    d.calls.push_back("lock " + std::to_string(ms));
    d.lock_timeout = ms;
}

void show_window_async(uintptr_t window, int32_t show_command) {
    FakeDesktop::current().calls.push_back("show " + std::to_string(window) + " " + std::to_string(show_command));
}

void visit_top_level_titles(const std::function<bool(uintptr_t, const std::u16string&)>& visit) {
    FakeDesktop& d = FakeDesktop::current();
    // Counts once per pass, even if the visitor stops at the first window.
    ++d.title_searches;
    // The visitor may change the window list, so the loop walks a copy.
    const std::vector<FakeDesktop::Window> snapshot = d.windows;
    for (const FakeDesktop::Window& w : snapshot)
        if (!visit(w.handle, w.title.substr(0, 127))) return;
}

// Needs the whole title, unlike the visitor, which gets at most 127 characters; it is not counted
// as a title search.
uintptr_t find_window_titled(const std::u16string& title) {
    for (const FakeDesktop::Window& w : FakeDesktop::current().windows)
        if (w.title == title) return w.handle;
    return 0;
}

}  // namespace tav::window_link
