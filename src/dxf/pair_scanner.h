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
    // Reads pairs up to one whose code line is "0" and reads that code line (its value line is
    // next); false when the input ends first. The pairs passed over are counted.
    bool seek_zero() {
        for (;;) {
            if (seek_zero_blocks() || seek_zero_fast()) return true;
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
    bool seek_zero_blocks();
    // Moves past the line end at the CR at cr (whose LF, if any, is in the buffer), the
    // CRs before it consumed.
    void resume_after(size_t cr, const Mask* block_crs);
    // A code line of up to 8 bytes (the usual "  0", " 10", "100"), trimmed without a loop:
    // the bytes that are no blank are marked in one word, the first and last mark the code.
    void short_code(const char* p, size_t len) {
        uint64_t w;
        std::memcpy(&w, p, 8);  // the padding behind the data keeps the load in the buffer
        const uint64_t m = len == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * len)) - 1;
        w = to_little(w) & m;
        const uint64_t x = w ^ (0x2020202020202020ull & m);
        const uint64_t text = (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
        overlong_ = false;
        if (text == 0) {
            code_ = std::string_view(p, 0);
            key_ = uint64_t{1} << 56;
            return;
        }
        const unsigned lead = low_bit(text) >> 3;
        const unsigned n = (high_bit(text) >> 3) - lead + 1;
        code_ = std::string_view(p + lead, n);
        key_ = n == 8 ? 0 : ((w >> (8 * lead)) & ((uint64_t{1} << (8 * n)) - 1)) | (static_cast<uint64_t>(n + 1) << 56);
    }
    bool found_zero() {
        code_ = std::string_view("0", 1);
        key_ = kZeroKey;
        overlong_ = false;
        return true;
    }
    // Pairs whose line ends are in the buffer, on local copies of the scan state: true at a
    // "0" code line (read), false where the slow way must take over (nothing of a pair read).
    bool seek_zero_fast() {
        if (skip_lf_) return false;
        const char* const buf = buf_.get();
        const size_t end = end_;
        size_t pos = pos_, base = base_, next = next_block_;
        Mask bits = bits_;
        int64_t counter = counter_;
        bool zero = false;
        for (;;) {
            // The code line, then the value line, each ending before the last byte of the buffer.
            while (bits == 0) {
                if (next >= end) goto done;
                base = next;
                bits = cr_mask(buf + base);
                next += kBlock;
            }
            const size_t cr = base + low_bit(bits);
            if (cr + 1 >= end) goto done;
            const size_t b = pos;
            if (cr - b <= 8 ? is_zero_code(buf + b, cr - b) : zero_after_trim(b, cr)) {
                bits &= bits - 1;
                pos = cr + 1 + (buf[cr + 1] == '\n' ? 1 : 0);
                zero = true;
                goto done;
            }
            Mask rest = bits & (bits - 1);
            size_t base2 = base, next2 = next;
            while (rest == 0) {
                if (next2 >= end) goto done;
                base2 = next2;
                rest = cr_mask(buf + base2);
                next2 += kBlock;
            }
            const size_t cr2 = base2 + low_bit(rest);
            if (cr2 + 1 >= end) goto done;
            bits = rest & (rest - 1);
            base = base2;
            next = next2;
            pos = cr2 + 1 + (buf[cr2 + 1] == '\n' ? 1 : 0);
            counter += 2;
            if (counter > INT32_MAX) {
                counter_ = counter;
                throw_counter_overflow();
            }
        }
    done:
        pos_ = pos;
        base_ = base;
        next_block_ = next;
        bits_ = bits;
        counter_ = counter;
        return zero ? found_zero() : false;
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
