// Test doubles for the DXF operations: a code page, files in memory, and helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "core/value.h"
#include "core/value_convert.h"
#include "dxf/byte_mask.h"
#include "dxf/dxf.h"
#include "memory_files.h"

namespace tav::dxf::test {

// The forms of the block passes this processor runs: with AVX2 where it has it (the form
// chosen by default), and without. Use one at a time through ScanForm.
inline std::vector<bool> scan_forms() {
#ifdef TAV_DXF_AVX2
    detail::set_avx2_scans(true);
    if (detail::avx2_scans()) return {true, false};
#endif
    return {false};
}
struct ScanForm {
    explicit ScanForm(bool avx2)
        : trace(__FILE__, __LINE__, avx2 ? "block passes with AVX2" : "block passes without AVX2") {
#ifdef TAV_DXF_AVX2
        detail::set_avx2_scans(avx2);
#endif
    }
    ~ScanForm() {
#ifdef TAV_DXF_AVX2
        detail::set_avx2_scans(true);
#endif
    }
    ::testing::ScopedTrace trace;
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
