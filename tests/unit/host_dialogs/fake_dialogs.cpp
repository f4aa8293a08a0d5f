/*
 * Stands in for the dialog_link functions with dialogs and controls held in memory. Sent, posted
 * and text-reading calls are packed into a Traffic record and go through FakeDialogs::answer,
 * which logs the record, applies its effect to the control and returns the reply, or nothing when
 * there is none. Lookups and state queries read the same records directly. One FakeDialogs must be
 * alive while these functions are used, and its switches script failures such as a frozen
 * receiver.
 */
#include "fake_dialogs.h"

#include <stdexcept>

#include "automation/body.h"
#include "core/text.h"
#include "fake_host.h"
#include "operations/host_dialog_link.h"
#include "platform/platform.h"

namespace tav::testing {
namespace {

// Points to the living instance without owning it; the link functions have no other way to find
// it.
FakeDialogs* g_current = nullptr;

namespace link = dialog_link;

bool is_list(ControlKind k) { return k == ControlKind::List; }
bool is_combo(ControlKind k) { return k == ControlKind::DropList || k == ControlKind::DropDown; }

// Item lookups compare without regard to letter case, as the system's controls do.
int32_t find_item(const FakeControl& c, const std::u16string& text, bool prefix) {
    // Returns the first match in list order, or -1. With the items "Beam" and "Beam2", "BEAM2"
    // finds index 1, while the prefix "bea" finds index 0.
    const std::u16string key = to_upper(text);
    for (size_t i = 0; i < c.items.size(); ++i) {
        const std::u16string item = to_upper(c.items[i]);
        if (prefix ? starts_with(item, key) : item == key) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

FakeDialogs::FakeDialogs() {
    // Throwing here keeps the first instance registered, because the destructor does not run for
    // an object whose constructor failed.
    if (g_current) throw std::logic_error("one FakeDialogs at a time");
    g_current = this;
}

FakeDialogs::~FakeDialogs() { g_current = nullptr; }

FakeDialogs& FakeDialogs::current() {
    if (!g_current) throw std::logic_error("no FakeDialogs installed");
    return *g_current;
}

uintptr_t FakeDialogs::add_window(const std::u16string& title, uint32_t process_id) {
    FakeWindow w;
    // Windows and controls share one counter that only grows, so a handle is never given out
    // twice. From 0x1000, a window gets 0x1100, its first two controls 0x1101 and 0x1102, and the
    // next window 0x1202.
    w.handle = next_handle_ += 0x100;
    w.title = title;
    w.process_id = process_id;
    windows.push_back(w);
    return w.handle;
}

// The dialog must already have been added. The returned reference is to the stored control, so a
// test can adjust it further.
FakeControl& FakeDialogs::add(uintptr_t dialog, int32_t id, ControlKind kind, std::vector<std::u16string> items) {
    FakeControl c;
    c.id = id;
    c.handle = ++next_handle_;
    c.dialog = dialog;
    c.kind = kind;
    c.items = std::move(items);
    window(dialog)->controls[id] = c.handle;
    return controls[c.handle] = c;
}

FakeWindow* FakeDialogs::window(uintptr_t handle) {
    for (FakeWindow& w : windows)
        if (w.handle == handle) return &w;
    return nullptr;
}

// The dialog must exist; an unknown id throws from at().
FakeControl& FakeDialogs::control(uintptr_t dialog, int32_t id) { return controls.at(window(dialog)->controls.at(id)); }

FakeControl* FakeDialogs::control_by_handle(uintptr_t handle) {
    auto it = controls.find(handle);
    return it == controls.end() ? nullptr : &it->second;
}

// Closing only marks the records. They stay in place so that later calls on the old handles fail
// as for a vanished window, and traffic_of can still assign earlier messages to the dialog.
void FakeDialogs::close(uintptr_t dialog) {
    FakeWindow* w = window(dialog);
    w->exists = false;
    for (auto& [id, h] : w->controls) controls[h].exists = false;
}

std::vector<Traffic> FakeDialogs::traffic_of(uintptr_t dialog) const {
    std::vector<Traffic> out;
    for (const Traffic& t : traffic) {
        auto c = controls.find(t.window);
        // Messages to the dialog itself count as well as those to its controls.
        if (t.window == dialog || (c != controls.end() && c->second.dialog == dialog)) out.push_back(t);
    }
    return out;
}

std::optional<intptr_t> FakeDialogs::answer(Traffic t) {
    t.at = platform::clock().tick_count();
    // Logged before any failure is decided, so messages that got no answer appear in the traffic
    // too.
    traffic.push_back(t);
    // Posting does not wait for the receiver, so a posted message is neither thrown on nor held up
    // by a frozen one.
    if (!t.posted) {
        if (throw_on_send) throw std::runtime_error("send failed");
        if (frozen) {
            // A frozen receiver uses up the sender's whole time limit: a bound of 500 sleeps 500
            // ms and then gives no answer. A negative bound returns without sleeping.
            if (t.bound >= 0) platform::clock().sleep(static_cast<uint32_t>(t.bound));
            return std::nullopt;
        }
    }
    intptr_t result = 0;
    if (FakeControl* c = control_by_handle(t.window)) {
        if (!c->exists) return std::nullopt;
        switch (t.message) {
        case link::kButtonClick:
            if (c->kind == ControlKind::Check) c->check = c->check ? 0 : 1;
            if (c->kind == ControlKind::Radio) {
                // All radio buttons of the dialog form one group. The loop clears the clicked one
                // as well, so it has to be set afterwards.
                for (auto& [id, h] : window(c->dialog)->controls)
                    if (controls[h].kind == ControlKind::Radio) controls[h].check = 0;
                c->check = 1;
            }
            break;
        case link::kButtonSetCheck:
            // With check_sticks on, the message is answered as usual but the check mark keeps its
            // old state.
            if (!check_sticks) c->check = static_cast<int32_t>(t.wparam);
            break;
        case link::kButtonGetCheck: result = c->check; break;
        case link::kSetText:
            if (c->kind == ControlKind::Edit || c->kind == ControlKind::DropDown || c->kind == ControlKind::Static) {
                c->text = t.text;
                result = 1;
            } else {
                result = -1;
            }
            break;
        case link::kGetTextLength: result = static_cast<intptr_t>(c->text.size()); break;
        // A count message meant for the other kind of control is answered with 0, not with a
        // failure.
        case link::kComboGetCount: result = is_combo(c->kind) ? static_cast<intptr_t>(c->items.size()) : 0; break;
        case link::kListGetCount: result = is_list(c->kind) ? static_cast<intptr_t>(c->items.size()) : 0; break;
        case link::kComboFindStringExact:
        case link::kListFindStringExact: result = find_item(*c, t.text, false); break;
        case link::kComboSelectString:
        case link::kListSelectString:
            // Selecting accepts a prefix, whereas the exact find above needs the whole item.
            // Without a match the old selection stays.
            result = find_item(*c, t.text, true);
            if (result >= 0) c->selected = static_cast<int32_t>(result);
            break;
        case link::kComboSetCurSel:
        case link::kListSetCurSel:
            // The index is unsigned, so a -1 passed by the caller arrives as a huge value and
            // takes the other branch, which clears the selection and answers -1. With three items,
            // 2 is the last index that selects.
            if (t.wparam < c->items.size()) {
                c->selected = static_cast<int32_t>(t.wparam);
                result = c->selected;
            } else {
                c->selected = -1;
                result = -1;
            }
            break;
        default: break;
        }
    } else if (FakeWindow* w = window(t.window)) {
        if (!w->exists) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Runs after the effect, so the hook sees the new state and may close the dialog. The result
    // is already fixed by then, and unanswered messages never get here.
    if (on_message) on_message(t);
    return result;
}

}  // namespace tav::testing

namespace tav::dialog_link {

using testing::FakeDialogs;
using testing::Traffic;

// Title and process must both match exactly, and closed windows are passed over. Every call is
// counted, found or not.
uintptr_t find_top_window(const std::u16string& title, uint32_t process_id) {
    FakeDialogs& d = FakeDialogs::current();
    ++d.searches;
    for (const auto& w : d.windows)
        if (w.exists && w.title == title && w.process_id == process_id) return w.handle;
    return 0;
}

uintptr_t dialog_item(uintptr_t dialog, int32_t id) {
    FakeDialogs& d = FakeDialogs::current();
    testing::FakeWindow* w = d.window(dialog);
    if (!w || !w->exists) return 0;
    auto it = w->controls.find(id);
    return it == w->controls.end() ? 0 : it->second;
}

bool is_window(uintptr_t window) {
    FakeDialogs& d = FakeDialogs::current();
    // Handles in this range belong to the fake host's own windows, which are not in these lists;
    // they all disappear together.
    if (window >= testing::FakeHost::kMain && window <= testing::FakeHost::kHistory) return !d.host_gone;
    if (testing::FakeControl* c = d.control_by_handle(window)) return c->exists;
    testing::FakeWindow* w = d.window(window);
    return w && w->exists;
}

bool is_enabled(uintptr_t window) {
    testing::FakeControl* c = FakeDialogs::current().control_by_handle(window);
    // Only controls can be enabled here; a dialog's own handle gives false.
    return c && c->enabled;
}

bool is_visible(uintptr_t window) {
    testing::FakeControl* c = FakeDialogs::current().control_by_handle(window);
    return c && c->visible && c->exists;
}

uint32_t window_style(uintptr_t window) {
    testing::FakeControl* c = FakeDialogs::current().control_by_handle(window);
    if (!c) return 0;
    // A visible, enabled control gives 0x50000000; a hidden, disabled one gives 0x40000000 with
    // kStyleDisabled added.
    return (c->visible ? 0x10000000u : 0u) | (c->enabled ? 0u : kStyleDisabled) | 0x40000000u;
}

std::optional<intptr_t> send(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam, int32_t bound_ms) {
    Traffic t;
    t.window = window;
    t.message = message;
    t.wparam = wparam;
    t.lparam = lparam;
    t.bound = bound_ms;
    return FakeDialogs::current().answer(t);
}

std::optional<intptr_t> send_text(uintptr_t window, uint32_t message, uintptr_t wparam, const std::u16string& text,
                                  int32_t bound_ms) {
    Traffic t;
    t.window = window;
    t.message = message;
    t.wparam = wparam;
    // The log keeps its own copy of the text, so it can be checked after the caller's string is
    // gone.
    t.text = text;
    t.bound = bound_ms;
    return FakeDialogs::current().answer(t);
}

std::optional<std::u16string> read_text(uintptr_t window, int32_t bound_ms) {
    FakeDialogs& d = FakeDialogs::current();
    Traffic t;
    t.window = window;
    t.message = kGetText;
    t.bound = bound_ms;
    // The reply only tells whether the window answered. The text is taken from the control
    // afterwards, so it includes changes made by on_message.
    if (!d.answer(t)) return std::nullopt;
    testing::FakeControl* c = d.control_by_handle(window);
    return c ? c->text : std::u16string();
}

// Nothing is brought to the front: the request is noted and the scripted outcome returned.
bool activate(Body&, uintptr_t dialog, int32_t) {
    FakeDialogs& d = FakeDialogs::current();
    d.activated.push_back(dialog);
    return d.activation_succeeds;
}

bool post(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    Traffic t;
    t.window = window;
    t.message = message;
    t.wparam = wparam;
    t.lparam = lparam;
    t.posted = true;
    // False means the target is unknown or closed; a frozen receiver still accepts the message.
    return FakeDialogs::current().answer(t).has_value();
}

}  // namespace tav::dialog_link
