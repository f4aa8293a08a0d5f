// The system calls of the settings file, the temporary folder and the text files.
#include <windows.h>

#include <cstring>

#include "platform/ansi.h"
#include "platform/file_errors.h"
#include "platform/file_handle_win.h"
#include "util/file_link.h"

namespace tav::file_link {
namespace {

// Works because wchar_t is 16 bits wide on Windows. The pointer refers to the buffer of s, so it
// must not outlive s or a change to it.
const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// A system folder read with an ANSI function into a 260-character buffer.
template <class Call>
std::u16string ansi_folder(Call call) {
    // One byte more than the size given to the call, and zeroed, so the text stays terminated.
    char buffer[261] = {};
    const UINT n = call(buffer, 260);
    // When the buffer is too small these calls return the size they need instead of a length, so n
    // above 260 means the buffer holds no usable path.
    if (n == 0 || n > 260) return {};
    return from_ansi(std::string_view(buffer, strnlen(buffer, n)));
}

using Handle = platform::FileHandle;

// Owns a search handle, which must be closed with FindClose rather than CloseHandle. Copying is
// deleted so that the handle is closed once. INVALID_HANDLE_VALUE, the result of a failed search,
// is held but not closed.
class FindHandle {
public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

class WinFile final : public File {
public:
    explicit WinFile(HANDLE h) : h_(h) {}
    size_t read(char* data, size_t size) override {
        DWORD got = 0;
        // ReadFile takes a 32-bit count. A plain cast would turn a request for 4 GiB into 0 bytes,
        // which the caller would take for the end of the file, so one call reads at most 1 GiB.
        const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        if (!ReadFile(h_.get(), data, want, &got, nullptr))
            platform::throw_system_file_error(GetLastError(), platform::FileStage::Transfer);
        return got;
    }
    void write(const char* data, size_t size) override {
        // Continues after partial writes and splits large blocks: 2.5 GiB goes out as 1, 1 and 0.5
        // GiB when each call writes all it is given.
        while (size > 0) {
            const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
            DWORD done = 0;
            if (!WriteFile(h_.get(), data, want, &done, nullptr))
                platform::throw_system_file_error(GetLastError(), platform::FileStage::Transfer);
            // A call that succeeds without writing anything would otherwise repeat this loop
            // forever.
            if (done == 0) platform::throw_file_error(61);
            data += done;
            size -= done;
        }
    }

private:
    Handle h_;
};

}  // namespace

std::u16string windows_directory() {
    return ansi_folder([](char* b, UINT size) { return GetWindowsDirectoryA(b, size); });
}

std::u16string temp_path() {
    return ansi_folder([](char* b, UINT size) { return GetTempPathA(size, b); });
}

uint32_t read_profile(const std::u16string& section, const std::u16string& key, const std::u16string& file,
                      std::u16string& value) {
    std::string buffer(1024, '\0');
    // A missing key and an empty value both give length 0, because the default is empty text. The
    // size 1023 leaves the last byte of the buffer NUL.
    const DWORD n = GetPrivateProfileStringA(to_ansi(section).c_str(), to_ansi(key).c_str(), "", &buffer[0], 1023,
                                             to_ansi(file).c_str());
    value = n == 0 ? std::u16string() : from_ansi(std::string_view(buffer.data(), strnlen(buffer.data(), 1023)));
    return n;
}

uint32_t write_profile(const std::u16string& section, const std::u16string& key, const std::u16string& value,
                       const std::u16string& file) {
    // Cleared first so that a code left by an earlier call is not reported as this failure. If the
    // system still sets none, access denied stands in, since returning 0 would mean written.
    SetLastError(NO_ERROR);
    if (WritePrivateProfileStringA(to_ansi(section).c_str(), to_ansi(key).c_str(), to_ansi(value).c_str(),
                                   to_ansi(file).c_str()))
        return 0;
    const DWORD e = GetLastError();
    return e != NO_ERROR ? e : ERROR_ACCESS_DENIED;
}

std::unique_ptr<File> open(const std::u16string& name, OpenMode mode) {
    const DWORD access = mode == OpenMode::Read ? GENERIC_READ : GENERIC_WRITE;
    // A reader lets others read and write the file meanwhile; a writer lets others only read, so a
    // second writer is refused while the file is open.
    const DWORD share = mode == OpenMode::Read ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
    const DWORD disposition = mode == OpenMode::Read ? OPEN_EXISTING : mode == OpenMode::Write ? CREATE_ALWAYS
                                                                                             : OPEN_ALWAYS;
    const auto stage = mode == OpenMode::Read ? platform::FileStage::OpenToRead : platform::FileStage::OpenToWrite;
    HANDLE h = CreateFileW(wide(name), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) platform::throw_system_file_error(GetLastError(), stage);
    auto file = std::make_unique<WinFile>(h);
    if (mode == OpenMode::Append) {
        // A distance of zero from FILE_END is the end of the file. The position is set once here,
        // and later writes advance it.
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(h, zero, nullptr, FILE_END))
            platform::throw_system_file_error(GetLastError(), platform::FileStage::Transfer);
    }
    return file;
}

std::vector<Entry> find(const std::u16string& pattern) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAW data;
    FindHandle handle(FindFirstFileW(wide(pattern), &data));
    if (handle.get() == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        // Nothing matching is an ordinary result, so these codes give the empty list; others, such
        // as a denied folder, are thrown.
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_NO_MORE_FILES) return entries;
        platform::throw_system_file_error(e, platform::FileStage::OpenToRead);
    }
    // FindFirstFileW has already filled data with the first entry, so it is stored before the next
    // one is requested.
    do {
        entries.push_back({reinterpret_cast<const char16_t*>(data.cFileName), data.dwFileAttributes});
    } while (FindNextFileW(handle.get(), &data));
    // FindNextFileW returns FALSE both at the end and on failure; only the error code tells them
    // apart. On failure the entries gathered so far are dropped with the exception.
    const DWORD e = GetLastError();
    if (e != ERROR_NO_MORE_FILES) platform::throw_system_file_error(e, platform::FileStage::Transfer);
    return entries;
}

std::optional<uint32_t> attributes(const std::u16string& path) {
    const DWORD a = GetFileAttributesW(wide(path));
    if (a == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return a;
}

std::optional<uint64_t> file_size(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data)) return std::nullopt;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool make_folder(const std::u16string& path) { return CreateDirectoryW(wide(path), nullptr) != FALSE; }

}  // namespace tav::file_link
