// The file system and clock of the drafting operations, through the wide file functions.
#include <windows.h>

#include "core/value_convert.h"
#include "host/ansi_win.h"
#include "operations/file_link.h"
#include "operations/operation_rules.h"

namespace tav::file_link {
namespace {

// wchar_t has 16 bits on Windows, so the text is passed without a copy. The pointer belongs to s
// and is valid only while s lives unchanged.
const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The script host's error for the last failing file call.
[[noreturn]] void throw_last_error() {
    // Call this directly after the failing function, because another system call may overwrite the
    // error code. The code is read here before unwinding closes a Handle.
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND: throw ScriptError(53, "ファイルが見つかりません。");
    case ERROR_PATH_NOT_FOUND: throw ScriptError(76, "パスが見つかりません。");
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: throw ScriptError(70, "書き込みできません。");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: throw ScriptError(75, "パス名が無効です。");
    case ERROR_DISK_FULL: throw ScriptError(61, "ディスクの空き容量が不足しています。");
    default: throw ScriptError(57, "デバイス I/O エラーです。");
    }
}

// Closes the file on every exit, also when throw_last_error unwinds. The test is against
// INVALID_HANDLE_VALUE because that, not null, is what CreateFileW returns on failure.
struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

}  // namespace

// Does not throw: a missing file, a folder or a failed query all give back the stamp as
// constructed, without exists being set.
FileStamp stamp(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FileStamp s;
    if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data)) return s;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return s;
    s.exists = true;
    // The two 32-bit halves make one number: high 1 and low 5 give 4294967301. The cast must come
    // before the shift, or the high half would be lost.
    s.write_time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    s.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return s;
}

std::vector<std::u16string> read_lines(const std::u16string& path) {
    // Sharing for writing lets a file be read while another program still has it open to write.
    Handle f{CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (f.h == INVALID_HANDLE_VALUE) throw_last_error();
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    for (;;) {
        if (!ReadFile(f.h, buffer, sizeof buffer, &n, nullptr)) throw_last_error();
        // A successful read of zero bytes marks the end of the file.
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    return ops::split_lines(from_ansi(bytes));
}

void write_text(const std::u16string& path, const std::u16string& text) {
    // An existing file is emptied on opening, so a later write failure does not leave the old
    // content. Share mode 0 keeps others from opening it until the handle closes.
    Handle f{CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (f.h == INVALID_HANDLE_VALUE) throw_last_error();
    const std::string bytes = to_ansi(text);
    DWORD n = 0;
    // Empty text skips the write and leaves an empty file.
    if (!bytes.empty() && (!WriteFile(f.h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) ||
                           n != bytes.size()))
        throw_last_error();
}

void copy_file(const std::u16string& source, const std::u16string& target) {
    // FALSE lets the copy replace an existing target.
    if (!CopyFileW(wide(source), wide(target), FALSE)) throw_last_error();
}

ops::LocalTime local_time() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace tav::file_link
