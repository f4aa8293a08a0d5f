// Formatting of numbers whose integer part is too long for the platform's format function
// under some systems: the number is formatted with its fifteen significant digits and the
// remaining zeros of the integer part are put in afterwards.
#pragma once

#include <optional>
#include <string>

namespace tav::format_large {

// Numbers from this magnitude on are formatted through a stand-in.
constexpr double kThreshold = 1e150;

// The format with named digit formats spelled out, or nothing when the format is not one the
// stand-in can serve: it must have digit placeholders ("0", "#") and no exponent form.
std::optional<std::u16string> digit_format(const std::u16string& format);

// Named formats that neither the platform nor the stand-in can serve at such magnitudes.
bool unserved(const std::u16string& format);

// The stand-in of x: its fifteen significant digits as an integer, and how many zeros the
// integer part has beyond them. Nothing when |x| is below kThreshold or not finite.
struct StandIn {
    double value;
    int extra_zeros;
};
std::optional<StandIn> stand_in(double x);

// The formatted stand-in with extra zeros appended to the integer digits that begin at the
// first digit, regrouped by `group_separator` when the formatted text grouped them.
std::optional<std::u16string> widen(const std::u16string& formatted, int extra_zeros, char16_t group_separator);

}  // namespace tav::format_large
