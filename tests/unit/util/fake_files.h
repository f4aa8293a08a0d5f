// An in-memory system behind util/file_link.h for native tests: folders, files, the
// settings file, and the refusals a test asks for.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace tav::testing {

struct FakeNode {
    std::string bytes;
    uint32_t attributes = 0x80;  // normal file
};

struct FakeSystem {
    FakeSystem();
    ~FakeSystem();

    std::u16string windows_directory = u"C:\\WINDOWS";
    std::u16string temp_path = u"C:\\TEMP\\";

    // Paths as given (no folding); a folder has the directory attribute.
    std::map<std::u16string, FakeNode> nodes;
    void add_folder(const std::u16string& path, uint32_t extra = 0) { nodes[path] = {"", 0x10u | extra}; }
    void add_file(const std::u16string& path, std::string bytes, uint32_t extra = 0) {
        nodes[path] = {std::move(bytes), 0x80u | extra};
    }

    // Profile strings by (file, section, key).
    std::map<std::tuple<std::u16string, std::u16string, std::u16string>, std::u16string> profile;
    uint32_t profile_write_refusal = 0;  // the system error code of a refused write

    // Reads hand out at most this many bytes at a time (line ends cut between reads).
    size_t read_piece = 1 << 20;
    // A read fails with this system error code once the file has handed out read_fails_after bytes.
    uint32_t read_error = 0;
    size_t read_fails_after = 0;
};

// The system the link functions use: the one a test made.
FakeSystem& fake_system();

}  // namespace tav::testing
