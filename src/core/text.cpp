/*
 * Converts text between widths, kana and letter case, compares and searches it, splits and trims
 * it, and translates between UTF-8 and UTF-16. Text comparison rests on fold_unit, which turns
 * each unit into one or two key units: katakana, then half-width, then lower case. Searches run on
 * the key of the whole text, and a table of origins leads each key position back to the source, so
 * results and replaced ranges refer to the original text. Binary mode skips the folding and works
 * on the units directly.
 */
#include "text.h"

#include <algorithm>
#include <array>

namespace tav {
namespace detail {
namespace {

constexpr char16_t kHalfVoiced = 0xFF9E;      // ﾞ
constexpr char16_t kHalfSemiVoiced = 0xFF9F;  // ﾟ

// Full-width forms of U+FF61..FF9F (｡ to ﾟ).
constexpr char16_t kHalfKanaToFull[0x3F] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,  // ｡｢｣､･ｦｧｨ
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,  // ｩｪｫｬｭｮｯｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,  // ｱｲｳｴｵｶｷｸ
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,  // ｹｺｻｼｽｾｿﾀ
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,  // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,  // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,  // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,          // ﾙﾚﾛﾜﾝﾞﾟ
};

// The voiced form of a full-width katakana, or 0.
constexpr char16_t voiced_of(char16_t k) {
    // Plain and voiced kana alternate from カ to ヂ, so an even distance marks a plain one: カ 0x30AB
    // gives ガ 0x30AC.
    if (k >= 0x30AB && k <= 0x30C1) return (k - 0x30AB) % 2 == 0 ? char16_t(k + 1) : char16_t(0);
    // The small ッ at 0x30C3 shifts the alternation, so ツ, テ and ト are named one by one.
    if (k == 0x30C4 || k == 0x30C6 || k == 0x30C8) return char16_t(k + 1);
    // The ハ row comes in threes (plain, voiced, semi-voiced), so only every third code is a plain
    // kana.
    if (k >= 0x30CF && k <= 0x30DB) return (k - 0x30CF) % 3 == 0 ? char16_t(k + 1) : char16_t(0);
    switch (k) {
    case 0x30A6: return 0x30F4;  // ウ -> ヴ
    case 0x30EF: return 0x30F7;  // ワ -> ヷ
    case 0x30F2: return 0x30FA;  // ヲ -> ヺ
    default: return 0;
    }
}

// The semi-voiced form of a full-width katakana (ハ row), or 0.
constexpr char16_t semi_voiced_of(char16_t k) {
    return (k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0) ? char16_t(k + 2) : char16_t(0);
}

// One or two half-width units for a full-width kana; mark is 0 when base alone is enough.
struct HalfKana {
    char16_t base = 0;  // 0: no half-width form
    char16_t mark = 0;
};

// Half-width forms of the full-width katakana U+30A1..30FA.
constexpr char16_t kKanaFirst = 0x30A1;
constexpr char16_t kKanaLast = 0x30FA;

// Inverts kHalfKanaToFull, so narrowing and widening rest on the same data. Kana that no
// half-width unit reaches, such as ヮ or ヵ, keep base 0.
constexpr std::array<HalfKana, kKanaLast - kKanaFirst + 1> make_half_kana() {
    std::array<HalfKana, kKanaLast - kKanaFirst + 1> t{};
    // Starts at ｦ, after the punctuation, and stops before the two sound marks.
    for (char16_t h = 0xFF66; h <= 0xFF9D; ++h) {
        char16_t k = kHalfKanaToFull[h - 0xFF61];
        // Drops ー, which lies beyond the table; half_width_unit handles it in its switch.
        if (k < kKanaFirst || k > kKanaLast) continue;
        t[k - kKanaFirst] = {h, 0};
        // One half-width kana can fill up to three entries: ﾊ serves ハ, バ (with ﾞ) and パ (with ﾟ).
        if (char16_t v = voiced_of(k)) t[v - kKanaFirst] = {h, kHalfVoiced};
        if (char16_t s = semi_voiced_of(k)) t[s - kKanaFirst] = {h, kHalfSemiVoiced};
    }
    return t;
}

constexpr auto kHalfKana = make_half_kana();

bool is_half_katakana(char16_t c) { return c >= 0xFF66 && c <= 0xFF9F; }

// Full-width form of a half-width katakana or punctuation c, merging the mark next
// when a combined form exists. Returns the number of input units used (1 or 2).
int widen_half_kana(char16_t c, char16_t next, char16_t& out) {
    // c must lie in U+FF61..FF9F, as it indexes the table directly.
    char16_t k = kHalfKanaToFull[c - 0xFF61];
    if (next == kHalfVoiced) {
        if (char16_t v = voiced_of(k)) { out = v; return 2; }
    } else if (next == kHalfSemiVoiced) {
        if (char16_t s = semi_voiced_of(k)) { out = s; return 2; }
    }
    // A mark that does not combine stays in the input for the next step: "ｱﾞ" becomes ア and then ゛
    // on its own.
    out = k;
    return 1;
}

char16_t full_width_unit(char16_t c) {
    // The blank does not follow the fixed offset of the other ASCII characters, which takes 'A'
    // 0x41 to 0xFF21.
    if (c == 0x20) return 0x3000;
    if (c >= 0x21 && c <= 0x7E) return char16_t(c + 0xFEE0);
    switch (c) {
    case 0x00A2: return 0xFFE0;
    case 0x00A3: return 0xFFE1;
    case 0x00A5: return 0xFFE5;
    case 0x00A6: return 0xFFE4;
    case 0x00AC: return 0xFFE2;
    case 0x00AF: return 0xFFE3;
    case 0x20A9: return 0xFFE6;
    default: return c;
    }
}

// Hiragana lie 0x60 below their katakana. The iteration marks ゝ and ゞ follow the same offset,
// while the sound marks just before them must stay as they are.
char16_t katakana_unit(char16_t c) {
    if (c >= 0x3041 && c <= 0x3096) return char16_t(c + 0x60);
    if (c == 0x309D || c == 0x309E) return char16_t(c + 0x60);
    return c;
}

char16_t hiragana_unit(char16_t c) {
    // Ends at ヶ: ヷ to ヺ have no single hiragana counterpart and are left unchanged.
    if (c >= 0x30A1 && c <= 0x30F6) return char16_t(c - 0x60);
    if (c == 0x30FD || c == 0x30FE) return char16_t(c - 0x60);
    return c;
}

}  // namespace

// Writes one or two units and returns how many, so out needs room for two and out[1] counts only
// when the result is 2.
int half_width_unit(char16_t c, char16_t out[2]) {
    // Nothing below the CJK punctuation block is changed, which also keeps common text off the
    // longer path.
    if (c < 0x3000) {
        out[0] = c;
        return 1;
    }
    if (c >= 0xFF01 && c <= 0xFF5E) {
        out[0] = char16_t(c - 0xFEE0);
        return 1;
    }
    if (c >= kKanaFirst && c <= kKanaLast) {
        const HalfKana& h = kHalfKana[c - kKanaFirst];
        if (h.base == 0) {
            out[0] = c;
            return 1;
        }
        // A voiced kana splits here: ガ becomes ｶ and ﾞ.
        out[0] = h.base;
        if (h.mark == 0) return 1;
        out[1] = h.mark;
        return 2;
    }
    switch (c) {
    case 0x3000: out[0] = 0x20; break;
    case 0x3001: out[0] = 0xFF64; break;  // 、
    case 0x3002: out[0] = 0xFF61; break;  // 。
    case 0x300C: out[0] = 0xFF62; break;  // 「
    case 0x300D: out[0] = 0xFF63; break;  // 」
    case 0x30FB: out[0] = 0xFF65; break;  // ・
    case 0x30FC: out[0] = 0xFF70; break;  // ー
    // Treating the combining mark like the spacing one gives か followed by U+3099 the same
    // comparison key as が.
    case 0x3099:                          // combining and spacing voiced marks
    case 0x309B: out[0] = kHalfVoiced; break;
    case 0x309A:
    case 0x309C: out[0] = kHalfSemiVoiced; break;
    // This makes ￥ and ＼ narrow to the same unit, so they also compare equal as text.
    case 0xFFE5: out[0] = u'\\'; break;  // the code page's half-width yen is 0x5C
    default: out[0] = c; break;
    }
    return 1;
}

char16_t upper_unit(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 32);
    // The division sign sits in the middle of the letters and has no case.
    if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) return char16_t(c - 32);
    if (c == 0x00FF) return 0x0178;
    // Final sigma must be caught before the Greek range, where subtracting 32 would give the
    // unassigned 0x03A2.
    if (c == 0x03C2) return 0x03A3;
    if (c >= 0x03B1 && c <= 0x03C9) return char16_t(c - 32);
    if (c >= 0x0430 && c <= 0x044F) return char16_t(c - 32);
    // This Cyrillic block lies 80 codes from its capitals, not 32: 0x0451 gives 0x0401.
    if (c >= 0x0450 && c <= 0x045F) return char16_t(c - 80);
    return c;
}

// Not an exact inverse of upper_unit: ς goes up to Σ and comes back as σ.
char16_t lower_unit(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (c >= 0xFF21 && c <= 0xFF3A) return char16_t(c + 32);
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return char16_t(c + 32);
    if (c == 0x0178) return 0x00FF;
    // 0x03A2 is the unassigned place among the Greek capitals.
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return char16_t(c + 32);
    if (c >= 0x0410 && c <= 0x042F) return char16_t(c + 32);
    if (c >= 0x0400 && c <= 0x040F) return char16_t(c + 80);
    return c;
}

int fold_unit(char16_t c, char16_t out[2]) {
    if (c < 0x80) {
        out[0] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        return 1;
    }
    // Kana conversion must come first, since half_width_unit leaves hiragana alone: が becomes ガ
    // and then ｶ with ﾞ.
    int n = half_width_unit(katakana_unit(c), out);
    // Lowering after narrowing covers full-width letters too (Ａ to A to a). The second unit can
    // only be a sound mark, which has no case.
    out[0] = lower_unit(out[0]);
    return n;
}

void append_key(std::u16string& out, std::u16string_view text) {
    char16_t buf[2];
    for (char16_t c : text) {
        int n = fold_unit(c, buf);
        out.append(buf, size_t(n));
    }
}

// Builds the key and, for each key unit, the index of the source unit it came from. "aガ" gives the
// key a, ｶ, ﾞ and the origins 0, 1, 1, 2.
FoldedText fold_with_origin(std::u16string_view text) {
    FoldedText f;
    f.key.reserve(text.size() + 8);
    f.origin.reserve(text.size() + 9);
    char16_t buf[2];
    for (size_t i = 0; i < text.size(); ++i) {
        int n = fold_unit(text[i], buf);
        for (int j = 0; j < n; ++j) {
            f.key.push_back(buf[j]);
            f.origin.push_back(uint32_t(i));
        }
    }
    // The extra entry maps the end of the key to the end of the text, so a match that reaches the
    // end can be translated like the others.
    f.origin.push_back(uint32_t(text.size()));
    return f;
}

}  // namespace detail

using namespace detail;

std::u16string to_half_width(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 4);
    char16_t buf[2];
    for (char16_t c : text) {
        int n = half_width_unit(c, buf);
        out.append(buf, size_t(n));
    }
    return out;
}

std::u16string to_full_width(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xFF61 && c <= 0xFF9F) {
            char16_t w;
            // When kana and mark merge, the result 2 moves i past the mark; the loop's own step
            // covers the first unit. A 0 stands in for the next unit at the end of the text.
            i += widen_half_kana(c, i + 1 < text.size() ? text[i + 1] : 0, w) - 1;
            out.push_back(w);
        } else {
            out.push_back(full_width_unit(c));
        }
    }
    return out;
}

std::u16string to_full_width_katakana(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // Unlike to_full_width, this leaves ASCII and the punctuation ｡｢｣､･ in their width.
        if (is_half_katakana(c)) {
            char16_t w;
            i += widen_half_kana(c, i + 1 < text.size() ? text[i + 1] : 0, w) - 1;
            out.push_back(w);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string to_hiragana(std::u16string_view text) {
    std::u16string out(text);
    // Half-width katakana are not touched; they have to be widened first to become hiragana.
    for (char16_t& c : out) c = hiragana_unit(c);
    return out;
}

std::u16string to_katakana(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = katakana_unit(c);
    return out;
}

std::u16string to_upper(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = upper_unit(c);
    return out;
}

std::u16string to_lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = lower_unit(c);
    return out;
}

// The first character after a separator is raised and the others are lowered. Only blanks and the
// listed control characters separate words, so "o'neil-x" becomes "O'neil-x".
std::u16string to_proper_case(std::u16string_view text) {
    std::u16string out(text);
    bool word_start = true;
    for (char16_t& c : out) {
        switch (c) {
        case 0: case 9: case 10: case 11: case 12: case 13: case 0x20: case 0x3000:
            word_start = true;
            break;
        default:
            c = word_start ? upper_unit(c) : lower_unit(c);
            word_start = false;
        }
    }
    return out;
}

std::optional<std::u16string> str_conv(std::u16string_view text, int32_t conversion) {
    constexpr int32_t kUpper = 1, kLower = 2, kWide = 4, kNarrow = 8, kKatakana = 16, kHiragana = 32;
    // The six flags together make 0x3F; any other bit is refused, as are the two contradictory
    // pairs below.
    if (conversion < 0 || (conversion & ~0x3F) != 0) return std::nullopt;
    if ((conversion & (kWide | kNarrow)) == (kWide | kNarrow)) return std::nullopt;
    if ((conversion & (kKatakana | kHiragana)) == (kKatakana | kHiragana)) return std::nullopt;
    std::u16string s(text);
    // Widening precedes the kana steps and narrowing follows them, because those steps know only
    // full-width kana. Wide with hiragana takes "ｶﾞ" to ガ and then が.
    if (conversion & kWide) s = to_full_width(s);
    if (conversion & kKatakana) s = to_katakana(s);
    if (conversion & kHiragana) s = to_hiragana(s);
    if (conversion & kNarrow) s = to_half_width(s);
    // Upper and lower together are no contradiction but ask for proper case.
    switch (conversion & (kUpper | kLower)) {
    case kUpper: s = to_upper(s); break;
    case kLower: s = to_lower(s); break;
    case kUpper | kLower: s = to_proper_case(s); break;
    default: break;
    }
    return s;
}

std::u16string comparison_key(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 8);
    append_key(out, text);
    return out;
}

int compare_text(std::u16string_view a, std::u16string_view b, Compare mode) {
    // Both modes order by code unit value, not by the rules of a language.
    if (mode == Compare::Binary) return a.compare(b);
    return comparison_key(a).compare(comparison_key(b));
}

bool equal_text(std::u16string_view a, std::u16string_view b, Compare mode) {
    if (mode == Compare::Binary) return a == b;
    // Identical texts have identical keys, so the two foldings can be saved.
    if (a.size() == b.size() && a == b) return true;
    return comparison_key(a) == comparison_key(b);
}

namespace {

// Key index of the first match of needle_key in f at or after key index from whose
// ends fall on character boundaries, or npos.
size_t find_folded(const FoldedText& f, const std::u16string& needle_key, size_t from) {
    const size_t m = needle_key.size();
    while (from + m <= f.key.size()) {
        size_t k = f.key.find(needle_key, from);
        if (k == std::u16string::npos) return k;
        // A hit that cuts a character is passed over: ｶ is not found inside ガ, although the key of
        // ガ begins with it.
        if (f.boundary(k) && f.boundary(k + m)) return k;
        // Moves on by one key unit only, as an overlapping occurrence may still fit the
        // boundaries.
        from = k + 1;
    }
    return std::u16string::npos;
}

// First key index whose origin is at or after the text index i.
size_t key_index_of(const FoldedText& f, size_t i) {
    // Binary search works because the origins never decrease. An index equal to the text length
    // finds the end entry, which is the key's length.
    return size_t(std::lower_bound(f.origin.begin(), f.origin.end(), uint32_t(i)) - f.origin.begin());
}

}  // namespace

// Finds the last occurrence that ends within the first limit text units. begin and end are text
// indexes, end exclusive, and are set only on success.
bool detail::find_last_folded(const FoldedText& f, std::u16string_view needle_key, size_t limit,
                              size_t& begin, size_t& end) {
    const size_t m = needle_key.size();
    // An empty key counts as not found. With m at least 1, the step k + m - 1 below cannot wrap.
    if (m == 0) return false;
    std::u16string_view key(f.key);
    // Key units that come from the first limit text units.
    for (size_t hi = key_index_of(f, limit); hi >= m;) {
        size_t k = key.substr(0, hi).rfind(needle_key);
        if (k == std::u16string_view::npos) return false;
        if (f.boundary(k) && f.boundary(k + m)) {
            begin = f.origin[k];
            // Taken from the origins rather than from the needle's length, so the range covers the
            // matched text in whatever width it was written.
            end = f.origin[k + m];
            return true;
        }
        // The rejected hit ended at k + m, so the next candidate has to end at least one unit
        // earlier.
        hi = k + m - 1;
    }
    return false;
}

// Positions are 1-based and 0 means not found; a start of 0 is read as 1.
std::size_t find_text(std::u16string_view text, std::u16string_view needle, std::size_t start,
                      Compare mode) {
    if (start == 0) start = 1;
    // Tested before the empty needle, so an empty text gives 0 even when the needle is empty too.
    if (text.empty() || start > text.size()) return 0;
    if (needle.empty()) return start;
    if (mode == Compare::Binary) {
        size_t p = text.find(needle, start - 1);
        return p == std::u16string_view::npos ? 0 : p + 1;
    }
    FoldedText f = fold_with_origin(text);
    std::u16string nk = comparison_key(needle);
    size_t k = find_folded(f, nk, key_index_of(f, start - 1));
    // Translates back to the text: for "a" in "ガa" the key hit is at 2, its origin is 1, and the
    // result is 2.
    return k == std::u16string::npos ? 0 : f.origin[k] + 1;
}

// The occurrence must end, not merely begin, within the first limit units; a larger limit is cut
// to the text length.
std::size_t find_text_rev(std::u16string_view text, std::u16string_view needle, std::size_t limit,
                          Compare mode) {
    if (text.empty()) return 0;
    limit = std::min(limit, text.size());
    if (needle.empty()) return limit;
    if (mode == Compare::Binary) {
        if (needle.size() > limit) return 0;
        size_t p = text.substr(0, limit).rfind(needle);
        return p == std::u16string_view::npos ? 0 : p + 1;
    }
    FoldedText f = fold_with_origin(text);
    size_t begin, end;
    return find_last_folded(f, comparison_key(needle), limit, begin, end) ? begin + 1 : 0;
}

std::u16string replace_text(std::u16string_view text, std::u16string_view find,
                            std::u16string_view replacement, Compare mode) {
    // An empty search string would never advance the binary loop below.
    if (find.empty() || text.empty()) return std::u16string(text);
    std::u16string out;
    out.reserve(text.size());
    if (mode == Compare::Binary) {
        size_t pos = 0;
        // Continues behind each hit in the source, so occurrences do not overlap and inserted text
        // is not searched again.
        for (size_t p; (p = text.find(find, pos)) != std::u16string_view::npos; pos = p + find.size()) {
            out.append(text.substr(pos, p - pos));
            out.append(replacement);
        }
        out.append(text.substr(pos));
        return out;
    }
    FoldedText f = fold_with_origin(text);
    std::u16string nk = comparison_key(find);
    size_t pos = 0;  // text index copied so far
    size_t from = 0;  // key index to search from
    // from counts key units and pos text units, and both move past the same hit. Replacing が by k
    // in "xガy" finds key index 1, copies "x", and sets pos to origin[3] = 2, giving "xky".
    for (size_t k; (k = find_folded(f, nk, from)) != std::u16string::npos; from = k + nk.size()) {
        out.append(text.substr(pos, f.origin[k] - pos));
        out.append(replacement);
        pos = f.origin[k + nk.size()];
    }
    // Text outside the hits is copied from the source, so it keeps its own width and case.
    out.append(text.substr(pos));
    return out;
}

bool starts_with(std::u16string_view text, std::u16string_view prefix) {
    // An exact comparison without folding; an empty prefix fits every text.
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::u16string_view text, std::u16string_view suffix) {
    // The size test must come first, as the subtraction would wrap for a longer suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// An empty text gives no pieces; otherwise n separators give n + 1, so "a|" split at '|' yields
// "a" and an empty piece.
std::vector<std::u16string> split_text(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string> pieces;
    if (text.empty()) return pieces;
    size_t pos = 0;
    for (;;) {
        size_t p = text.find(separator, pos);
        if (p == std::u16string_view::npos) {
            pieces.emplace_back(text.substr(pos));
            return pieces;
        }
        pieces.emplace_back(text.substr(pos, p - pos));
        pos = p + 1;
    }
}

// This and the next two functions remove only U+0020; tabs, line ends and the full-width blank
// stay.
std::u16string trim_left(std::u16string_view text) {
    size_t b = text.find_first_not_of(u' ');
    return b == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(b));
}

std::u16string trim_right(std::u16string_view text) {
    size_t e = text.find_last_not_of(u' ');
    return e == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(0, e + 1));
}

std::u16string trim(std::u16string_view text) {
    size_t b = text.find_first_not_of(u' ');
    if (b == std::u16string_view::npos) return std::u16string();
    size_t e = text.find_last_not_of(u' ');
    return std::u16string(text.substr(b, e - b + 1));
}

std::u16string trim_white(std::u16string_view text) {
    constexpr std::u16string_view white = u" \t\r\n\v\f\u3000";
    size_t b = text.find_first_not_of(white);
    if (b == std::u16string_view::npos) return std::u16string();
    // Cannot fail, since the search from the front has already found a character to keep.
    size_t e = text.find_last_not_of(white);
    return std::u16string(text.substr(b, e - b + 1));
}

std::u16string utf8_to_u16(std::string_view text) {
    std::u16string out;
    // Enough for any input: no byte sequence yields more units than it has bytes.
    out.reserve(text.size());
    // Plain char may be signed, which would break the range tests on bytes from 0x80 up.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len;
        char32_t cp, min;
        // 0xC0 and 0xC1 could only begin overlong forms and fall through to the replacement. min
        // catches the longer ones: E0 80 80 decodes to 0, below 0x800.
        if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; min = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; min = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; min = 0x10000; }
        else { out.push_back(0xFFFD); ++i; continue; }
        int got = 1;
        // Stops at the first byte that is no continuation, which is then decoded afresh: E3 81 41
        // gives U+FFFD and "A".
        while (got < len && i + got < n && (s[i + got] & 0xC0) == 0x80) {
            cp = (cp << 6) | (s[i + got] & 0x3F);
            ++got;
        }
        if (got < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // got is at least 1, so the loop always advances.
            i += size_t(got);
            continue;
        }
        i += size_t(len);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string u16_to_utf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the worst case; a surrogate pair needs four bytes for its two units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate has no valid UTF-8 form, so it becomes U+FFFD and does not survive
            // a round trip.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // The lead byte takes the top four bits and the others six each: あ U+3042 becomes E3
            // 81 82.
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace tav
