// Drawings the library did not write: public drawings, and drawings made by ezdxf at test
// time; what the extractions return is compared with what ezdxf reads from the same file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "dxf/posix_files.h"
#include "dxf_test_support.h"

namespace tav::dxf::test {
namespace {

// Reads the same drawing twice, once through the library's extractions and once through ezdxf run
// as a Python process, and demands equal rows. The process writes tab-separated text that dump()
// parses, Files runs the extractions on the real file, and compare_with_ezdxf() turns both sides
// into Row lists. Further tests have ezdxf read back what dxf_update wrote, or check line ends, a
// malformed drawing and file creation. Generated files share the folder kWork, which have_ezdxf()
// makes before python() needs it for its log.
const std::string kPython = TAV_PYTHON;
const std::string kScript = TAV_DXF_SCRIPT;
const std::string kFixtures = TAV_DXF_FIXTURES;
const std::string kWork = TAV_DXF_WORK;

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Binary mode keeps CR and LF byte for byte. An unreadable file records a failure but does not end
// the test; the caller goes on with an empty string.
std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) ADD_FAILURE() << "cannot read " << path;
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary);
    f << data;
}

// Each run overwrites python.log, so a failure message has to read it before the next run. The
// command passes through the shell unquoted: paths in args must hold no blanks or shell
// characters.
bool python(const std::string& args) {
    const std::string cmd = kPython + " " + kScript + " " + args + " > " + kWork + "/python.log 2>&1";
    return std::system(cmd.c_str()) == 0;
}

bool have_ezdxf() {
    // Probed once per process and remembered. mkdir comes first and its result is ignored, since
    // the folder may be there from an earlier run.
    static const bool ok = [] {
        ::mkdir(kWork.c_str(), 0777);
        return exists(kPython) && std::system((kPython + " -c 'import ezdxf' 2>/dev/null").c_str()) == 0;
    }();
    return ok;
}

std::string bytes_of_hex(const std::string& hex) {
    std::string out;
    // Two digits make one byte: "8abf" gives 0x8A 0xBF. The loop's bound drops a single digit left
    // at the end.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Every LF gets a CR, even one that already follows a CR, so the input must use bare LF.
// "0\nEOF\n" grows from 6 bytes to 8.
std::string lf_to_crlf(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// What ezdxf read: the lines of the dump, split at tabs.
struct Dump {
    std::vector<std::vector<std::string>> items;
    std::map<std::string, int> counts;

    // The kind is cut off, so index 0 of a returned row is the field after it. The order of the
    // dump is kept, which the ordered comparisons rely on.
    std::vector<std::vector<std::string>> of(const std::string& kind) const {
        std::vector<std::vector<std::string>> out;
        for (const auto& fields : items)
            if (fields[0] == kind) out.emplace_back(fields.begin() + 1, fields.end());
        return out;
    }
};

// The output is named after the last part of the path, so a second dump of the same drawing
// replaces the first. That does no harm, as the text is parsed into memory before the function
// returns.
Dump dump(const std::string& path, bool recover = false) {
    // The dump goes to the work folder, never beside the drawing.
    const std::string out = kWork + "/" + path.substr(path.find_last_of('/') + 1) + ".ezdxf.txt";
    EXPECT_TRUE(python("dump " + path + " " + out + (recover ? " --recover" : ""))) << read_file(kWork + "/python.log");
    Dump d;
    std::istringstream in(read_file(out));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        std::string field;
        while (std::getline(f, field, '\t')) fields.push_back(field);
        // A blank line yields no fields and must be skipped before fields[0] is read.
        if (fields.empty()) continue;
        if (fields[0] == "count") d.counts[fields[1]] = std::stoi(fields[2]);
        d.items.push_back(fields);
    }
    return d;
}

// Extractions over real files with the byte-preserving test codec.
struct Files {
    // ctx is built from the three members before it, so they have to stay declared ahead of it.
    ByteCodec codec;
    PosixFileSystem files;
    LocalFileNumbers numbers;
    DxfContext ctx{codec, files, numbers, utf8_to_u16(kWork + "/")};

    Value extract(const std::string& path, const char16_t* section, const char16_t* table, const char16_t* object,
                  const char16_t* groups) {
        RefArg count, array;
        const DxfResult r = dxf_extract(ctx, count, array, section, table, object, groups, utf8_to_u16(path));
        EXPECT_TRUE(r.ok()) << u16_to_utf8(r.detail);
        return array.current();
    }
    // The start is a line number counted from 1, as the last column of an extract row gives it.
    Value group(const std::string& path, int32_t start, const char16_t* groups) {
        RefArg count, array;
        EXPECT_TRUE(dxf_extract_group(ctx, count, array, start, groups, utf8_to_u16(path)).ok());
        return array.current();
    }
    // With an empty group list a row holds just the entity's name in column 0 and its line in
    // column 1.
    Value block(const std::string& path, int32_t start) {
        RefArg count, array;
        EXPECT_TRUE(dxf_extract_block(ctx, count, array, start, u"*", u"", utf8_to_u16(path)).ok());
        return array.current();
    }
};

// Row 0 is the header, so the upper bound is also the number of data rows; 0 means nothing
// matched.
int32_t rows(const Value& a) { return a.raw_array().bounds[1].upper(); }
// Encodes back to the drawing's own bytes, because the dump carries names as hex of bytes. An
// absent group and an empty text both come out as an empty string.
std::string text(const Value& a, int32_t i, int32_t r) {
    const Value& v = cell(a, i, r);
    return v.is_text() ? ByteCodec().encode(v.raw_text()) : std::string();
}
double number(const Value& a, int32_t i, int32_t r) { return std::strtod(text(a, i, r).c_str(), nullptr); }
// For n groups the object's line lies in column n + 1: with the single group 8 it is column 2.
int32_t line(const Value& a, int32_t i, int32_t r) { return static_cast<int32_t>(cell(a, i, r).raw_int()); }

// One entity as compared: a text (layer or name) and numbers.
struct Row {
    std::string name;
    std::vector<double> numbers;
    bool operator<(const Row& o) const { return std::tie(name, numbers) < std::tie(o.name, o.numbers); }
    // Numbers must be equal exactly, without a tolerance, and the lists must have the same length.
    bool operator==(const Row& o) const { return name == o.name && numbers == o.numbers; }
};

// Used by the test framework when a comparison fails. The name appears only as its length, since
// its bytes need not be valid UTF-8.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    os << "[" << r.name.size() << " bytes";
    for (double d : r.numbers) os << " " << d;
    return os << "]";
}

// Rows of an extract array: column 1 as text, the others as numbers.
std::vector<Row> rows_of_array(const Value& a, int32_t n) {
    std::vector<Row> out;
    for (int32_t r = 1; r <= rows(a); ++r) {
        Row row{text(a, 1, r), {}};
        for (int32_t i = 2; i <= n; ++i) row.numbers.push_back(number(a, i, r));
        out.push_back(row);
    }
    return out;
}

// Rows of a dump: the first field as hex text, the others as numbers (skip fields left out).
std::vector<Row> rows_of_dump(const Dump& d, const std::string& kind, size_t skip = 0) {
    std::vector<Row> out;
    for (const auto& f : d.of(kind)) {
        Row row{bytes_of_hex(f[0]), {}};
        // With skip 1, as for "poly", field 1 is passed over and the numbers start at field 2.
        for (size_t i = 1 + skip; i < f.size(); ++i) row.numbers.push_back(std::stod(f[i]));
        out.push_back(row);
    }
    return out;
}

// A POLYLINE counts once and its vertices not at all, because a matched polyline takes them into
// its own row.
std::map<std::string, int> entity_counts(Files& fs, const std::string& path) {
    const Value a = fs.extract(path, u"ENTITIES", u"", u"*", u"");
    std::map<std::string, int> counts;
    for (int32_t r = 1; r <= rows(a); ++r) ++counts[text(a, 0, r)];
    return counts;
}

// Everything compared for one drawing; in file order when `ordered`.
void compare_with_ezdxf(Files& fs, const std::string& path, const Dump& d, bool ordered, bool strings) {
    // Both lists are taken by value, so clearing and sorting leave the caller's rows alone. Names
    // must be cleared before the sort: otherwise names that differ between the two sides would put
    // equal numbers into different orders.
    auto same = [&](std::vector<Row> got, std::vector<Row> want, const char* what) {
        if (!strings) {
            for (Row& r : got) r.name.clear();
            for (Row& r : want) r.name.clear();
        }
        if (!ordered) {
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
        }
        EXPECT_EQ(got, want) << path << ": " << what;
    };
    EXPECT_EQ(entity_counts(fs, path), d.counts) << path;
    same(rows_of_array(fs.extract(path, u"ENTITIES", u"", u"LINE", u"8|10|20|11|21"), 5), rows_of_dump(d, "line"),
         "lines");
    same(rows_of_array(fs.extract(path, u"ENTITIES", u"", u"CIRCLE", u"8|10|20|40"), 4), rows_of_dump(d, "circle"),
         "circles");
    // ezdxf adds the layers "0" and "Defpoints" when a drawing lacks them.
    std::vector<Row> layers = rows_of_array(fs.extract(path, u"TABLES", u"LAYER", u"LAYER", u"2|62"), 2);
    std::vector<Row> want_layers;
    for (const Row& w : rows_of_dump(d, "layer")) {
        // These two are expected only if the extraction found them. A file without "Defpoints"
        // loses that row from the wanted list; a file that has it still gets its colour compared.
        const bool added = w.name == "0" || w.name == "Defpoints";
        if (!added || std::find_if(layers.begin(), layers.end(), [&](const Row& g) { return g.name == w.name; }) !=
                          layers.end())
            want_layers.push_back(w);
    }
    same(layers, want_layers, "layers");
    // A polyline's row holds the values of its last vertex.
    same(rows_of_array(fs.extract(path, u"ENTITIES", u"", u"POLYLINE", u"8|10|20"), 3), rows_of_dump(d, "poly", 1),
         "polylines");
    if (strings) {
        const Value texts = fs.extract(path, u"ENTITIES", u"", u"TEXT", u"8|1");
        std::vector<std::string> got, want;
        for (int32_t r = 1; r <= rows(texts); ++r) got.push_back(text(texts, 1, r) + "|" + text(texts, 2, r));
        // Field 0 is the layer and field 2 the text, both in hex. Field 1 between them is the
        // colour, which the update test checks.
        for (const auto& f : d.of("text")) want.push_back(bytes_of_hex(f[0]) + "|" + bytes_of_hex(f[2]));
        if (!ordered) {
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
        }
        EXPECT_EQ(got, want) << path << ": texts";
    }
    // Vertices of lightweight polylines, one group row each.
    const Value lw = fs.extract(path, u"ENTITIES", u"", u"LWPOLYLINE", u"8");
    std::vector<Row> got;
    for (int32_t r = 1; r <= rows(lw); ++r) {
        const Value g = fs.group(path, line(lw, 2, r), u"10|20");
        // The first number is the vertex count, then x and y of each vertex: (1, 2), (3, 4), (5,
        // 6) become 3 1 2 3 4 5 6. The update test edits this list by index.
        Row row{text(lw, 1, r), {static_cast<double>(rows(g))}};
        for (int32_t v = 1; v <= rows(g); ++v) {
            row.numbers.push_back(number(g, 1, v));
            row.numbers.push_back(number(g, 2, v));
        }
        got.push_back(row);
    }
    same(got, rows_of_dump(d, "lwpoly"), "lightweight polylines");
    // Entities of each block that is no layout, through the block's BLOCK line.
    std::map<std::string, std::vector<std::string>> want_blocks;
    for (const auto& f : d.of("block")) want_blocks[bytes_of_hex(f[0])] = {f.begin() + 1, f.end()};
    const Value blocks = fs.extract(path, u"BLOCKS", u"", u"BLOCK", u"2");
    std::map<std::string, std::vector<std::string>> got_blocks;
    for (auto it = want_blocks.begin(); it != want_blocks.end();) {
        // ezdxf makes the blocks of dimension arrows that a drawing lacks.
        bool in_file = false;
        for (int32_t r = 1; r <= rows(blocks); ++r) in_file = in_file || text(blocks, 1, r) == it->first;
        // erase() invalidates the iterator it is given and returns the next one, so the loop
        // header must not advance by itself.
        it = in_file ? std::next(it) : want_blocks.erase(it);
    }
    for (int32_t r = 1; r <= rows(blocks); ++r) {
        // Blocks that the dump does not list, such as layouts, are passed over and do not count as
        // a difference.
        if (!want_blocks.count(text(blocks, 1, r))) continue;
        const Value b = fs.block(path, line(blocks, 2, r));
        // The lookup creates the entry even when the block has no entities, so an empty block
        // still equals the empty list wanted for it.
        std::vector<std::string>& names = got_blocks[text(blocks, 1, r)];
        for (int32_t e = 1; e <= rows(b); ++e) names.push_back(text(b, 0, e));
    }
    if (strings) {
        EXPECT_EQ(got_blocks, want_blocks) << path << ": blocks";
    }
}

class Drawings : public ::testing::Test {
protected:
    // The order matters: have_ezdxf() makes the work folder, and only then can python() write its
    // log there. A fatal failure here keeps the test body from running.
    void SetUp() override {
        // scripts/setup.sh installs it; without it these comparisons cannot run, which is a failure.
        ASSERT_TRUE(have_ezdxf()) << "no python3 with ezdxf at " << kPython;
        ASSERT_TRUE(exists(kFixtures)) << "no fixtures at " << kFixtures;
        // The drawings are made once per process. A failed attempt is remembered too and fails
        // each later test of this fixture.
        static const bool made = python("make " + kWork);
        ASSERT_TRUE(made) << read_file(kWork + "/python.log");
    }
    Files fs;
};

TEST_F(Drawings, MadeByEzdxfReadTheSame) {
    for (const char* name : {"r12.dxf", "r2000.dxf"}) {
        const std::string path = kWork + "/" + name;
        const Dump d = dump(path);
        // Without this check two empty lists would compare as equal and prove nothing. "lwpoly" is
        // left out because R12 has no such entity.
        for (const char* kind : {"layer", "line", "circle", "text", "poly", "block"})
            EXPECT_FALSE(d.of(kind).empty()) << name << " has no " << kind;
        compare_with_ezdxf(fs, path, d, true, true);
    }
}

struct PublicDrawing {
    const char* file;
    bool lf;       // LF line ends: read as one line, compared after turning them into CR LF
    bool recover;  // ezdxf reads it only through its recovery
    bool strings;  // texts compare (no escapes that ezdxf decodes)
};

TEST_F(Drawings, PublicDrawingsReadTheSame) {
    const PublicDrawing drawings[] = {
        {"ezdxf__images.dxf", false, false, true},
        {"ezdxf__POLI-ALL210_12.DXF", true, false, true},
        {"ezdxf__small_r13.dxf", true, false, true},
        {"ezdxf__uncommon.dxf", true, false, true},
        {"ezdxf__ASCII_R12.dxf", true, true, false},
        {"generated/small_cp932.dxf", false, false, true},
    };
    for (const PublicDrawing& p : drawings) {
        const std::string original = kFixtures + "/" + p.file;
        ASSERT_TRUE(exists(original)) << "missing fixture " << original;
        std::string path = original;
        if (p.lf) {
            // As found: one line, so the section search reads past the end of the file.
            RefArg count, array;
            // The failure line is reached only when nothing is thrown; the expected way out is
            // error 62.
            try {
                dxf_extract(fs.ctx, count, array, u"ENTITIES", u"", u"*", u"8", utf8_to_u16(original));
                ADD_FAILURE() << p.file << ": an LF file is one line";
            } catch (const ScriptError& e) {
                EXPECT_EQ(e.number(), 62) << p.file;
            }
            // For a name without a folder find_last_of gives npos, and npos + 1 wraps to 0, so the
            // whole name is kept. The fixture itself is never written to.
            path = kWork + "/crlf-" + std::string(p.file).substr(std::string(p.file).find_last_of('/') + 1);
            write_file(path, lf_to_crlf(read_file(original)));
        }
        // The library and ezdxf both read the converted copy. File order is not demanded here, so
        // the rows are sorted before they are compared.
        compare_with_ezdxf(fs, path, dump(path, p.recover), false, p.strings);
    }
}

TEST_F(Drawings, LoneCrAndCrLfGiveTheSameArrays) {
    const std::string crlf = kFixtures + "/generated/small_cp932.dxf";
    const std::string cr = kFixtures + "/generated/small_cp932_cr.dxf";
    const struct {
        const char16_t* section;
        const char16_t* table;
        const char16_t* object;
        const char16_t* groups;
    } queries[] = {
        {u"ENTITIES", u"", u"*", u"8|10|20|1"},
        {u"TABLES", u"LAYER", u"*", u"2|62|70"},
        {u"BLOCKS", u"", u"*", u"2|8"},
        {u"BLOCKS", u"", u"BLOCK", u"2|10"},
    };
    for (const auto& q : queries) {
        const Value a = fs.extract(crlf, q.section, q.table, q.object, q.groups);
        const Value b = fs.extract(cr, q.section, q.table, q.object, q.groups);
        // The rows include line numbers, so this also shows that CR LF and a lone CR each count as
        // one line end.
        EXPECT_EQ(rows_of(a), rows_of(b));
        EXPECT_GT(rows(a), 0);
    }
}

// A drawing that breaks the rules: every extraction ends in a result of its own, and an
// update without rows gives the file back with CR LF.
TEST_F(Drawings, MalformedDrawing) {
    const std::string path = kWork + "/crlf-recover01.dxf";
    const std::string source = lf_to_crlf(read_file(kFixtures + "/ezdxf__recover01.dxf"));
    write_file(path, source);
    // A failure code and a thrown error are both accepted here. What must hold in every case is
    // that the count has been set to a number.
    for (const char16_t* section : {u"HEADER", u"TABLES", u"BLOCKS", u"ENTITIES", u"OBJECTS"}) {
        RefArg count, array;
        try {
            dxf_extract(fs.ctx, count, array, section, u"", u"*", u"8|10|20", utf8_to_u16(path));
        } catch (const ScriptError&) {
        }
        EXPECT_TRUE(count.current().kind() == Value::Kind::Int32) << u16_to_utf8(section);
    }
    // The first ENTITIES section holds 63 texts; the lines lie in sections after it.
    EXPECT_EQ(rows(fs.extract(path, u"ENTITIES", u"", u"TEXT", u"8")), 63);
    EXPECT_EQ(rows(fs.extract(path, u"ENTITIES", u"", u"LINE", u"8")), 0);
    // The shape of an extract with one group and no data: columns -1 to 2 and row 0 alone, with
    // the mark of an object extraction at (0, 0).
    Value no_rows = Value::matrix(-1, 2, 0, 0);
    ValueArray& h = no_rows.mutable_array();
    h.items[h.offset(0, 0)] = Value::text(u"DxfExtract");
    ASSERT_TRUE(dxf_update(fs.ctx, no_rows, utf8_to_u16(path)));
    EXPECT_EQ(read_file(path), source);
}

// Changes written by DxfUpdate, read back by ezdxf.
TEST_F(Drawings, UpdatesReadBackByEzdxf) {
    for (const char* name : {"r12.dxf", "r2000.dxf"}) {
        // Works on a copy, so the drawings that other tests read stay as they were made.
        const std::string path = kWork + "/updated-" + name;
        write_file(path, read_file(kWork + "/" + name));
        const Dump before = dump(path);

        // Object update: layers of the lines, one coordinate, a removed circle, an added colour.
        Value lines = fs.extract(path, u"ENTITIES", u"", u"*", u"8|10|62");
        // The wanted rows start as what ezdxf read before the update and are changed in step with
        // the array, by the same running index.
        std::vector<Row> want_lines = rows_of_dump(before, "line");
        std::vector<Row> want_circles = rows_of_dump(before, "circle");
        int line_no = 0, circle_no = 0, poly_no = 0;
        for (int32_t r = 1; r <= rows(lines); ++r) {
            ValueArray& a = lines.mutable_array();
            const std::string kind = text(lines, 0, r);
            if (kind == "LINE") {
                if (line_no % 2 == 0) {
                    a.items[a.offset(1, r)] = Value::text(u"WALL");
                    want_lines[line_no].name = "WALL";
                }
                if (line_no == 0) {
                    a.items[a.offset(2, r)] = Value::real(123.5);
                    want_lines[0].numbers[0] = 123.5;
                }
                ++line_no;
            } else if (kind == "CIRCLE") {
                // An empty name in column 0 removes the object. This hits the second circle, the
                // one erased from want_circles below.
                if (circle_no == 1) a.items[a.offset(0, r)] = Value::text(u"");
                ++circle_no;
            } else if (kind == "TEXT") {
                a.items[a.offset(3, r)] = Value::int32(3);
                // With three groups, column -3 holds the line of the third one, 62. The value -1
                // there marks a pair to be added instead of one to be replaced.
                a.items[a.offset(-3, r)] = Value::int32(-1);
            } else if (kind == "POLYLINE" && poly_no++ == 0) {
                a.items[a.offset(0, r)] = Value::text(u"");
            }
        }
        want_circles.erase(want_circles.begin() + 1);
        ASSERT_TRUE(dxf_update(fs.ctx, lines, utf8_to_u16(path))) << name;
        const Dump after = dump(path);
        EXPECT_EQ(rows_of_dump(after, "line"), want_lines) << name;
        EXPECT_EQ(rows_of_dump(after, "circle"), want_circles) << name;
        for (const auto& t : after.of("text")) EXPECT_EQ(t[1], "3") << name;
        EXPECT_EQ(after.of("poly").size(), before.of("poly").size() - 1) << name << ": a polyline with its vertices";
        EXPECT_EQ(after.counts.at("TEXT"), before.counts.at("TEXT")) << name;

        // Group update: one vertex moved, one removed.
        const Value lw = fs.extract(path, u"ENTITIES", u"", u"LWPOLYLINE", u"8");
        // A drawing without lightweight polylines ends its round here.
        if (rows(lw) == 0) continue;
        // Lines are extracted anew after the first update, because the removed and added pairs
        // have shifted the line numbers.
        Value g = fs.group(path, line(lw, 2, 1), u"10|20");
        ValueArray& ga = g.mutable_array();
        ga.items[ga.offset(1, 2)] = Value::text(u"777.25");
        ga.items[ga.offset(0, 3)] = Value::text(u"");
        ASSERT_TRUE(dxf_update(fs.ctx, g, utf8_to_u16(path))) << name;
        std::vector<Row> want_lw = rows_of_dump(after, "lwpoly");
        std::vector<double>& v = want_lw[0].numbers;
        // The list is the count followed by x and y pairs, so index 3 is x of vertex 2, and
        // indices 5 and 6 are vertex 3. Changing index 3 before the erase keeps the positions
        // simple. The polyline needs at least three vertices.
        v[0] -= 1;
        v[1 + 2] = 777.25;
        v.erase(v.begin() + 5, v.begin() + 7);
        EXPECT_EQ(rows_of_dump(dump(path), "lwpoly"), want_lw) << name;
    }
}

}  // namespace
}  // namespace tav::dxf::test

namespace tav::dxf::test {
namespace {

// The work file on a real file system: a longer file left from before holds the new data
// alone afterwards, closed or abandoned half-way; a file that did not exist is made.
TEST(PosixFiles, CreateLeavesOnlyTheNewDataInAFileThatWasLonger) {
    ::mkdir(kWork.c_str(), 0777);
    const std::string path = kWork + "/create-over.tmp";
    PosixFileSystem files;
    for (const bool close : {true, false}) {
        // Refilled in each round, so the second one does not start from the short file that the
        // first one left.
        write_file(path, std::string(300000, 'x'));
        {
            // The stream must be destroyed before the file is read, hence the inner block; in the
            // abandoned round its destructor is all that ends the writing.
            auto out = files.create(utf8_to_u16(path));
            out->write("0\r\nEOF\r\n", 8);
            if (close) out->close(false);
        }
        EXPECT_EQ(read_file(path), "0\r\nEOF\r\n") << (close ? "closed" : "abandoned");
    }
    std::remove(path.c_str());
    {
        auto out = files.create(utf8_to_u16(path));
        out->write("abc", 3);
        out->close(true);
    }
    EXPECT_EQ(read_file(path), "abc");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace tav::dxf::test
