// The text form of a date as the script host's CStr gives it on this system.
#pragma once

#include <string>

namespace tav::platform {

// Windows: the conversion of the user's locale (VarBstrFromDate with LOCALE_USER_DEFAULT),
// e.g. "2024/01/03 3:04:05" on a Japanese system; the date alone when the time is
// midnight, the time alone on day 0. The native build gives the Japanese form. A serial
// outside the date range throws the overflow error.
std::u16string date_text(double serial);

}  // namespace tav::platform
