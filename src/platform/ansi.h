// Conversion between UTF-16 and the system's ANSI code page, for window texts and files.
#pragma once

#include <string>

namespace tav {

std::u16string from_ansi(const std::string& bytes);
std::string to_ansi(const std::u16string& text);

}  // namespace tav
