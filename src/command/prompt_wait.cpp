// Waiting for prompts, posting a command and waiting, and skipping prompts with Enter.
#include "automation/body.h"
#include "command/command_members.h"
#include "command/command_text.h"
#include "command/host_budget.h"
#include "core/pattern.h"
#include "core/text.h"
#include "platform/platform.h"
#include "platform/trace.h"

namespace tav {

bool Body::acWaitPrompt(const std::u16string& PromptList, RefArg& retListIndex, bool WaitDefaultPrompt) {
    return run_operation(u"acWaitPrompt", [&] {
        if (!WaitDefaultPrompt && trim(PromptList).empty())
            throw OperationFailure{kErrCommandFailed,
                                   u"WaitDefaultPrompt引数をFalseにした場合、PromptList引数は空白に出来ません。"};
        // A malformed pattern could never match: it fails before the host is touched.
        const tav::PromptList patterns(PromptList);
        if (!patterns.valid()) throw_invalid_pattern();
        require_connection();
        state().TerminateRequested = false;
        auto& clock = platform::clock();
        const uint32_t start = clock.tick_count();
        // A limited wait bounds its prompt reads by the time it has left; a wait for the
        // user gives each read a CommandTimeOut of its own.
        const HostBudget budget(state(), WaitDefaultPrompt ? -1 : state().CommandTimeOut);
        // The trace: the patterns, each prompt that differs from the one before, and the outcome.
        const bool tracing = trace::on();
        std::u16string seen;
        auto outcome = [&](const std::u16string& what) {
            if (tracing) trace::event("wait end", what + u" " + trace::number(clock.tick_count() - start) + u" ms");
        };
        if (tracing)
            trace::event("wait", trace::quoted(PromptList) + (WaitDefaultPrompt ? u" or idle" : u" limit ") +
                                     (WaitDefaultPrompt ? u"" : trace::number(state().CommandTimeOut)));
        try {
            for (bool first = true;; first = false) {
                const std::u16string prompt = detail::current_prompt(*this);
                if (tracing && (first || prompt != seen)) trace::event("prompt", trace::quoted(prompt));
                seen = prompt;
                const int32_t index = patterns.match(prompt);
                if (index >= 0) {
                    retListIndex.set(Value::int32(index));
                    outcome(u"matched " + trace::number(index));
                    return;
                }
                if (WaitDefaultPrompt) {
                    if (prompt == kIdlePrompt) {
                        retListIndex.set(Value::int16(-1));
                        outcome(u"idle");
                        return;
                    }
                } else {
                    const int32_t limit = state().CommandTimeOut;
                    if (limit >= 0 && static_cast<int64_t>(clock.tick_count() - start) >= limit)
                        throw OperationFailure{kErrTimeOut, {}};
                }
                clock.process_messages();
                clock.sleep(50);
                if (state().TerminateRequested) throw OperationFailure{kErrCancelled, {}};
            }
        } catch (const OperationFailure& f) {
            outcome(u"failed " + trace::number(f.code));
            throw;
        } catch (...) {
            outcome(u"failed");
            throw;
        }
    });
}

bool Body::acSendCommand(const std::u16string& AcadCommand, const std::u16string& PromptList, RefArg& retListIndex,
                         bool WaitDefaultPrompt) {
    // The inner operations leave their own trail; this one adds no entry.
    try {
        if (!CheckConnection(true)) return false;
        if (!acPostCommand(AcadCommand)) return false;
        if (!acWaitPrompt(PromptList, retListIndex, WaitDefaultPrompt)) return false;
        ClearError();
        return true;
    } catch (...) {
        set_unexpected_failure();
        return false;
    }
}

bool Body::acSkipPrompt(const std::u16string& PromptList, RefArg& retListIndex) {
    return run_operation(u"acSkipPrompt", [&] {
        require_connection();
        if (trim(PromptList).empty()) return;
        const tav::PromptList patterns(PromptList);
        if (!patterns.valid()) throw_invalid_pattern();
        for (;;) {
            const std::u16string prompt = detail::current_prompt(*this);
            const int32_t index = patterns.match(prompt);
            if (index >= 0) {
                retListIndex.set(Value::int32(index));
                return;
            }
            if (prompt == kIdlePrompt) {
                retListIndex.set(Value::int16(-1));
                return;
            }
            // Accepts the prompt's default and waits up to 500 ms for the next one.
            if (!acPostEnter(true, 500, false)) throw InnerFailure{};
        }
    });
}

}  // namespace tav
