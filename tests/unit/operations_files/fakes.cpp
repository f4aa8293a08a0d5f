// The file system, the temporary folder and the message box of the operations, for native tests.
#include <algorithm>

#include "core/value_convert.h"
#include "operations/file_link.h"
#include "operations/operation_rules.h"
#include "operations_fixture.h"
#include "platform/platform.h"

namespace tav::testing {

MemoryFileSystem& MemoryFileSystem::current() {
    static MemoryFileSystem files;
    return files;
}

}  // namespace tav::testing

namespace tav::file_link {

using testing::MemoryFileSystem;

FileStamp stamp(const std::u16string& path) {
    MemoryFileSystem& fs = MemoryFileSystem::current();
    FileStamp s;
    auto it = fs.files.find(path);
    if (it == fs.files.end()) return s;
    s.exists = true;
    s.size = it->second.size();
    s.write_time = fs.times[path];
    return s;
}

std::vector<std::u16string> read_lines(const std::u16string& path) {
    MemoryFileSystem& fs = MemoryFileSystem::current();
    auto it = fs.files.find(path);
    if (it == fs.files.end()) throw ScriptError(53, "ファイルが見つかりません。");
    return ops::split_lines(it->second);
}

void write_text(const std::u16string& path, const std::u16string& text) {
    MemoryFileSystem& fs = MemoryFileSystem::current();
    if (std::find(fs.read_only.begin(), fs.read_only.end(), path) != fs.read_only.end())
        throw ScriptError(70, "書き込みできません。");
    fs.write(path, text);
}

void copy_file(const std::u16string& source, const std::u16string& target) {
    MemoryFileSystem& fs = MemoryFileSystem::current();
    auto it = fs.files.find(source);
    if (it == fs.files.end()) throw ScriptError(53, "ファイルが見つかりません。");
    write_text(target, it->second);
}

ops::LocalTime local_time() { return {2026, 3, 4, 5, 6, 7}; }

}  // namespace tav::file_link

namespace tav {

std::u16string Body::GetTempFolder() { return testing::kTemp; }

int32_t Body::acShowMessage(const std::u16string& Message, int32_t Buttons, const std::u16string& WindowTitle) {
    return platform::boxes().message_box(0, Message, WindowTitle, static_cast<uint32_t>(Buttons));
}

}  // namespace tav
