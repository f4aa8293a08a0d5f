// The value input dialog's rules and the four members that show it.
#include "dialogs/prompt_dialog.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "automation/body.h"
#include "core/number_text.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "platform/platform.h"

namespace tav {

namespace d = prompt_design;

// Asks the script's user for a number, a text or a list choice, and hands the answer back through
// the script's reference arguments. Each of the four members fetches the thread's request record,
// made on first use, refuses to go on while a form is shown, and fills the record; the number
// members also check their bounds. run_prompt then lets PromptDialog lay out, place and run a
// window, whose events come back to ok, cancel and the timers. Result and Accepted in the record
// carry the outcome. The geometry, bound and entry rules are free functions that need no window.
PromptRequest& prompt_request(ThreadState& state) {
    if (!state.prompt_dialog_state) state.prompt_dialog_state = std::make_shared<PromptRequest>();
    return *static_cast<PromptRequest*>(state.prompt_dialog_state.get());
}

// Works in passes because each one depends on the size the previous one left. A label 5000 twips
// wide and 540 high, with ample room, gives widen 1445 and grow 360: the client becomes 5345 by
// 1815, the entry moves down to 720 and OK goes to 2165, 1260.
PromptLayout layout_prompt(const MeasureLabel& measure, TwipSize room) {
    PromptLayout l;
    // The parts of the form that do not grow with the label.
    const int32_t fixed_width = d::kClient.width - d::kEntry.width;
    // 345 twips beside the entry and 1275 above and below the label. Both limits that follow fall
    // back to the designed size when the room is smaller, so the form never shrinks below its
    // design on that account.
    const int32_t fixed_height = d::kClient.height - d::kLabel.height;
    const int32_t widest = std::max(d::kEntry.width, room.width - fixed_width);
    const int32_t tallest = std::max(d::kLabel.height, room.height - fixed_height);

    // Pass 1: the label sizes itself to its text.
    TwipSize label = measure(0);
    // Pass 2: a line wider than the screen allows: break the text into lines at that width.
    if (label.width > widest) {
        label = measure(widest);
        label.width = widest;
        l.label_wraps = true;
    }
    // Pass 3: more lines than the screen holds: the label keeps what fits and scrolls.
    if (label.height > tallest) {
        // The width is left as measured, so the line breaks of pass 2 still hold.
        label.height = tallest;
        l.label_wraps = true;
        l.label_scrolls = true;
    }
    // Pass 4: widen by the label's excess over the entry, grow by its extra height.
    const int32_t widen = std::max(0, label.width - d::kEntry.width);
    // Not held at zero, unlike the width: a label measured at 165 twips moves the entry and the
    // buttons up by 15.
    const int32_t grow = label.height - d::kLabel.height;
    l.client = {d::kClient.width + widen, d::kClient.height + grow};
    l.label = {d::kLabel.left, d::kLabel.top, label.width, label.height};
    l.entry = {d::kEntry.left, d::kEntry.top + grow, d::kEntry.width + widen, d::kEntry.height};
    l.ok = {d::kOK.left + widen, d::kOK.top + grow, d::kOK.width, d::kOK.height};
    l.cancel = {d::kCancel.left + widen, d::kCancel.top + grow, d::kCancel.width, d::kCancel.height};
    return l;
}

// A window larger than the screen gives negative coordinates here; load() passes the result
// through keep_on_screens, which corrects them.
TwipPoint centre_on_screen(TwipSize screen, TwipSize window) {
    return {(screen.width - window.width) / 2, (screen.height - window.height) / 2};
}

namespace {

// Length shared by two intervals, 0 when they only touch or lie apart. It is 64 bits wide because
// keep_on_screens multiplies two such lengths, and areas in twips exceed 32 bits.
int64_t overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) { return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0)); }

// Distance between two intervals, 0 when they touch or overlap.
int64_t gap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    if (a1 < b0) return b0 - a1;
    if (b1 < a0) return a0 - b1;
    return 0;
}

// A window at least as large as the area is pinned to the area's start, which keeps its left or
// top edge visible. The early return also keeps the upper limit of std::clamp from falling below
// the lower one, which would be undefined.
int32_t clamp_into(int32_t start, int32_t size, int32_t area_start, int32_t area_size) {
    if (size >= area_size) return area_start;
    return std::clamp(start, area_start, area_start + area_size - size);
}

}  // namespace

// A window 3000 wide at x 27000, on a single screen from 0 to 28800, ends at 30000 and is moved
// back to 25800. With no screens reported the position is returned unchanged.
TwipPoint keep_on_screens(TwipPoint position, TwipSize window, const std::vector<TwipRect>& screens) {
    if (screens.empty()) return position;
    // Far edges are summed in 64 bits, since a stored position may be as large as a billion twips.
    const int64_t x0 = position.x, x1 = x0 + window.width, y0 = position.y, y1 = y0 + window.height;
    const TwipRect* best = nullptr;
    // Starting at -1 lets the first screen win even with no overlap, so best is set by the time
    // the loop ends.
    int64_t best_area = -1, best_gap = 0;
    for (const TwipRect& s : screens) {
        const int64_t sx0 = s.left, sx1 = sx0 + s.width, sy0 = s.top, sy1 = sy0 + s.height;
        if (x0 >= sx0 && x1 <= sx1 && y0 >= sy0 && y1 <= sy1) return position;
        const int64_t area = overlap(x0, x1, sx0, sx1) * overlap(y0, y1, sy0, sy1);
        const int64_t distance = gap(x0, x1, sx0, sx1) + gap(y0, y1, sy0, sy1);
        // Distance decides only between screens that the window does not touch at all; of two
        // equal overlaps the earlier screen stays.
        if (area > best_area || (area == 0 && best_area == 0 && distance < best_gap)) {
            best = &s;
            best_area = area;
            best_gap = distance;
        }
    }
    return {clamp_into(position.x, window.width, best->left, best->width),
            clamp_into(position.y, window.height, best->top, best->height)};
}

std::u16string crlf_lines(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            // CR LF is one break, so its LF is skipped. LF CR is two breaks, because only a CR
            // looks ahead.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::u16string> split_combo_list(const std::u16string& list) {
    if (list.empty()) return {};
    return split_text(list, u'|');
}

int32_t combo_preselection(int32_t default_index, size_t item_count) {
    // The sign is tested before the cast to an unsigned type. With three items, indexes 0 to 2
    // pass and 3 gives -1.
    if (default_index < 0 || static_cast<size_t>(default_index) >= item_count) return -1;
    return default_index;
}

namespace {

// Only a leading "=" or the strict sign of that side makes a bound. For a lower bound "=10" is
// inclusive and ">10" strict, while "10" and "<10" leave op at 0, which the checks read as no
// limit.
PromptBound bound_of(const std::u16string& text, char16_t strict) {
    PromptBound b;
    if (text.empty() || (text[0] != u'=' && text[0] != strict)) return b;
    b.op = text[0];
    b.value = leading_number(text.substr(1));
    return b;
}

}  // namespace

PromptBound lower_bound_of(const std::u16string& text) { return bound_of(text, u'>'); }
PromptBound upper_bound_of(const std::u16string& text) { return bound_of(text, u'<'); }

// The number members call this before the form is shown, as bounds that exclude every number would
// leave the user with Cancel alone. Text and List have no bounds and pass.
bool bounds_admit_a_value(PromptMode mode, const PromptBound& lower, const PromptBound& upper) {
    if (mode == PromptMode::Real) {
        if (!lower.op || !upper.op) return true;
        if (lower.value > upper.value) return false;
        // Equal bounds leave exactly one number, and only if both include it: "=5" with "=5"
        // passes, ">5" with "=5" does not.
        return lower.value < upper.value || (lower.op == u'=' && upper.op == u'=');
    }
    if (mode == PromptMode::Integer) {
        // The smallest and the largest 32-bit integer that pass.
        double lo = INT32_MIN, hi = INT32_MAX;
        // The bounds may be fractions, so each is moved to the nearest integer that satisfies it:
        // "=2.5" and ">2.5" both give 3, ">3" gives 4. As upper bounds "<3" and "<2.5" both give
        // 2. Thus ">1" with "<2" leaves lo 2 above hi 1 and is refused.
        if (lower.op == u'=') lo = std::max(lo, std::ceil(lower.value));
        if (lower.op == u'>') lo = std::max(lo, std::floor(lower.value) + 1);
        if (upper.op == u'=') hi = std::min(hi, std::floor(upper.value));
        if (upper.op == u'<') hi = std::min(hi, std::ceil(upper.value) - 1);
        return lo <= hi;
    }
    return true;
}

// Callers must look at accepted before value: a number that fails a bound has already been stored
// in value when the rejection is returned.
TextAcceptance accept_text_value(const PromptRequest& request, const std::u16string& text) {
    TextAcceptance a;
    if (request.Mode == PromptMode::Text) {
        if (text.empty() && !request.PermitNullString) {
            a.message = u"空白文字は許可されていません。";
            return a;
        }
        a.accepted = true;
        a.value = Value::text(text);
        return a;
    }
    double number = 0;
    try {
        if (request.Mode == PromptMode::Integer) {
            const int32_t i = to_int32(Value::text(text));  // half to even
            a.value = Value::int32(i);
            // The bounds are tested against the rounded integer, not the typed text, so "9.6"
            // meets a lower bound of "=10".
            number = i;
        } else {
            number = to_double(Value::text(text));
            a.value = Value::real(number);
        }
    } catch (const ScriptError&) {
        // A failed conversion becomes an ordinary rejection, so the form stays open for another
        // try. An exception leaving ok() would make the window close the form.
        a.message = u"オーバーフローしました。";
        return a;
    }
    const std::u16string ask = u"数値を入力して下さい。";
    const PromptBound lower = lower_bound_of(request.MinValueString);
    if ((lower.op == u'=' && number < lower.value) || (lower.op == u'>' && number <= lower.value)) {
        // The bound is put in front of the common request: "=1" as the lower bound gives
        // "1以上の数値を入力して下さい。".
        a.message = format_number(lower.value) + (lower.op == u'=' ? u"以上の" : u"より大きい") + ask;
        return a;
    }
    const PromptBound upper = upper_bound_of(request.MaxValueString);
    if ((upper.op == u'=' && number > upper.value) || (upper.op == u'<' && number >= upper.value)) {
        a.message = format_number(upper.value) + (upper.op == u'=' ? u"以下の" : u"未満の") + ask;
        return a;
    }
    a.accepted = true;
    return a;
}

// The form.

void PromptDialog::show() {
    // Set before load(), because messages can already be processed while the form loads, and a
    // script member called from there must be refused.
    request_.DialogLoaded = true;
    // Clears the flag on every way out, including a failed window creation or an exception
    // rethrown by run_modal. A flag left set would make the thread's later prompts fail with error
    // 400.
    struct Forget {
        PromptRequest& request;
        ~Forget() { request.DialogLoaded = false; }
    } forget{request_};
    load();
    // Also reached when the form was already unloaded during load(): the window's loop then ends
    // at once, and an exception kept by the window is still rethrown.
    window_.run_modal();
}

void PromptDialog::load() {
    // The record outlives each form, so the previous prompt's success must be cleared. Cancelling
    // relies on this: it never touches the flag.
    request_.Accepted = false;

    const TwipSize usable = window_.usable_size();
    const TwipSize frame = window_.frame_size();
    PromptWindow::Content c;
    c.mode = request_.Mode;
    c.message = request_.Message;
    c.layout = layout_prompt([&](int32_t max_width) { return window_.measure_label(request_.Message, max_width); },
                             {usable.width - frame.width, usable.height - frame.height});
    // In List mode DefaultValue holds the choices, not an initial text.
    if (request_.Mode == PromptMode::List) {
        c.items = split_combo_list(request_.DefaultValue);
        c.selected = combo_preselection(request_.DefaultIndex, c.items.size());
    } else {
        c.text = request_.DefaultValue;
    }
    // The window must exist from here on: its outer size, owner, handle and timers are asked for
    // below.
    window_.create(c, *this);

    // Position: the stored one, or the screen's centre; on a screen either way.
    const TwipSize outer = window_.outer_size();
    TwipPoint at = centre_on_screen(window_.screen_size(), outer);
    // The setting has two thresholds: above 0 unload() stores the position, above 1 it is also
    // read back here. So 1 only saves, and 2 restores and saves.
    if (request_.RestorePos > 1) {
        auto coordinate = [&](const char16_t* key) {
            const double v = window_.read_setting(key);
            // Limited before the cast, because converting a double outside the 32-bit range is
            // undefined.
            return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
        };
        at = {coordinate(u"DialogLeft"), coordinate(u"DialogTop")};
    }
    window_.move_to(keep_on_screens(at, outer, window_.screens()));

    // Ownership: over the CAD application while it runs, else above every window.
    const uintptr_t main = body_.state().windows.Main.Handle;
    if (window_.host_alive()) {
        // Having a value means that the owner was changed and must be put back; the stored handle
        // may itself be 0.
        remembered_owner_ = window_.owner();
        window_.set_owner(main);
        window_.activate(main, 0);
        if (unloaded_) return;  // the user answered while messages were processed
        window_.set_timer(PromptTimer::CheckAcad, d::kCheckAcadInterval, true);
    } else {
        remembered_owner_.reset();
        make_topmost();
    }
    window_.show();
    window_.activate(window_.handle(), 0);
    if (unloaded_) return;
    // Focus is set by a timer event a little later, once the modal loop is processing messages.
    window_.set_timer(PromptTimer::SetFocus, d::kSetFocusInterval, true);
}

// Up to ten attempts, 100 ms apart. After the last failure the form is simply shown without being
// topmost.
void PromptDialog::make_topmost() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (window_.make_topmost_once()) return;
        platform::clock().sleep(100);
    }
}

// Leaves the form open with the whole entry selected, so that typing replaces the rejected text.
void PromptDialog::reject(const std::u16string& message) {
    constexpr uint32_t kExclamationOK = 0x30;  // MB_ICONEXCLAMATION | MB_OK
    platform::boxes().message_box(window_.handle(), message, d::kCaption, kExclamationOK);
    window_.select_all_entry();
    window_.focus_entry();
}

void PromptDialog::ok() {
    if (unloaded_) return;
    if (request_.Mode == PromptMode::List) {
        const int32_t index = window_.selected_item();
        // With nothing selected OK does nothing and the form stays open.
        if (index < 0) return;
        // The text is read while the list still exists, since unload() destroys the window.
        request_.Result = Value::text(window_.item_text(index));
        request_.SelectedIndex = index;
    } else {
        TextAcceptance a = accept_text_value(request_, window_.entry_text());
        if (!a.accepted) {
            reject(a.message);
            return;
        }
        request_.Result = std::move(a.value);
    }
    request_.Accepted = true;
    unload();
}

void PromptDialog::cancel() { unload(); }

// Does nothing while the application's windows live. Once they are gone it stops its own timer and
// gives the form its former owner back. Emptying remembered_owner_ then keeps unload() from
// activating a main window that no longer exists.
void PromptDialog::check_timer() {
    if (unloaded_ || window_.host_alive()) return;
    window_.set_timer(PromptTimer::CheckAcad, d::kCheckAcadInterval, false);
    if (remembered_owner_) window_.set_owner(*remembered_owner_);
    remembered_owner_.reset();
    window_.show();
}

void PromptDialog::focus_timer() {
    // Stopped first, so the timer acts only once.
    window_.set_timer(PromptTimer::SetFocus, d::kSetFocusInterval, false);
    try {
        // An exception leaving an event handler closes the form, so a failed focus change is
        // dropped here.
        window_.focus_entry();
    } catch (...) {
    }
}

void PromptDialog::entry_focused() {
    // In List mode the text box exists but is hidden, so there is nothing to select.
    if (request_.Mode != PromptMode::List) window_.select_all_entry();
}

// The single way out for OK and Cancel. The steps need the window alive, so close() comes last.
void PromptDialog::unload() {
    if (unloaded_) return;
    // Set before the calls below, so that an event arriving during them cannot unload a second
    // time.
    unloaded_ = true;
    window_.set_timer(PromptTimer::CheckAcad, d::kCheckAcadInterval, false);
    window_.set_timer(PromptTimer::SetFocus, d::kSetFocusInterval, false);
    if (remembered_owner_) {
        window_.set_owner(*remembered_owner_);
        // The owner is restored before the application's main window is brought forward.
        window_.activate(body_.state().windows.Main.Handle, 1000);
    }
    // Cancel comes through here as well, so a cancelled form also stores where it was moved to.
    if (request_.RestorePos > 0) {
        const TwipPoint at = window_.position();
        window_.write_setting(u"DialogLeft", format_number(at.x));
        window_.write_setting(u"DialogTop", format_number(at.y));
    }
    window_.close();
}

// The members.

namespace {

// A second form while one is shown would overwrite the request that the first one reads.
void refuse_while_shown(const PromptRequest& r) {
    if (r.DialogLoaded) throw ScriptError(400, "フォームは既に表示されています。モーダル表示はできません。");
}

// Reads the mode and bounds from the record, so it must follow set_number_request.
void refuse_impossible_bounds(const PromptRequest& r) {
    if (!bounds_admit_a_value(r.Mode, lower_bound_of(r.MinValueString), upper_bound_of(r.MaxValueString)))
        throw ScriptError(5, "MinValueString と MaxValueString の両方を満たす数値がありません。");
}

// Shows the form; true when the user's entry was accepted, else the cancel state with the trail.
bool run_prompt(Body& body, PromptRequest& r, const char16_t* name) {
    std::unique_ptr<PromptWindow> window = create_prompt_window(body);
    // The dialog object is a temporary that ends with this statement, so the window it refers to
    // outlives it. An exception from show() passes on to the script without the cancel state being
    // set.
    PromptDialog(body, r, *window).show();
    if (r.Accepted) {
        body.ClearError();
        return true;
    }
    body.SetError(kErrCancelled);
    body.AddErrorSource(name);
    return false;
}

// PermitNullString is left as an earlier call set it; the number modes do not read it.
void set_number_request(PromptRequest& r, PromptMode mode, const std::u16string& message,
                        const std::u16string& default_value, const std::u16string& min,
                        const std::u16string& max, int32_t restore) {
    r.Mode = mode;
    r.Message = message;
    r.DefaultValue = default_value;
    r.MinValueString = min;
    r.MaxValueString = max;
    r.RestorePos = restore;
}

}  // namespace

// retValue is written only after acceptance, so a cancelled prompt leaves the script's variable as
// it was. The other members keep the same rule.
bool Body::GetReal(const std::u16string& Message, RefArg& retValue, const std::u16string& DefaultValue,
                   const std::u16string& MinValueString, const std::u16string& MaxValueString, int32_t RestorePos) {
    PromptRequest& r = prompt_request(state());
    // Checked before the record is filled, here and in the members below.
    refuse_while_shown(r);
    set_number_request(r, PromptMode::Real, Message, DefaultValue, MinValueString, MaxValueString, RestorePos);
    refuse_impossible_bounds(r);
    if (!run_prompt(*this, r, u"GetReal")) return false;
    retValue.set(Value::real(to_double(r.Result)));
    return true;
}

bool Body::GetInteger(const std::u16string& Message, RefArg& retValue, const std::u16string& DefaultValue,
                      const std::u16string& MinValueString, const std::u16string& MaxValueString,
                      int32_t RestorePos) {
    PromptRequest& r = prompt_request(state());
    refuse_while_shown(r);
    set_number_request(r, PromptMode::Integer, Message, DefaultValue, MinValueString, MaxValueString, RestorePos);
    refuse_impossible_bounds(r);
    if (!run_prompt(*this, r, u"GetInteger")) return false;
    // The result is already a whole number within the bounds, because accept_text_value rounded it
    // before testing them.
    retValue.set(Value::int32(to_int32(r.Result)));
    return true;
}

bool Body::GetString(const std::u16string& Message, RefArg& retValue, const std::u16string& DefaultValue,
                     int32_t PermitNullString, int32_t RestorePos) {
    PromptRequest& r = prompt_request(state());
    refuse_while_shown(r);
    // Bounds left by an earlier number prompt do no harm: the Text branch of accept_text_value
    // returns before it reads them.
    r.Mode = PromptMode::Text;
    r.Message = Message;
    r.DefaultValue = DefaultValue;
    r.PermitNullString = PermitNullString != 0;
    r.RestorePos = RestorePos;
    if (!run_prompt(*this, r, u"GetString")) return false;
    retValue.set(Value::text(to_text(r.Result)));
    return true;
}

bool Body::GetCombo(const std::u16string& Message, const std::u16string& ComboList, RefArg& retText,
                    RefArg& retIndex, int32_t DefaultIndex, int32_t RestorePos) {
    PromptRequest& r = prompt_request(state());
    refuse_while_shown(r);
    r.Mode = PromptMode::List;
    r.Message = Message;
    r.DefaultValue = ComboList;
    r.DefaultIndex = DefaultIndex;
    r.RestorePos = RestorePos;
    if (!run_prompt(*this, r, u"GetCombo")) return false;
    retText.set(Value::text(to_text(r.Result)));
    // The index counts from 0 and is optional for the caller, unlike the text.
    if (!retIndex.omitted()) retIndex.set(Value::int32(r.SelectedIndex));
    return true;
}

}  // namespace tav
