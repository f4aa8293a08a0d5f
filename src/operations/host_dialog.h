// Rules shared by the operations on the CAD application's dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "automation/body.h"

namespace tav {

// Status text of the find-and-replace dialog that shows the replacement count.
constexpr int32_t kFindStatusText = 1028;

namespace detail {

// How long the next message to a dialog may wait for its answer: what is left of the
// running operation's bound (command/host_budget.h), or -1 without one.
int32_t dialog_message_bound(Body& body);

// The replacement count in the find dialog's status text: the number after the tenth
// character when that one is a comma ("," or "、"), else after the ninth, up to "個".
bool replace_count_of(const std::u16string& status, int32_t& count);

// True when the dialog has the control and it is visible.
bool control_visible(Body& body, uintptr_t dialog, int32_t id);

// A failure of a dialog step: code 1004 with the step's detail.
[[noreturn]] inline void dialog_step_failed(const char16_t* detail) {
    throw OperationFailure{kErrCommandFailed, std::u16string(detail)};
}

// Runs an operation whose unexpected failures reach the script as automation errors:
// success clears the error state; a known failure sets its code (and detail) and puts
// the name in front of the trail; anything else is let through.
template <class Work>
bool run_letting_unexpected_through(Body& body, const char16_t* name, Work&& work) {
    try {
        work();
    } catch (const OperationFailure& f) {
        body.SetError(f.code);
        if (f.detail) body.error().ErrDetail = *f.detail;
        body.AddErrorSource(name);
        return false;
    } catch (const InnerFailure&) {
        body.AddErrorSource(name);
        return false;
    }
    body.ClearError();
    return true;
}

}  // namespace detail
}  // namespace tav
