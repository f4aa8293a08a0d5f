// The line rule of the text files the library reads (script text files, DXF files).
//
// A line ends at CR LF or at a lone CR; a lone LF is part of the line. The line end is not
// part of the line. A last line without a line end is a line; the empty rest after the
// last line end is not.
#pragma once

#include <cstddef>
#include <string_view>

namespace tav::lines {

// The byte that ends a line, and the byte that belongs to the line end right after it.
constexpr char kEnd = '\r';
constexpr char kEndTail = '\n';

// Splits input that arrives in chunks into lines. A CR LF may be cut between two chunks;
// the splitter remembers the CR and drops the LF that starts the next chunk.
class Splitter {
public:
    // Call with each new chunk before taking lines from it; moves pos over the LF that
    // completes a line end of the previous chunk.
    void start_chunk(std::string_view chunk, size_t& pos) {
        if (cr_at_chunk_end_ && pos < chunk.size() && chunk[pos] == kEndTail) ++pos;
        cr_at_chunk_end_ = false;
    }

    // The next line of chunk from pos when its end lies in the chunk: true, the line
    // without its end, and pos past the end. False when no line end follows pos: the rest
    // continues in the next chunk, or is the last line when the input ends.
    bool next(std::string_view chunk, size_t& pos, std::string_view& line) {
        const size_t cr = chunk.find(kEnd, pos);
        if (cr == std::string_view::npos) return false;
        line = chunk.substr(pos, cr - pos);
        pos = cr + 1;
        if (pos == chunk.size()) cr_at_chunk_end_ = true;
        else if (chunk[pos] == kEndTail) ++pos;
        return true;
    }

    // True while an LF at the start of the next chunk still belongs to the last line end.
    bool pending_tail() const { return cr_at_chunk_end_; }

private:
    bool cr_at_chunk_end_ = false;
};

}  // namespace tav::lines
