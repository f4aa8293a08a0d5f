/*
 * Converts in two passes: the system call first reports the needed length, then fills a string of
 * exactly that size. Empty input returns early, because the calls treat a length of 0 as an error.
 */
#include "platform/ansi.h"

#include <windows.h>

#include <climits>
#include <new>

namespace tav::platform {

std::u16string from_ansi(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.size() > INT_MAX) throw std::bad_alloc();
    const int size = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    if (n <= 0) throw std::bad_alloc();
    std::u16string out(static_cast<size_t>(n), u'\0');
    // The explicit length means no terminator is expected or written, and embedded nulls survive.
    if (MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(&out[0]), n) != n)
        throw std::bad_alloc();
    return out;
}

std::string to_ansi(std::u16string_view text) {
    if (text.empty()) return {};
    // Half of INT_MAX leaves the int byte count room for two bytes per UTF-16 unit.
    if (text.size() > INT_MAX / 2) throw std::bad_alloc();
    const auto* w = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, w, size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) throw std::bad_alloc();
    std::string out(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, w, size, &out[0], n, nullptr, nullptr) != n) throw std::bad_alloc();
    return out;
}

}  // namespace tav::platform
