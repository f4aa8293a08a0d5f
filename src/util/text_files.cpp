// Text files by line and folder listing, through the thread's table of file numbers.
#include <memory>
#include <string>
#include <vector>

#include "automation/body.h"
#include "core/lines.h"
#include "core/value_convert.h"
#include "platform/ansi.h"
#include "platform/file_errors.h"
#include "util/file_link.h"
#include "util/files.h"

namespace tav {
namespace {

using file_link::OpenMode;

// A file opened by one of the fsOpen members; lines in the ANSI code page.
class TextFile final : public OpenFile {
public:
    // The file is opened while the object is built, so a failed open throws and no TextFile ever
    // exists without its file.
    TextFile(const std::u16string& name, OpenMode mode) : file_(file_link::open(name, mode)), mode_(mode) {}

    // Takes the next complete line from the buffer and reads more only when none is left there. A
    // file holding a, a line end and b gives "a", then "b", then error 62.
    std::u16string read_line() {
        require_reading();
        std::string_view line;
        for (;;) {
            if (lines_.next(buffer_, pos_, line)) return from_ansi(line);
            if (!fill()) break;
        }
        if (pos_ == buffer_.size()) platform::throw_file_error(62);
        // The last line has no line end.
        line = std::string_view(buffer_).substr(pos_);
        // Marks the rest as used, so that the next call finds nothing and raises the error for
        // reading past the end.
        pos_ = buffer_.size();
        return from_ansi(line);
    }

    void write_line(const std::u16string& text) {
        if (mode_ == OpenMode::Read) platform::throw_file_error(54);
        // Text and line end go out in a single write, after conversion to the code page.
        const std::string bytes = to_ansi(text) + "\r\n";
        file_->write(bytes.data(), bytes.size());
    }

    bool at_end() {
        require_reading();
        // A used-up buffer does not yet mean the end of the file, since the last read may have
        // stopped exactly there; only a read that brings nothing decides it. The bytes fetched
        // here stay in the buffer for read_line.
        while (pos_ == buffer_.size())
            if (!fill()) return true;
        return false;
    }

private:
    static constexpr size_t kChunk = 64 * 1024;

    void require_reading() const {
        if (mode_ != OpenMode::Read) platform::throw_file_error(54);
    }

    // Reads more behind the unread rest; false at the end of the file. A long line doubles
    // the read, so that searching it again stays linear.
    bool fill() {
        // Once the end was seen the file is not read again, even if it has grown since.
        if (done_) return false;
        // Used bytes are dropped first, so the position must go back to 0 with them. Only the
        // unread start of a line is carried over.
        buffer_.erase(0, pos_);
        pos_ = 0;
        const size_t old = buffer_.size();
        // With 1,000 unread bytes the read is 65,536; with 100,000 it is 100,000, which doubles
        // the buffer.
        const size_t want = old > kChunk ? old : kChunk;
        buffer_.resize(old + want);
        size_t got = 0;
        try {
            got = file_->read(&buffer_[old], want);
        } catch (...) {
            // Without this the zero bytes added for the read would later be taken for file
            // content.
            buffer_.resize(old);
            throw;
        }
        buffer_.resize(old + got);
        if (got == 0) {
            done_ = true;
            return false;
        }
        // The buffer has moved and grown, so the splitter has to be told before the next search.
        lines_.start_chunk(buffer_, pos_);
        return true;
    }

    std::unique_ptr<file_link::File> file_;
    OpenMode mode_;
    std::string buffer_;
    size_t pos_ = 0;
    bool done_ = false;
    lines::Splitter lines_;
};

TextFile& open_file(ThreadState& state, int32_t number) {
    // The table holds files of the base type; a number that leads to none, or to one that is not a
    // TextFile, ends in error 52.
    auto* file = dynamic_cast<TextFile*>(state.files.get(number));
    if (!file) platform::throw_file_error(52);
    return *file;
}

int32_t open_text_file(Body& body, const char16_t* member, const std::u16string& name, OpenMode mode) {
    // The name is checked before anything is opened, so a refused extension neither creates nor
    // changes a file.
    if (!files::has_text_extension(name)) {
        body.SetError(kErrCommandFailed);
        body.error().ErrDetail = files::kExtensionDetail;
        body.AddErrorSource(member);
        return 0;
    }
    try {
        const int32_t number = body.state().files.free_number();
        // Zero stands for a full table, which lets the member return 0 for failure without
        // clashing with a real number.
        if (number == 0) platform::throw_too_many_files();
        // The file is opened before put is entered, so a failed open stores nothing under the
        // number.
        body.state().files.put(number, std::make_unique<TextFile>(name, mode));
        body.ClearError();
        return number;
    } catch (...) {
        body.set_unexpected_failure();
        body.AddErrorSource(member);
        return 0;
    }
}

}  // namespace

int32_t Body::fsOpenWrite(const std::u16string& FileName) {
    return open_text_file(*this, u"fsOpenWrite", FileName, OpenMode::Write);
}

int32_t Body::fsOpenAppend(const std::u16string& FileName) {
    return open_text_file(*this, u"fsOpenAppend", FileName, OpenMode::Append);
}

int32_t Body::fsOpenRead(const std::u16string& FileName) {
    return open_text_file(*this, u"fsOpenRead", FileName, OpenMode::Read);
}

void Body::fsClose(int32_t FileNo) {
    try {
        // Open members never return 0 for an open file, so it is free to mean all of them.
        if (FileNo == 0) state().files.close_all();
        else state().files.close(FileNo);
    } catch (...) {
    }
}

// A failure looks like an empty line, and the error state is not set; callers tell the two apart
// by asking fsEOF first.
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

// A bad number, or a file not opened for reading, also counts as the end, so a loop that reads
// until fsEOF stops instead of running forever.
bool Body::fsEOF(int32_t FileNo) {
    try {
        return open_file(state(), FileNo).at_end();
    } catch (...) {
        return true;
    }
}

int32_t Body::fsFileLen(const std::u16string& FileName) {
    try {
        const std::optional<uint64_t> size = file_link::file_size(FileName);
        // A length that does not fit the 32-bit result cannot be reported.
        if (!size || *size > 0x7FFFFFFFu) return 0;
        return static_cast<int32_t>(*size);
    } catch (...) {
        return 0;
    }
}

int32_t Body::fsGetFiles(const std::u16string& PathName, RefArg& FileNames) {
    try {
        // The output is emptied before the search, so a failure leaves an empty listing and not
        // the caller's old content. The count is then -1, while 0 means that nothing matched.
        FileNames.set(files::listing({}));
        std::vector<std::u16string> names;
        for (const file_link::Entry& e : file_link::find(files::files_pattern(PathName)))
            if (files::is_listed_file(e.attributes)) names.push_back(e.name);
        FileNames.set(files::listing(names));
        ClearError();
        return static_cast<int32_t>(names.size());
    } catch (...) {
        set_unexpected_failure();
        return -1;
    }
}

int32_t Body::fsGetFolders(const std::u16string& PathName, RefArg& FolderNames) {
    try {
        FolderNames.set(files::listing({}));
        // The separator is needed twice: for the search pattern and for the full path of each
        // entry found.
        const std::u16string folder = AddPathSeparator(PathName);
        std::vector<std::u16string> names;
        for (const file_link::Entry& e : file_link::find(folder + u"*")) {
            if (!files::is_listed_folder_entry(e)) continue;
            // The entry's attributes as the path gives them, as the listing rule says.
            const std::optional<uint32_t> attributes = file_link::attributes(folder + e.name);
            // An entry whose attributes can no longer be read, such as one deleted during the
            // search, is left out.
            if (attributes && (*attributes & file_link::kDirectory)) names.push_back(e.name);
        }
        FolderNames.set(files::listing(names));
        ClearError();
        return static_cast<int32_t>(names.size());
    } catch (...) {
        set_unexpected_failure();
        return -1;
    }
}

void Body::fsMkDir(const std::u16string& FolderName) {
    try {
        // An exception ends here without touching the error state, so a caller that depends on the
        // folder has to check for it.
        file_link::make_folder(FolderName);
    } catch (...) {
    }
}

}  // namespace tav
