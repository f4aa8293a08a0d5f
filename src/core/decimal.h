// Arithmetic on the automation decimal: a 96-bit magnitude scaled by 10^-0 .. 10^-28.
//
// Every result is the exact value rounded half to even to what the type holds: at most
// 28 decimal places and a magnitude below 2^96 (about 7.9E+28). Products and sums keep
// their natural scale (the sum of the scales, or the larger scale) while it fits;
// quotients take the smallest scale at or above the natural one that is exact, else as
// many places as fit. A result that does not fit even without decimal places throws
// ScriptError 6 (overflow); a division by zero throws ScriptError 11.
#pragma once

#include <cstdint>
#include <string>

#include "core/value.h"

namespace tav {

Decimal decimal_from_int(int64_t x);

// The double's exact binary value, rounded to 28 places. Throws overflow for
// magnitudes from 2^96 upwards, infinities and NaN.
Decimal decimal_from_double(double x);

// Text of a number: blanks around it, an optional sign, digits with at most one ".",
// an optional exponent (E or D, optional sign, digits). Digits beyond what the type
// holds are rounded; trailing zeros after the point are dropped ("4294967296.0" has
// scale 0). Throws ScriptError 13 for text that is no number, 6 for overflow.
Decimal decimal_parse(const std::u16string& text);

// The nearest double.
double decimal_to_double(const Decimal& d);

// Plain decimal text: "-" for negatives, "." as point, no trailing zeros after the
// point, "0" before the point below 1 ("0.0009", "7.9228162514264337593543950335").
std::u16string decimal_to_text(const Decimal& d);

Decimal decimal_add(const Decimal& a, const Decimal& b);
Decimal decimal_subtract(const Decimal& a, const Decimal& b);
Decimal decimal_multiply(const Decimal& a, const Decimal& b);
Decimal decimal_divide(const Decimal& a, const Decimal& b);

// -1, 0 or 1 as a is below, equal to or above b, by value (1.50 equals 1.5, -0 equals 0).
int decimal_compare(const Decimal& a, const Decimal& b);

bool decimal_is_zero(const Decimal& d);

}  // namespace tav
