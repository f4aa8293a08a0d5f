// Group pairs of a DXF file and the comparisons made on them, shared by the
// extractions and the update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pattern.h"
#include "dxf/dxf_io.h"
#include "dxf/line_reader.h"
#include "dxf/pair_scanner.h"

namespace tav::dxf::detail {

bool is_ascii(std::string_view bytes);
bool is_ascii(std::u16string_view text);

// ANSI bytes to text; ASCII is the same in every ANSI code page and skips the codec.
std::u16string decode(const AnsiCodec& codec, std::string_view bytes);
void decode_into(const AnsiCodec& codec, std::string_view bytes, std::u16string& out);
// Whether decode() gives exactly the text, without making the decoded string.
bool decodes_to(const AnsiCodec& codec, std::string_view bytes, std::u16string_view text);
std::string encode(const AnsiCodec& codec, std::u16string_view text);

// A code line read as a 32-bit integer, as the script host converts text; ScriptError
// when it is no number (13) or too large (6, also for a code text beyond the reader's limit).
int32_t code_number(const AnsiCodec& codec, std::string_view trimmed_code, bool overlong);
// The same for the plain forms [+-]digits (up to 9 digits); nothing for every other text.
std::optional<int32_t> quick_code_number(std::string_view trimmed_code);

// Exact comparison, or the wildcard match, of ANSI bytes with a text.
class NameMatcher {
public:
    enum class Mode : uint8_t { Exact, Wildcard };
    NameMatcher(std::u16string_view text, Mode mode);
    bool matches(const AnsiCodec& codec, std::string_view bytes) const;
    // The one line that matches, as bytes, where there is one (ASCII text, no wildcards); else null.
    const std::string* exact_bytes() const { return ascii_literal_ ? &bytes_ : nullptr; }

private:
    std::u16string text_;
    Pattern pattern_;
    bool literal_;        // no wildcard characters: plain equality
    bool ascii_literal_;  // ... and ASCII: compared as bytes
    std::string bytes_;
    mutable std::u16string scratch_;
};

// The items of a GroupList ("|"-separated, no trimming).
class GroupItems {
public:
    explicit GroupItems(const std::u16string& group_list);
    int32_t size() const { return static_cast<int32_t>(text_.size()); }
    const std::u16string& text(int32_t i) const { return text_[static_cast<size_t>(i - 1)]; }
    // Longest item in bytes plus one, at least 256: a longer code line equals no item.
    size_t code_limit() const { return limit_; }
    // 1-based item indexes, in ascending order.
    struct Hits {
        const int32_t* first = nullptr;
        const int32_t* last = nullptr;
        const int32_t* begin() const { return first; }
        const int32_t* end() const { return last; }
        bool empty() const { return first == last; }
    };
    // The items equal to a trimmed code line whose pack_key() is known (0 when longer than 7
    // bytes). The hits point into the items or into scratch; they last until scratch changes.
    Hits match_key(const AnsiCodec& codec, uint64_t key, std::string_view code, bool overlong,
                   std::vector<int32_t>& scratch) const {
        if (overlong || keys_.empty()) return {};
        if (key != 0 && (!any_wide_ || is_ascii(code))) {
            for (const KeyHits& k : key_hits_)
                if (k.key == key) return {hit_index_.data() + k.begin, hit_index_.data() + k.end};
            return {};
        }
        // A long code, or one outside ASCII, which no short ASCII item equals.
        scratch.clear();
        match_slow(codec, code, scratch);
        return {scratch.data(), scratch.data() + scratch.size()};
    }

    // The keys of the short items, for passing the pairs no item can equal; nothing when an
    // item is not ASCII (a code line that is not ASCII might equal it).
    std::optional<PairScanner::CodeSet> code_set() const {
        if (any_wide_) return std::nullopt;
        PairScanner::CodeSet set;
        for (uint64_t k : keys_)
            if (k != 0) set.add(k);
        return set;
    }

private:
    static uint64_t pack(std::string_view s) { return pack_key(s); }
    void match_slow(const AnsiCodec& codec, std::string_view code, std::vector<int32_t>& hits) const;

    std::vector<std::u16string> text_;
    std::vector<std::string> ascii_;  // the item as bytes when it is ASCII
    std::vector<bool> ascii_ok_;
    std::vector<uint64_t> keys_;      // pack() of short ASCII items, 0 for the others
    // Each distinct key of keys_ with its items: hit_index_[begin, end).
    struct KeyHits {
        uint64_t key;
        size_t begin, end;
    };
    std::vector<KeyHits> key_hits_;
    std::vector<int32_t> hit_index_;
    bool any_wide_ = false;           // some item is not ASCII
    size_t limit_ = 256;
    mutable std::u16string scratch_;
};

// Lines read as pairs with the line counter: after a pair, the counter is the number of
// its value line.
class PairReader {
public:
    PairReader(InputFile& in, size_t code_limit) : lines_(in, LineReader::kDefaultBuffer, code_limit) {}
    bool at_end() { return lines_.at_end(); }
    // The trimmed code line of the next pair.
    std::string_view code() { return lines_.read_code(); }
    bool overlong() const { return lines_.overlong(); }
    // The value line of the pair, or nothing when it is not needed; counts the pair.
    std::string_view value(bool needed) {
        std::string_view v;
        if (needed) v = lines_.read_full();
        else lines_.skip_line();
        counter_ += 2;
        if (counter_ > INT32_MAX) throw_counter_overflow();
        return v;
    }
    int32_t counter() const { return static_cast<int32_t>(counter_); }
    LineReader& lines() { return lines_; }

private:
    [[noreturn]] static void throw_counter_overflow();

    LineReader lines_;
    int64_t counter_ = 0;
};

}  // namespace tav::dxf::detail
