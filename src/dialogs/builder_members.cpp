// The dl* members: each makes sure the thread's dialog exists and forwards to it. None of
// them reads or writes the error state.
#include "automation/body.h"
#include "core/value_convert.h"
#include "dialogs/builder.h"
#include "dialogs/event_buffer.h"
#include "platform/platform.h"

namespace tav {
namespace {

using dialogs::Builder;
using dialogs::Kind;

// The host side of the dialog, through the object's own operations.
class BodyHost final : public dialogs::BuilderHost {
public:
    // Only a reference is kept, so the Body has to outlive this object; Builder::set_host can swap
    // it for another host while the dialog lives on.
    explicit BodyHost(Body& body) : body_(body) {}
    void check_connection() override { body_.CheckConnection(false); }
    bool host_alive() override { return body_.HostWindowsAlive(); }
    uintptr_t main_window() override { return body_.state().windows.Main.Handle; }
    void bring_to_front(uintptr_t window, int32_t timeout) override { body_.ActivateWindow(window, timeout); }
    void post_command(const std::u16string& text) override { body_.PostCommandText(text); }

private:
    Body& body_;
};

// A new BodyHost is allocated on each call because builder_of takes ownership of it, and that
// function is the one that finds out whether the slot is empty. Use the returned reference within
// the calling statement and do not store it, since an unload empties the slot that keeps the
// builder alive.
Builder& dialog(Body& body) { return dialogs::builder_of(body.state(), std::make_unique<BodyHost>(body)); }

// Called after an event has really been fetched, so a failed wait or an empty buffer leaves the
// script's three variables as they were.
void write_event(const DialogEvent& e, RefArg& name, RefArg& value, RefArg& list_index) {
    name.set(e.CtrlName);
    value.set(e.CtrlValue);
    list_index.set(e.CtrlListIndex);
}

}  // namespace

void Body::dlLoad(const std::u16string& DialogTitle, bool TabByEnter, bool NoOKCancelButton) {
    dialog(*this).Load(DialogTitle, TabByEnter, NoOKCancelButton);
}

void Body::dlShow(int32_t HPosition, int32_t VPosition, bool NoConnectAcad) {
    dialog(*this).Show(HPosition, VPosition, NoConnectAcad);
}

void Body::dlHide() { dialog(*this).Hide(); }

// Does not create a dialog just to show a message. With a dialog the builder shows the box, so
// that it can leave the topmost band meanwhile; without one a plain box with owner 0 appears.
int32_t Body::dlShowMessage(const std::u16string& Message, int32_t Buttons, const std::u16string& WindowTitle) {
    // The shared pointer is held for the whole call, so the builder survives if the dialog is
    // unloaded while the box is open.
    if (auto b = dialogs::existing_builder(state())) return b->ShowMessage(Message, Buttons, WindowTitle);
    return platform::boxes().message_box(0, Message, WindowTitle, static_cast<uint32_t>(Buttons));
}

// Works on the thread state alone and makes no dialog. On false the three output arguments are not
// written.
bool Body::dlWaitEvent(RefArg& CtrlName, RefArg& CtrlValue, RefArg& CtrlListIndex) {
    DialogEvent e;
    if (!dialogs::wait_event(state(), e)) return false;
    write_event(e, CtrlName, CtrlValue, CtrlListIndex);
    return true;
}

bool Body::dlGetEventBuf(RefArg& CtrlName, RefArg& CtrlValue, RefArg& CtrlListIndex) {
    DialogEvent e;
    if (!dialogs::take_buffered_event(state(), e)) return false;
    write_event(e, CtrlName, CtrlValue, CtrlListIndex);
    return true;
}

// The cursor belongs to the builder's Layout, so even reading a position makes the hidden dialog
// when the thread has none.
int32_t Body::get_dlCurrentX() { return dialog(*this).layout().cursor_x_pixels(); }
void Body::put_dlCurrentX(int32_t value) { dialog(*this).layout().set_cursor_x_pixels(value); }
int32_t Body::get_dlCurrentY() { return dialog(*this).layout().cursor_y_pixels(); }
void Body::put_dlCurrentY(int32_t value) { dialog(*this).layout().set_cursor_y_pixels(value); }
void Body::dlIncCurrentX(int32_t Dist) { dialog(*this).layout().inc_cursor_x(Dist); }
void Body::dlIncCurrentY(int32_t Dist) { dialog(*this).layout().inc_cursor_y(Dist); }

// These switches live in the thread state and not in the builder. They can be set before a dialog
// exists and do not bring one into being, unlike the draw version below.
bool Body::get_dlEventBufStart() { return state().EventBufferOn; }
void Body::put_dlEventBufStart(bool value) { state().EventBufferOn = value; }
void Body::put_dlTerminateByButton(bool value) { state().TerminateByButton = value; }
void Body::put_dlEscapeByButton(bool value) { state().EscapeByButton = value; }
void Body::put_dlDrawVersion(int32_t value) { dialog(*this).set_draw_version(value); }

// With an empty slot a dialog is made first and then unloaded, so the call runs through creation
// as the other members do. The local shared pointer keeps the builder alive until Unload has
// returned, although Unload empties the slot.
void Body::dlUnload() {
    std::shared_ptr<Builder> b = dialogs::existing_builder(state());
    if (!b) {
        dialog(*this);
        b = dialogs::existing_builder(state());
    }
    if (b) b->Unload();
}

void Body::dlAddLabel(const std::u16string& CtrlName, const std::u16string& CtrlText, int32_t CtrlWidth,
                      int32_t SpaceAfter, bool VAlignMiddle) {
    dialog(*this).AddLabel(CtrlName, CtrlText, CtrlWidth, SpaceAfter, VAlignMiddle);
}

void Body::dlAddText(const std::u16string& CtrlName, const std::u16string& CtrlText, int32_t CtrlWidth,
                     int32_t SpaceAfter, const Value& NarrowOnly) {
    // The argument arrives as a Value so that an omitted one can be told apart; it is turned into
    // false before to_bool could meet it.
    const bool narrow = NarrowOnly.is_missing() ? false : to_bool(NarrowOnly);
    dialog(*this).AddText(CtrlName, CtrlText, CtrlWidth, SpaceAfter, narrow);
}

void Body::dlAddMText(const std::u16string& CtrlName, const std::u16string& CtrlText, int32_t CtrlWidth,
                      int32_t CtrlHeight, int32_t SpaceAfter, bool NarrowOnly) {
    dialog(*this).AddMText(CtrlName, CtrlText, CtrlWidth, CtrlHeight, SpaceAfter, NarrowOnly);
}

// For controls without a list, the list is empty and its index -1. Kinds whose member has no
// height argument pass -1 as the height.
void Body::dlAddRadio(const std::u16string& CtrlName, const std::u16string& CtrlText, bool CtrlValue,
                      int32_t CtrlWidth, int32_t SpaceAfter) {
    dialog(*this).AddControl(Kind::Radio, CtrlName, CtrlText, u"", -1, Value::boolean(CtrlValue), CtrlWidth, -1,
                             SpaceAfter, u"");
}

// The state travels as an integer and not as a boolean because a check box has three states: 0
// clear, 1 checked, 2 greyed.
void Body::dlAddCheck(const std::u16string& CtrlName, const std::u16string& CtrlText, int32_t CtrlValue,
                      int32_t CtrlWidth, int32_t SpaceAfter) {
    dialog(*this).AddControl(Kind::Check, CtrlName, CtrlText, u"", -1, Value::int32(CtrlValue), CtrlWidth, -1,
                             SpaceAfter, u"");
}

void Body::dlAddButton(const std::u16string& CtrlName, const std::u16string& CtrlText, int32_t CtrlWidth,
                       int32_t SpaceAfter) {
    dialog(*this).AddControl(Kind::Button, CtrlName, CtrlText, u"", -1, Value::text(u""), CtrlWidth, -1, SpaceAfter,
                             u"");
}

// Takes the same path as dlAddButton; the difference is that the caller's height replaces the -1.
void Body::dlAddFreeSizeButton(const std::u16string& CtrlName, const std::u16string& CtrlText, int32_t CtrlWidth,
                               int32_t CtrlHeight, int32_t SpaceAfter) {
    dialog(*this).AddControl(Kind::Button, CtrlName, CtrlText, u"", -1, Value::text(u""), CtrlWidth, CtrlHeight,
                             SpaceAfter, u"");
}

// The initial choice is given by index, so the text argument stays empty. dlAddList differs by
// passing a height as well.
void Body::dlAddDrop(const std::u16string& CtrlName, const std::u16string& CtrlList, int32_t CtrlListIndex,
                     int32_t CtrlWidth, int32_t SpaceAfter, const std::u16string& CtrlItemData) {
    dialog(*this).AddControl(Kind::Drop, CtrlName, u"", CtrlList, CtrlListIndex, Value::text(u""), CtrlWidth, -1,
                             SpaceAfter, CtrlItemData);
}

// Goes through AddCombo and not AddControl because a combo box starts from a text instead of a
// list index and also carries the NarrowOnly choice.
void Body::dlAddCombo(const std::u16string& CtrlName, const std::u16string& CtrlList, const std::u16string& CtrlText,
                      int32_t CtrlWidth, int32_t SpaceAfter, const std::u16string& CtrlItemData, bool NarrowOnly) {
    dialog(*this).AddCombo(CtrlName, CtrlList, CtrlText, CtrlWidth, SpaceAfter, CtrlItemData, NarrowOnly);
}

void Body::dlAddList(const std::u16string& CtrlName, const std::u16string& CtrlList, int32_t CtrlListIndex,
                     int32_t CtrlWidth, int32_t CtrlHeight, int32_t SpaceAfter, const std::u16string& CtrlItemData) {
    dialog(*this).AddControl(Kind::List, CtrlName, u"", CtrlList, CtrlListIndex, Value::text(u""), CtrlWidth,
                             CtrlHeight, SpaceAfter, CtrlItemData);
}

void Body::dlAddPicture(const std::u16string& CtrlName, int32_t CtrlWidth, int32_t CtrlHeight, int32_t SpaceAfter) {
    dialog(*this).AddControl(Kind::Picture, CtrlName, u"", u"", -1, Value::text(u""), CtrlWidth, CtrlHeight,
                             SpaceAfter, u"");
}

void Body::dlAddLine(int32_t SpaceAfter) { dialog(*this).AddLine(SpaceAfter); }
void Body::dlNewGroup(const std::u16string& CtrlName) { dialog(*this).NewGroup(CtrlName); }

// The result is a Value because its type follows the control: text for a text box, a number for a
// check box, a boolean for an option button.
Value Body::dlGetValue(const std::u16string& CtrlName) { return dialog(*this).GetValue(CtrlName); }
Value Body::dlGetListIndex(const std::u16string& CtrlName) { return dialog(*this).GetListIndex(CtrlName); }

void Body::dlSetProperty(const std::u16string& CtrlName, const std::u16string& PropertyName, const Value& Arg1,
                         const Value& Arg2) {
    dialog(*this).SetProperty(CtrlName, PropertyName, Arg1, Arg2);
}

Value Body::dlGetProperty(const std::u16string& CtrlName, const std::u16string& PropertyName, const Value& Arg1) {
    return dialog(*this).GetProperty(CtrlName, PropertyName, Arg1);
}

void Body::dlCallMethod(const std::u16string& CtrlName, const std::u16string& MethodName, const Value& Arg1,
                        const Value& Arg2) {
    dialog(*this).CallMethod(CtrlName, MethodName, Arg1, Arg2);
}

}  // namespace tav
