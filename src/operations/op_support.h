// Steps the drafting operations compose: each calls a member of the same object and throws
// InnerFailure when it fails, so that the failure's own error state stands.
#pragma once

#include <cstdint>
#include <string>

#include "automation/body.h"
#include "core/value_convert.h"
#include "operations/operation_shape.h"

namespace tav::ops {

using operations::require;

inline void post(Body& body, const std::u16string& text) { require(body.acPostCommand(text)); }

// The list index that a prompt wait wrote: the pattern's index, or -1 for the idle prompt.
inline int32_t index_of(const RefArg& index) { return index.written ? to_int32(index.out) : -1; }

// acSendCommand with the idle prompt ending the wait; the list index.
inline int32_t send(Body& body, const std::u16string& text, const std::u16string& prompts = u"") {
    RefArg index;
    require(body.acSendCommand(text, prompts, index, true));
    return index_of(index);
}

// acWaitPrompt with the idle prompt ending the wait; the list index.
inline int32_t wait(Body& body, const std::u16string& prompts = u"") {
    RefArg index;
    require(body.acWaitPrompt(prompts, index, true));
    return index_of(index);
}

// acSkipPrompt; the list index.
inline int32_t skip(Body& body, const std::u16string& prompts) {
    RefArg index;
    require(body.acSkipPrompt(prompts, index));
    return index_of(index);
}

// The value of a system variable, as acGetVar reads it with Interrupt false.
inline std::u16string variable(Body& body, const std::u16string& name) {
    RefArg value;
    require(body.acGetVar(name, value, false));
    return value.current().is_text() ? value.current().raw_text() : to_text(value.current());
}

// The detail of a command that went back to the idle prompt too early.
inline constexpr char16_t kIdleTooEarly[] = u"コマンド実行中にAutoCADがコマンド待ち状態に戻りました。";

}  // namespace tav::ops
