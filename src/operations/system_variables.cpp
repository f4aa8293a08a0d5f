// System variables through SETVAR, environment settings through GETENV and SETENV.
#include "automation/body.h"
#include "core/text.h"
#include "operations/operation_shape.h"

namespace tav {

using operations::check_input_text;
using operations::is_plain_name;
using operations::require;
using operations::trim_line_breaks;

namespace {

constexpr char16_t kReadOnlyMarker[] = u" (読み込み専用)";

// An omitted by-reference argument, for the called operations.
RefArg omitted() {
    RefArg a;
    a.in = Value::missing();
    return a;
}

}  // namespace

bool Body::acGetVar(const std::u16string& VarName, RefArg& retValue, bool Interrupt) {
    return run_operation(u"acGetVar", [&] {
        require_connection();
        const auto nonexistent = [&] {
            // The trail restarts with this operation alone.
            error().ErrSource.clear();
            return OperationFailure{kErrCommandFailed, u"システム変数「" + VarName + u"」は存在しません。"};
        };
        // A name with a blank would end the input early: no such variable exists.
        if (!is_plain_name(VarName)) throw nonexistent();

        if (Interrupt) {
            // The apostrophe runs SETVAR transparently inside the running command.
            require(acPostCommand(u"'_SETVAR " + VarName + u"^M"));
        } else {
            require(acEscapeCommand());
            require(acPostCommand(u"_SETVAR " + VarName + u"^M"));
        }
        RefArg index;
        require(acSkipPrompt(u"* <*>: ", index));

        std::u16string text;
        if (index.out == Value::int32(0)) {
            // Writable: the current value stands between the angle brackets of the prompt.
            RefArg value;
            require(acGetDefaultValue(value));
            text = value.out.raw_text();
            require(acPostCommand(u"^C"));
        } else {
            // SETVAR ended by itself: a read-only variable printed its value, or none exists.
            RefArg after = RefArg{};
            RefArg no_cancel = omitted();
            if (!acGetHistory(after, to_upper(VarName) + u" = ", no_cancel, false)) throw nonexistent();
            // The value line ends where the history goes on.
            text = trim_line_breaks(replace_text(after.out.raw_text(), kReadOnlyMarker, u"", Compare::Binary));
        }
        retValue.set(Value::text(replace_text(text, u"\"", u"", Compare::Binary)));
    });
}

bool Body::acSetVar(const std::u16string& VarName, const std::u16string& VarValue) {
    return run_operation(u"acSetVar", [&] {
        require_connection();
        check_input_text(*this, "VarValue", VarValue, true);
        if (!is_plain_name(VarName))
            throw OperationFailure{kErrCommandFailed, u"読み取り専用か存在しない変数名です。"};
        require(acEscapeCommand());
        RefArg index;
        require(acSendCommand(u"_SETVAR " + VarName + u"^M", u"*新しい値*", index, true));
        if (index.out == Value::int16(-1))
            throw OperationFailure{kErrCommandFailed, u"読み取り専用か存在しない変数名です。"};
        require(acPostCommand(VarValue + u"^M"));
        RefArg idle = omitted();
        require(acWaitPrompt(u"", idle, true));
    });
}

bool Body::acGetEnv(const std::u16string& EnvName, RefArg& retValue) {
    return run_operation(u"acGetEnv", [&] {
        require_connection();
        if (EnvName.empty()) operations::reject_argument("EnvName");
        check_input_text(*this, "EnvName", EnvName);
        require(acEscapeCommand());
        RefArg index = omitted();
        require(acSendCommand(u"_GETENV \"" + EnvName + u"\"^M", u"", index, true));
        RefArg pieces;
        RefArg no_cancel = omitted();
        require(acGetHistory(pieces, u"_GETENV|" + EnvName, no_cancel, false));
        // Piece 1 begins with the closing quote of the typed name; the value is printed on
        // a line of its own, so the line breaks around it go too.
        const std::u16string& after = pieces.out.raw_array().items.at(1).raw_text();
        retValue.set(Value::text(trim_line_breaks(after.empty() ? after : after.substr(1))));
    });
}

bool Body::acSetEnv(const std::u16string& EnvName, const std::u16string& EnvValue) {
    return run_operation(u"acSetEnv", [&] {
        require_connection();
        if (EnvName.empty()) operations::reject_argument("EnvName");
        check_input_text(*this, "EnvName", EnvName);
        check_input_text(*this, "EnvValue", EnvValue);
        require(acEscapeCommand());
        require(acPostCommand(u"_SETENV \"" + EnvName + u"\"^M"));
        require(acPostCommand(u"\"" + EnvValue + u"\"^M"));
        RefArg idle = omitted();
        require(acWaitPrompt(u"", idle, true));
    });
}

}  // namespace tav
