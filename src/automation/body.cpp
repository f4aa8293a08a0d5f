/*
 * Keeps the error state and the lifetime of a Body, both held in the record its thread shares.
 * Constructing a Body puts the shared settings back to their defaults. Operations report through
 * SetError and fail_current, which fill the code and message and then grow the source trail
 * outwards from the failing member.
 */
#include "automation/body.h"

#include "core/text.h"

namespace tav {

Body::Body() : state_(thread_state()) {
    ClearError();
    state_.windows.Main = {};
    state_.windows.Text = {};
    state_.windows.Command = {};
    state_.windows.History = {};
    state_.CommandTimeOut = 60000;
    state_.DefaultPrompt = u"ｺﾏﾝﾄﾞ: ";
    state_.TerminateRequested = false;
    state_.BuilderDialogLoaded = false;
    state_.QuoteChar = u"\"";
    init_pi_constants(state_);
    DialogCommands = split_text(u"FIND,FILTER,LEADER,MTEXT,QSELECT", u',');
}

Body::~Body() {
    try {
        // The local shared_ptr keeps the dialog alive until unload returns, even if state_.builder
        // is reset meanwhile.
        if (auto builder = state_.builder) builder->unload();
    } catch (...) {
    }
    state_.files.close_all();
    state_.TerminateRequested = true;
}

void Body::ClearError() {
    state_.error.ErrNumber = 0;
    state_.error.ErrSource.clear();
    state_.error.ErrDescription.clear();
    state_.error.ErrDetail.clear();
}

void Body::SetError(int32_t code) {
    state_.error.ErrNumber = kErrorBase + code;
    // A code outside the table changes the number and leaves ErrDescription alone.
    if (const char16_t* message = error_message(code)) state_.error.ErrDescription = message;
}

void Body::AddErrorSource(const std::u16string& name) {
    std::u16string& trail = state_.error.ErrSource;
    if (trail.empty()) {
        trail = name;
        return;
    }
    // Past 100 characters only the innermost name is kept, so the origin survives: "C->B->A"
    // shrinks to "A" before the new name goes in front.
    if (trail.size() > 100) {
        const auto last = trail.rfind(u'>');
        if (last != std::u16string::npos) trail = trail.substr(last + 1);
    }
    trail = name + u"->" + trail;
}

void Body::set_unexpected_failure() noexcept {
    try {
        int32_t number = 0;
        std::u16string description;
        describe_current_exception(number, description);
        SetError(kErrUndefined);
        state_.error.ErrDetail = vb_error_detail(number, description);
    } catch (...) {
    }
}

void Body::fail_current(const char16_t* name) noexcept {
    try {
        try {
            // Rethrows the exception in flight to sort it by type. InnerFailure changes nothing,
            // because the inner operation's code and detail must stand; its trail still gains this
            // name.
            throw;
        } catch (const OperationFailure& f) {
            SetError(f.code);
            if (f.detail) state_.error.ErrDetail = *f.detail;
        } catch (const InnerFailure&) {
        } catch (...) {
            set_unexpected_failure();
        }
        AddErrorSource(name);
    } catch (...) {
    }
}

}  // namespace tav
