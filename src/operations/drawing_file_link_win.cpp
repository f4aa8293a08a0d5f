// The file system and clock of the drafting operations, through the wide file functions.
#include <windows.h>

#include "operations/drawing_file_link.h"
#include "operations/operation_rules.h"
#include "platform/ansi.h"
#include "platform/file_errors.h"
#include "platform/file_handle_win.h"

namespace tav::drawing_file_link {
namespace {

// Works because wchar_t has 16 bits on Windows. The pointer is valid only while the string lives
// unchanged.
const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Call it straight after the failed function, before another system call can replace the error
// code. The file handle is closed only while the exception unwinds, after the code was read.
[[noreturn]] void throw_last_error(platform::FileStage stage) {
    platform::throw_system_file_error(GetLastError(), stage);
}

using Handle = platform::FileHandle;

}  // namespace

FileStamp stamp(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FileStamp s;
    // A missing file, an unreadable one and a directory all give the default stamp, so they
    // compare as equal.
    if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data)) return s;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return s;
    s.exists = true;
    // Joins two 32-bit halves; for the size below, a high part of 1 and a low part of 0 make
    // 4294967296.
    s.write_time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    s.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return s;
}

std::vector<std::u16string> read_lines(const std::u16string& path) {
    Handle f(CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f.get() == INVALID_HANDLE_VALUE) throw_last_error(platform::FileStage::OpenToRead);
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    for (;;) {
        if (!ReadFile(f.get(), buffer, sizeof buffer, &n, nullptr)) throw_last_error(platform::FileStage::Transfer);
        // A successful read of 0 bytes marks the end of the file.
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    // Converted only once all bytes are together, so a two-byte character split between two reads
    // stays whole.
    return ops::split_lines(from_ansi(bytes));
}

void write_text(const std::u16string& path, const std::u16string& text) {
    Handle f(CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f.get() == INVALID_HANDLE_VALUE) throw_last_error(platform::FileStage::OpenToWrite);
    const std::string bytes = to_ansi(text);
    DWORD n = 0;
    // Empty text needs no write, as opening has already emptied the file. A short write counts as
    // a failure too.
    if (!bytes.empty() && (!WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) ||
                           n != bytes.size()))
        throw_last_error(platform::FileStage::Transfer);
}

void copy_file(const std::u16string& source, const std::u16string& target) {
    // Every failure is reported as one of opening to write, even when the source is what is
    // missing.
    if (!CopyFileW(wide(source), wide(target), FALSE)) throw_last_error(platform::FileStage::OpenToWrite);
}

ops::LocalTime local_time() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace tav::drawing_file_link
