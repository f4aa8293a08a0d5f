// One fuzz input through the pair reader, the extractions and the update.
//
// Byte 0 picks the operation and bytes 1 and 2 its parameters; the rest is the file.
// Every outcome must be one the operations can have: a result, a known failure, or a
// script host error of the file layer or of a conversion. The update of an unchanged
// extraction must give the file back line for line with CR LF.
#pragma once

#include <cstdint>
#include <string>

#include "core/value_convert.h"
#include "dxf/dxf.h"
#include "dxf/line_reader.h"
#include "memory_files.h"

namespace tav::dxf::fuzz {

// The lines of a byte string, each with CR LF, as the update writes them.
inline std::string with_crlf(const std::string& s) {
    std::string out;
    bool open = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            open = false;
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
            open = true;
        }
    }
    if (open) out += "\r\n";
    return out;
}

inline bool known_error(int32_t n) {
    switch (n) {
    case 5: case 6: case 9: case 13: case 55: case 62: return true;
    default: return false;
    }
}

// An empty text, or what went wrong.
inline std::string fuzz_one(const uint8_t* data, size_t size) {
    if (size < 3) return {};
    const uint8_t op = data[0] % 6;
    const uint8_t p1 = data[1];
    const uint8_t p2 = data[2];
    const std::string file(reinterpret_cast<const char*>(data + 3), size - 3);

    test::ByteCodec codec;
    test::MemoryFiles files;
    files.read_piece = 1 + p2 % 64;
    LocalFileNumbers numbers;
    const DxfContext ctx{codec, files, numbers, u"T\\"};
    const std::u16string path = u"f.dxf";
    files.files[path] = file;

    static const char16_t* const sections[] = {u"ENTITIES", u"TABLES", u"BLOCKS", u"HEADER"};
    static const char16_t* const tables[] = {u"", u"LAYER", u"", u"LTYPE"};
    static const char16_t* const objects[] = {u"*", u"LINE", u"POLYLINE", u"[LT]*", u"?", u"LAYER", u"*TEXT", u"[!A]#"};
    static const char16_t* const groups[] = {u"8|10|20", u"", u"0|8", u"10|10|1", u"62|2", u" 8", u"8|5|70", u"-1"};
    const char16_t* section = sections[p1 & 3];
    const char16_t* table = tables[(p1 >> 2) & 3];
    const char16_t* object = objects[(p1 >> 4) & 7];
    const char16_t* group = groups[p2 & 7];
    const int32_t start = static_cast<int32_t>(p2) - 8;

    RefArg count, array;
    try {
        switch (op) {
        case 0: {
            // The reader alone, with a small buffer: each line needed in another way.
            auto in = files.open_read(path);
            auto out = files.create(u"o");
            LineReader r(*in, 16 + p1 % 32, 8);
            LineWriter w(*out, nullptr, 64);
            for (unsigned k = 0; !r.at_end(); ++k) {
                switch ((p2 >> (k % 4 * 2)) & 3) {
                case 0: r.read(LineReader::Need::Skip); break;
                case 1: r.read_code(); break;
                case 2: w.line(r.read_full()); break;
                default: r.copy_lines(1 + k % 3, w); break;
                }
            }
            break;
        }
        case 1: dxf_extract(ctx, count, array, section, table, object, group, path); break;
        case 2: dxf_extract_group(ctx, count, array, start, group, path); break;
        case 3: dxf_extract_block(ctx, count, array, start, object, group, path); break;
        case 4: {
            if (!dxf_extract(ctx, count, array, section, table, object, group, path).ok()) break;
            const Value a = array.current();
            const ValueArray& x = a.raw_array();
            bool named = true;
            for (int32_t r = 1; r <= x.bounds[1].upper(); ++r) {
                const Value& name = x.items[x.offset(0, r)];
                named = named && name.is_text() && !name.raw_text().empty();
            }
            if (!dxf_update(ctx, a, path)) return "no update of an extract array";
            if (named && files.files[path] != with_crlf(file)) return "an unchanged update changed the file";
            break;
        }
        default: {
            // An update of an array changed by the parameters.
            const bool groups_kind = p1 & 1;
            const bool ok = groups_kind ? dxf_extract_group(ctx, count, array, start, group, path).ok()
                                        : dxf_extract(ctx, count, array, section, table, object, group, path).ok();
            if (!ok) break;
            Value a = array.current();
            ValueArray& x = a.mutable_array();
            const int32_t rows = x.bounds[1].upper();
            const int32_t lower = x.bounds[0].lower;
            const int32_t cols = x.bounds[0].count;
            for (int32_t k = 0; k < 4 && rows > 0; ++k) {
                const int32_t r = 1 + (p2 * 7 + k * 13) % rows;
                const int32_t i = lower + (p1 * 3 + k * 5) % cols;
                Value& c = x.items[x.offset(i, r)];
                switch ((p2 + k) % 5) {
                case 0: c = Value::text(u""); break;
                case 1: c = Value::int32(-1); break;
                case 2: c = Value::text(u"X"); break;
                case 3: c = Value::real(2.5); break;
                default: c = Value::int32(static_cast<int32_t>(p1) * 3); break;
                }
            }
            dxf_update(ctx, a, path);
            break;
        }
        }
    } catch (const ScriptError& e) {
        if (!known_error(e.number())) return "unexpected error " + std::to_string(e.number());
    }
    if (count.written) {
        const Value& c = count.current();
        if (c.kind() != Value::Kind::Int32) return "retCount is no 32-bit integer";
        const Value& a = array.current();
        if (a.is_array() && c.raw_int() > a.raw_array().bounds[1].upper()) return "retCount beyond the rows";
    }
    if (numbers.in_use() != 0) return "a file number is still taken";
    if (files.open_inputs != 0 || files.open_outputs != 0) return "a file is still open";
    return {};
}

}  // namespace tav::dxf::fuzz
