// DxfExtract, DxfExtractGroup and DxfExtractBlock over small drawings that show each rule.
#include <gtest/gtest.h>

#include "dxf_test_support.h"

namespace tav::dxf::test {
namespace {


struct Outcome {
    int32_t code = 0;  // 0, a known failure's code, or 1099 for a thrown failure
    std::u16string detail;
    int32_t error = 0;  // number of the thrown failure
    Value count;
    std::vector<std::string> rows;  // of ExtractArray, when it was written
    Value array;
};

// The call receives the two output arguments and returns a DxfResult. They are read after the try
// block, so a thrown failure still shows what had been stored up to then.
template <class Call>
Outcome outcome(Fixture& f, Call&& call) {
    RefArg count;
    RefArg array;
    // Both arguments start as texts that no extraction returns. A count of 0 afterwards was
    // therefore really written, and an array argument still reading "untouched" was really left
    // alone.
    count.in = Value::text(u"before");
    array.in = Value::text(u"untouched");
    Outcome o;
    try {
        const DxfResult r = call(count, array);
        o.code = r.code;
        o.detail = r.detail;
    } catch (const ScriptError& e) {
        // A thrown failure has no result code of its own, so 1099 marks it and the error number
        // goes into a separate field.
        o.code = 1099;
        o.error = e.number();
    }
    o.count = count.current();
    o.array = array.current();
    if (o.array.is_array()) o.rows = rows_of(o.array);
    return o;
}

Outcome extract(Fixture& f, const std::string& file, const char16_t* section, const char16_t* table,
                const char16_t* object, const char16_t* groups) {
    // Replaces the drawing of an earlier call, so one Fixture can serve several extractions in
    // turn.
    f.put(u"d.dxf", file);
    return outcome(f, [&](RefArg& count, RefArg& array) {
        return dxf_extract(f.ctx, count, array, section, table, object, groups, u"d.dxf");
    });
}

struct ExtractCase {
    const char* name;
    const char16_t* section;
    const char16_t* table;
    const char16_t* object;
    const char16_t* groups;
    std::vector<std::string> rows;  // row 0 first; cells from column -n to n+1
};

// For n groups a row has columns -n to n + 1. With 8|10|20 these are the value lines of 20, 10 and
// 8 in that mirrored order, the name, the three values, and the line of the object. The second
// LINE has group 10 twice, in pairs 31 and 32; the later one wins, hence "8" and 2 * 32 = 64L. It
// has no group 20, so both cells of that group stay empty.
const ExtractCase kExtractCases[] = {
    {"lines with their values and line numbers; a repeated group keeps its last occurrence",
     u"ENTITIES", u"", u"LINE", u"8|10|20",
     {"- - - \"DxfExtract\" \"8\" \"10\" \"20\" -",
      "48L 46L 44L \"LINE\" \"WALL\" \"1.5\" \"2.5\" 41L",
      "- 64L 60L \"LINE\" \"  X \" \"8\" - 57L"}},
    {"every object in file order; a matching object right after another starts the next row; "
     "a polyline takes its vertices' values and the search resumes after SEQEND",
     u"ENTITIES", u"", u"*", u"8|10",
     {"- - \"DxfExtract\" \"8\" \"10\" -",
      "46L 44L \"LINE\" \"WALL\" \"1.5\" 41L",
      "54L 52L \"CIRCLE\" \"0\" \"5\" 49L",
      "64L 60L \"LINE\" \"  X \" \"8\" 57L",
      "80L 68L \"POLYLINE\" \"P\" \"3\" 65L",
      "- 88L \"TEXT\" \"T\" - 85L"}},
    {"layer records of a table, never the table's own header",
     u"TABLES", u"LAYER", u"*", u"2|62",
     {"- - \"DxfExtract\" \"2\" \"62\" -",
      "26L 24L \"LAYER\" \"0\" \"7\" 21L",
      "32L 30L \"LAYER\" \"WALL\" \"1\" 27L"}},
    {"empty GroupList: name and line only", u"ENTITIES", u"", u"TEXT", u"",
     {"\"DxfExtract\" -", "\"TEXT\" 85L"}},
    {"vertices are objects of their own when the polyline is not matched", u"ENTITIES", u"", u"VERTEX", u"10",
     {"- \"DxfExtract\" \"10\" -", "74L \"VERTEX\" \"1\" 71L", "80L \"VERTEX\" \"3\" 77L"}},
    {"an item 0 takes the pair that ends the object", u"ENTITIES", u"", u"TEXT", u"0|1",
     {"- - \"DxfExtract\" \"0\" \"1\" -", "90L 92L \"TEXT\" \"ENDSEC\" \"abc\" 85L"}},
    {"repeated items fill a column each; items with blanks never match", u"ENTITIES", u"", u"CIRCLE", u"40|40| 8",
     {"- - - \"DxfExtract\" \"40\" \"40\" \" 8\" -", "- 56L 56L \"CIRCLE\" \"3\" \"3\" - 49L"}},
    {"wildcards: ? and a bracket list", u"ENTITIES", u"", u"[CT]?[RX]*", u"8",
     {"- \"DxfExtract\" \"8\" -", "52L \"CIRCLE\" \"0\" 49L", "88L \"TEXT\" \"T\" 85L"}},
    {"names are case-sensitive", u"ENTITIES", u"", u"line", u"8", {"- \"DxfExtract\" \"8\" -"}},
    {"a section without matching objects", u"ENTITIES", u"", u"ARC", u"8", {"- \"DxfExtract\" \"8\" -"}},
};

TEST(DxfExtract, ReturnsRowsPerObject) {
    for (const ExtractCase& c : kExtractCases) {
        Fixture f;
        const Outcome o = extract(f, pairs_file(kDrawing), c.section, c.table, c.object, c.groups);
        EXPECT_EQ(o.code, 0) << c.name;
        EXPECT_EQ(o.rows, c.rows) << c.name;
        // Row 0 is the header and is not counted, so an extraction that matches nothing returns a
        // count of 0 with one row.
        EXPECT_EQ(o.count, Value::int32(static_cast<int32_t>(c.rows.size()) - 1)) << c.name;
    }
}

TEST(DxfExtract, LoneCrFilesGiveTheSameResultAndLfOnlyFilesAreOneLine) {
    Fixture f;
    const Outcome crlf = extract(f, pairs_file(kDrawing), u"ENTITIES", u"", u"*", u"8|10");
    const Outcome cr = extract(f, pairs_file(kDrawing, "\r"), u"ENTITIES", u"", u"*", u"8|10");
    // The rows carry line numbers as well, so equal rows mean that both line ends are counted
    // alike.
    EXPECT_EQ(cr.rows, crlf.rows);
    // A lone LF does not end a line: the whole file is one code line without a value line.
    const Outcome lf = extract(f, pairs_file(kDrawing, "\n"), u"ENTITIES", u"", u"*", u"8|10");
    EXPECT_EQ(lf.code, 1099);
    EXPECT_EQ(lf.error, 62);
}

TEST(DxfExtract, TextOutsideAsciiGoesThroughTheCodePage) {
    Pairs p = kDrawing;
    // Indices count from 0 while the pair list counts from 1: index 21 is pair 22, and index 44 is
    // pair 45, the text "abc".
    p[21].second = "\x95\xc7";          // layer of the first LINE
    p[44].second = "\x95\x5c\x8e\xa6";  // a text whose second byte is a backslash
    Fixture f;
    const Outcome o = extract(f, pairs_file(p), u"ENTITIES", u"", u"*", u"8|1");
    ASSERT_EQ(o.code, 0);
    EXPECT_EQ(cell(o.array, 1, 1), Value::text(bytes_text("\x95\xc7")));
    // With every object matched, the rows are LINE, CIRCLE, LINE, POLYLINE and TEXT, so the text
    // is row 5. A backslash as second byte must not be treated as a character of its own.
    EXPECT_EQ(cell(o.array, 2, 5), Value::text(bytes_text("\x95\x5c\x8e\xa6")));
    // Names outside ASCII match through the code page as well.
    const Outcome named = extract(f, pairs_file(p), u"ENTITIES", u"", u"LINE", u"8");
    EXPECT_EQ(cell(named.array, 1, 1), Value::text(bytes_text("\x95\xc7")));
    // Renames the first LINE itself, so now the object pattern has to match outside ASCII, not
    // just a value.
    p[20].second = "\x8a\xbf";
    const Outcome jp = extract(f, pairs_file(p), u"ENTITIES", u"", bytes_text("\x8a\xbf").c_str(), u"8");
    ASSERT_EQ(jp.rows.size(), 2u);
    EXPECT_EQ(cell(jp.array, 2, 1), Value::int32(41));
}

// Codes no drawing holds but a script may ask for: a code line equal to an item is taken,
// whether the items are all short and ASCII or one of them is not.
TEST(DxfExtract, CodesOfEightBytesOrOutsideAsciiMatchTheirItems) {
    Pairs p = kDrawing;
    // Only the codes change. The values "WALL" and "1.5" stay, so finding them shows that the
    // changed code lines were matched.
    p[21].first = "LAYERNAM";  // the first LINE's "8"
    p[22].first = "\x95\xc7";  // its "10"
    const std::u16string wide = bytes_text("\x95\xc7");
    for (const bool with_wide : {true, false}) {
        // The third item is present in just one of the two rounds. Without it, the code line
        // outside ASCII has to be passed over and the other two columns must come out the same.
        const std::u16string groups = with_wide ? u"LAYERNAM|20|" + wide : u"LAYERNAM|20";
        Fixture f;
        const Outcome o = extract(f, pairs_file(p), u"ENTITIES", u"", u"LINE", groups.c_str());
        ASSERT_EQ(o.code, 0);
        EXPECT_EQ(cell(o.array, 1, 1), Value::text(u"WALL"));
        EXPECT_EQ(cell(o.array, 2, 1), Value::text(u"2.5"));
        if (with_wide) {
            EXPECT_EQ(cell(o.array, 3, 1), Value::text(u"1.5"));
        }
    }
}

struct FailureCase {
    const char* name;
    std::string file;
    const char16_t* section;
    const char16_t* table;
    const char16_t* object;
    // A returned failure has its code and detail with error 0; a thrown one has 1099, no detail,
    // and its number in error.
    int32_t code;
    std::u16string detail;
    int32_t error;
};

TEST(DxfExtract, Failures) {
    // The texts say that the section, or the table, was not found. Both failures share code 1004,
    // so only the detail tells them apart.
    const std::u16string section = u"セクションが見つかりませんでした。";
    const std::u16string table = u"テーブルが見つかりませんでした。";
    const std::string drawing = pairs_file(kDrawing);
    // Where the file ends decides the kind of failure. After 5 pairs the search for a section
    // stops cleanly between pairs and returns 1004. After 1 pair the name that should follow
    // SECTION is missing, so the read runs past the end and throws 62. The same happens inside a
    // matching object (44 pairs) and after a code line without its value (28 pairs and a "0").
    const FailureCase cases[] = {
        {"missing section", drawing, u"BLOCKS", u"", u"*", 1004, section, 0},
        {"section names are case-sensitive", drawing, u"entities", u"", u"*", 1004, section, 0},
        {"missing table", drawing, u"TABLES", u"LTYPE", u"*", 1004, table, 0},
        {"a table is looked for only up to ENDSEC", drawing, u"ENTITIES", u"LAYER", u"*", 1004, table, 0},
        {"no EOF marker and no section", pairs_file(first_pairs(kDrawing, 5)), u"TABLES", u"", u"*", 1004, section, 0},
        {"empty file", "", u"ENTITIES", u"", u"*", 1004, section, 0},
        {"file ends inside a matching object", pairs_file(first_pairs(kDrawing, 44)), u"ENTITIES", u"", u"TEXT",
         1099, u"", 62},
        {"file ends after a code line", pairs_file(first_pairs(kDrawing, 28)) + "0\r\n", u"ENTITIES", u"",
         u"LINE", 1099, u"", 62},
        {"file ends after a SECTION pair", pairs_file(first_pairs(kDrawing, 1)), u"ENTITIES", u"", u"*", 1099,
         u"", 62},
        {"missing file", "", u"ENTITIES", u"", u"*", 1099, u"", 53},
    };
    for (const FailureCase& c : cases) {
        Fixture f;
        // Takes a number before the call, so that in_use() can show below that a failure closes
        // this one too and not just the drawing's.
        f.numbers.take();  // a text file of the script
        Outcome o;
        // The missing file needs a call of its own, because extract() would create the drawing
        // before reading it.
        if (c.error == 53) {
            o = outcome(f, [&](RefArg& count, RefArg& array) {
                return dxf_extract(f.ctx, count, array, c.section, c.table, c.object, u"8", u"missing.dxf");
            });
        } else {
            o = extract(f, c.file, c.section, c.table, c.object, u"8");
        }
        EXPECT_EQ(o.code, c.code) << c.name;
        EXPECT_EQ(o.detail, c.detail) << c.name;
        EXPECT_EQ(o.error, c.error) << c.name;
        EXPECT_EQ(o.count, Value::int32(0)) << c.name;
        EXPECT_EQ(f.numbers.in_use(), 0) << c.name << ": every open file is closed";
        EXPECT_EQ(f.files.open_inputs, 0) << c.name;
        // When the section or table is not found, the array argument must not have been written at
        // all. For thrown failures nothing is demanded here, since rows may already have been
        // stored.
        if (c.code == 1004) {
            EXPECT_EQ(o.array, Value::text(u"untouched")) << c.name;
        }
    }
}

TEST(DxfExtract, SuccessFindsTheEndOfTheFileWhileSearchingAndKeepsOtherFiles) {
    Fixture f;
    f.numbers.take();
    // No ENDSEC: the search for the next LINE runs into the end of the file.
    const Outcome o = extract(f, pairs_file(first_pairs(kDrawing, 45)), u"ENTITIES", u"", u"LINE", u"8");
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.count, Value::int32(2));
    // The number taken by the script is still in use: success closes only the drawing, unlike the
    // failures above.
    EXPECT_EQ(f.numbers.in_use(), 1);
}

TEST(DxfExtract, AnUnexpectedFailureLeavesWhatWasStored) {
    Fixture f;
    // The TEXT is cut off after its layer. Its row is already stored by then and has to survive
    // the error.
    const Outcome o = extract(f, pairs_file(first_pairs(kDrawing, 44)), u"ENTITIES", u"", u"*", u"8");
    EXPECT_EQ(o.error, 62);
    ASSERT_TRUE(o.array.is_array());
    // The array is cut down to the rows found only on success, so after a failure the spare rows
    // up to 100 remain. Row 6 is one of them, four empty cells for columns -1 to 2.
    EXPECT_EQ(o.array.raw_array().bounds[1].upper(), 100);  // rows come 100 at a time
    EXPECT_EQ(o.rows[1], "44L \"LINE\" \"WALL\" 41L");
    EXPECT_EQ(o.rows[5], "88L \"TEXT\" \"T\" 85L");
    EXPECT_EQ(o.rows[6], "- - - -");
}

TEST(DxfExtract, EmptyPathMeansTheDefaultFileAndNumbersComeFromTheSharedTable) {
    Fixture f;
    // The default name is appended directly to the temp folder of the context, which therefore
    // ends in a separator.
    f.put(u"T\\Tavolin.dxf", pairs_file(kDrawing));
    Outcome o = outcome(f, [&](RefArg& count, RefArg& array) {
        return dxf_extract(f.ctx, count, array, u"ENTITIES", u"", u"TEXT", u"1", u"");
    });
    EXPECT_EQ(o.count, Value::int32(1));
    // These calls use up the whole table, so the next extraction finds no free number and fails
    // with 67 although its file exists.
    for (int i = 0; i < 255; ++i) f.numbers.take();
    o = outcome(f, [&](RefArg& count, RefArg& array) {
        return dxf_extract(f.ctx, count, array, u"ENTITIES", u"", u"TEXT", u"1", u"");
    });
    EXPECT_EQ(o.error, 67);
}

TEST(DxfExtract, RowsGrowBeyondOneHundred) {
    Pairs p = {{"0", "SECTION"}, {"2", "ENTITIES"}};
    // 250 objects make the array grow more than once, as rows come in steps of 100. The upper
    // bound expected afterwards is 250 and not 300, which shows the final cut.
    for (int i = 0; i < 250; ++i) {
        p.push_back({"0", "POINT"});
        p.push_back({"10", std::to_string(i)});
    }
    p.push_back({"0", "ENDSEC"});
    Fixture f;
    const Outcome o = extract(f, pairs_file(p), u"ENTITIES", u"", u"POINT", u"10");
    ASSERT_EQ(o.count, Value::int32(250));
    EXPECT_EQ(o.array.raw_array().bounds[1].upper(), 250);
    EXPECT_EQ(o.rows[250], "1004L \"POINT\" \"249\" 1001L");
}

// --- DxfExtractGroup -------------------------------------------------------------------

const Pairs kPolyline = {
    {"0", "SECTION"}, {"2", "ENTITIES"},                       // lines 1-4
    {"0", "LWPOLYLINE"}, {"8", "L"}, {"90", "3"},              // lines 5-10
    {"10", "1"}, {"20", "2"}, {" 10", "3"}, {"020", "4"},      // lines 11-18
    {"10", "5"}, {"20", "6"},                                  // lines 19-22
    {"0", "LINE"}, {"8", "X"}, {"10", "9"},                    // lines 23-28
    {"0", "ENDSEC"}, {"0", "EOF"},                             // lines 29-32
};

struct GroupCase {
    const char* name;
    // A line number in the drawing, counted from 1. It may be either line of a pair.
    int32_t start;
    const char16_t* groups;
    std::vector<std::string> rows;
};

TEST(DxfExtractGroup, OneRowPerRepeatedSet) {
    const std::vector<std::string> vertices = {
        "- - \"DxfExtractGroup\" \"10\" \"20\" 5L",
        "14L 12L \"Group\" \"1\" \"2\" -",
        "18L 16L \"Group\" \"3\" \"4\" 0i",
        "22L 20L \"Group\" \"5\" \"6\" 0i"};
    const GroupCase cases[] = {
        {"from the object's 0 line; codes compare as numbers", 5, u"10|20", vertices},
        {"from the object's name line", 6, u"10|20", vertices},
        {"from the middle: after the pair holding the line, the object line still found", 12, u"10|20",
         {"- - \"DxfExtractGroup\" \"10\" \"20\" 5L",
          "14L 16L \"Group\" \"3\" \"2\" -",
          "18L 20L \"Group\" \"5\" \"4\" 0i",
          "22L - \"Group\" - \"6\" 0i"}},
        {"groups that occur once give one row", 23, u"10|8",
         {"- - \"DxfExtractGroup\" \"10\" \"8\" 23L", "26L 28L \"Group\" \"9\" \"X\" -"}},
        {"no listed group: row 0 only, still with the object line", 23, u"40",
         {"- \"DxfExtractGroup\" \"40\" 23L"}},
        {"a start of 0 or less skips one pair", -5, u"2",
         {"- \"DxfExtractGroup\" \"2\" 1L", "4L \"Group\" \"ENTITIES\" -"}},
        {"an item with a leading zero never matches", 5, u"020", {"- \"DxfExtractGroup\" \"020\" 5L"}},
    };
    for (const GroupCase& c : cases) {
        Fixture f;
        f.put(u"d.dxf", pairs_file(kPolyline));
        const Outcome o = outcome(f, [&](RefArg& count, RefArg& array) {
            return dxf_extract_group(f.ctx, count, array, c.start, c.groups, u"d.dxf");
        });
        EXPECT_EQ(o.code, 0) << c.name;
        EXPECT_EQ(o.rows, c.rows) << c.name;
        EXPECT_EQ(o.count, Value::int32(static_cast<int32_t>(c.rows.size()) - 1)) << c.name;
    }
}

TEST(DxfExtractGroup, Failures) {
    Pairs bad_code = kPolyline;
    bad_code[3].first = "X8";
    struct Case {
        const char* name;
        std::string file;
        int32_t start;
        int32_t error;
    };
    // Error 62 is a read past the end, 13 a text that is no number, and 6 a number too large for
    // its type. The fourth case stops after the last vertex, without the 0 code that would end the
    // object.
    const Case cases[] = {
        {"start beyond the end of the file", pairs_file(kPolyline), 40, 62},
        {"a code line that is no number while skipping", pairs_file(bad_code), 10, 13},
        {"a code line that is no number in the object", pairs_file(bad_code), 5, 13},
        {"the file ends inside the object", pairs_file(first_pairs(kPolyline, 11)), 5, 62},
        {"a code line too large", pairs_file({{"0", "A"}, {"99999999999", "x"}}), 1, 6},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.numbers.take();
        f.put(u"d.dxf", c.file);
        const Outcome o = outcome(f, [&](RefArg& count, RefArg& array) {
            return dxf_extract_group(f.ctx, count, array, c.start, u"10|20", u"d.dxf");
        });
        EXPECT_EQ(o.code, 1099) << c.name;
        EXPECT_EQ(o.error, c.error) << c.name;
        EXPECT_EQ(o.count, Value::int32(0)) << c.name;
        EXPECT_EQ(f.numbers.in_use(), 0) << c.name;
    }
}

TEST(DxfExtractGroup, AnUnexpectedFailureLeavesWhatWasStored) {
    struct Case {
        size_t pairs;
        int32_t upper;
    };
    // The array has rows 0 .. 1 at first and grows by 100 rows when row 2 opens.
    for (const Case c : {Case{7, 1}, Case{9, 100}}) {
        Fixture f;
        f.put(u"d.dxf", pairs_file(first_pairs(kPolyline, c.pairs)));
        const Outcome o = outcome(f, [&](RefArg& count, RefArg& array) {
            return dxf_extract_group(f.ctx, count, array, 5, u"10|20", u"d.dxf");
        });
        EXPECT_EQ(o.error, 62);
        ASSERT_TRUE(o.array.is_array());
        EXPECT_EQ(o.array.raw_array().bounds[1].upper(), c.upper);
        EXPECT_EQ(o.rows[1], "14L 12L \"Group\" \"1\" \"2\" -");
    }
}

TEST(DxfExtractGroup, CodeLinesConvertAsTheScriptHostConvertsText) {
    // "1e1" is 10 and "&HA" is 10 as well; both are vertices of the group 10.
    const Pairs p = {{"0", "LWPOLYLINE"}, {"1e1", "a"}, {"&HA", "b"}, {"+10", "c"}, {" 0 ", "END"}};
    Fixture f;
    f.put(u"d.dxf", pairs_file(p));
    const Outcome o = outcome(f, [&](RefArg& count, RefArg& array) {
        return dxf_extract_group(f.ctx, count, array, 1, u"10", u"d.dxf");
    });
    // The three spellings of 10 are one group, giving three rows. The code " 0 " counts as 0
    // despite its blanks and ends the object; if it did not, the read would run past the end of
    // this short drawing.
    EXPECT_EQ(o.count, Value::int32(3));
    EXPECT_EQ(o.rows[3], "8L \"Group\" \"c\" 0i");
}

// --- DxfExtractBlock -------------------------------------------------------------------

const Pairs kBlocks = {
    {"0", "SECTION"}, {"2", "BLOCKS"},                                  // lines 1-4
    {"0", "BLOCK"}, {"8", "0"}, {"2", "DOOR"}, {"10", "0"},             // lines 5-12
    {"0", "LINE"}, {"8", "D"},                                          // lines 13-16
    {"0", "ARC"}, {"8", "D"},                                           // lines 17-20
    {"0", "ENDBLK"}, {"8", "0"},                                        // lines 21-24
    {"0", "BLOCK"}, {"2", "WIN"},                                       // lines 25-28
    {"0", "POLYLINE"}, {"8", "W"}, {"0", "VERTEX"}, {"8", "V"}, {"0", "SEQEND"},  // lines 29-38
    {"0", "ENDBLK"}, {"0", "ENDSEC"}, {"0", "EOF"},                     // lines 39-44
};

TEST(DxfExtractBlock, EntitiesOfOneBlock) {
    struct Case {
        const char* name;
        int32_t start;
        const char16_t* object;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"every entity of the block, none of the header's groups", 5, u"*",
         {"- \"DxfExtractBlock\" \"8\" -", "16L \"LINE\" \"D\" 13L", "20L \"ARC\" \"D\" 17L"}},
        {"from the name line of the BLOCK", 6, u"ARC", {"- \"DxfExtractBlock\" \"8\" -", "20L \"ARC\" \"D\" 17L"}},
        {"polyline rule inside a block", 25, u"*", {"- \"DxfExtractBlock\" \"8\" -", "36L \"POLYLINE\" \"V\" 29L"}},
        {"no matching entity", 5, u"CIRCLE", {"- \"DxfExtractBlock\" \"8\" -"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.put(u"d.dxf", pairs_file(kBlocks));
        const Outcome o = outcome(f, [&](RefArg& count, RefArg& array) {
            return dxf_extract_block(f.ctx, count, array, c.start, c.object, u"8", u"d.dxf");
        });
        EXPECT_EQ(o.code, 0) << c.name;
        EXPECT_EQ(o.rows, c.rows) << c.name;
    }
    Fixture f;
    f.put(u"d.dxf", pairs_file(kBlocks));
    const Outcome beyond = outcome(f, [&](RefArg& count, RefArg& array) {
        return dxf_extract_block(f.ctx, count, array, 100, u"*", u"8", u"d.dxf");
    });
    EXPECT_EQ(beyond.error, 62);
}

TEST(DxfExtract, BlockLinesFeedTheBlockExtraction) {
    Fixture f;
    const Outcome blocks = extract(f, pairs_file(kBlocks), u"BLOCKS", u"", u"BLOCK", u"2");
    // The last cells, 5 and 25, are the very start lines that the block cases above pass in. A
    // script can thus look up a block by name and hand its line on unchanged.
    ASSERT_EQ(blocks.rows, (std::vector<std::string>{"- \"DxfExtract\" \"2\" -", "10L \"BLOCK\" \"DOOR\" 5L",
                                                     "28L \"BLOCK\" \"WIN\" 25L"}));
}

}  // namespace
}  // namespace tav::dxf::test
