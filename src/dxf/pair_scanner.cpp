#include "dxf/pair_scanner.h"

#include <atomic>

#include "core/value_convert.h"

namespace tav::dxf::detail {

PairScanner::PairScanner(InputFile& in, size_t code_limit, size_t buffer_size)
    : in_(in), code_limit_(code_limit), cap_(buffer_size < 64 ? 64 : buffer_size),
      buf_(new char[cap_ + kPad]) {
    std::memset(buf_.get(), 0, kPad);
}

void PairScanner::resume_after(size_t cr, const Mask* block_crs) {
    pos_ = cr + 1 + (buf_[cr + 1] == '\n' ? 1 : 0);
    const size_t base = cr & ~(kBlock - 1);
    bits_ = (block_crs ? *block_crs : cr_mask(buf_.get() + base)) & ~up_to(cr - base);
    base_ = base;
    next_block_ = base + kBlock;
}

#ifdef TAV_DXF_AVX2
namespace {

bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
std::atomic<bool> avx2_on{has_avx2()};

}  // namespace

bool avx2_scans() { return avx2_on.load(std::memory_order_relaxed); }
void set_avx2_scans(bool on) { avx2_on.store(on && has_avx2(), std::memory_order_relaxed); }

// Everything in it inlined, so that its masks are made with AVX2.
__attribute__((flatten)) bool PairScanner::seek_zero_blocks_avx2(const ZeroValues* values) {
    return seek_zero_blocks_with<Avx2Masks>(values);
}
#endif

bool PairScanner::seek_zero_blocks(const ZeroValues* values) {
#ifdef TAV_DXF_AVX2
    if (avx2_scans()) return seek_zero_blocks_avx2(values);
#endif
    return seek_zero_blocks_with<Sse2Masks>(values);
}

template <class Masks>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool PairScanner::seek_zero_blocks_with(const ZeroValues* values) {
    if (skip_lf_) return false;
    const char* const buf = buf_.get();
    const size_t end = end_;
    size_t start = pos_;           // the start of a code line
    int64_t passed = 0;            // lines of the "0" pairs passed over, and of the pairs before them
    size_t passed_cr = kNoBlock;   // the CR that ends the last of them
    size_t block;
    int64_t crs;                   // CRs in [start, block)
restart:
    // Blocks lie on multiples of kBlock from the buffer's start; the first is the one of start.
    block = start & ~(kBlock - 1);
    crs = 0;
    for (Mask carry = 1; block + kBlock < end;) {  // the byte before the first block may precede a code "0"
        const BlockMasks m = block == found_block_ ? found_masks_ : Masks::zero(buf + block, carry, block == 0);
        const Mask cr = m.cr;
        const Mask live = start > block ? static_cast<Mask>(~below(start - block)) : static_cast<Mask>(~Mask{0});
        const Mask crs_here = cr & live;
        for (Mask cand = m.candidates & live; cand != 0; cand &= cand - 1) {
            const size_t i = low_bit(cand);
            const int64_t lines = crs + Masks::count(crs_here & below(i));
            if (lines & 1) continue;  // a value line
            size_t b, e;
            const ZeroLine line = zero_code_line(buf, start, block + i, end, b, e);
            if (line == ZeroLine::Unknown) goto stop;  // its line end is not known yet
            if (line == ZeroLine::No) continue;
            if (values) {
                // Its value line, when its end is in the buffer: passed over unless it is wanted.
                const size_t v = e + 1 + (buf[e + 1] == '\n' ? 1 : 0);
                size_t v_cr = v;
                while (v_cr < end && buf[v_cr] != '\r') ++v_cr;
                if (v_cr + 1 < end && !values->has(std::string_view(buf + v, v_cr - v))) {
                    found_block_ = block;
                    found_masks_ = m;
                    passed += lines + 2;
                    passed_cr = v_cr;
                    start = v_cr + 1 + (buf[v_cr + 1] == '\n' ? 1 : 0);
                    goto restart;
                }
            }
            counter_ += passed + lines;
            if (counter_ > INT32_MAX) throw_counter_overflow();
            resume_after(e, (e & ~(kBlock - 1)) == block ? &cr : nullptr);
            found_block_ = block;
            found_masks_ = m;
            return found_zero();
        }
        crs += Masks::count(crs_here);
        block += kBlock;
    }
stop:
    // The pairs passed in whole: up to the line end of their last value line.
    if (crs >= 2) {
        counter_ += passed + (crs & ~int64_t{1});
        if (counter_ > INT32_MAX) throw_counter_overflow();
        // The CR of the last whole pair: the last CR before the block, or the one before it.
        size_t cr = block;
        for (int64_t skip = crs & 1;; --skip) {
            do --cr;
            while (buf[cr] != '\r');
            if (skip == 0) break;
        }
        resume_after(cr, nullptr);
    } else if (passed > 0) {
        counter_ += passed;
        if (counter_ > INT32_MAX) throw_counter_overflow();
        resume_after(passed_cr, nullptr);
    }
    return false;
}

void PairScanner::throw_counter_overflow() { throw_overflow(); }

bool PairScanner::fill() {
    if (input_done_) return false;
    found_block_ = kNoBlock;
    if (pos_ > 0) {
        std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // The bytes moved hold no CR; scanning them again is cheaper than keeping track.
    bits_ = 0;
    base_ = 0;
    next_block_ = 0;
    if (end_ == cap_) return false;
    const size_t n = in_.read(buf_.get() + end_, cap_ - end_);
    if (n == 0) input_done_ = true;
    end_ += n;
    std::memset(buf_.get() + end_, 0, kPad);
    return n != 0;
}

bool PairScanner::at_end_slow() {
    for (;;) {
        if (pos_ < end_) {
            if (skip_lf_) {
                skip_lf_ = false;
                if (buf_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            return false;
        }
        if (!fill()) return true;
    }
}

std::string_view PairScanner::read_line_slow(Need need) {
    if (at_end()) throw_read_past_end();
    for (;;) {
        size_t b, e;
        if (take(b, e)) return std::string_view(buf_.get() + b, e - b);
        if (input_done_) {
            // The last line, without a line end.
            const std::string_view line(buf_.get() + pos_, end_ - pos_);
            pos_ = end_;
            return line;
        }
        if (pos_ == 0 && end_ == cap_) break;
        fill();
    }

    // A line longer than the buffer: kept as far as needed while the buffer is reused.
    long_.clear();
    code_blanks_ = 0;
    overlong_ = false;
    auto keep = [&](size_t from, size_t to) {
        if (need == Need::Full) long_.append(buf_.get() + from, to - from);
        else if (need == Need::Code) keep_code(buf_.get() + from, to - from);
    };
    keep(pos_, end_);
    found_block_ = kNoBlock;
    for (;;) {
        pos_ = end_ = 0;
        bits_ = 0;
        base_ = next_block_ = 0;
        const size_t n = in_.read(buf_.get(), cap_);
        end_ = n;
        std::memset(buf_.get() + end_, 0, kPad);
        if (n == 0) {
            input_done_ = true;
            break;
        }
        size_t b, e;
        if (take(b, e)) {
            keep(b, e);
            break;
        }
        keep(0, end_);
    }
    return need == Need::Skip ? std::string_view() : std::string_view(long_);
}

void PairScanner::keep_code(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == ' ') {
            if (!long_.empty() || overlong_) ++code_blanks_;
            continue;
        }
        if (overlong_) continue;
        if (long_.size() + code_blanks_ + 1 > code_limit_) {
            overlong_ = true;
            continue;
        }
        long_.append(code_blanks_, ' ');
        code_blanks_ = 0;
        long_ += c;
    }
}

void PairScanner::read_code_slow() {
    const std::string_view line = read_line_slow(Need::Code);
    if (line.data() == long_.data()) {
        // Trimmed already, and overlong_ says whether it went on.
        const bool overlong = overlong_;
        set_code(long_.data(), long_.size(), false);
        overlong_ = overlong;
        if (overlong) key_ = 0;
        return;
    }
    size_t b = 0, e = line.size();
    while (b < e && line[b] == ' ') ++b;
    while (e > b && line[e - 1] == ' ') --e;
    set_code(line.data() + b, e - b, true);
}

std::string_view PairScanner::read_value_slow(bool needed) {
    const std::string_view v = read_line_slow(needed ? Need::Full : Need::Skip);
    return needed ? v : std::string_view();
}

}  // namespace tav::dxf::detail
