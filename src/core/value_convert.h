// Conversions between values, with the script host's rules and error numbers.
#pragma once

#include <stdexcept>
#include <string>

#include "value.h"

namespace tav {

// A failure that a script would see as a run-time error with this number.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int32_t number, const std::string& utf8_description)
        : std::runtime_error(utf8_description), number_(number) {}
    int32_t number() const { return number_; }

private:
    int32_t number_;
};

// Run-time errors used by the conversions.
[[noreturn]] void throw_type_mismatch();
[[noreturn]] void throw_overflow();
[[noreturn]] void throw_subscript_out_of_range();
[[noreturn]] void throw_invalid_argument();

double to_double(const Value& v);
int32_t to_int32(const Value& v);  // rounds half to even, as the script host does
int16_t to_int16(const Value& v);
bool to_bool(const Value& v);
// Text form: numbers in the general text form, booleans "True"/"False", Empty "".
std::u16string to_text(const Value& v);

}  // namespace tav
