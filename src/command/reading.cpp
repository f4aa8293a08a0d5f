// Reading the prompt and the command history.
#include "automation/body.h"
#include "command/command_members.h"
#include "command/command_text.h"
#include "command/host_budget.h"
#include "command/host_link.h"
#include "core/text.h"

namespace tav {
namespace {

// Turns a window that gave no text into kErrNoHost; a message time-out passes through with its own
// code.
std::u16string read_or_fail(uintptr_t window) {
    std::u16string text;
    if (!read_host_text(window, text)) throw OperationFailure{kErrNoHost, {}};
    return text;
}

}  // namespace

// Reads with ByReal false, so that the result can be compared with kIdlePrompt. InnerFailure adds
// no error of its own here, as acGetPrompt has already recorded one.
std::u16string detail::current_prompt(Body& body) {
    RefArg prompt;
    if (!body.acGetPrompt(prompt, false)) throw InnerFailure{};
    return prompt.out.raw_text();
}

// The budget starts before the connection check, so both share one CommandTimeOut; inside a
// caller's budget the earlier deadline wins.
bool Body::acGetPrompt(RefArg& retValue, bool ByReal) {
    return run_operation(u"acGetPrompt", [&] {
        const HostBudget budget(state(), state().CommandTimeOut);
        require_connection();
        std::u16string text = read_or_fail(state().windows.Command.Handle);
        retValue.set(Value::text(normalise_prompt(std::move(text), state().AcadVersion, ByReal)));
    });
}

bool Body::acGetHistory(RefArg& retHistory, const std::u16string& DelimiterList, RefArg& retInStrCancel,
                        bool ByReal) {
    // Set before the operation starts, so a failed read still leaves False here.
    retInStrCancel.set(Value::boolean(false));
    return run_operation(u"acGetHistory", [&] {
        const HostBudget budget(state(), state().CommandTimeOut);
        require_connection();
        const std::u16string h =
            normalise_history(read_or_fail(state().windows.History.Handle), state().AcadVersion, ByReal);
        // A 1-based position: left at 1, it makes the cancel search below cover the whole history.
        std::size_t start = 1;
        if (DelimiterList.empty()) {
            retHistory.set(Value::text(h));
        } else if (DelimiterList.find(u'|') != std::u16string::npos) {
            // A list containing "|" hands the caller the whole array of pieces.
            if (!detail::split_by_delimiter_list(*this, retHistory, h, DelimiterList, start)) throw InnerFailure{};
        } else {
            // A single delimiter returns only the first piece, as plain text rather than an array,
            // so the split goes into a local first.
            RefArg pieces;
            if (!detail::split_by_delimiter_list(*this, pieces, h, DelimiterList, start)) throw InnerFailure{};
            retHistory.set(pieces.out.raw_array().items.at(0));
        }
        // Only the text from the first delimiter on is folded for the search.
        if (find_text(std::u16string_view(h).substr(start - 1), kCancelMarker, 1, Compare::Text) != 0)
            retInStrCancel.set(Value::boolean(true));
    });
}

// Reads the prompt with ByReal true, so the default value keeps its characters as the host shows
// them instead of being folded to half-width. retValue is set only on success.
bool Body::acGetDefaultValue(RefArg& retValue) {
    return run_operation(u"acGetDefaultValue", [&] {
        require_connection();
        RefArg prompt;
        if (!acGetPrompt(prompt, true)) throw InnerFailure{};
        std::u16string value;
        if (!default_value_of(prompt.out.raw_text(), value))
            throw OperationFailure{kErrCommandFailed, u"既定値を囲む<>がプロンプト内に見つかりませんでした。"};
        retValue.set(Value::text(std::move(value)));
    });
}

}  // namespace tav
