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

using Pairs = std::vector<std::pair<std::string, std::string>>;

inline std::string pairs_file(const Pairs& pairs, const std::string& eol = "\r\n") {
    std::string s;
    for (const auto& [code, value] : pairs) s += code + eol + value + eol;
    return s;
}

// Pair p (from 1) has its code on line 2p - 1 and its value on line 2p.
inline const Pairs kDrawing = {
    {"0", "SECTION"}, {"2", "HEADER"}, {"9", "$ACADVER"}, {"1", "AC1009"}, {"0", "ENDSEC"},  // 1-5
    {"0", "SECTION"}, {"2", "TABLES"}, {"0", "TABLE"}, {"2", "LAYER"}, {"70", "2"},        // 6-10
    {"0", "LAYER"}, {"2", "0"}, {"62", "7"},                                                // 11-13: lines 21-26
    {"0", "LAYER"}, {"2", "WALL"}, {"62", "1"},                                             // 14-16: lines 27-32
    {"0", "ENDTAB"}, {"0", "ENDSEC"},                                                       // 17-18
    {"0", "SECTION"}, {"2", "ENTITIES"},                                                    // 19-20
    {"0", "LINE"}, {"8", "WALL"}, {"10", "1.5"}, {"20", "2.5"},                             // 21-24: lines 41-48
    {"0", "CIRCLE"}, {"8", "0"}, {"10", "5"}, {"40", "3"},                                  // 25-28: lines 49-56
    {"0", "LINE"}, {" 8 ", "  X "}, {"10", "7"}, {"10", "8"},                               // 29-32: lines 57-64
    {"0", "POLYLINE"}, {"8", "P"}, {"10", "0"},                                             // 33-35: lines 65-70
    {"0", "VERTEX"}, {"10", "1"}, {"20", "2"},                                              // 36-38: lines 71-76
    {"0", "VERTEX"}, {"10", "3"},                                                           // 39-40: lines 77-80
    {"0", "SEQEND"}, {"8", "P"},                                                            // 41-42: lines 81-84
    {"0", "TEXT"}, {"8", "T"}, {"1", "abc"},                                                // 43-45: lines 85-90
    {"0", "ENDSEC"}, {"0", "EOF"},                                                          // 46-47: lines 91-94
};

inline Pairs first_pairs(const Pairs& p, size_t n) { return Pairs(p.begin(), p.begin() + static_cast<long>(n)); }

}  // namespace tav::dxf::test
