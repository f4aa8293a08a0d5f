/*
 * Builds and runs a script-driven dialog: controls are created one after another through a
 * BuilderWindow, placed by a running layout in twips and looked up later by name. AddControl and
 * NewGroup append entries to list_, whose first two slots hold the standard buttons, so indexes
 * start at -2. User actions arrive through on_notify, on_key and on_close_box and become
 * DialogEvents kept with the ThreadState; assignments made by the script can raise such events
 * too, through assign and record. The first Show fixes the final geometry, so controls and groups
 * have to be added before it. Unload detaches from the host and destroys the window, or postpones
 * that until the outermost window callback returns.
 */
#include "dialogs/builder.h"

#include <algorithm>

#include "core/number_text.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "dialogs/event_buffer.h"
#include "platform/platform.h"

namespace tav::dialogs {
namespace {

// Positions are computed in twips and turned into pixels just before a window call. At 15 twips
// per pixel this margin is 180 / 15 = 12 pixels, and the standard button width is 1455 / 15 = 97.
constexpr int32_t kPanelLeft = 180;  // twips: the outer margin
constexpr int32_t kPanelTop = 180;
constexpr int32_t kStandardButtonWidth = 1455;
// The high bit marks a Windows system colour index instead of an RGB value. Cast to int32_t, as
// set_enabled does, both constants become negative numbers.
constexpr uint32_t kSystemWindowColor = 0x80000005;
constexpr uint32_t kSystemButtonFace = 0x8000000F;
constexpr int kTopmostAttempts = 10;
constexpr uint32_t kTopmostRetry = 100;
constexpr int32_t kUnloadActivateTimeout = 1000;
constexpr char16_t kEscapeText[] = u"^C^CEscapeByButton^C";
constexpr char16_t kTitle[] = u"Tavolin";

// Turns a kind into the subscript of the per-kind arrays (template_height_, next_element_, the
// prefixes), which therefore depend on the order of the Kind enumerators.
size_t slot(Kind k) { return static_cast<size_t>(k); }

// Raised by CallMethod, which lets errors through to its caller, whereas SetProperty swallows
// them.
[[noreturn]] void throw_not_supported() {
    throw ScriptError(438, "オブジェクトでサポートされていないプロパティまたはメソッドです。");
}
[[noreturn]] void throw_argument_not_optional() { throw ScriptError(449, "引数は省略できません。"); }

bool has_items(Kind k) { return k == Kind::Drop || k == Kind::Combo || k == Kind::List; }
// The kinds whose background colour set_enabled changes together with the enabled state. Check
// boxes and option buttons are not among them.
bool input_kind(Kind k) {
    return k == Kind::Text || k == Kind::MText || k == Kind::Combo || k == Kind::Drop || k == Kind::List;
}

// The value that a property takes, converted from what the script gave; false when the
// conversion fails (the assignment is then skipped).
bool convert(Kind kind, Prop prop, const Value& v, Value& out) {
    // The conversion functions report a bad value by throwing. Catching here turns that into a
    // plain false, so assign can skip the value without an exception reaching its caller.
    try {
        switch (prop) {
        case Prop::Text: case Prop::Caption: case Prop::ToolTipText: case Prop::ListItem:
            out = Value::text(to_text(v));
            return true;
        case Prop::Value:
            if (kind == Kind::Check) {
                // A check box has the three states 0, 1 and 2. Rounding comes before the range
                // test: 2.5 rounds to the even 2 and is accepted, 2.6 becomes 3 and is refused.
                const int32_t x = to_int32(v);
                if (x < 0 || x > 2) return false;
                out = Value::int16(static_cast<int16_t>(x));
            } else {
                out = Value::boolean(to_bool(v));
            }
            return true;
        case Prop::Enabled: case Prop::Visible: case Prop::FontBold: case Prop::TabStop: case Prop::Default:
        case Prop::Locked: case Prop::Sorted:
            out = Value::boolean(to_bool(v));
            return true;
        default:
            // All remaining properties are whole numbers, among them colours, ListIndex and
            // ItemData. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
            out = Value::int32(to_int32(v));
            return true;
        }
    } catch (...) {
        return false;
    }
}

// Events and index queries carry a 16-bit index. A value that to_int16 refuses becomes -1, the
// same number these callers use for no selection, so reading an index does not fail on it.
int16_t as_index(const Value& v) {
    try {
        return to_int16(v);
    } catch (...) {
        return -1;
    }
}

}  // namespace

const char16_t* kind_prefix(Kind kind) {
    // One prefix per kind, in enumerator order; the last two kinds share a prefix. A new kind
    // needs its entry at the matching position, or the lookup returns a wrong prefix or reads past
    // the end.
    static const char16_t* const prefixes[] = {u"lbl", u"txt", u"mtx", u"rad", u"chk", u"cmd",
                                               u"drp", u"cmb", u"lst", u"pic", u"pic"};
    return prefixes[slot(kind)];
}

// The table of which kind has which property. read and assign both ask it before touching the
// window, so a property refused here is never passed on by them. No kind has both Text and
// Caption, which lets SetProperty try the two in turn.
bool kind_has(Kind k, Prop p) {
    using K = Kind;
    switch (p) {
    case Prop::Text: return k == K::Text || k == K::MText || k == K::Combo || k == K::Drop || k == K::List;
    case Prop::Caption: return k == K::Label || k == K::Button || k == K::Check || k == K::Radio;
    case Prop::Value: return k == K::Check || k == K::Radio || k == K::Button;
    case Prop::ListIndex: case Prop::ListItem: case Prop::ItemData: case Prop::ListCount: case Prop::Sorted:
        return has_items(k);
    case Prop::Enabled: case Prop::Visible: case Prop::BackColor: case Prop::ToolTipText: return true;
    case Prop::ForeColor: return k != K::Button && k != K::Group;
    case Prop::FontBold: return k != K::Group;
    case Prop::TabStop: case Prop::TabIndex: return k != K::Label && k != K::Group;
    case Prop::Default: return k == K::Button;
    case Prop::ImeMode: return k == K::Text || k == K::MText || k == K::Combo;
    case Prop::Locked: return k == K::Text || k == K::MText || k == K::Combo;
    case Prop::MaxLength: return k == K::Text || k == K::MText;
    case Prop::BorderStyle: return k == K::Label || k == K::Text || k == K::MText || k == K::Picture;
    case Prop::Appearance: return k != K::Button && k != K::Group;
    }
    // Reached for a Prop without a case above: such a property counts as absent for all kinds
    // until it is added to the switch.
    return false;
}

// Guards a window callback. While at least one scope is open, Unload does not destroy the window
// whose code is still on the stack; the scope that brings the depth back to 0 does it instead.
class Builder::CallbackScope {
public:
    // weak_from_this().lock() gives a null pointer instead of throwing when no shared_ptr owns the
    // builder, for example while its constructor is still running.
    explicit CallbackScope(Builder& b) : b_(b), keep_(b.weak_from_this().lock()) { ++b_.callback_depth_; }
    ~CallbackScope() {
        // With nested callbacks the depth goes 2, 1, 0 and the window is destroyed just at 0.
        // keep_ is released after this body, so b_ is still alive here even if Unload dropped the
        // thread's reference.
        if (--b_.callback_depth_ == 0 && b_.unload_pending_) b_.destroy_window();
    }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    Builder& b_;
    std::shared_ptr<Builder> keep_;
};

Builder::Builder(ThreadState& state, std::unique_ptr<BuilderHost> host)
    : Builder(state, std::move(host), &create_builder_window) {}

// Takes the window factory as a parameter, so the same start-up can run on another BuilderWindow.
// The window must exist before initialise, which measures fonts and fetches ids from it.
Builder::Builder(ThreadState& state, std::unique_ptr<BuilderHost> host,
                 std::unique_ptr<BuilderWindow> (*make_window)(BuilderSink&))
    : state_(state), host_(std::move(host)) {
    window_ = make_window(*this);
    initialise();
}

Builder::~Builder() { destroy_window(); }

// Step by step as a new dialog starts: the thread's flag, units, buffer, templates, list.
void Builder::initialise() {
    state_.BuilderDialogLoaded = true;
    // Must come first among the window queries: the conversions below multiply or divide by tppx
    // and tppy.
    window_->twips_per_pixel(layout_.tppx, layout_.tppy);
    state_.EventBufferOn = false;
    discard_events(state_);
    draw_version_ = 320;
    colors_ = initial_color_table();

    // panels_, panel_tops_ and panel_heights_ are parallel vectors and must grow together. Panel 0
    // comes with the window and has no entry in list_; its height stays 0 until NewGroup or Show
    // closes it.
    panels_.push_back(window_->panel0());
    panel_tops_.push_back(kPanelTop);
    panel_heights_.push_back(0);
    current_panel_ = 0;
    layout_.current_x = layout_.current_y = 0;

    int32_t w = 0, h = 0;
    window_->measure_label(u"W", w, h);
    // check_height and unit_height are read below, so the units have to be set before the template
    // heights.
    layout_.set_units(w, h);
    const int32_t label_height = h * layout_.tppy;
    const int32_t combo = window_->combo_height() * layout_.tppy;
    // Template heights in twips are the standard row heights per kind. The combo box height is the
    // general value, which text boxes and buttons keep; the following lines override it for
    // labels, checks, options and the tall kinds.
    template_height_.fill(combo);
    template_height_[slot(Kind::Label)] = label_height;
    template_height_[slot(Kind::Check)] = template_height_[slot(Kind::Radio)] = layout_.check_height();
    template_height_[slot(Kind::MText)] = template_height_[slot(Kind::List)] =
        template_height_[slot(Kind::Picture)] = 8 * layout_.unit_height;

    next_element_.fill(1);
    // Elements 0 and 1 belong to the Cancel and OK buttons made below, so the first button of the
    // script is element 2. SetProperty relies on this to leave the standard buttons out of a
    // group.
    next_element_[slot(Kind::Button)] = 2;
    next_element_[slot(Kind::Group)] = 1;

    // The standard buttons: entries -2 (Cancel) and -1 (OK).
    const int ids[2] = {window_->cancel_button(), window_->ok_button()};
    const char16_t* tags[2] = {u"cmdCancel", u"cmdOK"};
    for (int k = 0; k < 2; ++k) {
        auto e = std::make_unique<Entry>();
        e->kind = Kind::Button;
        e->element = k;
        // Panel -1 matches no group, as group elements start at 1.
        e->panel = -1;
        e->id = ids[k];
        e->tag = tags[k];
        // by_id_ holds raw pointers into entries owned by list_ or unlisted_. Moving the
        // unique_ptr between these lists keeps the pointer valid, because the Entry itself stays
        // where it is.
        by_id_[e->id] = e.get();
        list_.push_back(std::move(e));
    }
    const int32_t button_height = to_pixels(combo, layout_.tppy);
    window_->set_bounds(ids[0], 0, 0, to_pixels(kStandardButtonWidth, layout_.tppx), button_height);
    window_->set_bounds(ids[1], 0, 0, to_pixels(kStandardButtonWidth, layout_.tppx), button_height);
    window_->set_bounds(panels_[0], to_pixels(kPanelLeft, layout_.tppx), to_pixels(kPanelTop, layout_.tppy), 0, 0);
    // Needs both entries in list_, since set_default looks the button up by index. From here Enter
    // clicks OK and Escape clicks Cancel.
    set_default(-1, true);
    cancel_ = -2;
}

Entry* Builder::find_by_id(int id) {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
}

// Finds an entry by address and returns its list position less 2, so slot 0 gives -2 and the first
// added control gives 0. An entry still in unlisted_ is not found.
int Builder::index_of(const Entry& e) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].get() == &e) return static_cast<int>(i) - 2;
    return kNotFound;
}

// Names are compared without regard to case, and with duplicate names the earliest entry wins.
// kNotFound has to differ from -2 and -1, which are valid results here.
int Builder::GetCtrlIndex(const std::u16string& name) const {
    const std::u16string key = to_upper(name);
    for (size_t i = 0; i < list_.size(); ++i)
        if (to_upper(list_[i]->tag) == key) return static_cast<int>(i) - 2;
    return kNotFound;
}

void Builder::Load(const std::u16string& title, bool tab_by_enter, bool no_ok_cancel) {
    window_->set_title(title);
    tab_by_enter_ = tab_by_enter;
    // With tab_by_enter, OK gives up its role as default button, and on_key uses Enter in a text
    // box to move the focus.
    set_default(-1, !tab_by_enter);
    no_ok_cancel_ = no_ok_cancel;
    if (no_ok_cancel) {
        for (int i : {-2, -1}) {
            // Clearing the tag makes the hidden buttons unreachable by name, yet the entries stay:
            // Show and on_key still use indexes -2 and -1.
            at(i).tag.clear();
            window_->set(at(i).id, Prop::Visible, Value::boolean(false));
        }
    }
}

int Builder::AddControl(Kind kind, const std::u16string& name, const std::u16string& text,
                        const std::u16string& list, int32_t list_index, const Value& value, int32_t width,
                        int32_t height, int32_t space_after, const std::u16string& item_data) {
    // Steps 1 to 6: a fault here ends the call.
    auto owned = std::make_unique<Entry>();
    Entry& e = *owned;
    e.kind = kind;
    e.panel = current_panel_;
    e.id = window_->create_control(kind, panels_.at(static_cast<size_t>(current_panel_)));
    e.element = next_element_[slot(kind)]++;
    by_id_[e.id] = &e;
    // The entry is owned by unlisted_ while it is being set up. Notifications can already find it
    // by id, but name lookups cannot, and if a later step throws the pointer in by_id_ still
    // refers to a live object.
    unlisted_.push_back(std::move(owned));

    const int32_t tppx = layout_.tppx, tppy = layout_.tppy;
    // Check boxes and options are flagged to control_width, as their width is worked out
    // differently from that of the other kinds.
    const int32_t width_twips = layout_.control_width(width, kind == Kind::Check || kind == Kind::Radio);
    // Drop and combo boxes ignore the requested height and take the template height; for other
    // kinds control_height decides from the request and the template.
    const int32_t height_twips = (kind == Kind::Drop || kind == Kind::Combo)
                                     ? template_height_[slot(kind)]
                                     : layout_.control_height(height, template_height_[slot(kind)]);
    window_->set_bounds(e.id, to_pixels(layout_.current_x, tppx), to_pixels(layout_.current_y, tppy),
                        to_pixels(width_twips, tppx), to_pixels(height_twips, tppy));
    int32_t l = 0, t = 0, w_px = 0, h_px = 0;
    // The bounds are read back because the window may settle on a size other than the one
    // requested. The layout continues from the size reported, converted back to twips.
    window_->get_bounds(e.id, l, t, w_px, h_px);
    const int32_t reported_width = w_px * tppx, reported_height = h_px * tppy;
    // A width that works out as 0 or less counts as 0: it does not widen the dialog, and the
    // control is created hidden by the Visible assignment below.
    const int32_t w = width_twips > 0 ? reported_width : 0;
    layout_.note_width(w);
    const Layout::Advance adv = layout_.advance(space_after, reported_width, reported_height);

    // From here on a property that the kind lacks or that rejects its value is skipped.
    try {
        window_->set(e.id, Prop::Visible, Value::boolean(w > 0));
        if (!list.empty() && window_->clear_items(e.id)) {
            for (const std::u16string& piece : split_text(list, u'|')) window_->add_item(e.id, piece, -1);
        }
        if (!item_data.empty()) {
            Value count;
            const int32_t n = read(e, Prop::ListCount, count) ? to_int32(count) : 0;
            const std::vector<std::u16string> pieces = split_text(item_data, u'|');
            // Pairs items with data up to the shorter of the two lists, and a piece without a
            // number leaves its item alone. With two items and "10|x|30", item 0 gets 10, item 1
            // keeps its data and 30 is unused.
            for (int32_t i = 0; i < n && static_cast<size_t>(i) < pieces.size(); ++i) {
                const auto number = leading_number_checked(pieces[static_cast<size_t>(i)]);
                if (number) assign(e, Prop::ItemData, Value::real(*number), i);
            }
        }
        assign(e, Prop::Caption, Value::text(text));
        assign(e, Prop::Value, value);
        // The name is set after Caption and Value, so an event raised by those two does not carry
        // it, while one raised by the Text or ListIndex assignment below does.
        e.tag = name;
        // The entry is not in list_ yet, so count() is the index that it will get and that this
        // call returns.
        assign(e, Prop::TabIndex, Value::int32(count()));
        // A non-empty text takes precedence over list_index; for a drop or list box the text
        // itself selects the item.
        if (!text.empty()) assign(e, Prop::Text, Value::text(text));
        else assign(e, Prop::ListIndex, Value::int32(list_index));
    } catch (...) {
        // Only property assignments run here, and each is skipped on its own.
    }
    // Runs even when a property step threw, so the next control does not land on top of this one.
    layout_.move_past(adv);

    // Found by address, not taken from the back, so another entry waiting in unlisted_ would not
    // be listed by mistake. From here on the control can be reached by name and index.
    for (auto it = unlisted_.begin(); it != unlisted_.end(); ++it)
        if (it->get() == &e) {
            list_.push_back(std::move(*it));
            unlisted_.erase(it);
            break;
        }
    return count() - 1;
}

void Builder::AddLabel(const std::u16string& name, const std::u16string& text, int32_t width, int32_t space_after,
                       bool v_align_middle) {
    if (!v_align_middle) {
        AddControl(Kind::Label, name, text, u"", -1, Value::text(u""), width, -1, space_after, u"");
        return;
    }
    // The label gets a text-box-high row and its one text line is centred in it.
    int32_t& label_template = template_height_[slot(Kind::Label)];
    const int32_t h0 = label_template;
    const int32_t ht = template_height_[slot(Kind::Text)];
    label_template = ht;
    int index = 0;
    try {
        index = AddControl(Kind::Label, name, text, u"", -1, Value::text(u""), width, -1, space_after, u"");
    } catch (...) {
        label_template = h0;
        throw;
    }
    label_template = h0;
    const Entry& e = at(index);
    int32_t l = 0, t = 0, w = 0, h = 0;
    window_->get_bounds(e.id, l, t, w, h);
    // Half the spare height goes above the text. With a 300-twip row and a 195-twip label, (300 -
    // 195) / 2 = 52.5, which rounds to 52 twips. The layout has already advanced by the full row,
    // so shrinking the label does not move what follows.
    const int32_t top_twips = t * layout_.tppy + round_even((ht - h0) / 2.0);
    window_->set_bounds(e.id, l, to_pixels(top_twips, layout_.tppy), w, to_pixels(h0, layout_.tppy));
}

void Builder::AddText(const std::u16string& name, const std::u16string& text, int32_t width, int32_t space_after,
                      bool narrow_only) {
    const int i = AddControl(Kind::Text, name, text, u"", -1, Value::text(u""), width, -1, space_after, u"");
    if (narrow_only) window_->set_ime_disabled(at(i).id);
}

void Builder::AddMText(const std::u16string& name, const std::u16string& text, int32_t width, int32_t height,
                       int32_t space_after, bool narrow_only) {
    const int i = AddControl(Kind::MText, name, text, u"", -1, Value::text(u""), width, height, space_after, u"");
    if (narrow_only) window_->set_ime_disabled(at(i).id);
    // Enter in the multi-line box makes a new line from now on.
    set_default(-1, false);
}

void Builder::AddCombo(const std::u16string& name, const std::u16string& list, const std::u16string& text,
                       int32_t width, int32_t space_after, const std::u16string& item_data, bool narrow_only) {
    const int i = AddControl(Kind::Combo, name, text, list, -1, Value::text(u""), width, -1, space_after, item_data);
    if (narrow_only) window_->set_ime_disabled(at(i).id);
}

void Builder::NewGroup(const std::u16string& name) {
    const size_t last = panels_.size() - 1;
    // Closes the running panel: its height is fixed at the lowest point that the layout has
    // reached.
    panel_heights_[last] = layout_.max_bottom;
    int32_t l = 0, t = 0, w = 0, h = 0;
    window_->get_bounds(panels_[last], l, t, w, h);
    window_->set_bounds(panels_[last], l, t, w, to_pixels(panel_heights_[last], layout_.tppy));

    // Panels are stacked without a gap: one at 180 with a height of 1200 puts the next at 1380.
    const int32_t top = panel_tops_[last] + panel_heights_[last];
    const int id = window_->create_panel();
    int32_t w0 = 0;
    // Panel 0 is asked for its width alone; the left and top read along with it are not used.
    window_->get_bounds(panels_[0], l, t, w0, h);
    window_->set_bounds(id, to_pixels(kPanelLeft, layout_.tppx), to_pixels(top, layout_.tppy), w0, 0);
    window_->bring_to_front(id);
    panels_.push_back(id);
    panel_tops_.push_back(top);
    panel_heights_.push_back(0);

    auto e = std::make_unique<Entry>();
    e->kind = Kind::Group;
    e->element = next_element_[slot(Kind::Group)]++;
    // Group elements and panel numbers both start at 1 and rise together, so a control's panel
    // equals the element of its group. Enabling or disabling a whole group relies on this match.
    e->panel = e->element;
    e->id = id;
    e->tag = name;
    // Makes SetProperty ignore ASPECT and ROTATION for a group.
    e->drawing_settings = false;
    by_id_[id] = e.get();
    list_.push_back(std::move(e));
    current_panel_ = static_cast<int>(panels_.size()) - 1;
    layout_.new_group();
}

void Builder::AddLine(int32_t space_after) {
    const int32_t y = layout_.add_line(space_after);
    const int panel = panels_.at(static_cast<size_t>(current_panel_));
    // A separator is two lines one pixel apart, since tppy twips are one pixel. Their length is
    // not known until Show computes the panel width and calls set_line_end.
    lines_.push_back({window_->create_line(panel, to_pixels(y, layout_.tppy), false)});
    lines_.push_back({window_->create_line(panel, to_pixels(y + layout_.tppy, layout_.tppy), true)});
}

// Answers false for a property that the kind lacks, that the window refuses or that throws.
// Callers then choose their own fallback, so a failed read never becomes an exception.
bool Builder::read(const Entry& e, Prop prop, Value& out, int32_t item) {
    if (!kind_has(e.kind, prop)) return false;
    try {
        return window_->get(e.id, prop, out, item);
    } catch (...) {
        return false;
    }
}

// The change notifications of the library's own assignments are raised here, as the toolkit
// would raise them: a changed text (Change), a changed selection, check or option value (Click),
// a push button set to true (Click).
bool Builder::assign(Entry& e, Prop prop, const Value& value, int32_t item) {
    if (!kind_has(e.kind, prop)) return false;
    Value v;
    if (!convert(e.kind, prop, value, v)) return false;
    // A push button holds no value: true acts as a click and false does nothing. Both count as a
    // successful assignment, and the window is not asked to set anything.
    if (prop == Prop::Value && e.kind == Kind::Button) {
        if (v.raw_bool()) click(e);
        return true;
    }
    if (prop == Prop::Default) {
        set_default(index_of(e), v.raw_bool());
        return true;
    }
    Prop watched = prop;
    Notify what = Notify::Click;
    bool watch = false;
    if (prop == Prop::Text) {
        watch = true;
        // Text on a drop or list box selects an item, so the index is watched and a Click
        // reported. On text and combo boxes the text itself is watched and a Change reported.
        if (e.kind == Kind::Drop || e.kind == Kind::List) watched = Prop::ListIndex;
        else what = Notify::Change;
    } else if (prop == Prop::ListIndex || (prop == Prop::Value && (e.kind == Kind::Check || e.kind == Kind::Radio))) {
        watch = true;
    }
    Value before;
    // Without a value from before there is nothing to compare, so the assignment goes ahead but
    // raises no event.
    if (watch && !read(e, watched, before)) watch = false;
    bool ok = false;
    try {
        ok = window_->set(e.id, prop, v, item);
    } catch (...) {
        ok = false;
    }
    if (!ok) return false;
    if (watch) {
        Value after;
        // An event needs a real change: assigning ListIndex 2 to a list already at 2 records
        // nothing, while going from 1 to 2 records a Click.
        if (read(e, watched, after) && after != before) {
            // An option button that is cleared raises nothing.
            if (!(e.kind == Kind::Radio && !after.raw_bool())) record(e, what);
        }
    }
    return true;
}

void Builder::set_enabled(Entry& e, bool enabled) {
    if (input_kind(e.kind)) {
        window_->set(e.id, Prop::Enabled, Value::boolean(enabled));
        window_->set(e.id, Prop::BackColor, Value::int32(static_cast<int32_t>(enabled ? kSystemWindowColor : kSystemButtonFace)));
    }
    window_->set(e.id, Prop::Enabled, Value::boolean(enabled));
}

// Keeps at most one default button. Switching one on takes the look from the previous one;
// switching off has an effect just for the current default, after which Enter has no button to
// fall back on.
void Builder::set_default(int index, bool on) {
    if (on) {
        if (default_ != kNotFound && default_ != index) window_->show_default_look(at(default_).id, false);
        default_ = index;
        window_->show_default_look(at(index).id, true);
    } else if (default_ == index) {
        window_->show_default_look(at(index).id, false);
        default_ = kNotFound;
    }
}

// Turns a control's present state into an event. The values are read now, so the event keeps what
// the control held at the time of the notification.
void Builder::record(const Entry& e, Notify what) {
    DialogEvent ev;
    ev.CtrlName = Value::text(e.tag);
    ev.CtrlListIndex = Value::int16(-1);
    Value v;
    switch (e.kind) {
    case Kind::Text: case Kind::MText: case Kind::Combo:
        ev.CtrlValue = read(e, Prop::Text, v) ? v : Value::text(u"");
        // A combo box reports its index on a Click alone. When its text is changed the event keeps
        // -1.
        if (what == Notify::Click && e.kind == Kind::Combo && read(e, Prop::ListIndex, v))
            ev.CtrlListIndex = Value::int16(as_index(v));
        break;
    case Kind::Drop: case Kind::List:
        ev.CtrlValue = read(e, Prop::Text, v) ? v : Value::text(u"");
        if (read(e, Prop::ListIndex, v)) ev.CtrlListIndex = Value::int16(as_index(v));
        break;
    case Kind::Check:
        ev.CtrlValue = read(e, Prop::Value, v) ? v : Value::int16(0);
        break;
    case Kind::Radio:
        ev.CtrlValue = read(e, Prop::Value, v) ? v : Value::boolean(false);
        break;
    case Kind::Button:
        ev.CtrlValue = Value::text(u"");
        break;
    default:
        return;  // labels, pictures and panels record nothing
    }
    // The event is remembered before the termination flag is set or a command is posted, so it is
    // already stored when those take effect.
    remember_event(state_, std::move(ev));
    if (e.kind == Kind::Button) {
        if (state_.TerminateByButton) state_.TerminateRequested = true;
        if (state_.EscapeByButton && host_) {
            // A failure to post to the host is dropped, so that append_event below still gets the
            // click.
            try {
                host_->post_command(kEscapeText);
            } catch (...) {
            }
        }
    }
    // append_event receives ShowMessage as its way to report text to the user, so this call can
    // open a modal box in the middle of a notification.
    append_event(state_, [this](const std::u16string& text) { ShowMessage(text, 16, kTitle); });
}

void Builder::click(const Entry& e) { record(e, Notify::Click); }

// Answers with the content that suits the kind: state, text or caption. An unknown name, a failed
// read, and buttons, pictures and groups all give an empty text.
Value Builder::GetValue(const std::u16string& name) {
    const int i = GetCtrlIndex(name);
    if (i == kNotFound) return Value::text(u"");
    const Entry& e = at(i);
    Value v;
    switch (e.kind) {
    case Kind::Check: case Kind::Radio:
        if (read(e, Prop::Value, v)) return v;
        break;
    case Kind::Text: case Kind::MText: case Kind::Combo: case Kind::Drop: case Kind::List:
        if (read(e, Prop::Text, v)) return v;
        break;
    case Kind::Label:
        if (read(e, Prop::Caption, v)) return v;
        break;
    default:
        break;
    }
    return Value::text(u"");
}

Value Builder::GetListIndex(const std::u16string& name) {
    const int i = GetCtrlIndex(name);
    if (i == kNotFound || !has_items(at(i).kind)) return Value::int16(-1);
    Value v;
    return read(at(i), Prop::ListIndex, v) ? Value::int16(as_index(v)) : Value::int16(-1);
}

void Builder::SetProperty(const std::u16string& name, const std::u16string& property, const Value& arg1,
                          const Value& arg2) {
    // Load can leave the standard buttons with empty tags, and an empty name would match them.
    if (name.empty()) return;
    const int i = GetCtrlIndex(name);
    if (i == kNotFound) return;
    Entry& e = at(i);
    const std::u16string p = to_upper(property);
    try {
        if (p == u"ASPECT" || p == u"ROTATION") {
            const auto n = leading_number_checked(to_text(arg1));
            // Text without a leading number and entries without drawing settings are ignored. The
            // aspect is stored as given.
            if (!n || !e.drawing_settings) return;
            if (p == u"ASPECT") e.aspect = *n;
            else e.rotation = round_even(*n) % 360;
            return;
        }
        if (p == u"TEXT") {
            assign(e, Prop::Text, arg1);
            // The kinds with Text and those with Caption do not overlap, so at most one of these
            // two assignments takes effect.
            assign(e, Prop::Caption, arg1);
            window_->redraw(e.id);
            return;
        }
        if (p == u"ENABLED") {
            const bool v = to_bool(arg1);
            // A group passes the state on to its controls, kind by kind in the order below and
            // then to its buttons. Labels and pictures in the group are left as they are.
            if (e.kind != Kind::Group) {
                set_enabled(e, v);
                return;
            }
            static const Kind order[] = {Kind::Text, Kind::MText, Kind::Check, Kind::Radio,
                                         Kind::Combo, Kind::Drop, Kind::List};
            for (Kind k : order)
                for (auto& c : list_)
                    if (c->kind == k && c->panel == e.element) set_enabled(*c, v);
            for (auto& c : list_)
                if (c->kind == Kind::Button && c->element > 1 && c->panel == e.element) set_enabled(*c, v);
            return;
        }
        if (p == u"CANCEL") {
            if (e.kind != Kind::Button) return;
            // One index holds the button that Escape clicks, so naming a new one replaces the old.
            // A false for a button that does not hold the role changes nothing.
            if (to_bool(arg1)) cancel_ = i;
            else if (cancel_ == i) cancel_ = kNotFound;
            return;
        }
        static const struct {
            const char16_t* name;
            Prop prop;
        } names[] = {
            {u"TOOLTIPTEXT", Prop::ToolTipText}, {u"VALUE", Prop::Value},         {u"LISTINDEX", Prop::ListIndex},
            {u"VISIBLE", Prop::Visible},         {u"FORECOLOR", Prop::ForeColor}, {u"BACKCOLOR", Prop::BackColor},
            {u"FONTBOLD", Prop::FontBold},       {u"TABSTOP", Prop::TabStop},     {u"TABINDEX", Prop::TabIndex},
            {u"DEFAULT", Prop::Default},         {u"IMEMODE", Prop::ImeMode},     {u"LOCKED", Prop::Locked},
            {u"MAXLENGTH", Prop::MaxLength},     {u"SORTED", Prop::Sorted},       {u"BORDERSTYLE", Prop::BorderStyle},
            {u"APPEARANCE", Prop::Appearance},
        };
        for (const auto& n : names)
            if (p == n.name) {
                if (n.prop == Prop::Sorted) return;  // fixed once the control exists
                assign(e, n.prop, arg1);
                return;
            }
        if (p == u"LIST" || p == u"ITEMDATA") {
            const int32_t item = to_int32(arg2);
            Value count;
            // Valid positions run from 0 to count - 1, so an empty list accepts none. A kind
            // without items fails at the ListCount read.
            if (!read(e, Prop::ListCount, count) || item < 0 || item >= to_int32(count)) return;
            assign(e, p == u"LIST" ? Prop::ListItem : Prop::ItemData, arg1, item);
        }
    } catch (...) {
        // Every rejected assignment is skipped without a trace.
    }
}

// Never reports an error: an unknown control or property gives Empty, and a known property that
// cannot be read gives its own fallback, such as -1 for LISTINDEX.
Value Builder::GetProperty(const std::u16string& name, const std::u16string& property, const Value& arg1) {
    if (name.empty()) return Value();
    const int i = GetCtrlIndex(name);
    if (i == kNotFound) return Value();
    const Entry& e = at(i);
    const std::u16string p = to_upper(property);
    Value v;
    try {
        if (p == u"TEXT") return read(e, Prop::Text, v) ? v : Value::text(u"");
        if (p == u"VALUE") return read(e, Prop::Value, v) ? v : Value();
        if (p == u"ENABLED") return read(e, Prop::Enabled, v) ? v : Value();
        if (p == u"LISTINDEX") return read(e, Prop::ListIndex, v) ? Value::int16(as_index(v)) : Value::int16(-1);
        if (p == u"LISTCOUNT") return read(e, Prop::ListCount, v) ? v : Value::int16(0);
        if (p == u"LIST" || p == u"ITEMDATA") {
            const bool list = p == u"LIST";
            const Value fallback = list ? Value::text(u"") : Value::int32(0);
            const int32_t item = to_int32(arg1);
            Value count;
            if (!read(e, Prop::ListCount, count) || item < 0 || item >= to_int32(count)) return fallback;
            return read(e, list ? Prop::ListItem : Prop::ItemData, v, item) ? v : fallback;
        }
    } catch (...) {
        // Reached when a conversion throws, typically an item number that is not numeric. The
        // results match the fallbacks used above.
        if (p == u"TEXT" || p == u"LIST") return Value::text(u"");
        if (p == u"ITEMDATA") return Value::int32(0);
        if (p == u"LISTINDEX") return Value::int16(-1);
        if (p == u"LISTCOUNT") return Value::int16(0);
    }
    return Value();
}

// Unknown names and methods are ignored, but a known method with bad arguments throws, so the
// script sees a run-time error where SetProperty would stay silent.
void Builder::CallMethod(const std::u16string& name, const std::u16string& method, const Value& arg1,
                         const Value& arg2) {
    if (name.empty()) return;
    const int i = GetCtrlIndex(name);
    if (i == kNotFound) return;
    Entry& e = at(i);
    const std::u16string m = to_upper(method);
    if (m == u"DRAW") {
        if (e.kind == Kind::Picture || e.kind == Kind::Button) draw(e, arg1);
    } else if (m == u"SETFOCUS") {
        if (!window_->set_focus(e.id)) throw_invalid_argument();
    } else if (m == u"CLEAR") {
        if (!has_items(e.kind)) throw_not_supported();
        if (!window_->clear_items(e.id)) throw_invalid_argument();
    } else if (m == u"CLS") {
        if (e.kind == Kind::Picture) {
            window_->clear_picture(e.id);
        } else if (e.kind == Kind::Button) {
            // A button has no drawing surface of its own; DRAW and CLS work on the scratch target.
            // It is prepared here before the button's picture is switched off.
            window_->prepare_scratch(e.id);
            window_->set_button_picture(e.id, false);
        }
    } else if (m == u"ADDITEM") {
        if (!has_items(e.kind)) throw_not_supported();
        if (arg1.is_missing()) throw_argument_not_optional();
        const std::u16string text = to_text(arg1);
        const int32_t index = arg2.is_missing() ? -1 : to_int32(arg2);
        Value count;
        // An insertion position may equal the count, which means after the last item: with three
        // items, 0 to 3 are accepted. An explicit -1 is treated like a missing index.
        if (index != -1 && (index < 0 || !read(e, Prop::ListCount, count) || index > to_int32(count)))
            throw_invalid_argument();
        if (!window_->add_item(e.id, text, index)) throw_invalid_argument();
    } else if (m == u"REMOVEITEM") {
        if (!has_items(e.kind)) throw_not_supported();
        if (arg1.is_missing()) throw_argument_not_optional();
        const int32_t index = to_int32(arg1);
        Value count;
        // Removal needs an existing item, so with three items 0 to 2 are accepted and 3 is
        // refused, unlike in ADDITEM.
        if (index < 0 || !read(e, Prop::ListCount, count) || index >= to_int32(count)) throw_invalid_argument();
        if (!window_->remove_item(e.id, index)) throw_invalid_argument();
    }
}

void Builder::draw(Entry& e, const Value& commands) {
    if (commands.is_missing()) throw_argument_not_optional();
    const std::u16string text = to_text(commands);
    const bool button = e.kind == Kind::Button;
    // Target 0 is the scratch surface shared by buttons; a picture control is drawn on directly.
    const int target = button ? 0 : e.id;
    DrawTarget t;
    window_->target_size(target, t.width, t.height);
    t.back_color = window_->target_back_color(target);
    t.face = window_->target_font_face(target);
    t.aspect = e.aspect;
    t.rotation = e.rotation;
    t.draw_version = draw_version_;
    // Captures t by reference to use its face at call time, so the function must not be kept
    // beyond this call.
    t.text_width = [this, target, &t](int32_t height, const std::u16string& s) {
        return window_->text_width(target, t.face, height, s);
    };
    std::vector<Primitive> out;
    try {
        run_draw_commands(text, t, colors_, out);
    } catch (...) {
        // What came before the faulty command stays drawn.
        window_->draw(target, out);
        // The button takes its picture from the scratch surface, so this has to follow the
        // drawing, on the failing path too.
        if (button) window_->set_button_picture(e.id, true);
        throw;
    }
    window_->draw(target, out);
    if (button) window_->set_button_picture(e.id, true);
}

// Tries up to 10 times with a pause of 100 after each failure, then gives up silently; the dialog
// stays usable without being topmost.
void Builder::make_topmost() {
    auto& clock = platform::clock();
    for (int k = 0; k < kTopmostAttempts; ++k) {
        if (window_->set_topmost(true)) return;
        clock.sleep(kTopmostRetry);
    }
}

void Builder::Show(int32_t h_position, int32_t v_position, bool no_connect) {
    // Comes before any state is changed: if the connection check throws, the dialog is not marked
    // visible.
    if (!no_connect && host_) host_->check_connection();
    state_.DialogVisible = true;
    // Later calls just show the window again, which keeps the place the user moved it to. Panels,
    // lines and buttons are not laid out a second time.
    if (shown_once_) {
        window_->show(true);
        return;
    }
    // The final geometry, once.
    const size_t last = panels_.size() - 1;
    FinalGeometryIn in;
    in.g0_left = kPanelLeft;
    in.g0_top = kPanelTop;
    // The last panel has not been closed by a NewGroup, so its height comes out of final_geometry;
    // the earlier panels keep the heights they already have.
    in.last_top = panel_tops_[last];
    in.max_right = layout_.max_right;
    in.max_bottom = layout_.max_bottom;
    in.unit_height = layout_.unit_height;
    in.no_ok_cancel = no_ok_cancel_;
    int32_t l = 0, t = 0, w = 0, h = 0;
    window_->get_bounds(at(-2).id, l, t, w, h);
    in.cancel_width = w * layout_.tppx;
    in.cancel_height = h * layout_.tppy;
    window_->get_bounds(at(-1).id, l, t, w, h);
    in.ok_height = h * layout_.tppy;
    window_->frame_size(in.frame_width, in.frame_height);
    // frame_size answers in pixels, while final_geometry works in twips like the rest of its
    // input.
    in.frame_width *= layout_.tppx;
    in.frame_height *= layout_.tppy;
    const FinalGeometry g = final_geometry(in);
    panel_heights_[last] = g.last_height;
    const int32_t tppx = layout_.tppx, tppy = layout_.tppy;
    for (size_t k = 0; k < panels_.size(); ++k)
        window_->set_bounds(panels_[k], to_pixels(kPanelLeft, tppx), to_pixels(panel_tops_[k], tppy),
                            to_pixels(g.panel_width, tppx), to_pixels(panel_heights_[k], tppy));
    // Separators were created before the width was known and get their right end here.
    for (const Line& line : lines_) window_->set_line_end(line.id, to_pixels(g.panel_width, tppx));
    window_->get_bounds(at(-2).id, l, t, w, h);
    // The standard buttons are moved to their computed places, but their pixel size is passed back
    // unchanged.
    window_->set_bounds(at(-2).id, to_pixels(g.cancel_left, tppx), to_pixels(g.cancel_top, tppy), w, h);
    window_->get_bounds(at(-1).id, l, t, w, h);
    window_->set_bounds(at(-1).id, to_pixels(g.ok_left, tppx), to_pixels(g.ok_top, tppy), w, h);

    // The place on the screen.
    const PixelRect work = window_->work_area();
    int32_t sw = 0, sh = 0;
    window_->screen_size(sw, sh);
    const Placement pos = place_window(h_position, v_position, tppx, tppy, work.left, work.top, work.right,
                                       work.bottom, sw, sh, g.window_width, g.window_height);
    window_->set_window_rect(to_pixels(pos.left, tppx), to_pixels(pos.top, tppy), to_pixels(g.window_width, tppx),
                             to_pixels(g.window_height, tppy));
    window_->show(true);

    if (host_ && host_->host_alive()) {
        // Owned by the CAD main window: above it, minimised and restored with it.
        saved_owner_ = window_->set_owner(host_->main_window());
        attached_ = true;
        host_->bring_to_front(host_->main_window(), 0);
        window_->start_host_watch();
    } else {
        saved_owner_ = 0;
        make_topmost();
    }
    if (host_) host_->bring_to_front(window_->handle(), 0);
    // Set last, so if a step above throws, the next Show repeats the whole geometry.
    shown_once_ = true;
}

void Builder::Hide() {
    window_->show(false);
    state_.DialogVisible = false;
}

int32_t Builder::ShowMessage(const std::u16string& text, int32_t buttons, const std::u16string& title) {
    const bool visible = state_.DialogVisible;
    // The dialog gives up its topmost place first, so that it cannot cover the message box.
    if (visible) window_->set_topmost(false);
    const int32_t answer =
        platform::boxes().message_box(visible ? window_->handle() : 0, text, title, static_cast<uint32_t>(buttons));
    // The box is modal and other calls may run while it is open. Unload can have removed the
    // window by then, hence the second test.
    if (visible && window_) make_topmost();
    return answer;
}

void Builder::on_notify(int id, Notify what) {
    CallbackScope scope(*this);
    // After a delayed Unload the window still exists for a moment; what it reports then no longer
    // belongs to the dialog.
    if (unload_pending_) return;
    Entry* e = find_by_id(id);
    if (!e) return;
    record(*e, what);
}

void Builder::on_close_box() {
    CallbackScope scope(*this);
    DialogEvent ev;
    // The fixed name is used instead of the entry's tag, because Load clears that tag when the
    // standard buttons are hidden. The event is stored directly, without the termination and
    // escape steps that record takes for a button.
    ev.CtrlName = Value::text(u"cmdCancel");
    ev.CtrlValue = Value::text(u"");
    ev.CtrlListIndex = Value::int16(-1);
    remember_event(state_, std::move(ev));
}

// Returns true when the key has been dealt with and false when the control itself should process
// it. Keys other than Escape are handled as Enter.
bool Builder::on_key(int focus, Key key) {
    CallbackScope scope(*this);
    if (unload_pending_) return true;
    Entry* e = find_by_id(focus);
    auto enabled = [this](const Entry& c) {
        Value v;
        return read(c, Prop::Enabled, v) && v.raw_bool();
    };
    if (key == Key::Escape) {
        // A disabled cancel button makes Escape do nothing, but the key still counts as handled.
        if (cancel_ != kNotFound && enabled(at(cancel_))) click(at(cancel_));
        return true;
    }
    if (e && e->kind == Kind::MText) return false;  // a new line
    if (e && e->kind == Kind::Text && tab_by_enter_) {
        // To the next enabled text box in creation order, or from the last one to OK.
        int last = 0;
        // Elements number the text boxes in creation order, so the highest one is the last box,
        // whether it is enabled or not.
        for (auto& c : list_)
            if (c->kind == Kind::Text) last = std::max(last, c->element);
        if (e->element == last) {
            if (enabled(at(-1))) window_->set_focus(at(-1).id);
            return true;
        }
        for (auto& c : list_)
            if (c->kind == Kind::Text && c->element > e->element && enabled(*c)) {
                window_->set_focus(c->id);
                return true;
            }
        return true;
    }
    if (e && e->kind == Kind::Button) {
        // A focused button is clicked itself, ahead of the default button.
        click(*e);
        return true;
    }
    if (default_ != kNotFound && enabled(at(default_))) click(at(default_));
    return true;
}

void Builder::on_host_watch() {
    CallbackScope scope(*this);
    // Does nothing while the host is alive, so it can be called repeatedly.
    if (unload_pending_ || !host_ || host_->host_alive()) return;
    // The CAD application went away: the dialog stays, on its own.
    window_->stop_host_watch();
    // Restoring the owner and clearing attached_ here means that a later Unload does not try to
    // detach again or activate the host.
    window_->set_owner(saved_owner_);
    saved_owner_ = 0;
    attached_ = false;
    window_->show(true);
    state_.DialogVisible = true;
}

// The order matters: detach from the host while the window exists, clear the thread's state, then
// destroy. The first step has its own catch, so a failing host cannot keep the flags from being
// reset.
void Builder::Unload() noexcept {
    try {
        if (window_ && attached_) {
            window_->set_owner(saved_owner_);
            attached_ = false;
            if (host_) host_->bring_to_front(host_->main_window(), kUnloadActivateTimeout);
        }
    } catch (...) {
    }
    state_.BuilderDialogLoaded = false;
    state_.DialogVisible = false;
    discard_events(state_);
    // This can release the last reference while members are still used below. Inside a callback
    // CallbackScope holds one; other callers need to keep a shared_ptr, such as existing_builder
    // returns, for the length of the call.
    if (state_.builder.get() == this) state_.builder.reset();
    if (callback_depth_ > 0) {
        // A window callback is on the stack: hide now, destroy when it returns.
        unload_pending_ = true;
        try {
            if (window_) window_->show(false);
        } catch (...) {
        }
        return;
    }
    destroy_window();
}

// Can run more than once, from Unload, a closing CallbackScope and the destructor: resetting an
// empty window_ has no effect. The watch is stopped first, while there is still a window to ask.
void Builder::destroy_window() noexcept {
    try {
        if (window_) window_->stop_host_watch();
    } catch (...) {
    }
    window_.reset();
}

// A thread has one builder at a time. A second call keeps the dialog with its controls and
// replaces just the host; after Unload has cleared state.builder, a new one is made. The reference
// returned does not keep the builder alive.
Builder& builder_of(ThreadState& state, std::unique_ptr<BuilderHost> host) {
    if (auto b = existing_builder(state)) {
        b->set_host(std::move(host));
        return *b;
    }
    auto b = std::make_shared<Builder>(state, std::move(host));
    state.builder = b;
    return *b;
}

std::shared_ptr<Builder> existing_builder(ThreadState& state) {
    // Gives null when the thread has no builder or holds an object of another type. The shared_ptr
    // returned keeps the builder alive for the caller across an Unload.
    return std::dynamic_pointer_cast<Builder>(state.builder);
}

}  // namespace tav::dialogs
