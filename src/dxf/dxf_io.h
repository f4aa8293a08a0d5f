// What the DXF operations need from the system: the ANSI code page, files, and the
// shared table of open file numbers. Failures are thrown as ScriptError with the
// script host's error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tav::dxf {

// Conversion between the system's ANSI code page and UTF-16.
class AnsiCodec {
public:
    virtual ~AnsiCodec() = default;
    virtual std::u16string decode(std::string_view bytes) const = 0;
    virtual std::string encode(std::u16string_view text) const = 0;
    // Whether the bytes decode to exactly the text.
    virtual bool decodes_to(std::string_view bytes, std::u16string_view text) const { return decode(bytes) == text; }
};

// A file open for reading.
class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to size bytes; returns 0 only at the end of the file.
    virtual size_t read(char* data, size_t size) = 0;
};

// A file open for writing. Destroying it without close() abandons it silently.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual void write(const char* data, size_t size) = 0;
    // Puts what was written so far on the device, ahead of a durable close.
    virtual void sync() {}
    // Writes out everything and closes; durable also waits until the data is on the device.
    virtual void close(bool durable) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual std::unique_ptr<InputFile> open_read(const std::u16string& path) = 0;
    // Creates the file, or empties it when it exists. (An existing file may be written over
    // from its start instead, and cut behind the data written when it is closed or abandoned.)
    virtual std::unique_ptr<OutputFile> create(const std::u16string& path) = 0;
    // Creates a new file with a name of its own in the folder of `beside`; its path goes to temp_path.
    virtual std::unique_ptr<OutputFile> create_beside(const std::u16string& beside, std::u16string& temp_path) = 0;
    // Puts the file `from` in the place of `to` in one step: afterwards `to` is either the old or the new file.
    virtual void replace(const std::u16string& from, const std::u16string& to) = 0;
    virtual void remove(const std::u16string& path) noexcept = 0;
    // True when both paths name one existing file, whatever their spelling (file identity).
    virtual bool same_file(const std::u16string& a, const std::u16string& b) = 0;
};

// The library's table of open file numbers (1 to 255, lowest free first), which the DXF
// operations share with the script's text files.
class FileNumbers {
public:
    virtual ~FileNumbers() = default;
    // Takes the lowest free number; throws ScriptError 67 when none is free.
    virtual int32_t take() = 0;
    virtual void release(int32_t number) noexcept = 0;
    // Closes every file the library has open.
    virtual void close_all() noexcept = 0;
};

// Holds one file number for the life of a scope.
class FileNumber {
public:
    explicit FileNumber(FileNumbers& numbers) : numbers_(numbers), number_(numbers.take()) {}
    ~FileNumber() { numbers_.release(number_); }
    FileNumber(const FileNumber&) = delete;
    FileNumber& operator=(const FileNumber&) = delete;
    int32_t number() const { return number_; }

private:
    FileNumbers& numbers_;
    int32_t number_;
};

// Everything the DXF operations work with.
struct DxfContext {
    const AnsiCodec& codec;
    FileSystem& files;
    FileNumbers& numbers;
    std::u16string temp_folder;  // ends with the path separator
    // Extract arrays handed over in their compact form (RefArg::set_compact) rather than as a Value.
    bool compact_output = false;
    // Bytes of the read buffer of the extractions and the update (tests make lines longer than it).
    size_t read_buffer = size_t{1} << 20;
};

// The script host's file errors.
[[noreturn]] void throw_file_not_found();     // 53
[[noreturn]] void throw_file_already_open();  // 55
[[noreturn]] void throw_device_error();       // 57
[[noreturn]] void throw_disk_full();          // 61
[[noreturn]] void throw_read_past_end();      // 62
[[noreturn]] void throw_too_many_files();     // 67
[[noreturn]] void throw_permission_denied();  // 70
[[noreturn]] void throw_path_access_error();  // 75
[[noreturn]] void throw_path_not_found();     // 76

// A table of file numbers of its own, for callers without the library's table.
class LocalFileNumbers : public FileNumbers {
public:
    int32_t take() override;
    void release(int32_t number) noexcept override;
    void close_all() noexcept override;
    int32_t in_use() const;

private:
    bool used_[256] = {};
};

}  // namespace tav::dxf
