// Lines of a byte stream, and buffered output of lines.
//
// A line ends at CR LF or at a lone CR; a lone LF is part of the line. The line end is
// not part of the line. A last line without a line end is a line; the empty rest after
// the last line end is not.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dxf/byte_mask.h"
#include "dxf/dxf_io.h"

namespace tav::dxf {

// Blanks (0x20 only) removed at both ends.
inline std::string_view trim_blanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// A code line that is "0" between blanks.
inline bool is_zero_code(std::string_view line) {
    const std::string_view t = trim_blanks(line);
    return t.size() == 1 && t[0] == '0';
}

// A line kept across reads of the input, copied in place into a buffer that only grows.
class SavedLine {
public:
    // The buffer grows before the kept line changes, so a failed allocation leaves it as it was.
    void assign(std::string_view line) {
        if (line.size() > cap_) {
            const size_t cap = std::max(line.size(), 2 * cap_);
            data_.reset(new char[cap]);
            cap_ = cap;
        }
        detail::copy_bytes(data_.get(), line.data(), line.size());
        size_ = line.size();
    }
    std::string_view view() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<char[]> data_;
    size_t cap_ = 0;
    size_t size_ = 0;
};

class LineWriter;

class LineReader {
public:
    static constexpr size_t kDefaultBuffer = 1 << 20;

    // What the caller needs of a line; the reader keeps no more than that in memory.
    enum class Need : uint8_t {
        Skip,  // nothing
        Code,  // the line without its leading and trailing blanks, up to code_limit bytes
        Full,  // the whole line
    };

    // Line ends are found a block at a time as a bit mask (dxf/byte_mask.h).
    using Mask = detail::BlockMask;
    static constexpr size_t kBlock = detail::kBlockBytes;

    explicit LineReader(InputFile& in, size_t buffer_size = kDefaultBuffer, size_t code_limit = 4096);

    // True when no line is left.
    bool at_end() { return (pos_ < end_ && !skip_lf_) ? false : at_end_slow(); }
    // The next line; ScriptError 62 when no line is left. The view lasts until the next call.
    std::string_view read(Need need) {
        std::string_view line;
        if (!take_line(line)) return read_slow(need);
        if (need == Need::Full) return line;
        if (need == Need::Skip) return {};
        return code_of(line);
    }
    std::string_view read_full() {
        std::string_view line;
        return take_line(line) ? line : read_slow(Need::Full);
    }
    std::string_view read_code() {
        std::string_view line;
        return take_line(line) ? code_of(line) : read_slow(Need::Code);
    }
    void skip_line() {
        std::string_view line;
        if (!take_line(line)) read_slow(Need::Skip);
    }
    // After read(Need::Code): the trimmed line was longer than code_limit (the view holds its start).
    bool overlong() const { return overlong_; }

    // Copies lines to out, each with CR LF; ScriptError 62 when fewer are left.
    void copy_lines(int64_t count, LineWriter& out);
    // Copies every line left to out, each with CR LF.
    void copy_rest(LineWriter& out);
    // Copies whole pairs (a code line and its value line) to out, each line with CR LF, or
    // passes over them when out is null: at most max_pairs, and none from a code line that
    // is "0" between blanks on. Stops early where a line end is not in the buffer yet (the
    // line-wise reads take over there). Returns the pairs passed.
    int64_t copy_pairs(int64_t max_pairs, LineWriter* out);

private:
    static constexpr size_t kPad = 64;  // readable bytes behind the data, for block-wise search
    static constexpr size_t kNoBlock = ~size_t{0};

    // The next line when its end is in the buffer.
    bool take_line(std::string_view& line) {
        if (skip_lf_) return false;
        const size_t stop = next_cr(pos_);
        if (stop >= end_) return false;
        line = std::string_view(buf_.data() + pos_, stop - pos_);
        end_line(stop);
        return true;
    }

    bool at_end_slow();
    std::string_view read_slow(Need need);
    // Reads more input behind the unread bytes (moved to the front); false at the end of the input.
    bool fill();
    // Index of the next CR in [from, end_), or end_.
    size_t next_cr(size_t from) {
        if ((from & ~(kBlock - 1)) == base_) {
            const Mask m = bits_ & static_cast<Mask>(~((Mask{1} << (from - base_)) - 1));
            if (m != 0) return base_ + detail::low_bit(m);
        }
        return next_cr_slow(from);
    }
    size_t next_cr_slow(size_t from);
    void forget_crs() {
        base_ = kNoBlock;
        bits_ = 0;
    }
    // Moves past the line end that starts with the CR at cr.
    void end_line(size_t cr) {
        if (cr + 1 < end_) {
            pos_ = cr + 1 + (buf_[cr + 1] == '\n' ? 1 : 0);
        } else {
            pos_ = cr + 1;
            skip_lf_ = true;
        }
    }
    std::string_view code_of(std::string_view line) {
        const std::string_view code = trim_blanks(line);
        overlong_ = code.size() > code_limit_;
        return overlong_ ? code.substr(0, code_limit_) : code;
    }
    std::string_view read_long(Need need);
    void keep_code(const char* data, size_t size);
    // Copies up to count lines (count < 0: all); returns how many were copied.
    int64_t copy(int64_t count, LineWriter& out);
    // Moves pos_, the start of a code line, over whole pairs a block at a time: at most
    // max_pairs, up to a code line "0". Stops early at a lone CR (whose line end changes) and
    // near the end of the buffer. Returns the pairs passed.
    int64_t pass_pair_blocks(int64_t max_pairs);
    template <class Masks>
    int64_t pass_pair_blocks_with(int64_t max_pairs);
    // Moves p over whole blocks of lines that need no change, while fewer than `left` line ends are in them.
    void copy_blocks(size_t& p, int64_t& copied, int64_t left) const;
    template <class Masks>
    void copy_blocks_with(size_t& p, int64_t& copied, int64_t left) const;
#ifdef TAV_DXF_AVX2
    TAV_DXF_TARGET_AVX2 void copy_blocks_avx2(size_t& p, int64_t& copied, int64_t left) const;
    TAV_DXF_TARGET_AVX2 int64_t pass_pair_blocks_avx2(int64_t max_pairs);
#endif

    InputFile& in_;
    std::vector<char> buf_;
    size_t size_;  // data capacity of buf_
    size_t pos_ = 0;
    size_t end_ = 0;
    bool input_done_ = false;
    bool skip_lf_ = false;  // the last line ended with a CR: an LF next belongs to it
    size_t code_limit_;
    bool overlong_ = false;
    // The CRs of the block of the buffer at base_ (below end_), or kNoBlock.
    size_t base_ = kNoBlock;
    Mask bits_ = 0;
    std::string long_;      // a line longer than the buffer
    size_t code_blanks_ = 0;  // blanks seen after the code text so far (long lines)
};

// Lines written with CR LF, through one buffer, to one or two files at once.
//
// In the background form a thread for each file writes the full buffers while the caller fills
// the next one, and puts the second file on the device every sync_every bytes, so that little
// is left to flush at its close. A failed write is raised by the caller's next flush() or by
// finish(); the data behind it is not written.
class LineWriter {
public:
    static constexpr size_t kDefaultBuffer = 1 << 20;
    struct Background {
        uint64_t sync_every;  // 0: no syncs along the way
    };
    explicit LineWriter(OutputFile& first, OutputFile* second = nullptr, size_t buffer_size = kDefaultBuffer);
    LineWriter(OutputFile& first, OutputFile* second, size_t buffer_size, Background background);
    // Stops the thread; what was not written by then is dropped.
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    void line(std::string_view text) {
        if (text.size() + 2 <= cap_ - used_) {
            detail::copy_bytes(buf_.get() + used_, text.data(), text.size());
            used_ += text.size();
            buf_[used_++] = '\r';
            buf_[used_++] = '\n';
            return;
        }
        bytes(text);
        bytes("\r\n");
    }
    void bytes(std::string_view data) {
        if (data.size() > cap_ - used_) return bytes_past_buffer(data);
        detail::copy_bytes(buf_.get() + used_, data.data(), data.size());
        used_ += data.size();
    }
    // Passes the buffer on to the files (or to the thread).
    void flush();
    // Everything written to the files: flush() and, in the background form, waits for the thread.
    void finish();

private:
    class Thread;
    void write_out(const char* data, size_t size);
    // Bytes that do not fit in the buffer's rest.
    void bytes_past_buffer(std::string_view data);

    OutputFile& first_;
    OutputFile* second_;
    std::unique_ptr<char[]> buf_;
    size_t cap_;
    size_t used_ = 0;
    std::unique_ptr<Thread> thread_;
};

}  // namespace tav::dxf
