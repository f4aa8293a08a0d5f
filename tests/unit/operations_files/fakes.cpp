// The file system and the temporary folder of the operations, for native tests.
#include <algorithm>

#include "platform/file_errors.h"
#include "operations/drawing_file_link.h"
#include "operations/operation_rules.h"
#include "operations_fixture.h"
#include "platform/platform.h"

namespace tav::testing {

// Backs the file, clock and temporary-folder calls of the operations with one in-memory file
// system. The single static object is shared by tests and operations, so files stay in it until a
// fixture clears them. Failures are thrown as numbered file errors, 53 for a path not stored and
// 70 for one on the read-only list; copy_file writes through write_text and so obeys that list
// too.
MemoryFileSystem& MemoryFileSystem::current() {
    static MemoryFileSystem files;
    return files;
}

}  // namespace tav::testing

namespace tav::drawing_file_link {

using testing::MemoryFileSystem;

FileStamp stamp(const std::u16string& path) {
    MemoryFileSystem& fs = MemoryFileSystem::current();
    FileStamp s;
    auto it = fs.files.find(path);
    // A missing file is no error here: the default stamp is returned.
    if (it == fs.files.end()) return s;
    s.exists = true;
    s.size = it->second.size();
    s.write_time = fs.times[path];
    return s;
}

std::vector<std::u16string> read_lines(const std::u16string& path) {
    MemoryFileSystem& fs = MemoryFileSystem::current();
    auto it = fs.files.find(path);
    if (it == fs.files.end()) platform::throw_file_error(53);
    return ops::split_lines(it->second);
}

void write_text(const std::u16string& path, const std::u16string& text) {
    MemoryFileSystem& fs = MemoryFileSystem::current();
    if (std::find(fs.read_only.begin(), fs.read_only.end(), path) != fs.read_only.end())
        platform::throw_file_error(70);
    fs.write(path, text);
}

void copy_file(const std::u16string& source, const std::u16string& target) {
    MemoryFileSystem& fs = MemoryFileSystem::current();
    auto it = fs.files.find(source);
    if (it == fs.files.end()) platform::throw_file_error(53);
    write_text(target, it->second);
}

// Fixed, so that names built from the time can be predicted, such as 20260304050607.
ops::LocalTime local_time() { return {2026, 3, 4, 5, 6, 7}; }

}  // namespace tav::drawing_file_link

namespace tav {

std::u16string Body::GetTempFolder() { return testing::kTemp; }

}  // namespace tav
