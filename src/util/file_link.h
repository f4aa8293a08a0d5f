// The system calls behind the settings file, the temporary folder, the text files and the
// folder listings. Defined for Windows in file_link_win.cpp; everything above them is portable.
// Failures that reach a script are thrown as ScriptError through the platform's error map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tav::file_link {

// GetWindowsDirectoryA into 260 characters: the characters the call reports; empty on failure.
std::u16string windows_directory();
// GetTempPathA into 260 characters: the text up to its first NUL; empty on failure.
std::u16string temp_path();

// GetPrivateProfileStringA(section, key, "", a buffer of 1024 NULs, 1023, file): the
// length the call reports; value receives the buffer up to its first NUL.
uint32_t read_profile(const std::u16string& section, const std::u16string& key, const std::u16string& file,
                      std::u16string& value);
// WritePrivateProfileStringA: 0 when written, else the system's error code (never 0).
uint32_t write_profile(const std::u16string& section, const std::u16string& key, const std::u16string& value,
                       const std::u16string& file);

enum class OpenMode : uint8_t {
    Read,    // the file must exist
    Write,   // created or emptied
    Append,  // created when missing; writing continues at its end
};

// A file opened for the text-file members; bytes in the ANSI code page.
class File {
public:
    virtual ~File() = default;
    // Reads up to size bytes; 0 only at the end of the file.
    virtual size_t read(char* data, size_t size) = 0;
    virtual void write(const char* data, size_t size) = 0;
};

// Opens name in the mode; the system's refusal is thrown.
std::unique_ptr<File> open(const std::u16string& name, OpenMode mode);

// File attribute bits of the system.
constexpr uint32_t kHidden = 0x2;
constexpr uint32_t kSystem = 0x4;
constexpr uint32_t kDirectory = 0x10;

struct Entry {
    std::u16string name;  // without its folder
    uint32_t attributes;
};

// The entries that match pattern (FindFirstFileW / FindNextFileW), in the system's order.
// No match is an empty list; other refusals are thrown.
std::vector<Entry> find(const std::u16string& pattern);
// GetFileAttributesW; nothing when the call fails.
std::optional<uint32_t> attributes(const std::u16string& path);
// The size of a file (not a folder); nothing when it cannot be obtained.
std::optional<uint64_t> file_size(const std::u16string& path);
// CreateDirectoryW; false when the system refuses (an existing folder included).
bool make_folder(const std::u16string& path);

}  // namespace tav::file_link
