// Portable parts of the value conversions: the leading-number value behind vbVal and
// the reading of a vbStrConv conversion code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/value.h"

namespace tav {
namespace conversions {

// vbVal: the leading-number value of ValString as a double; Empty when the number is
// too large for a double (or for the 32 bits of an &H / &O literal).
Value vbVal(const std::u16string& ValString);

// What a vbStrConv conversion code asks for, split into its independent parts.
struct StrConvPlan {
    enum class CodePage : uint8_t { None, ToUnicode, FromUnicode };
    // Sum of the character codes 1, 2 or 3 (case), 4 or 8 (width) and 16 or 32 (kana).
    int32_t characters = 0;
    // 64: the text's code units are taken as bytes of the ANSI code page and decoded
    // before the character conversions; 128: the text is encoded to ANSI bytes after them.
    CodePage code_page = CodePage::None;
};

// Reads Conversion as a 32-bit integer (rounded half to even, as the script host does)
// and checks it. No plan for text that is no number, a negative code, a bit outside the
// nine codes, or contradicting codes (4 + 8, 16 + 32, 64 + 128). 0 asks for nothing and
// leaves the text as it is.
std::optional<StrConvPlan> str_conv_plan(const std::u16string& Conversion);

}  // namespace conversions
}  // namespace tav
