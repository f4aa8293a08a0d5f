/*
 * Compiles wildcard patterns into tokens and matches a text by following every possible token
 * position at once in rows of bits, so that nothing is tried twice by backtracking. Outside binary
 * mode, pattern and text both pass through fold_unit, which turns a character into one or two
 * units; literals are compared by unit, wildcards take whole characters. A malformed pattern is
 * only marked invalid and then matches nothing. Prompt lists run several patterns over one
 * prepared text, and the delimiter split searches folded text instead of using patterns.
 */
#include "pattern.h"

#include <algorithm>
#include <memory>

#include "value_convert.h"

namespace tav {

// mode_ has to be set before compile runs, since it decides how literals and sets are folded.
Pattern::Pattern(std::u16string_view pattern, Compare mode) : mode_(mode) {
    compile(pattern);
}

void Pattern::add_literal(char16_t c) {
    if (mode_ == Compare::Binary) {
        tokens_.push_back({Kind::Literal, false, c});
        return;
    }
    char16_t key[2];
    // One character may become two literal tokens, which the matcher passes one unit at a time.
    int n = detail::fold_unit(c, key);
    for (int i = 0; i < n; ++i) tokens_.push_back({Kind::Literal, false, key[i]});
}

bool Pattern::compile_set(std::u16string_view list, bool negated) {
    Token t{Kind::Set, negated};
    // All sets share items_; a token holds only its half-open index range there.
    t.items_begin = uint32_t(items_.size());
    auto fold = [this](char16_t c, char16_t out[2]) {
        if (mode_ == Compare::Binary) {
            out[0] = c;
            return 1;
        }
        return detail::fold_unit(c, out);
    };
    for (size_t i = 0; i < list.size();) {
        char16_t lo[2], hi[2];
        int n = fold(list[i], lo);
        // A range needs a character after the hyphen, so "[a-]" lists "a" and "-" singly.
        if (i + 2 < list.size() && list[i + 1] == u'-') {
            fold(list[i + 2], hi);
            // Ranges compare and store first units only. A descending one, such as "[z-a]", makes
            // the whole pattern invalid.
            if (hi[0] < lo[0]) return false;
            items_.push_back({lo[0], hi[0], 0});
            i += 3;
        } else {
            // A two-unit character keeps its second unit in mark; 0 there means a single unit or a
            // range.
            items_.push_back(n == 2 ? SetItem{lo[0], lo[0], lo[1]} : SetItem{lo[0], lo[0], 0});
            i += 1;
        }
    }
    t.items_end = uint32_t(items_.size());
    if (t.items_begin == t.items_end && !negated) return true;  // "[]": the empty run
    if (t.items_begin == t.items_end) {
        tokens_.push_back({Kind::Any});  // "[!]": any one character
        return true;
    }
    tokens_.push_back(t);
    return true;
}

void Pattern::compile(std::u16string_view p) {
    for (size_t i = 0; i < p.size(); ++i) {
        switch (char16_t c = p[i]) {
        case u'?':
            tokens_.push_back({Kind::Any});
            break;
        case u'#':
            tokens_.push_back({Kind::Digit});
            break;
        case u'*':
            // A run of stars is one star.
            if (tokens_.empty() || tokens_.back().kind != Kind::Star) tokens_.push_back({Kind::Star});
            break;
        case u'[': {
            // The first "]" closes the set, even directly after "[": "[]a]" is an empty set
            // followed by the literals "a]". A "]" outside a set is an ordinary literal.
            size_t close = p.find(u']', i + 1);
            if (close == std::u16string_view::npos) {
                valid_ = false;
                return;
            }
            std::u16string_view list = p.substr(i + 1, close - i - 1);
            bool negated = !list.empty() && list[0] == u'!';
            if (negated) list.remove_prefix(1);
            if (!compile_set(list, negated)) {
                valid_ = false;
                return;
            }
            // "*[]*" leaves two stars in a row.
            if (tokens_.size() >= 2 && tokens_.back().kind == Kind::Star &&
                tokens_[tokens_.size() - 2].kind == Kind::Star) {
                tokens_.pop_back();
            }
            i = close;
            break;
        }
        default:
            add_literal(c);
            break;
        }
    }
}

// In binary mode units is set straight from the caller's text. Otherwise it is set from key once
// that is complete, and lengths runs parallel to key: a two-unit character has the entries 2 and
// 0, so the 0 marks a position inside a character.
Pattern::Subject::Subject(std::u16string_view text, Compare mode) {
    if (mode == Compare::Binary) {
        units = text;
        return;
    }
    key.reserve(text.size() + 8);
    lengths.reserve(text.size() + 8);
    char16_t buf[2];
    for (char16_t c : text) {
        const int n = detail::fold_unit(c, buf);
        key.append(buf, size_t(n));
        lengths.push_back(uint8_t(n));
        if (n == 2) lengths.push_back(0);
    }
    units = key;
}

unsigned Pattern::set_match(const Token& t, const Subject& s, size_t i) const {
    const size_t len = s.length_at(i);
    const char16_t c = s.units[i];
    // A two-unit item needs both units and must end where a character ends.
    const bool pair_fits = i + 1 < s.units.size() && s.boundary(i + 2);
    // single means that the character at i matches as a whole, pair that the units i and i + 1
    // match a two-unit item. Both can hold, so the result is a bit mask: 1 for single, 2 for pair.
    // A two-unit character meets a one-unit item only through a range, which looks at its first
    // unit.
    bool single = false, pair = false;
    for (uint32_t k = t.items_begin; k < t.items_end; ++k) {
        const SetItem& it = items_[k];
        if (it.mark != 0) {
            pair = pair || (pair_fits && c == it.lo && s.units[i + 1] == it.mark);
        } else if (c >= it.lo && c <= it.hi && (len == 1 || it.lo != it.hi)) {
            single = true;
        }
    }
    // A negated set takes exactly one whole character, and only if no item matched in either way.
    if (t.negated) return (single || pair) ? 0u : 1u;
    return (single ? 1u : 0u) | (pair ? 2u : 0u);
}

namespace {

// Bit rows for the states of a match: inline storage for short patterns.
class StateRows {
public:
    StateRows(size_t words, size_t rows) : words_(words) {
        size_t n = words * rows;
        // The inline words hold three rows of four, enough for 255 tokens and the end state. An
        // object must stay where it was built, as data_ may point into it.
        if (n > sizeof(inline_) / sizeof(inline_[0])) {
            heap_.reset(new uint64_t[n]);
            data_ = heap_.get();
        }
        std::fill(data_, data_ + n, 0);
    }
    uint64_t* row(size_t r) { return data_ + r * words_; }

private:
    size_t words_;
    uint64_t inline_[12];
    uint64_t* data_ = inline_;
    std::unique_ptr<uint64_t[]> heap_;
};

inline void set_bit(uint64_t* row, size_t b) { row[b >> 6] |= uint64_t(1) << (b & 63); }
inline bool test_bit(const uint64_t* row, size_t b) { return (row[b >> 6] >> (b & 63)) & 1; }

}  // namespace

bool Pattern::matches(const Subject& subject) const {
    if (!valid_) return false;
    const std::u16string_view s = subject.units;
    const size_t m = tokens_.size();  // state m: the whole pattern matched
    const size_t words = (m + 1 + 63) / 64;
    StateRows rows(words, 3);
    uint64_t* cur = rows.row(0);   // states at text position i
    uint64_t* next = rows.row(1);  // states at i + 1
    uint64_t* after = rows.row(2); // states at i + 2 (two-unit characters and items)

    // A star may match the empty run: its state implies the next one. Only where a
    // character of the text begins: inside one, only literals go on.
    auto close = [&](uint64_t* row, size_t position) {
        if (!subject.boundary(position)) return;
        // Going upwards is enough, since a star only sets the state after it. For the pattern "*"
        // and an empty text this alone reaches state m.
        for (size_t t = 0; t < m; ++t)
            if (tokens_[t].kind == Kind::Star && test_bit(row, t)) set_bit(row, t + 1);
    };

    set_bit(cur, 0);
    close(cur, 0);
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        const size_t len = subject.length_at(i);
        uint64_t* whole = len == 2 ? after : next;  // the row after this character
        for (size_t w = 0; w < words; ++w) {
            if (cur[w] == 0) continue;
            // Stopping before m drops a finished match when text is left over, so the pattern has
            // to cover the whole text. "a*c" on "abc" has the states 1 and 2 after "a" and again
            // after "b"; "c" then adds 3, the end state.
            for (size_t t = w * 64, last = std::min(m, t + 64); t < last; ++t) {
                if (!test_bit(cur, t)) continue;
                const Token& tk = tokens_[t];
                if (tk.kind == Kind::Literal) {
                    if (c == tk.unit) set_bit(next, t + 1);
                    continue;
                }
                // Inside a two-unit character only literals may go on; otherwise "?" could match
                // half of it.
                if (len == 0) continue;  // wildcards take whole characters
                switch (tk.kind) {
                // The star keeps its own state after taking a character, and close adds the state
                // behind it.
                case Kind::Star: set_bit(whole, t); break;
                case Kind::Any: set_bit(whole, t + 1); break;
                case Kind::Digit: if (len == 1 && c >= u'0' && c <= u'9') set_bit(next, t + 1); break;
                case Kind::Set: {
                    const unsigned r = set_match(tk, subject, i);
                    if (r & 1) set_bit(whole, t + 1);
                    if (r & 2) set_bit(after, t + 1);
                    break;
                }
                case Kind::Literal: break;
                }
            }
        }
        // after is not closed yet: it becomes next by the rotation below and is closed in the
        // following round.
        close(next, i + 1);
        // The old cur returns as the new after, so it must be empty before the rows rotate.
        std::fill(cur, cur + words, 0);
        uint64_t* spare = cur;
        cur = next;
        next = after;
        after = spare;
        bool alive = false;
        for (size_t w = 0; w < words && !alive; ++w) alive = cur[w] != 0 || next[w] != 0;
        // Both rows must be empty to give up, because a two-unit step may have left its only state
        // in next.
        if (!alive) return false;
    }
    return test_bit(cur, m);
}

// The validity test comes first to spare an invalid pattern the folding. The subject is built with
// the pattern's own mode; callers of the other overload must see to that themselves.
bool Pattern::matches(std::u16string_view text) const {
    if (!valid_) return false;
    return matches(Subject(text, mode_));
}

void throw_invalid_pattern() { throw ScriptError(93, "パターン文字列が不正です。"); }

bool like_text(std::u16string_view text, std::u16string_view pattern) {
    return Pattern(pattern, Compare::Text).matches(text);
}

bool like(std::u16string_view text, std::u16string_view pattern, Compare mode) {
    return Pattern(pattern, mode).matches(text);
}

PromptList::PromptList(std::u16string_view list, Compare mode) : mode_(mode) {
    for (const std::u16string& p : split_text(list, u'|')) patterns_.emplace_back(p, mode);
}

// Returns the zero-based position of the first pattern that matches, or -1. The text is prepared
// once for the whole list, and an invalid pattern is passed over because it matches nothing.
int32_t PromptList::match(std::u16string_view text) const {
    if (patterns_.empty()) return -1;
    const Pattern::Subject subject(text, mode_);
    for (size_t i = 0; i < patterns_.size(); ++i)
        if (patterns_[i].matches(subject)) return int32_t(i);
    return -1;
}

// An empty list counts as valid, although match finds nothing in it.
bool PromptList::valid() const {
    for (const Pattern& p : patterns_)
        if (!p.valid()) return false;
    return true;
}

std::u16string DelimiterSplit::detail() const {
    return u"デリミタ「" + missing + u"」が発見出来ませんでした。";
}

DelimiterSplit split_by_delimiter_list(std::u16string_view expression,
                                       std::u16string_view delimiter_list) {
    DelimiterSplit r;
    const std::vector<std::u16string> d = split_text(delimiter_list, u'|');
    if (d.empty()) {
        r.status = DelimiterSplit::Status::NoDelimiters;
        return r;
    }
    const size_t n = d.size();
    r.pieces.assign(n, std::u16string());

    // Step 1: each delimiter's last occurrence before the one that follows it.
    const detail::FoldedText f = detail::fold_with_origin(expression);
    std::vector<size_t> begin(n), end(n);
    size_t limit = expression.size();
    // Works from the last delimiter back, each hit limiting the search for the one before. If
    // several are absent, missing therefore names the rightmost of them in the list.
    for (size_t k = n; k-- > 0;) {
        if (!detail::find_last_folded(f, comparison_key(d[k]), limit, begin[k], end[k])) {
            r.status = DelimiterSplit::Status::NotFound;
            r.missing = d[k];
            return r;
        }
        limit = begin[k];
    }

    // Step 2: the texts between the occurrences.
    for (size_t i = 0; i + 1 < n; ++i) r.pieces[i] = expression.substr(end[i], begin[i + 1] - end[i]);
    r.pieces[n - 1] = expression.substr(end[n - 1]);
    // start is one-based, and text before the first delimiter goes into no piece. "a,b;c" with the
    // list ",|;" gives the pieces "b" and "c" and start 2.
    r.start = begin[0] + 1;
    return r;
}

}  // namespace tav
