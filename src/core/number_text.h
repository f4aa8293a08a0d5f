// The text forms of numbers used throughout the library.
#pragma once

#include <optional>
#include <string>

namespace tav {

// General text form: shortest decimal with at most 15 significant digits, "." as
// point, exponent form ("1E-05", "1E+15") below 0.0001 and from 1E+15 upwards.
std::u16string format_number(double x);
std::string format_number_ascii(double x);

// Leading-number value: skips blanks, tabs and line feeds anywhere, reads an optional
// sign, digits with one ".", an exponent (E or D), or &H / &O prefixes; stops at the
// first character that cannot continue the number. No number gives 0; an overflow
// gives no value.
std::optional<double> leading_number_checked(const std::u16string& text);
double leading_number(const std::u16string& text);

}  // namespace tav
