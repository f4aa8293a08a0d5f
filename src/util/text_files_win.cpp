// Text files by line and folder listing, through the thread's table of file numbers.
#include <windows.h>

#include <memory>
#include <vector>

#include "automation/body.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "host/ansi_win.h"

namespace tav {
namespace {

// Several Windows codes share one script error: a sharing violation and a write-protected disk
// both become 70. A code without a case of its own becomes 75.
[[noreturn]] void throw_file_error(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND: throw ScriptError(53, "ファイルが見つかりません。");
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: throw ScriptError(76, "パスが見つかりません。");
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        throw ScriptError(70, "書き込みできません。");
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: throw ScriptError(61, "ディスクの空き容量が不足しています。");
    case ERROR_TOO_MANY_OPEN_FILES: throw ScriptError(67, "ファイルが多すぎます。");
    default: throw ScriptError(75, "パス名が無効です。");
    }
}

[[noreturn]] void throw_bad_number() { throw ScriptError(52, "ファイル名または番号が不正です。"); }
[[noreturn]] void throw_bad_mode() { throw ScriptError(54, "ファイル モードが不正です。"); }

// Borrows the string's own buffer, so the pointer holds only while s is alive and unchanged.
const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// A file opened by one of the fsOpen methods; lines in the ANSI code page.
class TextFile final : public OpenFile {
public:
    enum class Mode { Read, Write, Append };

    TextFile(const std::u16string& name, Mode mode) : mode_(mode) {
        const DWORD access = mode == Mode::Read ? GENERIC_READ : GENERIC_WRITE;
        // A reader lets others go on writing; a writer admits only readers, so a second open for
        // writing fails with error 70.
        const DWORD share = mode == Mode::Read ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
        const DWORD disposition = mode == Mode::Read ? OPEN_EXISTING : mode == Mode::Write ? CREATE_ALWAYS
                                                                                           : OPEN_ALWAYS;
        handle_ = CreateFileW(wide(name), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) throw_file_error(GetLastError());
        // INVALID_SET_FILE_POINTER can also be the low half of a valid position in a very large
        // file, so the last error decides.
        if (mode == Mode::Append && SetFilePointer(handle_, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
            GetLastError() != NO_ERROR) {
            // The destructor does not run when the constructor throws, so the handle is closed
            // here, after saving the code that CloseHandle may replace.
            const DWORD e = GetLastError();
            CloseHandle(handle_);
            throw_file_error(e);
        }
    }
    ~TextFile() override { CloseHandle(handle_); }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // The next line without its end; a line ends at CR LF or a lone CR.
    std::u16string read_line() {
        if (mode_ != Mode::Read) throw_bad_mode();
        if (at_end()) throw ScriptError(62, "ファイルにこれ以上データがありません。");
        std::string line;
        for (;;) {
            if (pos_ == buffer_.size() && !fill()) break;
            const char c = buffer_[pos_++];
            if (c == '\r') {
                // The CR may be the last byte of a block, so the next block is loaded to look for
                // its LF. The bytes A B CR LF CR C give the lines "AB", "" and "C"; an LF without
                // a CR before it stays in the line.
                if ((pos_ < buffer_.size() || fill()) && buffer_[pos_] == '\n') ++pos_;
                break;
            }
            line += c;
        }
        // Converted only once the line is complete, so a two-byte character split between two
        // blocks is whole again.
        return from_ansi(line);
    }

    void write_line(const std::u16string& text) {
        if (mode_ == Mode::Read) throw_bad_mode();
        const std::string bytes = to_ansi(text) + "\r\n";
        DWORD written = 0;
        if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size())
            throw_file_error(GetLastError());
    }

    // May load the next block, but only when no unread byte is left, so read_line loses nothing.
    bool at_end() {
        if (mode_ != Mode::Read) throw_bad_mode();
        return pos_ == buffer_.size() && !fill();
    }

private:
    // Replaces the whole buffer, so pos_ must have reached its end before the call. A failed read
    // counts as zero bytes and looks like the end of the file.
    bool fill() {
        buffer_.resize(64 * 1024);
        DWORD got = 0;
        if (!ReadFile(handle_, &buffer_[0], static_cast<DWORD>(buffer_.size()), &got, nullptr)) got = 0;
        buffer_.resize(got);
        pos_ = 0;
        return got > 0;
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    Mode mode_;
    std::string buffer_;
    size_t pos_ = 0;
};

TextFile& open_file(ThreadState& state, int32_t number) {
    // An entry of another OpenFile type fails the cast just as a null one does; both give error
    // 52. The table keeps ownership of the file.
    auto* file = dynamic_cast<TextFile*>(state.files.get(number));
    if (!file) throw_bad_number();
    return *file;
}

bool has_text_extension(const std::u16string& name) {
    // Without this check the unsigned size() - 4 would wrap round for a short name. "a.dxf" is
    // compared as ".DXF" and passes.
    if (name.size() < 4) return false;
    const std::u16string ext = to_upper(std::u16string_view(name).substr(name.size() - 4));
    return ext == u".DXF" || ext == u".TXT";
}

int32_t open_text_file(Body& body, const char16_t* member, const std::u16string& name, TextFile::Mode mode) {
    if (!has_text_extension(name)) {
        body.SetError(kErrCommandFailed);
        body.error().ErrDetail = u"拡張子が「DXF」または「TXT」のいずれでもありません。";
        body.AddErrorSource(member);
        return 0;
    }
    try {
        const int32_t number = body.state().files.free_number();
        if (number == 0) throw ScriptError(67, "ファイルが多すぎます。");
        // The file is opened before put is called, so a failed open leaves the number unused.
        body.state().files.put(number, std::make_unique<TextFile>(name, mode));
        body.ClearError();
        return number;
    } catch (...) {
        body.set_unexpected_failure();
        body.AddErrorSource(member);
        return 0;
    }
}

// Lists the entries that `accept` keeps, as an array whose index 0 stays empty.
template <class Accept>
int32_t list_entries(Body& body, const std::u16string& pattern, RefArg& names, Accept accept) {
    try {
        std::vector<Value> items(1);
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(wide(pattern), &data);
        if (find == INVALID_HANDLE_VALUE) {
            const DWORD e = GetLastError();
            // Finding nothing is no failure: the caller gets a count of 0 and an array with only
            // index 0.
            if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND && e != ERROR_NO_MORE_FILES)
                throw_file_error(e);
        } else {
            do {
                if (accept(data))
                    items.push_back(Value::text(std::u16string(reinterpret_cast<const char16_t*>(data.cFileName))));
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        // Taken before the move below empties items; the unused index 0 is not counted.
        const auto count = static_cast<int32_t>(items.size() - 1);
        names.set(Value::list(std::move(items)));
        body.ClearError();
        return count;
    } catch (...) {
        body.set_unexpected_failure();
        return -1;
    }
}

constexpr DWORD kHiddenOrSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

int32_t Body::fsOpenWrite(const std::u16string& FileName) {
    return open_text_file(*this, u"fsOpenWrite", FileName, TextFile::Mode::Write);
}

int32_t Body::fsOpenAppend(const std::u16string& FileName) {
    return open_text_file(*this, u"fsOpenAppend", FileName, TextFile::Mode::Append);
}

int32_t Body::fsOpenRead(const std::u16string& FileName) {
    return open_text_file(*this, u"fsOpenRead", FileName, TextFile::Mode::Read);
}

// The fsOpen methods return 0 only for failure, so 0 never names a file and can stand for all of
// them.
void Body::fsClose(int32_t FileNo) {
    if (FileNo == 0) state().files.close_all();
    else state().files.close(FileNo);
}

// A failure gives an empty string and leaves the error state alone, so the result looks like an
// empty line; fsEOF tells the two apart beforehand.
std::u16string Body::fsReadLine(int32_t FileNo) {
    try {
        return open_file(state(), FileNo).read_line();
    } catch (...) {
        return {};
    }
}

bool Body::fsWriteLine(int32_t FileNo, const std::u16string& StrWrite) {
    try {
        open_file(state(), FileNo).write_line(StrWrite);
        ClearError();
        return true;
    } catch (...) {
        set_unexpected_failure();
        return false;
    }
}

// A bad number or a file opened for writing also gives true, so a loop that reads until the end
// stops.
bool Body::fsEOF(int32_t FileNo) {
    try {
        return open_file(state(), FileNo).at_end();
    } catch (...) {
        return true;
    }
}

// The result 0 covers an empty file, a missing one and a folder alike.
int32_t Body::fsFileLen(const std::u16string& FileName) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide(FileName), GetFileExInfoStandard, &data)) return 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    // A length that does not fit the 32-bit result cannot be reported.
    if (data.nFileSizeHigh != 0 || data.nFileSizeLow > 0x7FFFFFFFu) return 0;
    return static_cast<int32_t>(data.nFileSizeLow);
}

int32_t Body::fsGetFiles(const std::u16string& PathName, RefArg& FileNames) {
    std::u16string pattern = PathName;
    // "C:\data\" becomes "C:\data\*", while "C:\data\*.dxf" is used as it stands. "C:\data"
    // matches only the folder itself, which the filter drops, giving 0.
    if (pattern.empty() || pattern.back() == u'\\') pattern += u"*";
    return list_entries(*this, pattern, FileNames, [](const WIN32_FIND_DATAW& d) {
        return !(d.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | kHiddenOrSystem));
    });
}

int32_t Body::fsGetFolders(const std::u16string& PathName, RefArg& FolderNames) {
    const std::u16string folder = AddPathSeparator(PathName);
    return list_entries(*this, folder + u"*", FolderNames, [&](const WIN32_FIND_DATAW& d) {
        const std::wstring name = d.cFileName;
        if (name == L"." || name == L"..") return false;
        if (d.dwFileAttributes & kHiddenOrSystem) return false;
        const std::u16string full = folder + std::u16string(reinterpret_cast<const char16_t*>(d.cFileName));
        const DWORD attributes = GetFileAttributesW(wide(full));
        // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out first or a failed
        // lookup would pass as a folder.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    });
}

// The result is dropped, so a failure shows neither in a return value nor in the error state.
void Body::fsMkDir(const std::u16string& FolderName) { CreateDirectoryW(wide(FolderName), nullptr); }

}  // namespace tav
