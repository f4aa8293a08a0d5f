// Every cell of the extractions (value and line number) against a deliberately simple
// reader: the whole file split into lines first, then the steps of the extraction done
// literally on that list. Drawings: the public fixtures, the ones ezdxf makes at test time
// and drawings generated here with every line-end and blank variation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "dxf/posix_files.h"
#include "dxf_test_support.h"

namespace tav::dxf::test {
namespace {

// ---- The reference reader

std::vector<std::string> split_lines(const std::string& s) {
    // CR and CR LF end a line; a lone LF is an ordinary byte of it. "a\r\nb\nc\r" gives "a" and
    // "b\nc". Text after the last line end counts as a line only if it has at least one byte, so a
    // final CR adds no empty line.
    std::vector<std::string> lines;
    std::string cur;
    bool open = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            lines.push_back(cur);
            cur.clear();
            open = false;
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            cur += s[i];
            open = true;
        }
    }
    if (open) lines.push_back(cur);
    return lines;
}

// Strips spaces only, so a tab or a lone LF stays and keeps a code from matching.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// "*" anywhere and "?"; the queries below use nothing else.
bool glob(const std::string& p, const std::string& s) {
    if (p.empty()) return s.empty();
    if (p[0] == '*') {
        // Tries every rest of the text, the empty one included, so "*TEXT" matches both "MTEXT"
        // and "TEXT".
        for (size_t k = 0; k <= s.size(); ++k)
            if (glob(p.substr(1), s.substr(k))) return true;
        return false;
    }
    return !s.empty() && (p[0] == '?' || p[0] == s[0]) && glob(p.substr(1), s.substr(1));
}

struct RefCell {
    std::string value;
    int32_t line = 0;  // 0: none
};
struct RefRow {
    std::string name;
    int32_t line = 0;
    std::vector<RefCell> cells;
};
// Rows gathered before a failure may remain in the result; compare looks at them only when ok is
// true.
struct RefResult {
    bool ok = false;  // false: a failure of any kind
    std::vector<RefRow> rows;
};

// Answers the three kinds of extraction from the split lines. Each public method starts again at
// the first line, so one object serves any number of queries in any order. All reading goes
// through pair(), which leaves the current code and value in code_ and value_; the search helpers
// leave the pair they stopped at there for their caller.
class Reference {
public:
    explicit Reference(const std::string& data) : lines_(split_lines(data)) {}

    RefResult extract(const std::string& section, const std::string& table, const std::string& object,
                      const std::vector<std::string>& items) {
        p_ = 0;
        RefResult r;
        if (!find("SECTION", "EOF", section)) return r;
        std::string end = "ENDSEC";
        if (!table.empty()) {
            end = "ENDTAB";
            // The search goes on from the section's name pair and stops at ENDSEC, so a table of
            // the same name in a later section is not taken.
            if (!find("TABLE", "ENDSEC", table)) return r;
        }
        return objects(object, items, end);
    }

    RefResult block(int32_t start, const std::string& object, const std::vector<std::string>& items) {
        p_ = 0;
        do {
            if (!pair()) return {};
        } while (counter() < start);
        return objects(object, items, "ENDBLK");
    }

    RefResult group(int32_t start, const std::vector<std::string>& items) {
        p_ = 0;
        RefResult r;
        do {
            // Unlike block(), this fails on a skipped pair whose code is not a number.
            if (!pair() || !number(code_)) return r;
        } while (counter() < start);
        RefRow row;
        row.cells.resize(items.size());
        bool stored = false;
        for (;;) {
            if (!pair() || !number(code_)) return r;
            // Codes are compared as numbers here, so "010" or "+10" counts as 10. objects()
            // compares the trimmed text instead, where neither would match an item "10".
            const std::string normal = std::to_string(*number(code_));
            if (normal == "0") break;
            for (size_t g = 0; g < items.size(); ++g) {
                if (items[g] != normal) continue;
                // A code that already has a value in this row starts the next one. With items 10,
                // 20 and 42, the pairs 10=1, 20=2, 10=3 give the rows (1, 2, none) and (3, none,
                // none).
                if (row.cells[g].line) {
                    r.rows.push_back(row);
                    row = RefRow();
                    row.cells.resize(items.size());
                }
                row.cells[g] = {value_, counter()};
                stored = true;
            }
        }
        // The last row is still open when the "0" pair comes. Without a stored value there is no
        // row at all, yet the extraction succeeds.
        if (stored) r.rows.push_back(row);
        r.ok = true;
        return r;
    }

private:
    bool pair() {
        // A single line left over at the end makes no pair and counts as the end of the file.
        if (p_ + 2 > lines_.size()) return false;
        code_ = lines_[p_];
        value_ = lines_[p_ + 1];
        p_ += 2;
        return true;
    }
    // The number of lines read so far, which is also the number, from 1, of the current value's
    // line; the code is on the line before.
    int32_t counter() const { return static_cast<int32_t>(p_); }
    // [-+]digits, up to 9 digits (no other form occurs in the drawings here).
    static std::optional<int32_t> number(const std::string& code) {
        std::string t = trim(code);
        if (!t.empty() && (t[0] == '-' || t[0] == '+')) t = t.substr(t[0] == '+' ? 1 : 0);
        const size_t digits = t.size() - (!t.empty() && t[0] == '-' ? 1 : 0);
        // Nine digits always fit an int32_t, so stoi cannot overflow. A lone sign leaves no digits
        // and is refused.
        if (digits == 0 || digits > 9 || t.find_first_not_of("0123456789", t.size() - digits) != std::string::npos)
            return std::nullopt;
        return std::stoi(t);
    }
    // A "0" pair named name (matched) before the "0" pair named stop; false at the end too.
    bool seek(const std::string& name, const std::string& stop, std::string& found) {
        while (pair()) {
            if (trim(code_) != "0") continue;
            // The stop name is tested before the pattern, as "*" would otherwise take ENDSEC for
            // an object.
            if (value_ == stop) return false;
            if (glob(name, value_)) {
                found = value_;
                return true;
            }
        }
        return false;
    }
    bool find(const std::string& marker, const std::string& stop, const std::string& wanted) {
        std::string found;
        while (seek(marker, stop, found)) {
            // The pair right after the marker is taken as the name, whatever its code, and its
            // value must match exactly, blanks included.
            if (!pair()) return false;
            if (value_ == wanted) return true;
        }
        return false;
    }
    RefResult objects(const std::string& object, const std::vector<std::string>& items, const std::string& end) {
        RefResult r;
        std::string current;
        // No matching object is a success with no rows, even when the file ends before the end
        // marker.
        if (!seek(object, end, current)) {
            r.ok = true;
            return r;
        }
        for (;;) {
            RefRow row{current, counter() - 1, std::vector<RefCell>(items.size())};
            const bool polyline = current == "POLYLINE";
            bool ended = false;
            for (;;) {
                if (!pair()) return r;  // the file ends inside an object
                const std::string code = trim(code_);
                // Cells are filled before the test for "0", so a column for code 0 receives the
                // name in the pair that ends the object. A repeated code overwrites its cell, and
                // items listed twice are both filled. An item with a blank, such as " 10", never
                // matches, since the code is trimmed.
                for (size_t i = 0; i < items.size(); ++i)
                    if (items[i] == code) row.cells[i] = {value_, counter()};
                if (code != "0") continue;
                if (value_ == end) {
                    ended = true;
                    break;
                }
                if (!polyline || value_ == "SEQEND") break;
            }
            r.rows.push_back(row);
            if (ended) break;
            // The pair that ended the object may itself start the next one, so it is tested before
            // anything more is read; a plain seek would skip every second of two adjacent objects.
            // SEQEND is left out, or "*" would list it as an object.
            if (!polyline && glob(object, value_)) {
                current = value_;
                continue;
            }
            // Reaching the end of the file between objects is no failure, unlike the end inside
            // one.
            if (!seek(object, end, current)) break;
        }
        r.ok = true;
        return r;
    }

    // p_ is the index of the next unread line. It moves by two, so codes are always taken from
    // even indexes.
    std::vector<std::string> lines_;
    size_t p_ = 0;
    std::string code_, value_;
};

// ---- The comparison

std::vector<std::string> split_items(const std::string& list) {
    std::vector<std::string> items;
    if (list.empty()) return items;
    size_t from = 0;
    for (;;) {
        const size_t bar = list.find('|', from);
        // For the last item bar is npos, and substr cuts the excessive length to the rest of the
        // list. An empty item between two bars is kept.
        items.push_back(list.substr(from, bar - from));
        if (bar == std::string::npos) return items;
        from = bar + 1;
    }
}

std::u16string wide(const std::string& s) { return utf8_to_u16(s); }

// The bytes a text cell came from (ByteCodec keeps every byte).
std::string bytes_of(const Value& v) { return ByteCodec().encode(v.raw_text()); }

// Compares an extract array with the reference's rows; the first difference is reported.
void compare(const std::string& what, bool objects, const RefResult& want, bool ok, const Value& got_count,
             const Value& array) {
    // An ASSERT leaves only this function, so compare_file still goes on to its next query after a
    // difference.
    ASSERT_EQ(ok, want.ok) << what;
    if (!ok) return;
    ASSERT_EQ(got_count, Value::int32(static_cast<int32_t>(want.rows.size()))) << what;
    const ValueArray& a = array.raw_array();
    // Row 0 holds no extracted data; the data rows run from 1 to the count, hence r + 1 below.
    ASSERT_EQ(a.bounds[1].upper(), static_cast<int32_t>(want.rows.size())) << what;
    for (size_t r = 0; r < want.rows.size(); ++r) {
        const RefRow& row = want.rows[r];
        const int32_t j = static_cast<int32_t>(r + 1);
        const int32_t n = static_cast<int32_t>(row.cells.size());
        const std::string at = what + ", row " + std::to_string(j);
        // With three items the columns are -3 to 4: the name in 0, values in 1 to 3, their lines
        // in -1 to -3 and the object's line in 4. The reference's group rows have neither name nor
        // object line, so those columns are not compared for them.
        if (objects) {
            ASSERT_EQ(bytes_of(cell(array, 0, j)), row.name) << at;
            ASSERT_EQ(cell(array, n + 1, j), Value::int32(row.line)) << at;
        }
        for (int32_t i = 1; i <= n; ++i) {
            const RefCell& c = row.cells[static_cast<size_t>(i - 1)];
            if (c.line == 0) {
                ASSERT_TRUE(cell(array, i, j).is_empty()) << at << ", column " << i;
                ASSERT_TRUE(cell(array, -i, j).is_empty()) << at << ", column " << -i;
            } else {
                ASSERT_TRUE(cell(array, i, j).is_text()) << at << ", column " << i;
                ASSERT_EQ(bytes_of(cell(array, i, j)), c.value) << at << ", column " << i;
                ASSERT_EQ(cell(array, -i, j), Value::int32(c.line)) << at << ", column " << -i;
            }
        }
    }
}

// An empty table means that the whole section is searched; groups holds the codes joined by "|".
struct Query {
    const char* section;
    const char* table;
    const char* object;
    const char* groups;
};

// Besides ordinary queries, the list covers a column for code 0, no columns at all, repeated
// columns and a code with a blank.
const Query kQueries[] = {
    {"ENTITIES", "", "*", "8|10|20|11|21|1|62|40|70"},
    {"ENTITIES", "", "LINE", "8|10|20|11|21"},
    {"ENTITIES", "", "*TEXT", "1|7|8|40|50|0"},
    {"ENTITIES", "", "POLYLINE", "8|10|20|70"},
    {"ENTITIES", "", "VERTEX", "10|20|42"},
    {"ENTITIES", "", "INSERT", "2|8|10|20|66"},
    {"TABLES", "LAYER", "*", "2|62|6|70"},
    {"TABLES", "LTYPE", "*", "2|3"},
    {"BLOCKS", "", "BLOCK", "2|8|10"},
    {"BLOCKS", "", "*", "0|8|10|2"},
    {"HEADER", "", "*", "9|1|70"},
    {"OBJECTS", "", "*", "5|330|100"},
    {"ENTITIES", "", "*", ""},
    {"ENTITIES", "", "*", "10|10| 10|100"},
};

// Every query, then group and block extractions from lines spread over the file.
void compare_file(Fixture& f, const std::string& name, const std::string& data) {
    f.put(u"d.dxf", data);
    Reference ref(data);
    // A result that is not ok and a ScriptError both count as failure, matching the reference's
    // single flag. Any other exception passes through and fails the test.
    auto run = [&](auto&& call, RefArg& count, RefArg& array) {
        try {
            return call(count, array).ok();
        } catch (const ScriptError&) {
            return false;
        }
    };
    for (const Query& q : kQueries) {
        RefArg count, array;
        const bool ok = run([&](RefArg& c, RefArg& a) {
            return dxf_extract(f.ctx, c, a, wide(q.section), wide(q.table), wide(q.object), wide(q.groups), u"d.dxf");
        }, count, array);
        // A missing section or table is a failure of its own in the library, none in the reference.
        compare(name + ": " + q.section + " " + q.table + " " + q.object + " " + q.groups, true,
                ref.extract(q.section, q.table, q.object, split_items(q.groups)), ok, count.current(),
                array.current());
    }
    const int32_t lines = static_cast<int32_t>(split_lines(data).size());
    for (int32_t k = 0; k < 40; ++k) {
        // Starts at -1 and spreads over the file. With 94 lines, k = 1 gives 1, k = 20 gives 46
        // and k = 39 gives 90, so both code and value lines occur as starting points.
        const int32_t start = lines * k / 40 - 1;
        RefArg count, array;
        bool ok = run([&](RefArg& c, RefArg& a) { return dxf_extract_group(f.ctx, c, a, start, u"10|20|42", u"d.dxf"); },
                      count, array);
        compare(name + ": group from " + std::to_string(start), false, ref.group(start, {"10", "20", "42"}), ok,
                count.current(), array.current());
        RefArg bcount, barray;
        ok = run([&](RefArg& c, RefArg& a) { return dxf_extract_block(f.ctx, c, a, start, u"*", u"8|10|20", u"d.dxf"); },
                 bcount, barray);
        compare(name + ": block from " + std::to_string(start), true, ref.block(start, "*", {"8", "10", "20"}), ok,
                bcount.current(), barray.current());
    }
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A drawing of n objects with varied line ends, code blanks, long lines and polylines.
std::string generated_drawing(uint32_t seed, int n) {
    uint32_t s = seed;
    auto rnd = [&](uint32_t m) {
        // The low bits of this kind of generator repeat after short periods, so they are dropped
        // before the remainder is taken.
        s = s * 1103515245u + 12345u;
        return (s >> 8) % m;
    };
    std::string out;
    auto line = [&](const std::string& text) {
        // Three in four lines end in CR LF, the others in CR alone.
        static const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\r"};
        out += text;
        out += ends[rnd(4)];
    };
    auto code = [&](int c) {
        std::string t = std::to_string(c);
        switch (rnd(5)) {
        case 0: t = "  " + t; break;
        case 1: t = " " + t + " "; break;
        case 2: t = std::string(rnd(40), ' ') + t + std::string(rnd(3), ' '); break;
        default: break;
        }
        line(t);
    };
    auto pair = [&](int c, const std::string& v) {
        code(c);
        line(v);
    };
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    for (int k = 0; k < n; ++k) {
        static const char* const kinds[] = {"LINE", "TEXT", "MTEXT", "POLYLINE", "INSERT", "CIRCLE"};
        const std::string kind = kinds[rnd(6)];
        pair(0, kind);
        // About a third of the layer names have bytes above 0x7F and a lone LF, which must stay
        // inside the value and not end the line.
        pair(8, rnd(3) ? "L" + std::to_string(rnd(9)) : std::string("\x95\x5c\x8e\xa6 lf\nin"));
        const int groups = static_cast<int>(rnd(8));
        for (int g = 0; g < groups; ++g) {
            static const int codes[] = {10, 20, 11, 21, 1, 40, 62, 70, 42, 7};
            std::string v = std::to_string(rnd(100000)) + "." + std::to_string(rnd(1000));
            if (rnd(50) == 0) v = std::string(1000 + rnd(3000), 'x');  // longer than the test buffer
            if (rnd(20) == 0) v = " " + v + " ";
            pair(codes[rnd(10)], v);
        }
        if (kind == "POLYLINE") {
            for (int v = static_cast<int>(rnd(5)); v > 0; --v) {
                pair(0, "VERTEX");
                pair(10, std::to_string(rnd(100)));
                pair(20, std::to_string(rnd(100)));
            }
            pair(0, "SEQEND");
            // This group follows SEQEND and so belongs to no row; a reader that runs past the end
            // of the polyline would put it in the layer cell.
            pair(8, "L");
        }
    }
    pair(0, "ENDSEC");
    // Without EOF the file simply stops after ENDSEC, which must not change the objects found.
    if (rnd(2)) pair(0, "EOF");
    return out;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

TEST(ScannerAgainstReference, PublicDrawings) {
    const std::string dir = TAV_DXF_FIXTURES;
    ASSERT_TRUE(exists(dir)) << "no fixtures at " << dir;
    for (const char* file : {"ezdxf__images.dxf", "ezdxf__POLI-ALL210_12.DXF", "ezdxf__small_r13.dxf",
                             "ezdxf__uncommon.dxf", "ezdxf__ASCII_R12.dxf", "ezdxf__recover01.dxf",
                             "generated/small_cp932.dxf", "generated/small_cp932_cr.dxf",
                             "generated/small_cp932_lf.dxf"}) {
        const std::string data = read_file(dir + "/" + file);
        // read_file gives an empty text for a file it cannot open, and an empty drawing would
        // compare as equal without testing anything.
        ASSERT_FALSE(data.empty()) << file;
        // LF files are one line as they are; with CR LF they are read pair by pair.
        std::string crlf;
        for (char c : data) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        for (const bool avx2 : scan_forms()) {
            const ScanForm form(avx2);
            Fixture f;
            compare_file(f, file, data);
            // A drawing with no LF comes out unchanged, and a second pass would only repeat the
            // first.
            if (crlf != data) compare_file(f, std::string(file) + " (CR LF)", crlf);
        }
    }
}

TEST(ScannerAgainstReference, DrawingsMadeByEzdxf) {
    const std::string dir = std::string(TAV_DXF_WORK) + "/reference";
    ::mkdir(TAV_DXF_WORK, 0777);
    ::mkdir(dir.c_str(), 0777);
    // The script's output goes to a log so that a failed run can show it in the assertion message.
    const std::string make = std::string(TAV_PYTHON) + " " + TAV_DXF_SCRIPT + " make " + dir + " > " + dir + "/make.log 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << read_file(dir + "/make.log");
    for (const char* file : {"r12.dxf", "r2000.dxf"}) {
        Fixture f;
        f.ctx.read_buffer = 4096;
        compare_file(f, file, read_file(dir + "/" + file));
    }
}

TEST(ScannerAgainstReference, GeneratedDrawingsWithSmallReads) {
    for (const bool avx2 : scan_forms()) {
        const ScanForm form(avx2);
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            Fixture f;
            // Pieces grow from 38 bytes for seed 1 to 445 for seed 12.
            f.files.read_piece = 1 + seed * 37 % 700;  // lines cut at every place by the reads
            // Buffers run from 117 to 700 bytes, while the long values made by generated_drawing
            // have at least 1000, so such a line never fits in one buffer.
            f.ctx.read_buffer = 64 + seed * 53 % 900;  // and lines longer than the buffer
            compare_file(f, "generated " + std::to_string(seed),
                         generated_drawing(seed, 60 + 20 * static_cast<int>(seed)));
        }
    }
}

}  // namespace
}  // namespace tav::dxf::test
