// UTF-16 text helpers: width, kana and case folding, text comparison and searching.
//
// All functions work on UTF-16 code units; positions are 1-based where a script sees
// them. Surrogate pairs pass through every conversion unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// Binary compares code values; Text ignores letter case, width and kana type.
enum class Compare : uint8_t { Binary, Text };

// Replaces every full-width character that has a half-width form by that form:
// U+FF01..FF5E by ASCII, U+3000 by a blank, full-width katakana by half-width
// katakana (ガ -> ｶﾞ, パ -> ﾊﾟ, ヴ -> ｳﾞ), 。「」、・ー and the voiced marks by
// their half-width forms, ￥ by "\" (the code page's half-width yen).
// Hiragana, kanji and katakana without a half-width form (ヰ ヱ ヵ ヶ ヮ) stay.
std::u16string to_half_width(std::u16string_view text);

// The reverse: ASCII and blank to full width, half-width katakana to full width with
// a following voiced or semi-voiced mark merged where a combined form exists
// (ｶﾞ -> ガ, ﾊﾟ -> パ, ｳﾞ -> ヴ); a mark that cannot merge becomes ゛ or ゜.
std::u16string to_full_width(std::u16string_view text);

// Only half-width katakana (ｦ..ﾟ, U+FF66..FF9F) to full width, marks merged;
// half-width punctuation ｡｢｣､･, Latin letters, digits and kanji stay.
std::u16string to_full_width_katakana(std::u16string_view text);

// Full-width katakana to hiragana (and ヽヾ to ゝゞ); half-width katakana stays.
std::u16string to_hiragana(std::u16string_view text);
// Hiragana to full-width katakana.
std::u16string to_katakana(std::u16string_view text);

// Letter case of ASCII, full-width Latin, Latin-1, basic Greek and Cyrillic letters.
std::u16string to_upper(std::u16string_view text);
std::u16string to_lower(std::u16string_view text);
// First letter of every word upper case, the rest lower case; words are separated by
// NUL, tab, line feed, vertical tab, form feed, carriage return, blank or U+3000.
std::u16string to_proper_case(std::u16string_view text);

// The character conversions of the script host's string conversion: 1 upper, 2 lower,
// 3 proper case, 4 wide, 8 narrow, 16 katakana, 32 hiragana, and their sums.
// Wide is applied before the kana conversion and narrow after it, so 4 + 32 turns
// half-width katakana into hiragana and 8 + 16 hiragana into half-width katakana.
// Contradicting codes (4 + 8, 16 + 32) and any other bit (the code-page conversions
// 64 and 128 included, which belong to the caller) give no result.
std::optional<std::u16string> str_conv(std::u16string_view text, int32_t conversion);

// Key under which texts that differ only in case, width or kana type are equal:
// katakana form, then half-width form, then lower case ("ガ", "ｶﾞ" and "が" all
// give "ｶﾞ"). One code unit can give two (a voiced kana and its mark).
std::u16string comparison_key(std::u16string_view text);

// Negative, 0 or positive as a sorts before, equal to or after b (by code values of
// the texts, or of their comparison keys for Compare::Text).
int compare_text(std::u16string_view a, std::u16string_view b, Compare mode = Compare::Text);
bool equal_text(std::u16string_view a, std::u16string_view b, Compare mode = Compare::Text);

// Position (1-based) of the first occurrence of needle in text at or after start, or 0.
// An empty text, or start beyond its end, gives 0; an empty needle gives start.
// Under Compare::Text a match covers whole characters of text: "ｶ" is not found in "ガ".
std::size_t find_text(std::u16string_view text, std::u16string_view needle, std::size_t start = 1,
                      Compare mode = Compare::Text);

// Position (1-based) of the last occurrence of needle that lies wholly within the first
// limit code units of text, or 0 (limit npos: the whole text). An empty needle gives
// min(limit, length) or 0 for an empty text.
std::size_t find_text_rev(std::u16string_view text, std::u16string_view needle,
                          std::size_t limit = std::u16string_view::npos,
                          Compare mode = Compare::Text);

// Every non-overlapping occurrence of find, left to right, replaced; an empty find
// leaves the text unchanged.
std::u16string replace_text(std::u16string_view text, std::u16string_view find,
                            std::u16string_view replacement, Compare mode = Compare::Text);

// Exact prefix and suffix tests.
bool starts_with(std::u16string_view text, std::u16string_view prefix);
bool ends_with(std::u16string_view text, std::u16string_view suffix);

// Pieces between separators, as the script host's Split: an empty text gives no
// pieces, "a|" gives "a" and "".
std::vector<std::u16string> split_text(std::u16string_view text, char16_t separator);

// Blanks (U+0020 only, as the script host's Trim) removed at the ends.
std::u16string trim(std::u16string_view text);
std::u16string trim_left(std::u16string_view text);
std::u16string trim_right(std::u16string_view text);
// Blanks, tabs, CR, LF, VT, FF and U+3000 removed at both ends.
std::u16string trim_white(std::u16string_view text);

// UTF-8 <-> UTF-16. Invalid sequences and lone surrogates become U+FFFD.
std::u16string utf8_to_u16(std::string_view text);
std::string u16_to_utf8(std::u16string_view text);

namespace detail {

// Writes the half-width form of c (one unit, or a kana and its voiced mark) to out
// and returns the number of units written.
int half_width_unit(char16_t c, char16_t out[2]);

// Writes the comparison key of c (katakana, half width, lower case) to out; 1 or 2 units.
int fold_unit(char16_t c, char16_t out[2]);

char16_t upper_unit(char16_t c);
char16_t lower_unit(char16_t c);

// A text's comparison key with, for every key unit, the index of the text unit it
// came from; origin has one more entry, the text's length.
struct FoldedText {
    std::u16string key;
    std::vector<uint32_t> origin;

    // True when key unit k starts a text character (k == key.size() counts too).
    bool boundary(size_t k) const { return k == 0 || k == key.size() || origin[k] != origin[k - 1]; }
};

FoldedText fold_with_origin(std::u16string_view text);

// Appends the comparison key of text to out.
void append_key(std::u16string& out, std::u16string_view text);

// The last occurrence of needle_key in f whose text span [begin, end) lies within the
// first limit text units and covers whole characters. False when there is none.
bool find_last_folded(const FoldedText& f, std::u16string_view needle_key, size_t limit,
                      size_t& begin, size_t& end);

}  // namespace detail

}  // namespace tav
