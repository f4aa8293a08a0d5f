#include "dxf/win_files.h"

#include "platform/file_handle_win.h"

#include <windows.h>

#include <climits>
#include <cstring>

#include "platform/file_errors.h"

namespace tav::dxf {
namespace {

const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

[[noreturn]] void throw_last_error(platform::FileStage stage) {
    platform::throw_system_file_error(GetLastError(), stage);
}

using Handle = platform::FileHandle;

class WinInput : public InputFile {
public:
    explicit WinInput(HANDLE h) : h_(h) {}
    size_t read(char* data, size_t size) override {
        DWORD got = 0;
        const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        if (!ReadFile(h_.get(), data, want, &got, nullptr)) throw_last_error(platform::FileStage::Transfer);
        return got;
    }

private:
    Handle h_;
};

class WinOutput : public OutputFile {
public:
    // cut: the file had content; what lies behind the data written is cut off at the end.
    explicit WinOutput(HANDLE h, bool cut = false) : h_(h), cut_(cut) {}
    ~WinOutput() override {
        if (cut_ && h_.get() != INVALID_HANDLE_VALUE) SetEndOfFile(h_.get());
    }
    void write(const char* data, size_t size) override {
        while (size > 0) {
            const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
            DWORD done = 0;
            if (!WriteFile(h_.get(), data, want, &done, nullptr)) throw_last_error(platform::FileStage::Transfer);
            if (done == 0) throw_disk_full();
            data += done;
            size -= done;
        }
    }
    void sync() override {
        if (!FlushFileBuffers(h_.get())) throw_last_error(platform::FileStage::Transfer);
    }
    void close(bool durable) override {
        Handle h(h_.release());
        if (cut_ && !SetEndOfFile(h.get())) throw_last_error(platform::FileStage::Transfer);
        if (durable && !FlushFileBuffers(h.get())) throw_last_error(platform::FileStage::Transfer);
        if (!CloseHandle(h.release())) throw_last_error(platform::FileStage::Transfer);
    }

private:
    Handle h_;
    bool cut_;
};

}  // namespace

std::u16string WinAnsiCodec::decode(std::string_view bytes) const {
    if (bytes.empty()) return {};
    if (bytes.size() > INT_MAX) throw_device_error();
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                        reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

bool WinAnsiCodec::decodes_to(std::string_view bytes, std::u16string_view text) const {
    // A line of the code page has no more UTF-16 units than bytes: a short one is decoded on
    // the stack; should it not fit, the usual way tells.
    wchar_t buf[256];
    if (bytes.empty() || bytes.size() > sizeof buf / sizeof *buf || text.size() > bytes.size())
        return decode(bytes) == text;
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), buf,
                                      static_cast<int>(sizeof buf / sizeof *buf));
    if (n <= 0) return decode(bytes) == text;
    return static_cast<size_t>(n) == text.size() &&
           std::memcmp(buf, text.data(), text.size() * sizeof(char16_t)) == 0;
}

std::string WinAnsiCodec::encode(std::u16string_view text) const {
    if (text.empty()) return {};
    if (text.size() > INT_MAX / 2) throw_device_error();
    const wchar_t* w = reinterpret_cast<const wchar_t*>(text.data());
    const int n = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::unique_ptr<InputFile> WinFileSystem::open_read(const std::u16string& path) {
    HANDLE h = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw_last_error(platform::FileStage::OpenToRead);
    return std::make_unique<WinInput>(h);
}

std::unique_ptr<OutputFile> WinFileSystem::create(const std::u16string& path) {
    // An existing file is written over and cut behind the new data rather than emptied first:
    // a file emptied and written again is flushed at its close by some file systems, which
    // would put its whole content on the disk while the copy beside the drawing is flushed.
    HANDLE h = CreateFileW(wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw_last_error(platform::FileStage::OpenToWrite);
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    return std::make_unique<WinOutput>(h, existed);
}

std::unique_ptr<OutputFile> WinFileSystem::create_beside(const std::u16string& beside, std::u16string& temp_path) {
    // The file's own name with a suffix that no other writer picks at the same time.
    const DWORD pid = GetCurrentProcessId();
    for (DWORD attempt = 0; attempt < 100; ++attempt) {
        const DWORD stamp = GetTickCount() + attempt;
        wchar_t suffix[40];
        wsprintfW(suffix, L".%lx-%lx.tmp", static_cast<unsigned long>(pid), static_cast<unsigned long>(stamp));
        std::u16string name = beside + reinterpret_cast<const char16_t*>(suffix);
        HANDLE h = CreateFileW(wide(name), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            temp_path = std::move(name);
            return std::make_unique<WinOutput>(h);
        }
        if (GetLastError() != ERROR_FILE_EXISTS) throw_last_error(platform::FileStage::OpenToWrite);
    }
    throw_path_access_error();
}

void WinFileSystem::replace(const std::u16string& from, const std::u16string& to) {
    // A read-only file is not replaced (not every file system refuses it by itself).
    const DWORD attributes = GetFileAttributesW(wide(to));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) throw_path_access_error();
    if (!MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw_last_error(platform::FileStage::OpenToWrite);
}

void WinFileSystem::remove(const std::u16string& path) noexcept { DeleteFileW(wide(path)); }

bool WinFileSystem::same_file(const std::u16string& a, const std::u16string& b) {
    // 0: no such file; 1: its identity in info; -1: a file whose identity cannot be read.
    auto identify = [](const std::u16string& path, BY_HANDLE_FILE_INFORMATION& info) {
        Handle h(CreateFileW(wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (h.get() == INVALID_HANDLE_VALUE) return 0;
        return GetFileInformationByHandle(h.get(), &info) ? 1 : -1;
    };
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    const int ka = identify(a, x);
    const int kb = identify(b, y);
    if (ka == 0 || kb == 0) return false;
    // Two existing files that cannot be told apart count as one: nothing is emptied then.
    if (ka < 0 || kb < 0) return true;
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace tav::dxf
