/*
 * Turns system error codes into the script host's numbers and texts, and throws them as
 * ScriptError. A system code goes through file_error_number first; a caller that already has a
 * number enters at throw_file_error.
 */
#include "platform/file_errors.h"

#include "core/value_convert.h"

namespace tav::platform {

int32_t file_error_number(uint32_t system_error, FileStage stage) {
    using namespace win_error;
    switch (system_error) {
    // Code 2 is 53 only when opening to read; when writing or transferring it gives 76.
    case kFileNotFound: return stage == FileStage::OpenToRead ? 53 : 76;
    case kPathNotFound: case kInvalidDrive: case kBadNetPath: case kBadNetName: return 76;
    case kAccessDenied: case kSharingViolation: case kLockViolation: case kWriteProtect: return 70;
    case kDiskFull: case kHandleDiskFull: return 61;
    case kTooManyOpenFiles: return 67;
    case kFileExists: case kAlreadyExists: return 58;
    case kNotReady: return 71;
    case kInvalidName: case kBadPathName: case kFilenameExcedRange: case kDirectory: return 75;
    case kCrc: case kSeek: case kSectorNotFound: case kWriteFault: case kReadFault: case kGenFailure:
    case kIoDevice:
        return 57;
    // For an unlisted code such as 1, Transfer gives 57 and both opening stages give 75.
    default: return stage == FileStage::Transfer ? 57 : 75;
    }
}

// The texts are string literals, so the caller must not free them.
const char* file_error_description(int32_t number) {
    switch (number) {
    case 52: return "ファイル名または番号が不正です。";
    case 53: return "ファイルが見つかりません。";
    case 54: return "ファイル モードが不正です。";
    case 55: return "ファイルは既に開かれています。";
    case 57: return "デバイス I/O エラーです。";
    case 58: return "既に同名のファイルが存在しています。";
    case 61: return "ディスクの空き容量が不足しています。";
    case 62: return "ファイルにこれ以上データがありません。";
    case 67: return "ファイルが多すぎます。";
    case 70: return "書き込みできません。";
    case 71: return "ディスクが準備されていません。";
    case 75: return "パス名が無効です。";
    case 76: return "パスが見つかりません。";
    default: return nullptr;
    }
}

void throw_file_error(int32_t number) {
    const char* description = file_error_description(number);
    // A number without a text, such as 59, still throws, with an empty description in place of the
    // null pointer.
    throw ScriptError(number, description ? description : "");
}

void throw_system_file_error(uint32_t system_error, FileStage stage) {
    throw_file_error(file_error_number(system_error, stage));
}

void throw_too_many_files() { throw_file_error(67); }

}  // namespace tav::platform
