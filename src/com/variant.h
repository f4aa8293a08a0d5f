// Conversion between tav::Value and VARIANT / SAFEARRAY / BSTR, in one place.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "core/value.h"

namespace tav::com {

std::u16string from_bstr(BSTR s);
// A new BSTR; throws std::bad_alloc when the system has no memory for it.
BSTR to_bstr(const std::u16string& s);

// Reads a VARIANT (by-reference forms are followed); an omitted optional argument gives Missing.
Value from_variant(const VARIANT& v);
// Writes a value into a VARIANT that holds nothing that needs freeing.
void to_variant(const Value& value, VARIANT* out);

// A by-reference argument of a vtable method: reads the caller's value on construction and,
// on commit, writes the member's output with the caller's variable type when it is typed
// (VT_BYREF | VT_R8 and so on), or as is when the caller passed a variant.
class RefBinding {
public:
    explicit RefBinding(VARIANT* target);
    RefBinding(const RefBinding&) = delete;
    RefBinding& operator=(const RefBinding&) = delete;
    void commit();

    RefArg arg;

private:
    VARIANT* target_;
};

}  // namespace tav::com
