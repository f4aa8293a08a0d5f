// Group pairs of a byte stream in one forward pass, with the line counter.
//
// Lines end at CR LF or at a lone CR; a lone LF belongs to the line. The CRs of the buffer
// are found a block of 64 bytes (32 on 32-bit machines) at a time as a bit mask and every line is taken in place: no copy and
// no allocation, except for a line longer than the buffer. A code line is trimmed of blanks
// and read as a short key where it is read; a value line is looked at only when needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "dxf/byte_mask.h"
#include "dxf/dxf_io.h"

namespace tav::dxf::detail {

// Up to 7 bytes and their count in one number; 0 for longer texts.
inline uint64_t pack_key(std::string_view s) {
    if (s.size() > 7) return 0;
    uint64_t k = static_cast<uint64_t>(s.size() + 1) << 56;
    for (size_t i = 0; i < s.size(); ++i) k |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    return k;
}

class PairScanner {
public:
    static constexpr size_t kDefaultBuffer = 1 << 20;
    static constexpr uint64_t kZeroKey = (uint64_t{2} << 56) | '0';

    // code_limit (8 or more): trimmed code lines longer than that are only known to be long.
    PairScanner(InputFile& in, size_t code_limit, size_t buffer_size = kDefaultBuffer);

    // True when no line is left.
    bool at_end() { return (pos_ < end_ && !skip_lf_) ? false : at_end_slow(); }

    // Reads the code line of the next pair; ScriptError 62 when no line is left.
    void read_code() {
        size_t b, e;
        if (!take(b, e)) return read_code_slow();
        if (e - b <= 8) return short_code(buf_.get() + b, e - b);
        while (b < e && buf_[b] == ' ') ++b;
        while (e > b && buf_[e - 1] == ' ') --e;
        set_code(buf_.get() + b, e - b, true);
    }
    // The value lines of the "0" pairs a seek is for: one or two exact lines.
    struct ZeroValues {
        std::string_view first, second;
        bool has(std::string_view line) const { return same_bytes(line, first) || same_bytes(line, second); }
    };
    // Reads pairs up to one whose code line is "0" and reads that code line (its value line is
    // next); false when the input ends first. The pairs passed over are counted. With values,
    // "0" pairs whose value line is none of them may be passed over as well: the seek stops at
    // every "0" pair that is one of them, and at others only where that is cheaper.
    bool seek_zero(const ZeroValues* values = nullptr) {
        for (;;) {
            if (seek_zero_blocks(values) || seek_zero_fast()) return true;
            // A line end at the end of the buffer, or the end of the input: one pair the slow way.
            if (at_end()) return false;
            size_t b, e;
            if (take(b, e)) {
                if (e - b <= 8 ? is_zero_code(buf_.get() + b, e - b) : zero_after_trim(b, e)) return found_zero();
            } else {
                read_code_slow();
                if (zero()) return true;
            }
            if (!take(b, e)) read_value_slow(false);
            counter_ += 2;
            if (counter_ > INT32_MAX) throw_counter_overflow();
        }
    }

    // A set of short code keys (see key()), kept as one bit per hash: it may hold a few keys
    // more than were put in, never fewer. "0" is always in it.
    class CodeSet {
    public:
        CodeSet() { add(kZeroKey); }
        void add(uint64_t key) { bits_ |= uint64_t{1} << slot(key); }
        bool may_hold(uint64_t key) const { return (bits_ >> slot(key)) & 1; }

    private:
        static unsigned slot(uint64_t key) { return static_cast<unsigned>((key * 0x9E3779B97F4A7C15ull) >> 58); }
        uint64_t bits_ = 0;
    };
    // Reads the code line of the next pair whose code may be in wanted, or is longer than 7
    // bytes; the pairs before it are passed and counted as read_code() and read_value(false)
    // would pass them. ScriptError 62 when no line is left.
    void read_wanted_code(const CodeSet& wanted) {
        for (;;) {
            if (pass_unwanted(wanted)) return;
            read_code();
            if (key_ == 0 || overlong_ || wanted.may_hold(key_)) return;
            read_value(false);
        }
    }

    // The trimmed code line (when overlong(), no more than a part of it); valid until the next read.
    std::string_view code() const { return code_; }
    bool overlong() const { return overlong_; }
    // pack_key() of the trimmed code line; 0 when it is longer than 7 bytes.
    uint64_t key() const { return key_; }
    bool zero() const { return key_ == kZeroKey; }

    // Reads the value line of the pair and counts the pair. The line is returned only when
    // needed; the view lasts until the next read.
    std::string_view read_value(bool needed) {
        size_t b, e;
        std::string_view v;
        if (take(b, e)) v = std::string_view(buf_.get() + b, needed ? e - b : 0);
        else v = read_value_slow(needed);
        counter_ += 2;
        if (counter_ > INT32_MAX) throw_counter_overflow();
        return v;
    }
    // Reads a whole line (code or value) as it is, for counting and tools; no pair counting.
    std::string_view read_line() {
        size_t b, e;
        if (take(b, e)) return std::string_view(buf_.get() + b, e - b);
        return read_line_slow(Need::Full);
    }

    // After a pair: the 1-based number of its value line.
    int32_t counter() const { return static_cast<int32_t>(counter_); }

private:
    static constexpr size_t kPad = 64;  // readable bytes behind the data, zero after it
    enum class Need : uint8_t { Skip, Code, Full };

    // The line at pos_ when its end is in the buffer: [b, e), and moves past the line end.
    bool take(size_t& b, size_t& e) {
        if (skip_lf_) return false;
        size_t cr;
        if (!find_cr(cr)) return false;
        b = pos_;
        e = cr;
        if (cr + 1 < end_) {
            pos_ = cr + 1 + (buf_[cr + 1] == '\n' ? 1 : 0);
        } else {
            pos_ = cr + 1;
            skip_lf_ = true;  // an LF at the start of the next input belongs to this line end
        }
        return true;
    }
    // The next CR not yet consumed, below end_.
    bool find_cr(size_t& cr) {
        while (bits_ == 0) {
            if (next_block_ >= end_) return false;
            base_ = next_block_;
            bits_ = cr_mask(buf_.get() + base_);
            next_block_ += kBlock;
        }
        cr = base_ + low_bit(bits_);
        bits_ &= bits_ - 1;
        return true;
    }
    // Line ends are found a block at a time as a bit mask (dxf/byte_mask.h).
    using Mask = BlockMask;
    static constexpr size_t kBlock = kBlockBytes;
    static Mask cr_mask(const char* p) { return byte_mask(p, '\r'); }
    using BlockMasks = ZeroCandidates;
    // Bits below bit i (i < kBlock), and bits up to bit i.
    static Mask below(size_t i) { return (Mask{1} << i) - 1; }
    static Mask up_to(size_t i) { return static_cast<Mask>((Mask{2} << i) - 1); }
    // Whole blocks at a time up to a "0" code line: the CRs are counted, never taken one by
    // one; only a '0' between blanks and line ends, on a code line, is looked at. False where
    // the per-line way must take over, near the end of the buffer (the pairs passed are counted).
    // With values, a "0" pair whose value line ends in the buffer and is none of them is passed too.
    bool seek_zero_blocks(const ZeroValues* values);
    template <class Masks>
    bool seek_zero_blocks_with(const ZeroValues* values);
#ifdef TAV_DXF_AVX2
    TAV_DXF_TARGET_AVX2 bool seek_zero_blocks_avx2(const ZeroValues* values);
#endif
    // Moves past the line end at the CR at cr (whose LF, if any, is in the buffer), the
    // CRs before it consumed.
    void resume_after(size_t cr, const Mask* block_crs);
    // A code line of up to 8 bytes (the usual "  0", " 10", "100"), trimmed without a loop:
    // the bytes that are no blank are marked in one word, the first and last mark the code.
    // Returns its key; the code is the n bytes from p + lead.
    static uint64_t short_key(const char* p, size_t len, unsigned& lead, unsigned& n) {
        uint64_t w;
        std::memcpy(&w, p, 8);  // the padding behind the data keeps the load in the buffer
        const uint64_t m = len == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * len)) - 1;
        w = to_little(w) & m;
        const uint64_t x = w ^ (0x2020202020202020ull & m);
        const uint64_t text = (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
        if (text == 0) {
            lead = n = 0;
            return uint64_t{1} << 56;
        }
        lead = low_bit(text) >> 3;
        n = (high_bit(text) >> 3) - lead + 1;
        return n == 8 ? 0 : ((w >> (8 * lead)) & ((uint64_t{1} << (8 * n)) - 1)) | (static_cast<uint64_t>(n + 1) << 56);
    }
    void short_code(const char* p, size_t len) {
        unsigned lead, n;
        key_ = short_key(p, len, lead, n);
        code_ = std::string_view(p + lead, n);
        overlong_ = false;
    }
    bool found_zero() {
        code_ = std::string_view("0", 1);
        key_ = kZeroKey;
        overlong_ = false;
        return true;
    }
    // The scan state in locals, for the passes over whole pairs: the compiler keeps it in
    // registers, which it cannot do for the members beside the buffer's bytes.
    struct Cursor {
        const char* buf;
        size_t end, pos, base, next;
        Mask bits;
        int64_t counter;
        // The first CR not consumed, when the byte after it is in the buffer too.
        bool cr(size_t& at) {
            while (bits == 0) {
                if (next >= end) return false;
                base = next;
                bits = cr_mask(buf + base);
                next += kBlock;
            }
            at = base + low_bit(bits);
            return at + 1 < end;
        }
        // Moves past the line end at the CR found by cr().
        void take(size_t at) {
            bits &= bits - 1;
            pos = at + 1 + (buf[at + 1] == '\n' ? 1 : 0);
        }
        // Passes the value line of a pair whose code line ends at code_cr; false when its end
        // is not in the buffer (nothing changed).
        bool pass_pair(size_t code_cr) {
            Cursor c = *this;
            c.take(code_cr);
            size_t at;
            if (!c.cr(at)) return false;
            c.take(at);
            c.counter += 2;
            *this = c;
            return true;
        }
    };
    Cursor cursor() const { return {buf_.get(), end_, pos_, base_, next_block_, bits_, counter_}; }
    void store(const Cursor& c) {
        pos_ = c.pos;
        base_ = c.base;
        next_block_ = c.next;
        bits_ = c.bits;
        counter_ = c.counter;
        if (counter_ > INT32_MAX) throw_counter_overflow();
    }
    // Pairs whose line ends are in the buffer: true at a "0" code line (read), false where
    // the slow way must take over (nothing of a pair read).
    bool seek_zero_fast() {
        if (skip_lf_) return false;
        Cursor c = cursor();
        size_t cr;
        while (c.cr(cr)) {
            if (cr - c.pos <= 8 ? is_zero_code(c.buf + c.pos, cr - c.pos) : zero_after_trim(c.pos, cr)) {
                c.take(cr);
                store(c);
                return found_zero();
            }
            if (!c.pass_pair(cr) || c.counter > INT32_MAX) break;
        }
        store(c);
        return false;
    }
    // The same for the pairs of short unwanted codes: true when the code line of a wanted
    // pair was read.
    bool pass_unwanted(const CodeSet& wanted) {
        if (skip_lf_) return false;
        Cursor c = cursor();
        size_t cr;
        while (c.cr(cr) && cr - c.pos <= 8) {
            unsigned lead, n;
            const uint64_t key = short_key(c.buf + c.pos, cr - c.pos, lead, n);
            if (key == 0 || wanted.may_hold(key)) {
                code_ = std::string_view(c.buf + c.pos + lead, n);
                key_ = key;
                overlong_ = false;
                c.take(cr);
                store(c);
                return true;
            }
            if (!c.pass_pair(cr) || c.counter > INT32_MAX) break;
        }
        store(c);
        return false;
    }
    // A line of up to 8 bytes that is "0" between blanks: one byte differs from a blank, by '0' ^ ' '.
    static bool is_zero_code(const char* p, size_t len) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        const uint64_t m = len == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * len)) - 1;
        const uint64_t x = (to_little(w) ^ 0x2020202020202020ull) & m;
        return x != 0 && (x & (x - 1)) == 0 && (low_bit(x) & 7) == 4;
    }
    bool zero_after_trim(size_t b, size_t e) const {
        while (b < e && buf_[b] == ' ') ++b;
        while (e > b && buf_[e - 1] == ' ') --e;
        return e - b == 1 && buf_[b] == '0';
    }
    void set_code(const char* p, size_t n, bool in_buffer) {
        overlong_ = n > code_limit_;
        code_ = std::string_view(p, overlong_ ? code_limit_ : n);
        if (n > 7) {
            key_ = 0;
        } else if (in_buffer && n > 0) {
            // The padding behind the data keeps the 8-byte load inside the buffer.
            uint64_t w;
            std::memcpy(&w, p, 8);
            key_ = to_little(w) & ((uint64_t{1} << (8 * n)) - 1);
            key_ |= static_cast<uint64_t>(n + 1) << 56;
        } else {
            key_ = pack_key(code_);
        }
    }

    bool at_end_slow();
    void read_code_slow();
    std::string_view read_value_slow(bool needed);
    // A line whose end is not in the buffer yet, or after a CR at the end of the input.
    std::string_view read_line_slow(Need need);
    // Moves the unread bytes to the front and reads more; false at the end of the input.
    bool fill();
    void keep_code(const char* data, size_t size);
    [[noreturn]] static void throw_counter_overflow();

    InputFile& in_;
    size_t code_limit_;
    size_t cap_;
    std::unique_ptr<char[]> buf_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool input_done_ = false;
    bool skip_lf_ = false;
    // CRs of the block at base_ not consumed yet; blocks from next_block_ on are not scanned.
    Mask bits_ = 0;
    size_t base_ = 0;
    size_t next_block_ = 0;
    std::string_view code_;
    bool overlong_ = false;
    uint64_t key_ = 0;
    int64_t counter_ = 0;
    // The masks of the block where seek_zero_blocks() last found a "0", for the next call;
    // forgotten whenever the buffer's bytes change.
    static constexpr size_t kNoBlock = ~size_t{0};
    size_t found_block_ = kNoBlock;
    BlockMasks found_masks_{};
    std::string long_;        // a line longer than the buffer
    size_t code_blanks_ = 0;  // blanks after the code text so far, in a long code line
};

}  // namespace tav::dxf::detail
