/*
 * Lets OLE Automation format the serial, copies the BSTR by its stored length and frees it; any
 * failure except memory shortage becomes the overflow error.
 */
#include "platform/dates.h"

#include <windows.h>
#include <oleauto.h>

#include <new>

#include "core/value_convert.h"

namespace tav::platform {

std::u16string date_text(double serial) {
    BSTR text = nullptr;
    const HRESULT hr = VarBstrFromDate(serial, LOCALE_USER_DEFAULT, 0, &text);
    if (FAILED(hr)) {
        if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
        throw_overflow();
    }
    std::u16string out(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
    SysFreeString(text);
    return out;
}

}  // namespace tav::platform
