// Files through the C library and POSIX calls, paths as UTF-8 (the native build).
#pragma once

#include "dxf/dxf_io.h"

namespace tav::dxf {

class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<InputFile> open_read(const std::u16string& path) override;
    std::unique_ptr<OutputFile> create(const std::u16string& path) override;
    std::unique_ptr<OutputFile> create_beside(const std::u16string& beside, std::u16string& temp_path) override;
    // rename(2), after which the folder itself is synced.
    void replace(const std::u16string& from, const std::u16string& to) override;
    void remove(const std::u16string& path) noexcept override;
    // Device and inode.
    bool same_file(const std::u16string& a, const std::u16string& b) override;
};

}  // namespace tav::dxf
