// Readable failure output for UTF-16 texts.
#pragma once

#include <ostream>
#include <string>

#include "core/text.h"

namespace tav::test {

// UTF-8 form of a UTF-16 text, so that failures print readable Japanese.
inline std::string u8(std::u16string_view s) { return u16_to_utf8(s); }

}  // namespace tav::test
