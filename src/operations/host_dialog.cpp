// Finding the CAD application's dialogs and operating their controls as a user would.
#include "operations/host_dialog.h"

#include "automation/body.h"
#include "command/host_budget.h"
#include "core/text.h"
#include "operations/host_dialog_link.h"
#include "platform/platform.h"
#include "platform/trace.h"

namespace tav {
namespace {

namespace link = dialog_link;

// Milliseconds, used separately for finding a control and for waiting until it is enabled, so one
// click can take up to about twice this long.
constexpr uint32_t kControlWait = 10000;
// As the start index of a list or combo box search, -1 means from the first item.
constexpr int32_t kStartOfList = -1;

// Widening through the signed type keeps -1 as all one bits in a 64-bit parameter; a direct cast
// from uint32_t would give 0xFFFFFFFF instead.
uintptr_t as_wparam(int32_t v) { return static_cast<uintptr_t>(static_cast<intptr_t>(v)); }

}  // namespace

// Translates the "no limit" marker into the -1 that the link functions take. It is asked anew for
// each message, so the bound follows the state at that moment.
int32_t detail::dialog_message_bound(Body& body) {
    const uint32_t limit = message_limit(body.state());
    return limit == kNoMessageLimit ? -1 : static_cast<int32_t>(limit);
}

namespace {

int32_t bound(Body& body) { return detail::dialog_message_bound(body); }

// The answer of a bounded message, or nothing when the dialog did not answer in time.
// The trace line of one dialog message: window, message, parameters and the answer.
void trace_message(uintptr_t window, uint32_t message, uintptr_t wparam, const std::u16string& lparam,
                   const std::optional<intptr_t>& answer) {
    trace::event("dialog", trace::hex(window) + u" " + trace::hex(message) + u" " + trace::hex(wparam) + u" " + lparam +
                               (answer ? u" -> " + trace::number(*answer) : std::u16string(u" -> no answer")));
}

// An empty result means no answer within the bound, which differs from an answer of 0. Callers
// test for presence first and then, where it matters, for the value.
std::optional<intptr_t> send(Body& body, uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    const std::optional<intptr_t> answer = link::send(window, message, wparam, lparam, bound(body));
    if (trace::on()) trace_message(window, message, wparam, trace::hex(static_cast<uintptr_t>(lparam)), answer);
    return answer;
}

// Kept apart from send so that the trace shows the text itself and not a pointer.
std::optional<intptr_t> send_text(Body& body, uintptr_t window, uint32_t message, uintptr_t wparam,
                                  const std::u16string& text) {
    const std::optional<intptr_t> answer = link::send_text(window, message, wparam, text, bound(body));
    if (trace::on()) trace_message(window, message, wparam, trace::quoted(text), answer);
    return answer;
}

}  // namespace

// Looks before it checks the time, so a CommandTimeOut of 0 still gives exactly one look; acFilter
// relies on this to detect a dialog already open. A negative CommandTimeOut sets no time limit,
// and the wait then ends only with a match or when the main window is gone. Returns 0 when nothing
// is found.
uintptr_t Body::FindDialogWindow(const std::u16string& titles) {
    auto& clock = platform::clock();
    const std::vector<std::u16string> list = split_text(titles, u'|');
    const uint32_t deadline = clock.tick_count() + static_cast<uint32_t>(state().CommandTimeOut);
    for (;;) {
        // Only the CAD application's own windows: a window of another program may bear the same title.
        const HostWindowInfo& main = state().windows.Main;
        for (const std::u16string& title : list) {
            if (const uintptr_t found = link::find_top_window(title, main.ProcessID)) return found;
        }
        const int32_t limit = state().CommandTimeOut;
        if (limit >= 0 && platform::tick_reached(clock.tick_count(), deadline)) return 0;
        // A dialog of an application that has gone will never open.
        if (main.Handle == 0 || !link::is_window(main.Handle)) return 0;
        // Lets waiting messages through between looks, so this thread does not block while the
        // dialog opens.
        clock.process_messages();
    }
}

uintptr_t Body::GetDialogItem(uintptr_t dialog, int32_t id) {
    auto& clock = platform::clock();
    const uint32_t deadline = clock.tick_count() + kControlWait;
    for (;;) {
        if (const uintptr_t h = link::dialog_item(dialog, id)) return h;
        // The signed difference stays right when the tick counter wraps: with a deadline of 0x10
        // and a tick of 0xFFFFFFF0 it is -32, so the wait goes on.
        if (static_cast<int32_t>(clock.tick_count() - deadline) > 0) return 0;
        // A dialog that closed will not grow the control.
        if (!link::is_window(dialog)) return 0;
        clock.process_messages();
    }
}

// True means that the control answered the click message, not that the action behind the button
// succeeded. Without WaitEnabled the click is sent whatever the button's state. With it, a button
// that vanishes or stays disabled for kControlWait gives false.
bool Body::ClickDialogButton(uintptr_t dialog, int32_t id, bool WaitEnabled) {
    const uintptr_t h = GetDialogItem(dialog, id);
    if (h == 0) return false;
    if (WaitEnabled) {
        auto& clock = platform::clock();
        const uint32_t start = clock.tick_count();
        while (!link::is_enabled(h)) {
            if (!link::is_window(h)) return false;
            clock.process_messages();
            // Unsigned subtraction gives the elapsed time correctly across a wrap of the counter.
            if (clock.tick_count() - start > kControlWait) return false;
        }
    }
    return send(*this, h, link::kButtonClick, 0, 0).has_value();
}

bool Body::SetDialogCheck(uintptr_t dialog, int32_t id, int32_t check_state) {
    const uintptr_t h = GetDialogItem(dialog, id);
    if (h == 0) return false;
    auto& clock = platform::clock();
    if (!send(*this, h, link::kButtonSetCheck, as_wparam(check_state), 0)) return false;
    clock.process_messages();
    // The state is read back, and the dialog is told only if the control really took it. Setting a
    // check by message does not notify the parent, so without the command below the dialog would
    // not react.
    const std::optional<intptr_t> now = send(*this, h, link::kButtonGetCheck, 0, 0);
    if (!now || *now != check_state) return false;
    // The dialog learns of the change as of a click.
    if (!send(*this, dialog, link::kCommand, as_wparam(id), static_cast<intptr_t>(h))) return false;
    clock.process_messages();
    return true;
}

bool Body::SetDialogText(uintptr_t dialog, int32_t id, const std::u16string& text, bool EditNotify) {
    const uintptr_t h = GetDialogItem(dialog, id);
    if (h == 0) return false;
    const std::optional<intptr_t> answer = send_text(*this, h, link::kSetText, 0, text);
    // A control answers 1 when it has accepted the text; anything else counts as failure.
    if (!answer || *answer != 1) return false;
    auto& clock = platform::clock();
    clock.process_messages();
    // Text changed: notification 0x300 of an edit box, or 5 of a combo box's edit field.
    const uint32_t notification = EditNotify ? 0x3000000u : 0x50000u;
    if (!send(*this, dialog, link::kCommand, static_cast<uint32_t>(id) + notification, static_cast<intptr_t>(h)))
        return false;
    clock.process_messages();
    return true;
}

bool Body::SelectDialogItem(bool IsList, uintptr_t dialog, int32_t id, const std::u16string& text, bool Exact,
                            int32_t& count) {
    // Reset first, so that -1 tells the caller the control was missing or did not answer.
    // Otherwise count is the number of all items in the control, not of matches, and is set even
    // when the text is not found.
    count = -1;
    const uintptr_t h = GetDialogItem(dialog, id);
    if (h == 0) return false;
    const std::optional<intptr_t> n = send(*this, h, IsList ? link::kListGetCount : link::kComboGetCount, 0, 0);
    if (!n) return false;
    count = static_cast<int32_t>(*n);
    // An exact search only returns an index, so a second message has to select it. The prefix
    // search in the other branch finds and selects with one message.
    if (Exact) {
        const std::optional<intptr_t> i = send_text(
            *this, h, IsList ? link::kListFindStringExact : link::kComboFindStringExact, as_wparam(kStartOfList), text);
        if (!i || *i == -1) return false;
        const std::optional<intptr_t> selected =
            send(*this, h, IsList ? link::kListSetCurSel : link::kComboSetCurSel, static_cast<uintptr_t>(*i), 0);
        if (!selected || *selected == -1) return false;
    } else {
        // The first item that begins with the text, in any letter case.
        const std::optional<intptr_t> i = send_text(
            *this, h, IsList ? link::kListSelectString : link::kComboSelectString, as_wparam(kStartOfList), text);
        if (!i || *i == -1) return false;
    }
    // Selection changed; posted, as the control itself would notify.
    if (!link::post(dialog, link::kCommand, static_cast<uint32_t>(id) + 0x10000u, static_cast<intptr_t>(h)))
        return false;
    platform::clock().process_messages();
    return true;
}

// 0 is an empty list; -1 means no such control or no answer in time.
int32_t Body::GetListCount(uintptr_t dialog, int32_t id) {
    const uintptr_t h = GetDialogItem(dialog, id);
    if (h == 0) return -1;
    const std::optional<intptr_t> n = send(*this, h, link::kListGetCount, 0, 0);
    return n ? static_cast<int32_t>(*n) : -1;
}

// False for a missing control as well as a hidden one. A missing control can hold the call for up
// to kControlWait, because GetDialogItem waits for it to appear.
bool detail::control_visible(Body& body, uintptr_t dialog, int32_t id) {
    const uintptr_t h = body.GetDialogItem(dialog, id);
    return h != 0 && link::is_visible(h);
}

std::u16string Body::WidenKatakana(const std::u16string& text) { return to_full_width_katakana(text); }

// Polls the status text until it is no longer empty, then leaves the parsing to replace_count_of.
// The first non-empty text is final: if it holds no count, the result is false without another
// try.
bool Body::ReadReplaceCount(uintptr_t dialog, int32_t& count) {
    const uintptr_t h = GetDialogItem(dialog, kFindStatusText);
    if (h == 0) return false;
    auto& clock = platform::clock();
    const uint32_t start = clock.tick_count();
    std::u16string text;
    for (;;) {
        const std::optional<std::u16string> read = link::read_text(h, bound(*this));
        if (!read) return false;
        text = *read;
        if (!text.empty()) break;
        const int32_t limit = state().CommandTimeOut;
        // The wider type allows comparison with the signed limit. A limit of 0 allows a single
        // read, and a negative one leaves only the text, a failed read or the control's
        // disappearance to end the loop.
        if (limit >= 0 && static_cast<int64_t>(clock.tick_count() - start) >= limit) return false;
        if (!link::is_window(h)) return false;
        clock.process_messages();
        clock.sleep(50);
    }
    return detail::replace_count_of(text, count);
}

}  // namespace tav
