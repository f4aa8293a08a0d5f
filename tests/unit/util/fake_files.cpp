/*
 * Carries out the file, folder and profile functions of util/file_link.h on the maps of one
 * in-memory FakeSystem. Constructing a FakeSystem registers it in a file-wide pointer, and the
 * link functions reach it through fake_system(), which throws when none is registered, so the
 * object has to exist first and outlive the files opened on it. open() hands out FakeFile objects
 * that work directly on a node's bytes, so written data shows in the map at once.
 */
#include "fake_files.h"

#include <algorithm>
#include <stdexcept>

#include "core/text.h"
#include "core/value_convert.h"
#include "platform/file_errors.h"
#include "util/file_link.h"

namespace tav::testing {

std::u16string parent_of(const std::u16string& path);
std::u16string name_of(const std::u16string& path);
bool matches(std::u16string_view mask, std::u16string_view name);

namespace {

FakeSystem* current = nullptr;

}  // namespace

std::u16string parent_of(const std::u16string& path) {
    const size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// Without a backslash npos + 1 wraps to 0, so the whole path is the name.
std::u16string name_of(const std::u16string& path) { return path.substr(path.find_last_of(u'\\') + 1); }

// * and ? of a file name pattern, compared in upper case.
bool matches(std::u16string_view mask, std::u16string_view name) {
    if (mask.empty()) return name.empty();
    // The star either matches nothing and is dropped, or takes one character and stays. For *.dwg
    // and a.dwg it takes the a, is dropped, and .dwg matches .dwg.
    if (mask[0] == u'*') return matches(mask.substr(1), name) || (!name.empty() && matches(mask, name.substr(1)));
    if (name.empty()) return false;
    if (mask[0] != u'?' && to_upper(mask.substr(0, 1)) != to_upper(name.substr(0, 1))) return false;
    return matches(mask.substr(1), name.substr(1));
}

namespace {

class FakeFile final : public file_link::File {
public:
    FakeFile(FakeNode& node, size_t start) : node_(node), pos_(start) {}
    size_t read(char* data, size_t size) override {
        FakeSystem& s = fake_system();
        // Tested before a read only, so a piece that crosses the limit is still handed out whole
        // and the next read fails.
        if (s.read_error != 0 && pos_ >= s.read_fails_after)
            platform::throw_system_file_error(s.read_error, platform::FileStage::Transfer);
        // Gives 0 at the end of the bytes. pos_ must not lie past the end, or the unsigned
        // subtraction would wrap.
        const size_t n = std::min(std::min(size, s.read_piece), node_.bytes.size() - pos_);
        node_.bytes.copy(data, n, pos_);
        pos_ += n;
        return n;
    }
    void write(const char* data, size_t size) override { node_.bytes.append(data, size); }

private:
    // Stays valid while other paths are added, because std::map does not move its elements;
    // erasing this node would leave it dangling.
    FakeNode& node_;
    size_t pos_;
};

}  // namespace


FakeSystem::FakeSystem() {
    // Throwing here leaves the first system registered, since the destructor does not run for an
    // object whose constructor threw.
    if (current) throw std::logic_error("one FakeSystem at a time");
    current = this;
}

FakeSystem::~FakeSystem() { current = nullptr; }

FakeSystem& fake_system() {
    if (!current) throw std::logic_error("no FakeSystem");
    return *current;
}

}  // namespace tav::testing

namespace tav::file_link {

using testing::fake_system;
using testing::matches;
using testing::name_of;
using testing::parent_of;

std::u16string windows_directory() { return fake_system().windows_directory; }
std::u16string temp_path() { return fake_system().temp_path; }

uint32_t read_profile(const std::u16string& section, const std::u16string& key, const std::u16string& file,
                      std::u16string& value) {
    const auto& profile = fake_system().profile;
    const auto it = profile.find({file, section, key});
    // A missing key and a key stored empty look the same to the caller: empty text and length 0.
    value = it == profile.end() ? std::u16string() : it->second.substr(0, 1022);
    return static_cast<uint32_t>(value.size());
}

uint32_t write_profile(const std::u16string& section, const std::u16string& key, const std::u16string& value,
                       const std::u16string& file) {
    testing::FakeSystem& s = fake_system();
    if (s.profile_write_refusal != 0) return s.profile_write_refusal;
    s.profile[{file, section, key}] = value;
    return 0;
}

std::unique_ptr<File> open(const std::u16string& name, OpenMode mode) {
    using platform::FileStage;
    testing::FakeSystem& s = fake_system();
    // The folder must be a node itself, spelled exactly alike. A bare name has an empty parent and
    // passes.
    if (s.nodes.count(parent_of(name)) == 0 && !parent_of(name).empty())
        platform::throw_system_file_error(platform::win_error::kPathNotFound,
                                          mode == OpenMode::Read ? FileStage::OpenToRead : FileStage::OpenToWrite);
    auto it = s.nodes.find(name);
    if (mode == OpenMode::Read) {
        if (it == s.nodes.end()) platform::throw_system_file_error(platform::win_error::kFileNotFound, FileStage::OpenToRead);
        return std::make_unique<testing::FakeFile>(it->second, 0);
    }
    if (it != s.nodes.end() && (it->second.attributes & 0x1))  // read-only
        platform::throw_system_file_error(platform::win_error::kAccessDenied, FileStage::OpenToWrite);
    testing::FakeNode& node = s.nodes[name];
    // Resets the attributes along with the bytes; appending keeps both.
    if (mode == OpenMode::Write) node = {};
    return std::make_unique<testing::FakeFile>(node, node.bytes.size());
}

std::vector<Entry> find(const std::u16string& pattern) {
    testing::FakeSystem& s = fake_system();
    const std::u16string folder = parent_of(pattern);
    const std::u16string mask = name_of(pattern);
    std::vector<Entry> out;
    if (s.nodes.count(folder) == 0) return out;
    if (matches(mask, u".")) out.push_back({u".", kDirectory});
    if (matches(mask, u"..")) out.push_back({u"..", kDirectory});
    // Comparing the parent keeps deeper levels out, and the map's order makes the listing sorted
    // by path.
    for (const auto& [path, node] : s.nodes)
        if (parent_of(path) == folder && matches(mask, name_of(path))) out.push_back({name_of(path), node.attributes});
    return out;
}

std::optional<uint32_t> attributes(const std::u16string& path) {
    const auto& nodes = fake_system().nodes;
    const auto it = nodes.find(path);
    if (it == nodes.end()) return std::nullopt;
    return it->second.attributes;
}

std::optional<uint64_t> file_size(const std::u16string& path) {
    const auto a = attributes(path);
    if (!a || (*a & kDirectory)) return std::nullopt;
    return fake_system().nodes[path].bytes.size();
}

bool make_folder(const std::u16string& path) {
    testing::FakeSystem& s = fake_system();
    if (s.nodes.count(path) || s.nodes.count(parent_of(path)) == 0) return false;
    s.add_folder(path);
    return true;
}

}  // namespace tav::file_link
