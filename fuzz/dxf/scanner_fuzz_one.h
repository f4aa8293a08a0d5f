// One fuzz input through the pair scanner alone, against the lines split the plain way.
//
// Byte 0 sets the buffer size, byte 1 the size of the reads, byte 2 the code-line limit
// and bytes 3 and 4 the order of the calls and the codes wanted; the rest is the file. Every line, trimmed code,
// key and counter must be what the plain split gives, and the end must be found exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/value_convert.h"
#include "dxf/pair_scanner.h"
#include "memory_files.h"

namespace tav::dxf::fuzz {

// An empty text, or what went wrong.
inline std::string scanner_fuzz_one(const uint8_t* data, size_t size) {
    if (size < 5) return {};
    const size_t buffer = 64 + data[0] * 7u;
    const size_t piece = 1 + data[1] * 3u;
    const size_t limit = 8 + data[2] % 16;
    const uint16_t order = static_cast<uint16_t>(data[3] | data[4] << 8);
    const std::string file(reinterpret_cast<const char*>(data + 5), size - 5);

    // The lines: CR LF or a lone CR end one; a last line without an end is one too.
    std::vector<std::string> lines;
    {
        std::string cur;
        bool open = false;
        for (size_t i = 0; i < file.size(); ++i) {
            if (file[i] == '\r') {
                lines.push_back(cur);
                cur.clear();
                open = false;
                if (i + 1 < file.size() && file[i + 1] == '\n') ++i;
            } else {
                cur += file[i];
                open = true;
            }
        }
        if (open) lines.push_back(cur);
    }
    auto trim = [](const std::string& s) {
        size_t b = 0, e = s.size();
        while (b < e && s[b] == ' ') ++b;
        while (e > b && s[e - 1] == ' ') --e;
        return s.substr(b, e - b);
    };

    // The codes read_wanted_code() stops at: those of the set (which may hold more than was
    // put in) and every trimmed code longer than 7 bytes.
    detail::PairScanner::CodeSet wanted;
    const char* const codes[] = {"10", "abc", "1", "8", "y", "x"};
    for (unsigned i = 0; i < 6; ++i)
        if ((order >> (2 * i + 1)) & 1) wanted.add(detail::pack_key(codes[i]));
    auto wanted_code = [&](const std::string& line) {
        const std::string code = trim(line);
        return code.size() > 7 || wanted.may_hold(detail::pack_key(code));
    };

    test::MemoryFiles files;
    files.read_piece = piece;
    files.files[u"f"] = file;
    auto in = files.open_read(u"f");
    detail::PairScanner scanner(*in, limit, buffer);
    size_t next = 0;
    int32_t pairs = 0;
    int64_t counted = 0;  // lines passed as pairs: what the counter must say
    try {
        for (unsigned k = 0;; ++k) {
            const bool at_end = scanner.at_end();
            if (at_end != (next == lines.size())) return "at_end() is " + std::to_string(at_end) + " at line " + std::to_string(next);
            if (at_end) break;
            const unsigned step = (order >> (k % 8 * 2)) & 3;
            if (step == 0) {
                if (scanner.read_line() != lines[next]) return "line " + std::to_string(next + 1) + " differs";
                ++next;
                continue;
            }
            if (step == 3 && (k & 4)) {
                // Passing over pairs to the next "0" code line; with values, to one of the "0"
                // code lines from the first to the first whose value line is one of them (or
                // that has no value line).
                const bool with_values = (k & 2) != 0;
                const detail::PairScanner::ZeroValues values{"A", "0"};
                size_t first = next;
                while (first < lines.size() && trim(lines[first]) != "0") first += 2;
                size_t last = first;
                while (with_values && last < lines.size() &&
                       !(trim(lines[last]) == "0" && (last + 1 == lines.size() || lines[last + 1] == "A" || lines[last + 1] == "0")))
                    last += 2;
                bool found = false;
                try {
                    found = scanner.seek_zero(with_values ? &values : nullptr);
                } catch (const ScriptError& e) {
                    if (e.number() != 62 || last <= lines.size()) return "seek_zero failed with " + std::to_string(e.number());
                    break;
                }
                if (!found) {
                    if (last < lines.size()) return "seek_zero found nothing from line " + std::to_string(next + 1);
                    if (last > lines.size()) return "seek_zero passed a code line without a value line";
                    next = lines.size();
                    continue;
                }
                const size_t want = next + static_cast<size_t>(scanner.counter() - counted);
                if (want < first || want > last || (want - next) % 2 != 0)
                    return "seek_zero stopped at line " + std::to_string(want + 1) + " from line " + std::to_string(next + 1);
                if (!scanner.zero() || scanner.code() != "0" || trim(lines[want]) != "0")
                    return "seek_zero stopped on another code";
                counted += static_cast<int64_t>(want - next);
                next = want + 1;
                if (next == lines.size()) break;  // a "0" without its value line: nothing more to read
                if (scanner.read_value(true) != lines[next]) return "value after seek_zero differs";
                ++next;
                counted += 2;
                if (scanner.counter() != counted) return "counter after seek_zero differs at line " + std::to_string(next);
                continue;
            }
            if (step == 3 && (k & 8)) {
                // Passing over the pairs whose codes are not wanted.
                size_t want = next;
                while (want < lines.size() && !wanted_code(lines[want])) want += 2;
                try {
                    scanner.read_wanted_code(wanted);
                } catch (const ScriptError& e) {
                    if (e.number() != 62 || want < lines.size()) return "read_wanted_code failed with " + std::to_string(e.number());
                    break;
                }
                if (want >= lines.size()) return "read_wanted_code passed a code line without a value line";
                counted += static_cast<int64_t>(want - next);
                next = want;
            } else {
                scanner.read_code();
            }
            const std::string code = trim(lines[next++]);
            const bool overlong = code.size() > limit;
            if (scanner.overlong() != overlong) return "overlong differs at line " + std::to_string(next);
            if (!overlong && std::string(scanner.code()) != code) return "code differs at line " + std::to_string(next);
            if (scanner.key() != detail::pack_key(code)) return "key differs at line " + std::to_string(next);
            if (scanner.zero() != (code == "0")) return "zero differs at line " + std::to_string(next);
            if (next == lines.size()) {
                // No value line: the read fails with 62.
                try {
                    scanner.read_value(step == 1);
                } catch (const ScriptError& e) {
                    if (e.number() != 62) return "error " + std::to_string(e.number()) + " for a missing value line";
                    break;
                }
                return "a missing value line was read";
            }
            const bool needed = step != 2;
            const std::string_view value = scanner.read_value(needed);
            if (needed && value != lines[next]) return "value differs at line " + std::to_string(next + 1);
            if (!needed && !value.empty()) return "a value not needed was returned";
            ++next;
            ++pairs;
            counted += 2;
            if (scanner.counter() != counted) return "counter differs at line " + std::to_string(next);
        }
    } catch (const ScriptError& e) {
        return "unexpected error " + std::to_string(e.number());
    }
    (void)pairs;
    return {};
}

}  // namespace tav::dxf::fuzz
