// The wildcard pattern language of prompt lists, and the delimiter-list split.
//
// "?" any one character, "*" any run (the empty one included), "#" one digit 0-9,
// "[list]" one character of the list, "[!list]" one character not in it; a list may
// hold ranges "a-z" (a "-" first or last in the list stands for itself); "[[]", "[?]",
// "[#]", "[*]" match those characters literally; "[]" matches the empty run. Every
// other character matches itself. A pattern matches the whole text.
//
// Under Compare::Text both sides are compared in their comparison keys (text.h):
// katakana, half-width, lower-case forms. Literal characters compare key by key, so
// "ガ", "が" and the two characters "ｶﾞ" match one another. "?", "#", "*" and lists
// take whole characters of the text: "が" is one character for "?" and "[!…]" even
// though its key is two units, while the two characters "ｶﾞ" are two. A list character
// with a two-unit key ("[ガ]") matches like a literal: the one character "ガ"/"が" or
// the pair "ｶﾞ". Ranges compare the keys by code value, a voiced kana by its first
// unit. Matching runs in O(text x pattern) time at worst.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text.h"

namespace tav {

// One compiled pattern.
class Pattern {
public:
    // The empty pattern: matches only the empty text.
    Pattern() = default;
    explicit Pattern(std::u16string_view pattern, Compare mode = Compare::Text);

    // False for an unclosed "[" or a descending range; such a pattern matches nothing
    // (the script host rejects it: see throw_invalid_pattern).
    bool valid() const { return valid_; }
    Compare mode() const { return mode_; }

    // True when the whole text matches.
    bool matches(std::u16string_view text) const;

    // A text as the matcher walks it: comparison-key units (Compare::Text) or the text
    // itself (Compare::Binary), and the length in units of the character starting at
    // each unit (0 inside a character). Lets a list of patterns share one folding.
    struct Subject {
        std::u16string key;
        std::u16string_view units;
        std::vector<uint8_t> lengths;  // empty: every unit is a character
        Subject(std::u16string_view text, Compare mode);
        size_t length_at(size_t i) const { return lengths.empty() ? 1 : lengths[i]; }
        bool boundary(size_t i) const { return i >= units.size() || length_at(i) != 0; }
    };
    bool matches(const Subject& subject) const;

private:
    enum class Kind : uint8_t { Literal, Any, Digit, Set, Star };
    struct Token {
        Kind kind;
        bool negated = false;
        char16_t unit = 0;           // Literal
        uint32_t items_begin = 0;    // Set: items_[items_begin, items_end)
        uint32_t items_end = 0;
    };
    // A character, a range lo..hi, or (mark != 0) the two units lo, mark in a row.
    struct SetItem {
        char16_t lo, hi, mark;
    };

    void compile(std::u16string_view pattern);
    void add_literal(char16_t c);
    bool compile_set(std::u16string_view list, bool negated);
    // Bit 0: the set takes the character at i; bit 1: it takes the units i, i + 1 as one
    // two-unit item.
    unsigned set_match(const Token& t, const Subject& s, size_t i) const;

    Compare mode_ = Compare::Text;
    bool valid_ = true;
    std::vector<Token> tokens_;
    std::vector<SetItem> items_;
};

// Raises the script host's error for a malformed pattern (93, as its Like does).
[[noreturn]] void throw_invalid_pattern();

// Whole-text match under text comparison (the prompt-list rule).
bool like_text(std::u16string_view text, std::u16string_view pattern);
// Whole-text match in the given mode; Compare::Binary is exact and case-sensitive.
bool like(std::u16string_view text, std::u16string_view pattern, Compare mode);

// Patterns joined by "|" ("|" cannot be escaped; blanks are significant; "" gives no
// patterns, "a||b" three, the middle one matching only the empty text).
class PromptList {
public:
    PromptList() = default;
    explicit PromptList(std::u16string_view list, Compare mode = Compare::Text);

    size_t size() const { return patterns_.size(); }
    bool empty() const { return patterns_.empty(); }
    const Pattern& operator[](size_t i) const { return patterns_[i]; }

    // Index (from 0) of the first pattern the whole text matches, or -1. The text is
    // folded once for all patterns; a malformed pattern never matches.
    int32_t match(std::u16string_view text) const;
    // True when every pattern is well formed.
    bool valid() const;

private:
    Compare mode_ = Compare::Text;
    std::vector<Pattern> patterns_;
};

// Result of split_by_delimiter_list.
struct DelimiterSplit {
    enum class Status : uint8_t {
        Ok,
        NotFound,      // a delimiter is missing (code 1004 with detail())
        NoDelimiters,  // the delimiter list is empty
    };
    Status status = Status::Ok;
    // One piece per delimiter (all empty after NotFound, none after NoDelimiters).
    std::vector<std::u16string> pieces;
    // 1-based position of the first delimiter's occurrence; 0 on failure.
    size_t start = 0;
    // The delimiter that was not found.
    std::u16string missing;

    bool ok() const { return status == Status::Ok; }
    // "デリミタ「" + missing + "」が発見出来ませんでした。"
    std::u16string detail() const;
};

// Cuts expression at a chain of "|"-separated delimiters found under text comparison:
// the last delimiter at its last occurrence, each earlier one at its last occurrence
// before the one that follows it. Piece i is the text between delimiter i's occurrence
// and delimiter i + 1's; the last piece runs to the end. A piece starts right after the
// matched text, so a delimiter matched in another width is cut off whole. An empty
// delimiter ("a|", "|") is never found.
DelimiterSplit split_by_delimiter_list(std::u16string_view expression,
                                       std::u16string_view delimiter_list);

}  // namespace tav
