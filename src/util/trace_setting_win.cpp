/*
 * Reads both settings, lets trace_file_from choose and opens the trace with the result; an
 * exception on the way closes the trace instead.
 */
#include <windows.h>

#include "platform/trace.h"
#include "util/file_link.h"
#include "util/trace_setting.h"

namespace tav::files {

void switch_trace_from_settings() noexcept {
    try {
        std::u16string environment;
        wchar_t buffer[1024];
        const DWORD n = GetEnvironmentVariableW(L"TAVOLIN_TRACE", buffer, 1024);
        // A value too long for the buffer makes the call return 1024 or more and counts as unset.
        if (n > 0 && n < 1024) environment.assign(reinterpret_cast<const char16_t*>(buffer), n);
        std::u16string setting;
        std::u16string folder = file_link::windows_directory();
        if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
        if (!folder.empty()) file_link::read_profile(u"System", u"Trace", folder + u"Tavolin.ini", setting);
        trace::open(trace_file_from(environment, setting));
    } catch (...) {
        trace::close();
    }
}

}  // namespace tav::files
