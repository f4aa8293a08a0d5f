/*
 * Compares the raw ANSI bytes of DXF lines with texts and group codes, going through the codec
 * only when a byte or character lies outside ASCII. Names and items are prepared once in the
 * constructors, so that matching a line is mostly a byte or key comparison. What the fast forms
 * cannot settle falls back to decoded text or to the script host's number conversion.
 */
#include "dxf/dxf_pairs.h"

#include <algorithm>
#include <charconv>

#include "core/text.h"
#include "core/value_convert.h"

namespace tav::dxf::detail {

bool is_ascii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool is_ascii(std::u16string_view text) {
    for (char16_t c : text)
        if (c >= 0x80) return false;
    return true;
}

void decode_into(const AnsiCodec& codec, std::string_view bytes, std::u16string& out) {
    if (is_ascii(bytes)) {
        out.resize(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<char16_t>(bytes[i]);
    } else {
        out = codec.decode(bytes);
    }
}

// Equal sizes are required before std::equal runs, since it is given no end for the bytes and
// would read past a shorter line.
bool decodes_to(const AnsiCodec& codec, std::string_view bytes, std::u16string_view text) {
    if (!is_ascii(bytes)) return codec.decodes_to(bytes, text);
    return text.size() == bytes.size() && std::equal(text.begin(), text.end(), bytes.begin(), [](char16_t t, char b) {
               return t == static_cast<unsigned char>(b);
           });
}

std::u16string decode(const AnsiCodec& codec, std::string_view bytes) {
    std::u16string out;
    decode_into(codec, bytes, out);
    return out;
}

std::string encode(const AnsiCodec& codec, std::u16string_view text) {
    if (!is_ascii(text)) return codec.encode(text);
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i]);
    return out;
}

std::optional<int32_t> quick_code_number(std::string_view code) {
    size_t i = 0;
    bool negative = false;
    if (!code.empty() && (code[0] == '-' || code[0] == '+')) {
        negative = code[0] == '-';
        i = 1;
    }
    const size_t digits = code.size() - i;
    // Nine digits give at most 999999999, which fits an int32_t, so the loop needs no overflow
    // check. A lone sign or empty text has no digits and is left to the full conversion.
    if (digits == 0 || digits > 9) return std::nullopt;
    int32_t v = 0;
    for (; i < code.size(); ++i) {
        const char c = code[i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

int32_t code_number(const AnsiCodec& codec, std::string_view code, bool overlong) {
    if (!overlong) {
        if (auto quick = quick_code_number(code)) return *quick;
        return to_int32(Value::text(decode(codec, code)));
    }
    // Only blank runs and digits around a short number could still convert; such a code
    // line is nothing a drawing holds.
    throw_overflow();
}

NameMatcher::NameMatcher(std::u16string_view text, Mode mode)
    : text_(text), pattern_(text, Compare::Binary) {
    // In Exact mode wildcard characters count as ordinary text, so "A*" then matches only the line
    // "A*".
    literal_ = mode == Mode::Exact || text.find_first_of(u"*?#[") == std::u16string_view::npos;
    ascii_literal_ = literal_ && is_ascii(text);
    if (ascii_literal_) bytes_.assign(text.begin(), text.end());
}

// Non-ASCII names and patterns decode into scratch_, which is overwritten by the next call, so one
// matcher must not be used by two threads at once.
bool NameMatcher::matches(const AnsiCodec& codec, std::string_view bytes) const {
    if (ascii_literal_) return same_bytes(bytes, bytes_);
    decode_into(codec, bytes, scratch_);
    return literal_ ? scratch_ == text_ : pattern_.matches(scratch_);
}

GroupItems::GroupItems(const std::u16string& group_list) : text_(split_text(group_list, u'|')) {
    for (const std::u16string& t : text_) {
        const bool ascii = is_ascii(t);
        ascii_ok_.push_back(ascii);
        ascii_.push_back(ascii ? std::string(t.begin(), t.end()) : std::string());
        keys_.push_back(ascii && t.size() <= 7 ? pack(ascii_.back()) : 0);
        any_wide_ = any_wide_ || !ascii;
        // A non-ASCII item may take up to two bytes per unit in the code page.
        const size_t bytes = ascii ? t.size() : 3 * t.size();
        // An ASCII item of 300 characters raises the limit to 301; a non-ASCII one of 100 units
        // does the same, being counted as 300 bytes.
        if (bytes + 1 > limit_) limit_ = bytes + 1;
    }
    std::vector<std::pair<uint64_t, int32_t>> by_key;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] != 0) by_key.emplace_back(keys_[i], static_cast<int32_t>(i + 1));
    // Sorting by key and then index puts equal items side by side with their indexes ascending:
    // for "10|20|10" the run of "10" holds 1 and 3, that of "20" holds 2.
    std::sort(by_key.begin(), by_key.end());
    for (const auto& [key, index] : by_key) {
        // A new key opens an empty range at the current end of hit_index_; each index added then
        // moves its end by one.
        if (key_hits_.empty() || key_hits_.back().key != key)
            key_hits_.push_back({key, hit_index_.size(), hit_index_.size()});
        hit_index_.push_back(index);
        ++key_hits_.back().end;
    }
}

void GroupItems::match_slow(const AnsiCodec& codec, std::string_view code, std::vector<int32_t>& hits) const {
    // ascii_ok_ must be tested because a non-ASCII item has an empty placeholder in ascii_, which
    // an empty code would otherwise equal.
    if (is_ascii(code)) {
        // Short codes were compared through their keys already.
        for (size_t i = 0; i < ascii_.size(); ++i)
            if (ascii_ok_[i] && keys_[i] == 0 && ascii_[i] == code) hits.push_back(static_cast<int32_t>(i + 1));
        return;
    }
    decode_into(codec, code, scratch_);
    for (size_t i = 0; i < text_.size(); ++i)
        if (!ascii_ok_[i] && text_[i] == scratch_) hits.push_back(static_cast<int32_t>(i + 1));
}

// Reached from value() when the count passes INT32_MAX; the counter is 64 bits wide, so adding 2
// cannot wrap before the test.
void PairReader::throw_counter_overflow() { throw_overflow(); }

}  // namespace tav::dxf::detail
