/*
 * Keeps a trace path and an on flag for each thread, and builds each event line in full before
 * appending it to the file. The helpers below format details for such lines.
 */
#include "platform/trace.h"

#include "core/text.h"
#include "platform/platform.h"

namespace tav::trace {

namespace detail {
thread_local bool t_on = false;
}  // namespace detail

namespace {
thread_local std::u16string t_path;
}  // namespace

void open(const std::u16string& p) {
    t_path = p;
    // The flag follows the path, so an empty path is the same as off.
    detail::t_on = !t_path.empty();
}

void close() { open(std::u16string()); }

const std::u16string& path() { return t_path; }

void detail::write(std::string_view event, std::u16string_view details) {
    try {
        std::string line = std::to_string(platform::clock().tick_count());
        line += ' ';
        line.append(event.data(), event.size());
        if (!details.empty()) {
            line += ' ';
            line += u16_to_utf8(std::u16string(details));
        }
        line += "\r\n";
        // The result is dropped on purpose: a failed write loses this line and tracing goes on.
        append_to_file(t_path, line);
    } catch (...) {
        // The trace never changes what the caller sees.
    }
}

std::u16string quoted(std::u16string_view text) {
    std::u16string r = u"\"";
    for (char16_t c : text) {
        if (c < 0x20) {
            r += u'^';
            // Adding 0x40 gives the caret letter: carriage return, 0x0D, becomes ^M.
            r += static_cast<char16_t>(c + 0x40);
        } else {
            r += c;
        }
    }
    r += u'"';
    return r;
}

std::u16string number(int64_t n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

std::u16string hex(uint64_t n) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string r;
    // The body runs once even for 0, which gives 0x0.
    do {
        r.insert(r.begin(), digits[n & 15]);
        n >>= 4;
    } while (n);
    return u"0x" + r;
}

}  // namespace tav::trace
