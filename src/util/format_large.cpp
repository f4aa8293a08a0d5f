/*
 * Lets a huge number be formatted through a smaller one. The caller gets a usable format from
 * digit_format and a 15-digit integer from stand_in, has the platform format that integer, and
 * passes the result to widen, which adds the missing zeros. The zero count from stand_in must
 * reach widen unchanged, or the magnitude shown is wrong.
 */
#include "util/format_large.h"

#include <cmath>

#include "core/number_text.h"

namespace tav::format_large {
namespace {

// Folds only A to Z, independent of the locale. Both texts must end together, so "Fix" does not
// match "Fixed".
bool ieq(const std::u16string& a, const char16_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<std::u16string> digit_format(const std::u16string& format) {
    if (ieq(format, u"Fixed")) return std::u16string(u"0.00");
    if (ieq(format, u"Standard")) return std::u16string(u"#,##0.00");
    if (ieq(format, u"Percent")) return std::u16string(u"0.00%");
    bool digits = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c == u'"') {
            const size_t end = format.find(u'"', i + 1);
            // An unclosed quote makes the rest literal, so the scan stops; placeholders found
            // before it still count.
            if (end == std::u16string::npos) break;
            i = end;
        } else if (c == u'\\') {
            // Skips the escaped character, so the 0 in "\0" is not taken for a placeholder.
            ++i;
        } else if (c == u'0' || c == u'#') {
            digits = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < format.size() &&
                   (format[i + 1] == u'+' || format[i + 1] == u'-')) {
            return std::nullopt;
        } else if (c == u'@' || c == u'&') {
            return std::nullopt;  // a text format
        }
    }
    if (!digits) return std::nullopt;
    return format;
}

bool unserved(const std::u16string& format) { return ieq(format, u"Currency"); }

std::optional<StandIn> stand_in(double x) {
    if (!std::isfinite(x) || std::fabs(x) < kThreshold) return std::nullopt;
    // The general text form: at most 15 significant digits, "d.dddE+nnn" at this magnitude.
    const std::string text = format_number_ascii(std::fabs(x));
    const size_t e = text.find('E');
    if (e == std::string::npos) return std::nullopt;
    // For 1.5e200 the text "1.5E+200" gives the digits "15", padded to 150000000000000. The
    // integer part has 201 digits, so 186 zeros remain. Fifteen digits fit a double exactly.
    std::string mantissa;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') mantissa += text[i];
    const int exponent = std::stoi(text.substr(e + 1));
    while (mantissa.size() < 15) mantissa += '0';
    const int integer_digits = exponent + 1;
    StandIn s{std::stod(mantissa), integer_digits - 15};
    if (x < 0) s.value = -s.value;
    return s;
}

std::optional<std::u16string> widen(const std::u16string& formatted, int extra_zeros, char16_t group_separator) {
    size_t start = 0;
    while (start < formatted.size() && !is_digit(formatted[start])) ++start;
    if (start == formatted.size()) return std::nullopt;
    size_t end = start;
    bool grouped = false;
    std::u16string digits;
    while (end < formatted.size()) {
        const char16_t c = formatted[end];
        if (is_digit(c)) {
            // A separator belongs to the number only when a digit follows; otherwise it stays in
            // the suffix.
            digits += c;
        } else if (c == group_separator && end + 1 < formatted.size() && is_digit(formatted[end + 1])) {
            grouped = true;
        } else {
            break;
        }
        ++end;
    }
    // The count must not be negative, as the cast would make it enormous. From kThreshold on,
    // stand_in gives at least 136.
    digits.append(static_cast<size_t>(extra_zeros), u'0');
    std::u16string run;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Groups are counted from the right: "1,500.00" with two extra zeros has the digits 150000
        // and becomes "150,000.00".
        if (grouped && i > 0 && (digits.size() - i) % 3 == 0) run += group_separator;
        run += digits[i];
    }
    return formatted.substr(0, start) + run + formatted.substr(end);
}

}  // namespace tav::format_large
