// Conversion between UTF-16 and the system's ANSI code page (code page 932 on a Japanese
// system), for window texts, command texts, files and the settings file. The native build's
// code page is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tav::platform {

// Bytes the code page cannot map become its default character; a text too long for the
// system call throws std::bad_alloc (the script host's "out of memory").
std::u16string from_ansi(std::string_view bytes);
std::string to_ansi(std::u16string_view text);

}  // namespace tav::platform

namespace tav {
using platform::from_ansi;
using platform::to_ansi;
}  // namespace tav
