/*
 * Keeps a dialog window entirely in memory, so the builder can be tested without a real one. The
 * builder's calls read and change records in a map keyed by control id, and tests look at those
 * records directly. The factory defined here hands the builder this window, and the test reaches
 * it through the static pointer the constructor sets. Simulated user actions change the record
 * first and notify the sink afterwards, so a handler that reads the control sees the new state.
 * Drawing is only collected, either on a control or, for target 0, on the scratch record.
 */
#include "fake_window.h"

#include <stdexcept>

namespace tav::dialogs {

// The caller owns the window, and the sink is held by reference, so it must outlive the window.
std::unique_ptr<BuilderWindow> create_builder_window(BuilderSink& sink) {
    return std::make_unique<testing::FakeWindow>(sink);
}

}  // namespace tav::dialogs

namespace tav::testing {

using dialogs::Kind;
using dialogs::Notify;
using dialogs::Prop;

// Does not own the window: use it only while the most recently created one is alive.
FakeWindow* FakeWindow::last = nullptr;

FakeWindow::FakeWindow(dialogs::BuilderSink& s) : sink(s) {
    // These ids must agree with panel0(), ok_button() and cancel_button(). Created controls count
    // up from 100 and so never collide with them.
    controls[10].kind = Kind::Group;
    controls[1].kind = Kind::Button;
    controls[1].text = u"OK";
    controls[2].kind = Kind::Button;
    controls[2].text = u"キャンセル";
    last = this;
}

int FakeWindow::create_control(Kind kind, int panel) {
    // The three built-in controls and all panels count towards the limit, so max_controls = 4
    // allows one more creation. The throw comes before anything is changed.
    if (static_cast<int>(controls.size()) >= max_controls) throw std::runtime_error("no more windows");
    const int id = next_id_++;
    controls[id].kind = kind;
    controls[id].panel = panel;
    return id;
}

int FakeWindow::create_panel() { return create_control(Kind::Group, 0); }

// Returns an index into lines, not a control id. The right end stays 0 until set_line_end is
// called.
int FakeWindow::create_line(int panel, int32_t y, bool light) {
    lines.push_back({panel, y, 0, light});
    return static_cast<int>(lines.size()) - 1;
}

// An unknown id throws std::out_of_range, here and wherever at() is used. For drop and combo boxes
// the requested height is dropped, so get_bounds reports combo_h.
void FakeWindow::set_bounds(int id, int32_t l, int32_t t, int32_t w, int32_t h) {
    FakeControl& c = controls.at(id);
    c.left = l, c.top = t, c.width = w;
    // Combo boxes keep the height of their font.
    c.height = (c.kind == Kind::Drop || c.kind == Kind::Combo) ? combo_h : h;
}

void FakeWindow::get_bounds(int id, int32_t& l, int32_t& t, int32_t& w, int32_t& h) {
    const FakeControl& c = controls.at(id);
    l = c.left, t = c.top, w = c.width, h = c.height;
}

bool FakeWindow::set(int id, Prop prop, const Value& v, int32_t item) {
    FakeControl& c = controls.at(id);
    const bool items = c.kind == Kind::Drop || c.kind == Kind::Combo || c.kind == Kind::List;
    switch (prop) {
    case Prop::Text:
        // These kinds have no free text: setting it selects the first item that matches exactly.
        // Without a match the selection stays and the call returns false.
        if (c.kind == Kind::Drop || c.kind == Kind::List) {
            for (size_t i = 0; i < c.items.size(); ++i)
                if (c.items[i] == v.raw_text()) {
                    c.selected = static_cast<int32_t>(i);
                    return true;
                }
            return false;
        }
        c.text = v.raw_text();
        return true;
    case Prop::Caption: c.text = v.raw_text(); return true;
    case Prop::Value:
        // Radio buttons exclude each other per panel. The whole panel is cleared first, this
        // button included, and the next statement then sets it.
        if (c.kind == Kind::Radio && v.raw_bool())
            for (auto& kv : controls)
                if (kv.second.kind == Kind::Radio && kv.second.panel == c.panel) kv.second.check = 0;
        // A check box keeps the number itself, so values other than 0 and 1 survive; other kinds
        // are reduced to 0 or 1.
        c.check = c.kind == Kind::Check ? static_cast<int32_t>(v.raw_int()) : (v.raw_bool() ? 1 : 0);
        return true;
    case Prop::ListIndex: {
        const int32_t i = static_cast<int32_t>(v.raw_int());
        // -1 is valid and means no selection.
        if (i < -1 || i >= static_cast<int32_t>(c.items.size())) return false;
        c.selected = i;
        if (c.kind == Kind::Combo) c.text = i >= 0 ? c.items[static_cast<size_t>(i)] : u"";
        return true;
    }
    case Prop::Enabled: c.enabled = v.raw_bool(); return true;
    case Prop::Visible: c.visible = v.raw_bool(); return true;
    case Prop::BackColor: c.back = static_cast<uint32_t>(v.raw_int()); return true;
    case Prop::TabIndex: c.tab_index = static_cast<int32_t>(v.raw_int()); return true;
    case Prop::ListItem:
        if (item < 0 || item >= static_cast<int32_t>(c.items.size())) return false;
        c.items[static_cast<size_t>(item)] = v.raw_text();
        return true;
    case Prop::ItemData:
        if (!items || item < 0 || item >= static_cast<int32_t>(c.data.size())) return false;
        c.data[static_cast<size_t>(item)] = static_cast<int32_t>(v.raw_int());
        return true;
    // Other properties are accepted but not stored, and get() returns false for them.
    default: return true;
    }
}

bool FakeWindow::get(int id, Prop prop, Value& v, int32_t item) {
    const FakeControl& c = controls.at(id);
    switch (prop) {
    case Prop::Text:
        if (c.kind == Kind::Drop || c.kind == Kind::List)
            v = Value::text(c.selected >= 0 ? c.items[static_cast<size_t>(c.selected)] : u"");
        else
            v = Value::text(c.text);
        return true;
    case Prop::Caption: v = Value::text(c.text); return true;
    case Prop::Value:
        // Check boxes answer with a number, the other kinds with a boolean, mirroring how set()
        // stores them.
        if (c.kind == Kind::Check) v = Value::int16(static_cast<int16_t>(c.check));
        else v = Value::boolean(c.check != 0);
        return true;
    case Prop::ListIndex: v = Value::int16(static_cast<int16_t>(c.selected)); return true;
    case Prop::ListCount: v = Value::int16(static_cast<int16_t>(c.items.size())); return true;
    case Prop::ListItem:
        if (item < 0 || item >= static_cast<int32_t>(c.items.size())) return false;
        v = Value::text(c.items[static_cast<size_t>(item)]);
        return true;
    case Prop::ItemData:
        if (item < 0 || item >= static_cast<int32_t>(c.data.size())) return false;
        v = Value::int32(c.data[static_cast<size_t>(item)]);
        return true;
    case Prop::Enabled: v = Value::boolean(c.enabled); return true;
    case Prop::Visible: v = Value::boolean(c.visible); return true;
    default: return false;
    }
}

// Items and their data are emptied together; a combo box keeps its typed text.
bool FakeWindow::clear_items(int id) {
    FakeControl& c = controls.at(id);
    c.items.clear();
    c.data.clear();
    c.selected = -1;
    return true;
}

// A negative index appends, as does one equal to the count; a larger one is refused. The matching
// data entry starts at 0, keeping both vectors the same length.
bool FakeWindow::add_item(int id, const std::u16string& text, int32_t index) {
    FakeControl& c = controls.at(id);
    if (index > static_cast<int32_t>(c.items.size())) return false;
    const size_t at = index < 0 ? c.items.size() : static_cast<size_t>(index);
    c.items.insert(c.items.begin() + static_cast<std::ptrdiff_t>(at), text);
    c.data.insert(c.data.begin() + static_cast<std::ptrdiff_t>(at), 0);
    return true;
}

bool FakeWindow::remove_item(int id, int32_t index) {
    FakeControl& c = controls.at(id);
    if (index < 0 || index >= static_cast<int32_t>(c.items.size())) return false;
    c.items.erase(c.items.begin() + index);
    c.data.erase(c.data.begin() + index);
    return true;
}

bool FakeWindow::set_focus(int id) {
    const FakeControl& c = controls.at(id);
    // A refused request leaves the focus where it was.
    if (!c.visible || !c.enabled) return false;
    focus = id;
    return true;
}

void FakeWindow::target_size(int target, int32_t& w, int32_t& h) {
    const FakeControl& c = target ? controls.at(target) : scratch;
    w = c.width;
    h = c.height;
}

void FakeWindow::draw(int target, const std::vector<dialogs::Primitive>& p) {
    FakeControl& c = target ? controls.at(target) : scratch;
    // Drawings add up over several calls until the picture is cleared.
    c.drawn.insert(c.drawn.end(), p.begin(), p.end());
}

// Gives the scratch record the button's size and background. It has to come before drawing to
// target 0, whose size is otherwise 0 x 0.
void FakeWindow::prepare_scratch(int button) {
    const FakeControl& b = controls.at(button);
    scratch.width = b.width;
    scratch.height = b.height;
    scratch.back = b.back;
    scratch.drawn.clear();
}

bool FakeWindow::set_topmost(bool t) {
    // Refused calls count too. With topmost_failures = 2, the third set_topmost(true) succeeds and
    // topmost_calls is 3; set_topmost(false) never uses up a failure.
    ++topmost_calls;
    if (t && topmost_failures > 0) {
        --topmost_failures;
        return false;
    }
    topmost = t;
    return true;
}

void FakeWindow::user_type(int id, const std::u16string& text) {
    controls.at(id).text = text;
    sink.on_notify(id, Notify::Change);
}

void FakeWindow::user_click(int id) {
    FakeControl& c = controls.at(id);
    // Any state other than 1, a third state included, goes to 1.
    if (c.kind == Kind::Check) c.check = c.check == 1 ? 0 : 1;
    if (c.kind == Kind::Radio) {
        for (auto& kv : controls)
            if (kv.second.kind == Kind::Radio && kv.second.panel == c.panel) kv.second.check = 0;
        c.check = 1;
    }
    sink.on_notify(id, Notify::Click);
}

void FakeWindow::user_choose(int id, int32_t index) {
    FakeControl& c = controls.at(id);
    c.selected = index;
    // A combo box copies the chosen item into its text, as setting ListIndex does. The sink gets
    // Click, not Change.
    if (c.kind == Kind::Combo) c.text = c.items.at(static_cast<size_t>(index));
    sink.on_notify(id, Notify::Click);
}

}  // namespace tav::testing
