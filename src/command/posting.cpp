// Delivering command text and the Enter key to the CAD application.
#include "automation/body.h"
#include "command/command_members.h"
#include "command/command_text.h"
#include "command/host_budget.h"
#include "command/host_link.h"
#include "core/text.h"
#include "platform/platform.h"
#include "platform/trace.h"

namespace tav {

std::u16string Body::ExpandCarets(const std::u16string& text) { return expand_carets(text); }

namespace {

// The worker of acPostEnter. With plain_if_unreadable, a prompt that cannot be read
// (short of a time-out) turns the watched Enter into the plain one: before the post it is
// not watched, after it the wait just ends.
bool post_enter_key(Body& body, bool wait_change, int32_t max_wait, bool timeout_enabled, bool check_buttons,
                    bool plain_if_unreadable) {
    return body.run_operation(u"acPostEnter", [&] {
        const HostBudget budget(body.state(), body.state().CommandTimeOut);
        body.require_connection();
        if (check_buttons && !body.WaitButtonsReleased()) throw InnerFailure{};
        auto read_prompt = [&](std::u16string& prompt) {
            try {
                prompt = detail::current_prompt(body);
                return true;
            } catch (const InnerFailure&) {
                // A host that did not answer in time has used up the operation's time.
                if (!plain_if_unreadable || body.error().ErrNumber == kErrorBase + kErrTimeOut) throw;
                return false;
            }
        };
        std::u16string before;
        if (wait_change) wait_change = read_prompt(before);

        auto& clock = platform::clock();
        if (const uint32_t w = enter_spacing(body.LastPostTime, clock.tick_count())) body.Wait(static_cast<int32_t>(w));
        const bool posted = host_link::post_enter_key(body.state().windows.Command.Handle);
        trace::event(posted ? "enter" : "enter refused");
        if (!posted) throw OperationFailure{kErrNoHost, {}};
        clock.process_messages();
        body.LastPostTime = clock.tick_count();

        if (!wait_change) return;
        // Polls without sleeping: the prompt usually changes within a few milliseconds.
        const uint32_t start = clock.tick_count();
        auto traced = [&](const char16_t* outcome) {
            if (trace::on())
                trace::event("enter wait", std::u16string(outcome) + u" " + trace::number(clock.tick_count() - start) +
                                               u" ms");
        };
        for (;;) {
            if (static_cast<int64_t>(clock.tick_count() - start) > static_cast<int64_t>(max_wait)) {
                traced(timeout_enabled ? u"time-out" : u"no change");
                if (timeout_enabled) throw OperationFailure{kErrTimeOut, {}};
                return;
            }
            clock.process_messages();
            std::u16string now;
            if (!read_prompt(now)) {
                traced(u"unreadable");
                return;
            }
            if (now != before) {
                if (trace::on()) trace::event("prompt", trace::quoted(now));
                traced(u"changed");
                return;
            }
        }
    });
}

}  // namespace

bool Body::acPostCommand(const std::u16string& AcadCommand) {
    return run_operation(u"acPostCommand", [&] {
        // Every piece and the prompt reads between them share one CommandTimeOut.
        const HostBudget budget(state(), state().CommandTimeOut);
        require_connection();
        // Pieces that the caller separated itself follow each other without the button check.
        const bool check_buttons = AcadCommand.find(u'\0') == std::u16string::npos;
        const std::u16string text = ExpandCarets(mark_dialog_commands(AcadCommand, DialogCommands));
        const std::vector<std::u16string> pieces = split_text(text, u'\0');
        auto& clock = platform::clock();
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].empty()) continue;
            const HostWindows& w = state().windows;
            const intptr_t taken = host_link::send_command_text(w.Main.Handle, pieces[i], w.TextWindowIsUnicode,
                                                                message_limit(state()));
            if (trace::on()) trace::event(taken ? "post" : "post refused", trace::quoted(pieces[i]));
            if (taken == 0) throw OperationFailure{kErrNoHost, {}};
            clock.process_messages();
            host_link::post_null(state().windows.Main.Handle);
            clock.process_messages();
            LastPostTime = clock.tick_count();
            if (i + 1 == pieces.size()) break;
            // The Enter is posted but the next piece is sent, and a sent message overtakes a
            // posted one: a piece that follows waits (up to 500 ms) until the command line
            // shows that the Enter was taken. A command line that cannot be read gets the
            // plain Enter instead of failing with the first piece typed.
            bool more = false;
            for (size_t k = i + 1; k < pieces.size() && !more; ++k) more = !pieces[k].empty();
            if (!post_enter_key(*this, more, 500, false, check_buttons, true)) throw InnerFailure{};
        }
    });
}

bool Body::PostEnterKey(bool WaitPromptChange, int32_t MaxWaitTime, bool TimeOutEnabled, bool CheckButtons) {
    return post_enter_key(*this, WaitPromptChange, MaxWaitTime, TimeOutEnabled, CheckButtons, false);
}

bool Body::acPostEnter(bool WaitPromptChange, int32_t MaxWaitTime, bool TimeOutEnabled) {
    if (WaitPromptChange) return PostEnterKey(true, MaxWaitTime, TimeOutEnabled, true);
    return PostEnterKey(true, 10, false, true);
}

bool Body::acEscapeCommand() {
    return run_operation(u"acEscapeCommand", [&] {
        require_connection();
        if (detail::current_prompt(*this) == state().DefaultPrompt) return;
        if (!acPostCommand(u"^C^C")) throw InnerFailure{};
    });
}

void Body::PostCommandText(const std::u16string& text) noexcept {
    try {
        const HostWindows& w = state().windows;
        if (!w.Main.Handle) return;
        const HostBudget budget(state(), state().CommandTimeOut);
        const std::u16string expanded = ExpandCarets(text);
        const intptr_t taken =
            host_link::send_command_text(w.Main.Handle, expanded, w.TextWindowIsUnicode, message_limit(state()));
        if (trace::on()) trace::event(taken ? "post" : "post refused", trace::quoted(expanded));
        if (taken == 0) return;
        auto& clock = platform::clock();
        clock.process_messages();
        host_link::post_null(state().windows.Main.Handle);
        clock.process_messages();
    } catch (...) {
    }
}

}  // namespace tav
