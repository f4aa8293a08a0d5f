// The one map from the system's error codes of file operations to the script host's
// run-time errors, and the descriptions of those errors as a Japanese system gives them.
#pragma once

#include <cstdint>

namespace tav::platform {

// System error codes (winerror.h) that the map tells apart.
namespace win_error {
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kTooManyOpenFiles = 4;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kInvalidDrive = 15;
constexpr uint32_t kWriteProtect = 19;
constexpr uint32_t kNotReady = 21;
constexpr uint32_t kCrc = 23;
constexpr uint32_t kSeek = 25;
constexpr uint32_t kSectorNotFound = 27;
constexpr uint32_t kWriteFault = 29;
constexpr uint32_t kReadFault = 30;
constexpr uint32_t kGenFailure = 31;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kLockViolation = 33;
constexpr uint32_t kHandleDiskFull = 39;
constexpr uint32_t kBadNetPath = 53;
constexpr uint32_t kBadNetName = 67;
constexpr uint32_t kFileExists = 80;
constexpr uint32_t kDiskFull = 112;
constexpr uint32_t kInvalidName = 123;
constexpr uint32_t kBadPathName = 161;
constexpr uint32_t kAlreadyExists = 183;
constexpr uint32_t kFilenameExcedRange = 206;
constexpr uint32_t kDirectory = 267;
constexpr uint32_t kIoDevice = 1117;
}  // namespace win_error

// What the operation was doing when the system refused it. Opening connects a path with a
// file (open, create, replace, make a folder); a transfer works on an open file.
enum class FileStage : uint8_t { OpenToRead, OpenToWrite, Transfer };

// The script host's error number for a system error code: 53 file not found, 58 file
// already exists, 61 disk full, 67 too many files, 70 permission denied (locked, protected),
// 71 disk not ready, 75 path/file access error, 76 path not found, 57 device I/O error.
// A code the map does not name is a path/file access error while opening and a device
// I/O error during a transfer.
int32_t file_error_number(uint32_t system_error, FileStage stage);

// The description of a file error number (52 to 76), or nullptr for another number.
const char* file_error_description(int32_t number);

// Throws ScriptError with the number and its description.
[[noreturn]] void throw_file_error(int32_t number);
// Throws ScriptError for a system error code.
[[noreturn]] void throw_system_file_error(uint32_t system_error, FileStage stage);
// Every file number (1 to 255) is taken: error 67.
[[noreturn]] void throw_too_many_files();

}  // namespace tav::platform
