// A code page and files in memory for the DXF tests and the fuzz target.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "core/text.h"
#include "dxf/dxf_io.h"

namespace tav::dxf::test {

// ASCII as itself; every other byte b as the private-use character U+E000 + b, so that
// bytes survive the round trip and non-ASCII text visibly went through the codec.
class ByteCodec : public AnsiCodec {
public:
    std::u16string decode(std::string_view bytes) const override {
        ++decodes;
        std::u16string out;
        for (unsigned char c : bytes) out += c < 0x80 ? char16_t(c) : char16_t(0xE000 + c);
        return out;
    }
    std::string encode(std::u16string_view text) const override {
        std::string out;
        for (char16_t c : text) {
            if (c < 0x80) out += char(c);
            else if (c >= 0xE080 && c <= 0xE0FF) out += char(c - 0xE000);
            else out += '?';
        }
        return out;
    }
    mutable int decodes = 0;
};

// The text that ByteCodec gives for bytes.
inline std::u16string bytes_text(std::string_view bytes) { return ByteCodec().decode(bytes); }

// Files in memory. Reads come in pieces of read_piece bytes; a write failure can be
// armed for one path after a number of bytes.
class MemoryFiles : public FileSystem {
public:
    std::map<std::u16string, std::string> files;
    size_t read_piece = 1 << 16;
    std::u16string fail_path;
    size_t fail_after = 0;
    int open_inputs = 0;
    int open_outputs = 0;
    int replaced = 0;
    int syncs = 0;  // sync() calls, of every file

    std::unique_ptr<InputFile> open_read(const std::u16string& path) override {
        auto it = files.find(path);
        if (it == files.end()) throw_file_not_found();
        return std::make_unique<Input>(*this, it->second);
    }
    std::unique_ptr<OutputFile> create(const std::u16string& path) override {
        files[path].clear();
        return std::make_unique<Output>(*this, path);
    }
    std::unique_ptr<OutputFile> create_beside(const std::u16string& beside, std::u16string& temp_path) override {
        temp_path = beside + u".new" + utf8_to_u16(std::to_string(++made_));
        return create(temp_path);
    }
    void replace(const std::u16string& from, const std::u16string& to) override {
        auto it = files.find(from);
        if (it == files.end()) throw_file_not_found();
        files[to] = std::move(it->second);
        files.erase(from);
        ++replaced;
    }
    void remove(const std::u16string& path) noexcept override { files.erase(path); }
    // As on a file system that ignores letter case and takes / for a backslash; one spelling names the file.
    bool same_file(const std::u16string& a, const std::u16string& b) override {
        auto fold = [](std::u16string s) {
            for (char16_t& c : s) {
                if (c == u'/') c = u'\\';
                if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
            }
            return s;
        };
        return (files.count(a) || files.count(b)) && fold(a) == fold(b);
    }

private:
    class Input : public InputFile {
    public:
        Input(MemoryFiles& fs, const std::string& data) : fs_(fs), data_(data) { ++fs_.open_inputs; }
        ~Input() override { --fs_.open_inputs; }
        size_t read(char* out, size_t size) override {
            const size_t n = std::min({size, fs_.read_piece, data_.size() - pos_});
            std::memcpy(out, data_.data() + pos_, n);
            pos_ += n;
            return n;
        }

    private:
        MemoryFiles& fs_;
        std::string data_;
        size_t pos_ = 0;
    };

    class Output : public OutputFile {
    public:
        Output(MemoryFiles& fs, std::u16string path) : fs_(fs), path_(std::move(path)) { ++fs_.open_outputs; }
        ~Output() override { --fs_.open_outputs; }
        void write(const char* data, size_t size) override {
            std::string& f = fs_.files[path_];
            if (path_ == fs_.fail_path && f.size() + size > fs_.fail_after) {
                f.append(data, fs_.fail_after - f.size());
                throw_disk_full();
            }
            f.append(data, size);
        }
        void sync() override { ++fs_.syncs; }
        void close(bool) override {}

    private:
        MemoryFiles& fs_;
        std::u16string path_;
    };

    int made_ = 0;
};

}  // namespace tav::dxf::test
