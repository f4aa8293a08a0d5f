// Lines of a byte stream, and buffered output of lines.
//
// A line ends at CR LF or at a lone CR; a lone LF is part of the line. The line end is
// not part of the line. A last line without a line end is a line; the empty rest after
// the last line end is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_io.h"

namespace tav::dxf {

// Blanks (0x20 only) removed at both ends.
std::string_view trim_blanks(std::string_view s);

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

    explicit LineReader(InputFile& in, size_t buffer_size = kDefaultBuffer, size_t code_limit = 4096);

    // True when no line is left.
    bool at_end();
    // The next line; ScriptError 62 when no line is left. The view lasts until the next call.
    std::string_view read(Need need);
    // After read(Need::Code): the trimmed line was longer than code_limit (the view holds its start).
    bool overlong() const { return overlong_; }

    // Copies lines to out, each with CR LF; ScriptError 62 when fewer are left.
    void copy_lines(int64_t count, LineWriter& out);
    // Copies every line left to out, each with CR LF.
    void copy_rest(LineWriter& out);

private:
    // Reads more input behind the unread bytes (moved to the front); false at the end of the input.
    bool fill();
    // Index of the next CR in [from, end_), or end_.
    size_t find_cr(size_t from) const;
    std::string_view read_long(Need need);
    void keep_code(const char* data, size_t size);
    // Copies up to count lines (count < 0: all); returns how many were copied.
    int64_t copy(int64_t count, LineWriter& out);

    InputFile& in_;
    std::vector<char> buf_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool input_done_ = false;
    bool skip_lf_ = false;  // the last line ended with a CR: an LF next belongs to it
    size_t code_limit_;
    bool overlong_ = false;
    std::string long_;      // a line longer than the buffer
    size_t code_blanks_ = 0;  // blanks seen after the code text so far (long lines)
};

// Lines written with CR LF, through one buffer, to one or two files at once.
class LineWriter {
public:
    explicit LineWriter(OutputFile& first, OutputFile* second = nullptr, size_t buffer_size = 1 << 20);
    void line(std::string_view text) {
        bytes(text);
        bytes("\r\n");
    }
    void bytes(std::string_view data) {
        if (data.size() > buf_.capacity() - buf_.size()) {
            flush();
            if (data.size() >= buf_.capacity()) {
                write_out(data.data(), data.size());
                return;
            }
        }
        buf_.append(data.data(), data.size());
    }
    void flush();

private:
    void write_out(const char* data, size_t size);

    OutputFile& first_;
    OutputFile* second_;
    std::string buf_;
};

}  // namespace tav::dxf
