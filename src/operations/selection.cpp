// acSelect: a selection set made in the CAD application, and its count.
#include "automation/body.h"
#include "core/text.h"
#include "operations/op_support.h"
#include "operations/operation_rules.h"

namespace tav {

using namespace ops;

// A small state machine: the mode chooses the first step, Picked and PickedOnly try objects that
// are already selected, Select asks the user or types the selection text, Count reads the size of
// the previous set, and Finish clears the status line. With a single selection, Count can lead
// back to Picked.
bool Body::acSelect(const std::u16string& Message, RefArg& retSelCount, const std::u16string& SelectString,
                    bool CanSelectLockedLayer, RefArg& retInStrCancel) {
    // True once MODEMACRO may have been changed, so that both exits know whether to clear it.
    bool status_line = false;
    try {
        // Both outputs get their defaults before the first step that can fail.
        retInStrCancel.set(Value::boolean(false));
        retSelCount.set(Value::int16(0));
        require_connection();
        require(acEscapeCommand());

        // The selection command: the change command leaves out objects on locked layers.
        const std::u16string command = CanSelectLockedLayer ? u"_SELECT" : u"_CHANGE";
        // Modes are matched without regard to case, so "sgl" works; other text is typed exactly as
        // given.
        const std::u16string mode = to_upper(SelectString);
        std::u16string selection = SelectString;
        bool single = false;
        enum class Step { Picked, PickedOnly, Select, Count, Finish } step;
        if (mode == u"SGL") {
            single = true;
            selection = u"SI^M";
            step = Step::Picked;
        } else if (mode == u"PICKED") {
            step = Step::PickedOnly;
        } else if (mode == u"PREV") {
            // Takes the previous set without asking. Passing it through _CHANGE drops objects on
            // locked layers, and the ^C leaves that command before it changes anything.
            post(*this, CanSelectLockedLayer ? u"^C^C_SELECT P  " : u"^C^C_CHANGE P  ^C");
            step = Step::Count;
        } else {
            step = selection.empty() ? Step::Picked : Step::Select;
        }

        for (;;) {
            switch (step) {
            case Step::Picked:  // objects already picked are taken without asking
                if (CanSelectLockedLayer) {
                    // -1 means that no awaited prompt appeared: the command took the picked
                    // objects and ended. Otherwise it is asking for objects, so nothing was
                    // picked.
                    step = send(*this, u"_SELECT ", u"*選択*") == -1 ? Step::Count : Step::Select;
                } else {
                    // The result is the position in the pattern list: 0 is the request for
                    // objects, 1 the change prompt that follows accepted objects, and -1 neither,
                    // which finishes with a count of 0.
                    const int32_t index = send(*this, u"_CHANGE ", u"*選択*|*変更*");
                    if (index == -1) {
                        step = Step::Finish;
                    } else if (index == 1) {
                        post(*this, u" ^C");
                        step = Step::Count;
                    } else {
                        step = Step::Select;
                    }
                }
                break;

            case Step::PickedOnly:
                if (CanSelectLockedLayer) {
                    if (send(*this, u"_SELECT ", u"*選択*") == -1) {
                        step = Step::Count;
                        break;
                    }
                } else if (send(*this, u"_CHANGE ", u"*選択*|*変更*") == 1) {
                    post(*this, u" ^C");
                    step = Step::Count;
                    break;
                }
                // Nothing usable was picked and this mode must not ask, so the open command is
                // cancelled and the count stays 0.
                post(*this, u"^C");
                step = Step::Finish;
                break;

            case Step::Select: {
                if (!Message.empty()) {
                    // Set before the variable is written, so a failure in that call still clears
                    // the status line.
                    status_line = true;
                    require(acSetVar(u"MODEMACRO", Message));
                } else {
                    require(acEscapeCommand());
                }
                // Chosen in advance, because both ways out of this step go on to the count.
                step = Step::Count;
                // Selects the last object and undoes that step: clears what was picked.
                if (!acPostCommand(u"^C^C_SELECT L  UNDO 1 ")) break;
                post(*this, command + u" " + selection);
                RefArg history;
                if (CanSelectLockedLayer) {
                    // _SELECT ends by itself, so a cancel can be told only from the history
                    // afterwards.
                    wait(*this);
                    require(acGetHistory(history, u"_SELECT", retInStrCancel, false));
                    if (to_bool(retInStrCancel.current())) throw OperationFailure{kErrCancelled, {}};
                } else {
                    // Reaching the change prompt proves that objects were accepted. Only when it
                    // does not appear is the history checked for a cancel.
                    if (wait(*this, u"*変更*") == -1) {
                        require(acGetHistory(history, u"_CHANGE", retInStrCancel, false));
                        if (to_bool(retInStrCancel.current())) throw OperationFailure{kErrCancelled, {}};
                    }
                    // Leaves the change command before it changes anything.
                    send(*this, u"^C");
                }
                break;
            }

            case Step::Count: {
                // Re-selecting the previous set prints its count and keeps it as the previous set.
                post(*this, u"_SELECT P^M^M");
                RefArg history, no_cancel;
                require(acGetHistory(history, u"_SELECT", no_cancel, false));
                const std::optional<int32_t> n = selection_count(history.out.raw_text());
                // No report means that there is no previous set to count, which is a success with
                // 0.
                if (!n) {
                    retSelCount.set(Value::int16(0));
                    step = Step::Finish;
                    break;
                }
                // With 2 objects the user is told to pick a single one and the loop starts again;
                // 0 or 1 is accepted as the result.
                if (single && *n > 1) {
                    acShowMessage(u"単一のオブジェクトを選択して下さい。", 64, u"Tavolin");
                    step = Step::Picked;
                    break;
                }
                retSelCount.set(Value::int32(*n));
                step = Step::Finish;
                break;
            }

            case Step::Finish:
                if (status_line) post(*this, u"_SETVAR MODEMACRO^M.^M");
                ClearError();
                return true;
            }
        }
    } catch (...) {
        // The failure is recorded first; the restore post then keeps that error state. Its ^C^C
        // ends a command that may still be waiting, which the text posted on success does not
        // need.
        fail_current(u"acSelect");
        if (status_line) PostRestoreCommand(u"^C^C_SETVAR MODEMACRO^M.^M");
        return false;
    }
}

}  // namespace tav
