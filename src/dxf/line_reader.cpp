#include "dxf/line_reader.h"

#include <cstring>

namespace tav::dxf {

std::string_view trim_blanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

LineReader::LineReader(InputFile& in, size_t buffer_size, size_t code_limit)
    : in_(in), buf_(buffer_size < 16 ? 16 : buffer_size), code_limit_(code_limit) {}

bool LineReader::fill() {
    if (input_done_) return false;
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == buf_.size()) return false;
    const size_t n = in_.read(buf_.data() + end_, buf_.size() - end_);
    if (n == 0) {
        input_done_ = true;
        return false;
    }
    end_ += n;
    return true;
}

size_t LineReader::find_cr(size_t from) const {
    if (from >= end_) return end_;
    const void* p = std::memchr(buf_.data() + from, '\r', end_ - from);
    return p ? static_cast<size_t>(static_cast<const char*>(p) - buf_.data()) : end_;
}

bool LineReader::at_end() {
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

std::string_view LineReader::read(Need need) {
    if (at_end()) throw_read_past_end();
    overlong_ = false;
    size_t scan = pos_;
    size_t stop;
    for (;;) {
        stop = find_cr(scan);
        if (stop < end_) break;
        if (input_done_) break;
        if (pos_ == 0 && end_ == buf_.size()) return read_long(need);
        const size_t have = end_ - pos_;
        fill();
        scan = have;
    }
    const std::string_view line(buf_.data() + pos_, stop - pos_);
    if (stop < end_) {
        pos_ = stop + 1;
        skip_lf_ = true;
    } else {
        pos_ = end_;
    }
    switch (need) {
    case Need::Skip: return {};
    case Need::Full: return line;
    case Need::Code: break;
    }
    const std::string_view code = trim_blanks(line);
    if (code.size() > code_limit_) {
        overlong_ = true;
        return code.substr(0, code_limit_);
    }
    return code;
}

void LineReader::keep_code(const char* data, size_t size) {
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

std::string_view LineReader::read_long(Need need) {
    long_.clear();
    code_blanks_ = 0;
    auto take = [&](size_t from, size_t to) {
        if (need == Need::Full) long_.append(buf_.data() + from, to - from);
        else if (need == Need::Code) keep_code(buf_.data() + from, to - from);
    };
    take(pos_, end_);
    pos_ = end_;
    while (fill()) {
        const size_t stop = find_cr(0);
        if (stop < end_) {
            take(0, stop);
            pos_ = stop + 1;
            skip_lf_ = true;
            break;
        }
        take(0, end_);
        pos_ = end_;
    }
    if (need == Need::Skip) return {};
    return long_;
}

int64_t LineReader::copy(int64_t count, LineWriter& out) {
    int64_t copied = 0;
    auto run = [&](size_t from, size_t to) { out.bytes(std::string_view(buf_.data() + from, to - from)); };
    while (count < 0 || copied < count) {
        if (at_end()) break;
        size_t start = pos_;
        size_t p = pos_;
        for (;;) {
            if (p == end_) {
                run(start, p);
                pos_ = p;
                break;
            }
            const size_t cr = find_cr(p);
            if (cr == end_) {
                // A line that goes on in the next part of the input.
                run(start, end_);
                pos_ = end_;
                if (!fill()) {
                    out.bytes("\r\n");
                    ++copied;
                    break;
                }
                start = p = pos_;
                continue;
            }
            ++copied;
            if (cr + 1 < end_ && buf_[cr + 1] == '\n') {
                p = cr + 2;
            } else if (cr + 1 < end_) {
                run(start, cr + 1);
                out.bytes("\n");
                start = p = cr + 1;
            } else {
                run(start, cr + 1);
                out.bytes("\n");
                pos_ = cr + 1;
                skip_lf_ = true;
                break;
            }
            if (copied == count) {
                run(start, p);
                pos_ = p;
                break;
            }
        }
    }
    return copied;
}

void LineReader::copy_lines(int64_t count, LineWriter& out) {
    if (count <= 0) return;
    if (copy(count, out) < count) throw_read_past_end();
}

void LineReader::copy_rest(LineWriter& out) { copy(-1, out); }

LineWriter::LineWriter(OutputFile& first, OutputFile* second, size_t buffer_size)
    : first_(first), second_(second) {
    buf_.reserve(buffer_size < 64 ? 64 : buffer_size);
}

void LineWriter::write_out(const char* data, size_t size) {
    first_.write(data, size);
    if (second_) second_->write(data, size);
}

void LineWriter::flush() {
    if (buf_.empty()) return;
    write_out(buf_.data(), buf_.size());
    buf_.clear();
}

}  // namespace tav::dxf
