// The failure exit of the drafting operations and their argument checks.
#include "operations/operation_shape.h"

#include <cmath>
#include <string>

#include "core/text.h"
#include "core/value_convert.h"

namespace tav {

namespace operations {

// The bare throw rethrows the failure in flight so that the handlers can sort it by type; the
// empty InnerFailure handler leaves the error state as it is. The outer catch absorbs a failure
// while the state is being written, which would otherwise end the process because the function is
// noexcept.
void record_current_failure(Body& body) noexcept {
    try {
        try {
            throw;
        } catch (const OperationFailure& f) {
            body.SetError(f.code);
            if (f.detail) body.error().ErrDetail = *f.detail;
        } catch (const InnerFailure&) {
        } catch (...) {
            body.set_unexpected_failure();
        }
    } catch (...) {
    }
}

void reject_argument(const char* argument) {
    throw ScriptError(5, std::string("プロシージャの呼び出し、または引数が不正です。(") + argument + ")");
}

void check_number(const char* argument, double x) {
    if (!std::isfinite(x)) reject_argument(argument);
}

// Tests the expanded text because "^M" is two printable characters that only then become a
// carriage return (0x0D), which is refused.
void check_input_text(Body& body, const char* argument, const std::u16string& text, bool quotes_allowed) {
    for (char16_t c : body.ExpandCarets(text))
        if (c < 0x20 || c == 0x7F || (c == u'"' && !quotes_allowed)) reject_argument(argument);
}

bool is_plain_name(const std::u16string& name) {
    if (name.empty()) return false;
    for (char16_t c : name)
        if (c <= 0x20 || c == 0x7F || c == u'"' || c == u'\x3000') return false;
    return true;
}

// For "\r\n8\r\n" both the first and the last kept position are 2, so substr(2, 1) gives "8"; a
// text of line breaks alone gives an empty string.
std::u16string trim_line_breaks(const std::u16string& text) {
    const auto first = text.find_first_not_of(u"\r\n");
    if (first == std::u16string::npos) return u"";
    return text.substr(first, text.find_last_not_of(u"\r\n") - first + 1);
}

}  // namespace operations

// Posting may change the error state, so the copy is put back afterwards, even when the post
// throws, and the script still sees the failure that led here.
void Body::PostRestoreCommand(const std::u16string& text) noexcept {
    try {
        const ErrorState saved = error();
        try {
            acPostCommand(text);
        } catch (...) {
        }
        error() = saved;
    } catch (...) {
    }
}

}  // namespace tav
