// The Windows side of the DXF operations: the ANSI code page and files by wide paths.
#pragma once

#include "dxf/dxf_io.h"

namespace tav::dxf {

// MultiByteToWideChar / WideCharToMultiByte with CP_ACP.
class WinAnsiCodec : public AnsiCodec {
public:
    std::u16string decode(std::string_view bytes) const override;
    std::string encode(std::u16string_view text) const override;
    bool decodes_to(std::string_view bytes, std::u16string_view text) const override;
};

// CreateFileW, ReadFile, WriteFile, FlushFileBuffers, and
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) for the replacement.
class WinFileSystem : public FileSystem {
public:
    std::unique_ptr<InputFile> open_read(const std::u16string& path) override;
    std::unique_ptr<OutputFile> create(const std::u16string& path) override;
    std::unique_ptr<OutputFile> create_beside(const std::u16string& beside, std::u16string& temp_path) override;
    void replace(const std::u16string& from, const std::u16string& to) override;
    void remove(const std::u16string& path) noexcept override;
    // Volume serial number and file index (GetFileInformationByHandle).
    bool same_file(const std::u16string& a, const std::u16string& b) override;
};

}  // namespace tav::dxf
