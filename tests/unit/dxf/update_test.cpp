// DxfUpdate: the object update, the group update, and the safe replacement of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dxf_test_support.h"

namespace tav::dxf::test {
namespace {

const std::u16string kFile = u"d.dxf";
// The work file lies in the directory the context is given, not beside the drawing. It stays after
// an update with the same content as the drawing.
const std::u16string kWork = u"T\\Tavolin.tmp";

Value extract(Fixture& f, const char16_t* section, const char16_t* table, const char16_t* object,
              const char16_t* groups) {
    RefArg count, array;
    const DxfResult r = dxf_extract(f.ctx, count, array, section, table, object, groups, kFile);
    EXPECT_TRUE(r.ok());
    return array.current();
}

Value extract_group(Fixture& f, int32_t start, const char16_t* groups) {
    RefArg count, array;
    EXPECT_TRUE(dxf_extract_group(f.ctx, count, array, start, groups, kFile).ok());
    return array.current();
}

// Columns may be negative, so offset() turns column and row into the index. Column i is a value,
// -i its line number, 0 the name or marker; in object arrays the column after the last value has
// the object's line.
Value at(const Value& array, int32_t i, int32_t row) {
    const ValueArray& a = array.raw_array();
    return a.items[a.offset(i, row)];
}

void set(Value& array, int32_t i, int32_t row, Value v) {
    ValueArray& a = array.mutable_array();
    a.items[a.offset(i, row)] = std::move(v);
}

// Pair numbers count from 1, as in kDrawing's comments.
Pairs with_value(Pairs p, size_t pair, std::string value) {
    p[pair - 1].second = std::move(value);
    return p;
}
Pairs without(Pairs p, size_t first, size_t last) {
    // Both ends are included: first 29 and last 32 remove four pairs, the indexes 28 to 31.
    p.erase(p.begin() + static_cast<long>(first - 1), p.begin() + static_cast<long>(last));
    return p;
}
Pairs with_inserted(Pairs p, size_t after, const Pairs& add) {
    // The new pairs come directly behind pair number after, so 29 makes the first of them pair 30.
    p.insert(p.begin() + static_cast<long>(after), add.begin(), add.end());
    return p;
}

int error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const ScriptError& e) {
        return e.number();
    }
    // 0 stands for no error, so an update that should fail but succeeds shows up as 0 against the
    // expected number. Exceptions other than ScriptError pass through.
    return 0;
}

struct ObjectCase {
    const char* name;
    const char16_t* object;
    const char16_t* groups;
    // Changes the extracted array as a script would, before it is handed to the update.
    std::function<void(Value&)> change;
    Pairs expected;
};

TEST(DxfUpdate, ObjectUpdateChangesExactlyTheDesignatedLines) {
    // In these cases the first LINE has its name in pair 21 and its codes 8, 10 and 20 in pairs 22
    // to 24; the second LINE starts at pair 29. That is why an added pair of row 2 is expected
    // behind pair 29. A replaced number is written as "0.5" or "-3", but an added one with the
    // blanks of its print form, " 9.5 ", and a code that is still text stays "8".
    const ObjectCase cases[] = {
        {"one value", u"LINE", u"8|10|20", [](Value& a) { set(a, 1, 1, Value::text(u"NEW")); },
         with_value(kDrawing, 22, "NEW")},
        {"nothing changed", u"LINE", u"8|10|20", [](Value&) {}, kDrawing},
        {"numbers take their text form", u"LINE", u"8|10|20",
         [](Value& a) {
             set(a, 2, 1, Value::real(0.5));
             set(a, 3, 1, Value::int32(-3));
             set(a, 1, 2, Value::boolean(true));
         },
         with_value(with_value(with_value(kDrawing, 23, "0.5"), 24, "-3"), 30, "True")},
        {"a negative line cell adds the pair after the name line; a positive one in another row replaces",
         u"LINE", u"8|10|20",
         [](Value& a) {
             set(a, 3, 2, Value::text(u"9.5"));
             set(a, -3, 2, Value::int32(-1));
             set(a, 3, 1, Value::text(u"3.5"));
         },
         with_inserted(with_value(kDrawing, 24, "3.5"), 29, {{"20", "9.5"}})},
        {"added pairs are written in their print form, in column order", u"LINE", u"8|10|20",
         [](Value& a) {
             set(a, 3, 0, Value::int32(20));
             set(a, 3, 2, Value::real(9.5));
             set(a, -3, 2, Value::int32(-1));
             set(a, 1, 2, Value::real(-2));
             set(a, -1, 2, Value::int32(-7));
         },
         with_inserted(kDrawing, 29, {{"8", "-2 "}, {" 20 ", " 9.5 "}})},
        {"an empty added value is an empty line", u"TEXT", u"62", [](Value& a) { set(a, -1, 1, Value::int32(-1)); },
         with_inserted(kDrawing, 43, {{"62", ""}})},
        {"the object's own lines and lines outside it are left alone", u"LINE", u"8|10|20",
         [](Value& a) {
             set(a, -1, 1, Value::int32(41));
             set(a, 1, 1, Value::text(u"A"));
             set(a, -2, 1, Value::int32(42));
             set(a, 2, 1, Value::text(u"B"));
             set(a, -3, 1, Value::int32(50));
             set(a, 3, 1, Value::text(u"C"));
         },
         kDrawing},
        {"line cells out of column order, two for one line: the later column counts", u"LINE", u"8|10|20",
         [](Value& a) {
             const Value line8 = at(a, -1, 1), line20 = at(a, -3, 1);
             set(a, -1, 1, line20);
             set(a, 1, 1, Value::text(u"A"));
             set(a, -2, 1, line8);
             set(a, 2, 1, Value::text(u"B"));
             set(a, -3, 1, line8);
             set(a, 3, 1, Value::text(u"C"));
         },
         with_value(with_value(kDrawing, 22, "C"), 24, "A")},
        {"an emptied name removes the object, its neighbours stay", u"*", u"8",
         [](Value& a) { set(a, 0, 3, Value::text(u"")); }, without(kDrawing, 29, 32)},
        {"two neighbours removed", u"*", u"8",
         [](Value& a) {
             set(a, 0, 1, Value()); 
             set(a, 0, 2, Value::text(u""));
         },
         without(kDrawing, 21, 28)},
        {"a removed polyline takes its vertices and SEQEND", u"*", u"8",
         [](Value& a) { set(a, 0, 4, Value::text(u"")); }, without(kDrawing, 33, 42)},
        {"vertex line numbers of a polyline row are ignored", u"POLYLINE", u"10",
         [](Value& a) { set(a, 1, 1, Value::text(u"99")); }, kDrawing},
        {"a table record", u"LAYER", u"62", [](Value& a) { set(a, 1, 2, Value::text(u"5")); },
         with_value(kDrawing, 16, "5")},
    };
    for (const ObjectCase& c : cases) {
        Fixture f;
        f.put(kFile, pairs_file(kDrawing));
        // Only the layer case lies in a table of the TABLES section; all others are read from
        // ENTITIES without a table.
        const bool table = std::u16string(c.object) == u"LAYER";
        Value a = extract(f, table ? u"TABLES" : u"ENTITIES", table ? u"LAYER" : u"", c.object, c.groups);
        c.change(a);
        EXPECT_TRUE(dxf_update(f.ctx, a, kFile)) << c.name;
        EXPECT_EQ(f.file(kFile), pairs_file(c.expected)) << c.name;
        EXPECT_EQ(f.file(kWork), f.file(kFile)) << c.name << ": the work file stays";
        // The two files are the drawing and the work file; a forgotten copy would be a third.
        EXPECT_EQ(f.files.files.size(), 2u) << c.name << ": no copy left beside the file";
        // The update has to give back every file number it took.
        EXPECT_EQ(f.numbers.in_use(), 0) << c.name;
    }
}

TEST(DxfUpdate, EveryLineEndBecomesCrLf) {
    struct Case {
        const char* name;
        std::string source;
    };
    // All three sources hold the same pairs and differ in line ends only, so one expected text
    // serves them all. The second drops the final CR LF, two bytes, and the update is expected to
    // write it. The third has lone CRs in pairs 1 to 20 and CR LF after them.
    const Case cases[] = {
        {"lone CR", pairs_file(kDrawing, "\r")},
        {"last line without line end", pairs_file(kDrawing).substr(0, pairs_file(kDrawing).size() - 2)},
        {"mixed", pairs_file(first_pairs(kDrawing, 20), "\r") + pairs_file(without(kDrawing, 1, 20))},
    };
    // Buffers of a few bytes put line ends, lone CRs and whole lines across the buffer's edges.
    const size_t buffers[] = {16, 17, 23, 64, size_t{1} << 20};
    for (const Case& c : cases) {
        for (size_t buffer : buffers) {
            // Reads of 3 bytes fill even the smallest buffer in several steps, while 65536 fills
            // the small ones at once. Both are combined with each buffer size and source.
            for (size_t piece : {size_t{3}, size_t{1} << 16}) {
                Fixture f;
                f.ctx.read_buffer = buffer;
                f.files.read_piece = piece;
                f.put(kFile, c.source);
                Value a = extract(f, u"ENTITIES", u"", u"CIRCLE", u"40");
                set(a, 1, 1, Value::text(u"4"));
                ASSERT_TRUE(dxf_update(f.ctx, a, kFile)) << c.name << " buffer " << buffer;
                EXPECT_EQ(f.file(kFile), pairs_file(with_value(kDrawing, 28, "4"))) << c.name << " buffer " << buffer;
                // Every line of the objects of a row goes through the update's own copy.
                f.put(kFile, c.source);
                // The source was put back just before, because the first update had already turned
                // its line ends into CR LF. Among all objects the circle is row 2, and its layer
                // is pair 26.
                Value all = extract(f, u"ENTITIES", u"", u"*", u"8");
                set(all, 1, 2, Value::text(u"L"));
                ASSERT_TRUE(dxf_update(f.ctx, all, kFile)) << c.name << " buffer " << buffer;
                EXPECT_EQ(f.file(kFile), pairs_file(with_value(kDrawing, 26, "L"))) << c.name << " buffer " << buffer;
            }
        }
    }
}

// A code page that cannot give every byte back: 0xF0 .. 0xFF all read as U+FFFD.
class LossyCodec : public ByteCodec {
public:
    std::u16string decode(std::string_view bytes) const override {
        std::u16string out = ByteCodec::decode(bytes);
        // The base codec reads byte 0xF0 as U+E0F0, so this limit takes the bytes from 0xF0 up and
        // leaves the lower ones reversible.
        for (char16_t& c : out)
            if (c >= 0xE0F0) c = 0xFFFD;
        return out;
    }
};

TEST(DxfUpdate, TextOutsideAsciiKeepsItsBytesUnlessChanged) {
    Pairs p = kDrawing;
    // These two bytes are below 0xF0 and survive the codec; those of pair 45 do not. The test
    // needs both kinds.
    p[22 - 1].second = "\x95\xc7";
    p[45 - 1].second = "\xfe\xff";  // reads as two U+FFFD, which would be written back as "??"
    Fixture f;
    LossyCodec lossy;
    // A context of its own is needed to bring in the lossy codec; files and file numbers are still
    // those of the fixture.
    const DxfContext ctx{lossy, f.files, f.numbers, u"T\\"};
    f.put(kFile, pairs_file(p));
    RefArg count, array;
    ASSERT_TRUE(dxf_extract(ctx, count, array, u"ENTITIES", u"", u"*", u"8|1", kFile).ok());
    Value a = array.current();
    // Makes sure the codec really lost the bytes. If it hadn't, the check at the end would pass
    // even for an update that writes unchanged text back through the codec.
    EXPECT_EQ(cell(a, 2, 5), Value::text(u"\xFFFD\xFFFD"));
    set(a, 1, 3, Value::text(bytes_text("\x8a\xbf")));
    ASSERT_TRUE(dxf_update(ctx, a, kFile));
    // Only the layer of the second LINE, row 3, has changed. Pair 45 must still be the original
    // bytes although its cell no longer tells them.
    EXPECT_EQ(f.file(kFile), pairs_file(with_value(p, 30, "\x8a\xbf")));
}

// The codes " 10" and "020" count as 10 and 20, so columns 10 and 20 give three rows: 1 and 2, 3
// and 4, 5 and 6. The LINE behind the polyline also has a code 10, which shows whether an update
// stays inside its object.
const Pairs kGroupDrawing = {
    {"0", "SECTION"}, {"2", "ENTITIES"},                             // lines 1-4
    {"0", "LWPOLYLINE"}, {"8", "L"}, {"90", "3"}, {"-3", "x"},       // lines 5-12
    {"10", "1"}, {"20", "2"}, {" 10", "3"}, {"020", "4"},            // lines 13-20
    {"10", "5"}, {"20", "6"},                                        // lines 21-24
    {"  0", "LINE"}, {"10", "9"},                                    // lines 25-28
    {"0", "ENDSEC"}, {"0", "EOF"},                                   // lines 29-32
};

// The polyline's pairs written back by the group update: every code in its print form.
Pairs group_written(Pairs object_pairs) {
    // The first three pairs, up to the name LWPOLYLINE, and those from index 12, the LINE, are
    // kept as they are, with the blanks in "  0". Only the pairs between them are replaced.
    Pairs p = first_pairs(kGroupDrawing, 3);
    for (auto& pair : object_pairs) p.push_back(pair);
    for (size_t i = 12; i < kGroupDrawing.size(); ++i) p.push_back(kGroupDrawing[i]);
    return p;
}

TEST(DxfUpdate, GroupUpdate) {
    struct Case {
        const char* name;
        int32_t start;
        std::function<void(Value&)> change;
        Pairs expected;
    };
    // A code is rewritten as a number with a blank behind it and, unless negative, one in front:
    // "020" becomes " 20 " and "-3" becomes "-3 ". The values keep their text.
    const Pairs all = {{" 8 ", "L"}, {" 90 ", "3"}, {"-3 ", "x"}, {" 10 ", "1"}, {" 20 ", "2"},
                       {" 10 ", "3"}, {" 20 ", "4"}, {" 10 ", "5"}, {" 20 ", "6"}};
    // The positions count from 1 within the nine pairs of the polyline. 6 and 7 are the values 3
    // and 4, which make up row 2.
    auto except = [&](std::initializer_list<size_t> gone) {
        Pairs p;
        for (size_t i = 0; i < all.size(); ++i)
            if (std::find(gone.begin(), gone.end(), i + 1) == gone.end()) p.push_back(all[i]);
        return p;
    };
    Pairs changed = all;
    // Index 5 is the code 10 of row 2. Its new value is written as "7.5", without the blanks that
    // the codes get.
    changed[5].second = "7.5";
    const Case cases[] = {
        {"unchanged: only the codes take their print form", 5, [](Value&) {}, group_written(all)},
        {"one value", 5, [](Value& a) { set(a, 1, 2, Value::real(7.5)); }, group_written(changed)},
        {"an emptied marker removes the row's pairs only", 5, [](Value& a) { set(a, 0, 2, Value::text(u"")); },
         group_written(except({6, 7}))},
        {"lines outside the object and negative cells are ignored", 6,
         [](Value& a) {
             set(a, -1, 1, Value::int32(28));
             set(a, 1, 1, Value::text(u"A"));
             set(a, -2, 3, Value::int32(-1));
             set(a, 2, 3, Value::text(u"B"));
         },
         group_written(all)},
        {"a code line number designates its pair", 5,
         [](Value& a) {
             set(a, -1, 3, Value::int32(21));
             set(a, 1, 3, Value::text(u"C"));
         },
         [&] {
             Pairs p = all;
             p[7].second = "C";
             return group_written(p);
         }()},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.put(kFile, pairs_file(kGroupDrawing));
        Value a = extract_group(f, c.start, u"10|20");
        // The cases address rows 2 and 3, so the extraction must have found all three before
        // anything is changed.
        ASSERT_EQ(a.raw_array().bounds[1].upper(), 3) << c.name;
        c.change(a);
        EXPECT_TRUE(dxf_update(f.ctx, a, kFile)) << c.name;
        EXPECT_EQ(f.file(kFile), pairs_file(c.expected)) << c.name;
    }
}

TEST(DxfUpdate, GroupUpdateOfAnObjectWithoutRows) {
    Fixture f;
    f.put(kFile, pairs_file(kGroupDrawing));
    const Value a = extract_group(f, 25, u"40");
    ASSERT_TRUE(dxf_update(f.ctx, a, kFile));
    Pairs expected = kGroupDrawing;
    // Pair 14 is the only pair inside the LINE. The blanks in the code of its name pair stay.
    expected[13].first = " 10 ";
    EXPECT_EQ(f.file(kFile), pairs_file(expected));
}

TEST(DxfUpdate, AnArrayWithoutKindTagTouchesNothing) {
    Fixture f;
    f.put(kFile, pairs_file(kDrawing));
    Value a = extract(f, u"ENTITIES", u"", u"LINE", u"8");
    // The tag in cell (0, 0) is compared exactly, so small letters don't pass. An empty text, an
    // empty value and a number are refused in the same way.
    for (Value tag : {Value::text(u"dxfextract"), Value::text(u""), Value(), Value::int32(1)}) {
        set(a, 0, 0, tag);
        EXPECT_FALSE(dxf_update(f.ctx, a, kFile));
        // A refused array returns false without an error, and before the work file is made, which
        // would be a second file.
        EXPECT_EQ(f.files.files.size(), 1u);
        EXPECT_EQ(f.file(kFile), pairs_file(kDrawing));
    }
}

TEST(DxfUpdate, DefaultFile) {
    Fixture f;
    f.put(u"T\\Tavolin.dxf", pairs_file(kDrawing));
    RefArg count, array;
    ASSERT_TRUE(dxf_extract(f.ctx, count, array, u"ENTITIES", u"", u"TEXT", u"1", u"").ok());
    Value a = array.current();
    set(a, 1, 1, Value::text(u"xyz"));
    // An empty name means Tavolin.dxf in the context's directory, for the extraction and the
    // update alike. Both must choose the same file, or the line numbers would belong to another
    // drawing.
    ASSERT_TRUE(dxf_update(f.ctx, a, u""));
    EXPECT_EQ(f.file(u"T\\Tavolin.dxf"), pairs_file(with_value(kDrawing, 45, "xyz")));
}

struct FailureCase {
    const char* name;
    // May change the fixture, the array or the path, so a case can break any one of the three
    // inputs of the update.
    std::function<void(Fixture&, Value&, std::u16string&)> arrange;
    int error;
};

TEST(DxfUpdate, FailuresLeaveTheFileAsItWas) {
    const FailureCase cases[] = {
        {"missing file", [](Fixture& f, Value&, std::u16string& path) { path = u"missing.dxf"; }, 53},
        {"full disk while writing the copy beside the file",
         [](Fixture& f, Value& a, std::u16string&) {
             // The new drawing is first written under this name beside the old one. A failure at
             // this point must leave the old file in place.
             f.files.fail_path = kFile + u".new1";
             f.files.fail_after = 100;
         },
         61},
        {"full disk while writing the work file",
         [](Fixture& f, Value&, std::u16string&) {
             f.files.fail_path = kWork;
             f.files.fail_after = 10;
         },
         61},
        {"not an array", [](Fixture&, Value& a, std::u16string&) { a = Value::text(u"DxfExtract"); }, 13},
        {"one dimension", [](Fixture&, Value& a, std::u16string&) { a = Value::list({Value::text(u"DxfExtract")}); },
         9},
        {"a line cell that is no number", [](Fixture&, Value& a, std::u16string&) { set(a, -1, 2, Value::text(u"x")); },
         13},
        {"an object line that is no object's 0 line",
         [](Fixture&, Value& a, std::u16string&) { set(a, 2, 1, Value::int32(43)); }, 5},
        {"rows out of file order",
         [](Fixture&, Value& a, std::u16string&) {
             set(a, 2, 1, Value::int32(57));
             set(a, 2, 2, Value::int32(41));
         },
         5},
        {"a row added by the script without an object line",
         [](Fixture&, Value& a, std::u16string&) {
             // Extends the array by a row 3. The tag, codes and rows 1 and 2 are copied, so the
             // only thing left to object to is the empty object line of the new row.
             Value bigger = Value::matrix(-1, 2, 0, 3);
             for (int32_t r = 0; r <= 2; ++r)
                 for (int32_t i = -1; i <= 2; ++i) set(bigger, i, r, cell(a, i, r));
             a = bigger;
         },
         5},
        {"an object line beyond the end", [](Fixture&, Value& a, std::u16string&) { set(a, 2, 2, Value::int32(501)); },
         62},
        {"the work file as the source",
         [](Fixture& f, Value&, std::u16string& path) {
             // The name differs from the work file's in upper and lower case only and must still
             // be recognised as the same file. The drawing is put there so that the case doesn't
             // fail as a missing file.
             path = u"t\\TAVOLIN.tmp";
             f.put(path, pairs_file(kDrawing));
         },
         55},
    };
    for (const FailureCase& c : cases) {
        Fixture f;
        f.put(kFile, pairs_file(kDrawing));
        // With one code the columns run from -1 to 2, and column 2 is the object's line. The cases
        // that set column 2 break exactly that number; 43, for instance, is the line of a code 8.
        Value a = extract(f, u"ENTITIES", u"", u"LINE", u"8");
        set(a, 1, 1, Value::text(u"NEW"));
        std::u16string path = kFile;
        // Runs after the valid change of row 1, so there is something to write in each case that
        // keeps the array. A partly done update would show in the file.
        c.arrange(f, a, path);
        EXPECT_EQ(error_of([&] { dxf_update(f.ctx, a, path); }), c.error) << c.name;
        EXPECT_EQ(f.file(kFile), pairs_file(kDrawing)) << c.name;
        // The file's content alone doesn't prove that it wasn't exchanged for an equal one, so the
        // replacements are counted too.
        EXPECT_EQ(f.files.replaced, 0) << c.name;
        EXPECT_EQ(f.files.files.count(kFile + u".new1"), 0u) << c.name << ": the copy beside is removed";
        EXPECT_EQ(f.files.open_inputs + f.files.open_outputs, 0) << c.name << ": both files are closed";
        EXPECT_EQ(f.numbers.in_use(), 0) << c.name;
    }
}

}  // namespace
}  // namespace tav::dxf::test
