/*
 * Reads window texts and class names through the ANSI functions into byte buffers, which one
 * shared helper cuts at the first NUL and converts to UTF-16.
 */
#include "host/window_text_win.h"

#include <cstring>
#include <vector>

#include "platform/ansi.h"

namespace tav {
namespace {

std::u16string from_buffer(const char* buffer, int read) {
    // Searches only the bytes read: with 4 read and a NUL at index 2 the length is 2, and without
    // a NUL it is 4.
    const void* nul = std::memchr(buffer, 0, static_cast<size_t>(read));
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - buffer)
                              : static_cast<size_t>(read);
    return from_ansi(std::string(buffer, length));
}

}  // namespace

bool read_window_text(HWND window, std::u16string& text) {
    text.clear();
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return false;
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const int read = GetWindowTextA(window, buffer.data(), length + 1);
    if (read <= 0) return false;
    // The cap keeps from_buffer inside the buffer whatever count the call reports.
    text = from_buffer(buffer.data(), read < length + 1 ? read : length + 1);
    return true;
}

std::u16string read_window_text_limited(HWND window, int max_chars) {
    std::vector<char> buffer(static_cast<size_t>(max_chars), '\0');
    const int read = GetWindowTextA(window, buffer.data(), max_chars);
    if (read <= 0) return {};
    return from_buffer(buffer.data(), read < max_chars ? read : max_chars);
}

bool read_class_name(HWND window, std::u16string& name) {
    name.clear();
    char buffer[260] = {};
    const int read = GetClassNameA(window, buffer, 260);
    if (read <= 0) return false;
    name = from_buffer(buffer, read < 260 ? read : 260);
    return true;
}

}  // namespace tav
