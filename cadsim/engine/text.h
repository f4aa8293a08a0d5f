// Small text helpers of the stand-in application. Text is UTF-8 throughout the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cadsim {

std::string upper_ascii(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);
std::string trim(std::string_view s);
std::string rtrim(std::string_view s);
std::vector<std::string> split(std::string_view s, char sep);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
std::string replace_all(std::string s, std::string_view from, std::string_view to);

// UTF-8 <-> code points.
std::u32string to_u32(std::string_view s);
std::string to_utf8(std::u32string_view s);
std::string to_utf8(char32_t c);

// Full-width katakana (with voiced forms, the long-vowel and middle-dot signs) to half-width forms.
std::string narrow_katakana(std::string_view s);

// Number in fixed notation with the given decimals; negative zero prints without its sign.
std::string format_fixed(double v, int decimals);
// Shortest form with at most 15 significant digits, no trailing zeros ("2.5", "100", "1E-05").
std::string format_general(double v);
// Whole text (after trimming) is a real number, optionally signed, with an optional exponent.
bool parse_real(std::string_view s, double& out);
bool parse_int(std::string_view s, long& out);

// Case-insensitive wildcard match ("*" any run, "?" one character) used for name lists.
bool wild_match(std::string_view pattern, std::string_view text);

// Caret notation of scenario files: "^M" -> CR, "^C" -> Chr(3), "^^" -> "^".
std::string expand_carets(std::string_view s);
// Control characters made visible for logs and dumps: \r, \n, \t, \\, \xNN.
std::string escape_text(std::string_view s);

}  // namespace cadsim
