// The trace file on Windows: opened, appended to and closed for each line, so that it can be
// read (and deleted) while a script runs.
#include <windows.h>

#include "platform/trace.h"

namespace tav::trace {

bool append_to_file(const std::u16string& path, const std::string& bytes) {
    const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    LARGE_INTEGER size{};
    DWORD n = 0;
    if (GetFileSizeEx(h, &size) && size.QuadPart == 0) ok = WriteFile(h, "\xEF\xBB\xBF", 3, &n, nullptr) && n == 3;
    ok = ok && WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
    CloseHandle(h);
    return ok;
}

}  // namespace tav::trace
