// Test doubles for the DXF operations: a code page, files in memory, and helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/value.h"
#include "core/value_convert.h"
#include "dxf/dxf.h"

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
        void close(bool) override {}

    private:
        MemoryFiles& fs_;
        std::u16string path_;
    };

    int made_ = 0;
};

// A context over memory files with the temp folder "T\".
struct Fixture {
    ByteCodec codec;
    MemoryFiles files;
    LocalFileNumbers numbers;
    DxfContext ctx{codec, files, numbers, u"T\\"};

    void put(const std::u16string& path, std::string data) { files.files[path] = std::move(data); }
    std::string& file(const std::u16string& path) { return files.files[path]; }
};

// Joins lines with CR LF after each.
inline std::string crlf(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) (s += l) += "\r\n";
    return s;
}

// A readable form of a cell: text in quotes, numbers with a type letter, "-" for empty.
inline std::string show(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty: return "-";
    case Value::Kind::Text: return "\"" + u16_to_utf8(v.raw_text()) + "\"";
    case Value::Kind::Int32: return std::to_string(v.raw_int()) + "L";
    case Value::Kind::Int16: return std::to_string(v.raw_int()) + "i";
    default: return "?";
    }
}

// Cell (i, row) of an extract array.
inline const Value& cell(const Value& array, int32_t i, int32_t row) {
    const ValueArray& a = array.raw_array();
    return a.items[a.offset(i, row)];
}

// The data rows of an extract array, each as its cells from column -n to n+1 joined by " ".
inline std::vector<std::string> rows_of(const Value& array) {
    std::vector<std::string> out;
    const ValueArray& a = array.raw_array();
    for (int32_t r = 0; r <= a.bounds[1].upper(); ++r) {
        std::string line;
        for (int32_t i = a.bounds[0].lower; i <= a.bounds[0].upper(); ++i) {
            if (!line.empty()) line += ' ';
            line += show(cell(array, i, r));
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace tav::dxf::test
