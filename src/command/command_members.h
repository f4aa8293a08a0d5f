// Helpers the command-line members share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "automation/body.h"

namespace tav::detail {

// The prompt in half-width form, from the object's own acGetPrompt; throws InnerFailure
// when that fails (its error state stands).
std::u16string current_prompt(Body& body);

// SplitByDelimiterList with the start position carried in full: sets the error state
// and the trail entry "SplitByDelimiterList" like the member, and returns its result.
bool split_by_delimiter_list(Body& body, RefArg& retArray, std::u16string_view expression,
                             std::u16string_view delimiter_list, std::size_t& start);

}  // namespace tav::detail
