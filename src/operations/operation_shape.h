// The shape shared by the drafting operations: failure exits that put settings back,
// and the checks that keep bad arguments from reaching the command line.
#pragma once

#include <string>

#include "automation/body.h"

namespace tav::operations {

// Puts the failure in flight into the error state as the failure exit needs it: the code
// and detail of an OperationFailure, nothing for an InnerFailure (the inner operation's
// state stands), code 1099 with the "[VbErrNo." detail for anything else. Call only inside
// a catch block.
void record_current_failure(Body& body) noexcept;

// An operation whose failure exit posts restore texts: runs `work`; on success clears the
// error state and returns true; on failure records it, runs `restore` (which posts with
// PostRestoreCommand, so the failure's error state stands), puts `name` in front of the
// trail and returns false.
template <class Work, class Restore>
bool run_with_restore(Body& body, const char16_t* name, Work&& work, Restore&& restore) noexcept {
    try {
        work();
        body.ClearError();
        return true;
    } catch (...) {
        record_current_failure(body);
    }
    try {
        restore();
    } catch (...) {
    }
    try {
        body.AddErrorSource(name);
    } catch (...) {
    }
    return false;
}

// Throws InnerFailure when a called operation of the object returned false.
inline void require(bool ok) {
    if (!ok) throw InnerFailure{};
}

// Bad arguments fail before anything is typed: the run-time error "invalid procedure call
// or argument" (number 5) naming the argument, which the operation reports as code 1099.
[[noreturn]] void reject_argument(const char* argument);

// A number typed into a command must be finite.
void check_number(const char* argument, double x);

// A text typed as one input: once its carets are expanded, no line break or other control
// character (it would end the input early and the rest would run as a command), and no
// double quote unless `quotes_allowed`.
void check_input_text(Body& body, const char* argument, const std::u16string& text, bool quotes_allowed = false);

// A name typed after a command (system variable, environment setting): not empty, and no
// blank, control character or double quote.
bool is_plain_name(const std::u16string& name);

// The text without the line breaks (CR, LF) at its ends: a value printed on a line of its
// own in the history, without the lines around it.
std::u16string trim_line_breaks(const std::u16string& text);

}  // namespace tav::operations
