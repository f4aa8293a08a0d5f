// Delivering command text and the Enter key to the CAD application.
#include "automation/body.h"
#include "command/command_members.h"
#include "command/command_text.h"
#include "command/host_link.h"
#include "core/text.h"
#include "platform/platform.h"

namespace tav {

std::u16string Body::ExpandCarets(const std::u16string& text) { return expand_carets(text); }

bool Body::acPostCommand(const std::u16string& AcadCommand) {
    return run_operation(u"acPostCommand", [&] {
        require_connection();
        // Pieces that the caller separated itself follow each other without the button check.
        const bool check_buttons = AcadCommand.find(u'\0') == std::u16string::npos;
        const std::u16string text = ExpandCarets(mark_dialog_commands(AcadCommand, DialogCommands));
        const std::vector<std::u16string> pieces = split_text(text, u'\0');
        auto& clock = platform::clock();
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].empty()) continue;
            const HostWindows& w = state().windows;
            const intptr_t answer = host_link::send_command_text(w.Main.Handle, pieces[i], w.TextWindowIsUnicode);
            if (answer == 0 || answer == host_link::kNoAnswer) throw OperationFailure{kErrNoHost, {}};
            clock.process_messages();
            host_link::post_null(state().windows.Main.Handle);
            clock.process_messages();
            LastPostTime = clock.tick_count();
            if (i + 1 == pieces.size()) break;
            // The Enter is posted but the next piece is sent, and a sent message overtakes a
            // posted one: a piece that follows waits (up to 500 ms) until the command line
            // shows that the Enter was taken.
            bool more = false;
            for (size_t k = i + 1; k < pieces.size() && !more; ++k) more = !pieces[k].empty();
            if (!PostEnterKey(more, 500, false, check_buttons)) throw InnerFailure{};
        }
    });
}

bool Body::PostEnterKey(bool WaitPromptChange, int32_t MaxWaitTime, bool TimeOutEnabled, bool CheckButtons) {
    return run_operation(u"acPostEnter", [&] {
        require_connection();
        if (CheckButtons && !WaitButtonsReleased()) throw InnerFailure{};
        std::u16string before;
        if (WaitPromptChange) before = detail::current_prompt(*this);

        auto& clock = platform::clock();
        if (const uint32_t w = enter_spacing(LastPostTime, clock.tick_count())) Wait(static_cast<int32_t>(w));
        if (!host_link::post_enter_key(state().windows.Command.Handle)) throw OperationFailure{kErrNoHost, {}};
        clock.process_messages();
        LastPostTime = clock.tick_count();

        if (!WaitPromptChange) return;
        // Polls without sleeping: the prompt usually changes within a few milliseconds.
        const uint32_t start = clock.tick_count();
        for (;;) {
            if (static_cast<int64_t>(clock.tick_count() - start) > static_cast<int64_t>(MaxWaitTime)) {
                if (TimeOutEnabled) throw OperationFailure{kErrTimeOut, {}};
                return;
            }
            clock.process_messages();
            if (detail::current_prompt(*this) != before) return;
        }
    });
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
        const intptr_t answer = host_link::send_command_text(w.Main.Handle, ExpandCarets(text), w.TextWindowIsUnicode);
        if (answer == 0 || answer == host_link::kNoAnswer) return;
        auto& clock = platform::clock();
        clock.process_messages();
        host_link::post_null(state().windows.Main.Handle);
        clock.process_messages();
    } catch (...) {
    }
}

}  // namespace tav
