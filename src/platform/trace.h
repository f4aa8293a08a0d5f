// The diagnostic trace: text lines about what the library does with the CAD application
// (command text posted, Enter, prompts seen by the waits, waits' outcomes, dialog messages).
//
// Off unless switched on for the calling thread; when off, each event costs one test of a
// thread-local flag. The file is UTF-8 with a byte-order mark, one event a line:
//   <tick count in ms> <event> <details>
// Nothing the caller sees depends on whether it is on: a file that cannot be written is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tav::trace {

namespace detail {
extern thread_local bool t_on;
void write(std::string_view event, std::u16string_view details);
}  // namespace detail

// True while the calling thread traces.
inline bool on() { return detail::t_on; }

// Switches the calling thread's trace to the file at path; an empty path switches it off.
void open(const std::u16string& path);
void close();
// The file the calling thread traces to (empty when off).
const std::u16string& path();

// Writes one event line when the trace is on.
inline void event(std::string_view name, std::u16string_view details = {}) {
    if (detail::t_on) detail::write(name, details);
}

// Text quoted for a trace line: control characters as ^X, the rest as it is.
std::u16string quoted(std::u16string_view text);
// A number as decimal text, and a window handle or message as hexadecimal text.
std::u16string number(int64_t n);
std::u16string hex(uint64_t n);

// Appends bytes to the file, after the UTF-8 byte-order mark when the file is new or empty;
// false when it cannot be written. Defined in trace_file_win.cpp and trace_file_native.cpp.
bool append_to_file(const std::u16string& path, const std::string& bytes);

}  // namespace tav::trace
