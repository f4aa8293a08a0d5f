// The settings file, the text files and folder listings, the line rule and the file error
// numbers, over an in-memory system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/body.h"
#include "core/lines.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "fake_files.h"
#include "platform/dates.h"
#include "platform/file_errors.h"
#include "util/files.h"

namespace tav {
namespace {

using platform::FileStage;

// ---------------------------------------------------------------- error numbers

struct ErrorCase {
    // A code as the fake system or Windows reports it, before it is turned into a script error.
    uint32_t system_error;  // winerror.h
    FileStage stage;
    int32_t number;         // the script host's run-time error
    const char* description;
};

TEST(FileErrors, SystemCodesGiveTheScriptHostsErrors) {
    const ErrorCase cases[] = {
        {2, FileStage::OpenToRead, 53, "ファイルが見つかりません。"},      // ERROR_FILE_NOT_FOUND
        {3, FileStage::OpenToWrite, 76, "パスが見つかりません。"},         // ERROR_PATH_NOT_FOUND
        {15, FileStage::OpenToRead, 76, "パスが見つかりません。"},         // ERROR_INVALID_DRIVE
        {53, FileStage::OpenToRead, 76, "パスが見つかりません。"},         // ERROR_BAD_NETPATH
        {4, FileStage::OpenToRead, 67, "ファイルが多すぎます。"},          // ERROR_TOO_MANY_OPEN_FILES
        {5, FileStage::OpenToWrite, 70, "書き込みできません。"},           // ERROR_ACCESS_DENIED
        {32, FileStage::OpenToRead, 70, "書き込みできません。"},           // ERROR_SHARING_VIOLATION
        {19, FileStage::Transfer, 70, "書き込みできません。"},             // ERROR_WRITE_PROTECT
        {112, FileStage::Transfer, 61, "ディスクの空き容量が不足しています。"},  // ERROR_DISK_FULL
        {80, FileStage::OpenToWrite, 58, "既に同名のファイルが存在しています。"},  // ERROR_FILE_EXISTS
        {21, FileStage::OpenToRead, 71, "ディスクが準備されていません。"},   // ERROR_NOT_READY
        // The path and the name cannot be connected: path/file access error.
        {123, FileStage::OpenToWrite, 75, "パス名が無効です。"},           // ERROR_INVALID_NAME
        {206, FileStage::OpenToRead, 75, "パス名が無効です。"},            // ERROR_FILENAME_EXCED_RANGE
        {267, FileStage::OpenToRead, 75, "パス名が無効です。"},            // ERROR_DIRECTORY
        // A fault of the device while reading or writing: device I/O error, at any stage.
        {23, FileStage::Transfer, 57, "デバイス I/O エラーです。"},         // ERROR_CRC
        {30, FileStage::OpenToRead, 57, "デバイス I/O エラーです。"},       // ERROR_READ_FAULT
        {1117, FileStage::Transfer, 57, "デバイス I/O エラーです。"},       // ERROR_IO_DEVICE
        // A code without a meaning of its own: by what the operation was doing.
        {1450, FileStage::OpenToRead, 75, "パス名が無効です。"},           // ERROR_NO_SYSTEM_RESOURCES
        {1450, FileStage::OpenToWrite, 75, "パス名が無効です。"},
        {1450, FileStage::Transfer, 57, "デバイス I/O エラーです。"},
    };
    // Each row is checked twice, as the plain number and as the thrown ScriptError, so the two
    // ways to the same error cannot drift apart.
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(platform::file_error_number(c.system_error, c.stage), c.number) << c.system_error;
        try {
            platform::throw_system_file_error(c.system_error, c.stage);
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.number(), c.number) << c.system_error;
            EXPECT_STREQ(e.what(), c.description) << c.system_error;
        }
    }
}

TEST(FileErrors, EveryFileErrorHasItsDescription) {
    const std::pair<int32_t, const char*> texts[] = {
        {52, "ファイル名または番号が不正です。"}, {54, "ファイル モードが不正です。"},
        {55, "ファイルは既に開かれています。"}, {62, "ファイルにこれ以上データがありません。"},
    };
    for (const auto& [number, text] : texts) EXPECT_STREQ(platform::file_error_description(number), text);
    // 13 is a script error but not a file error, so there is no text for it, and callers have to
    // expect null.
    EXPECT_EQ(platform::file_error_description(13), nullptr);
    try {
        platform::throw_too_many_files();
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 67);
        EXPECT_STREQ(e.what(), "ファイルが多すぎます。");
    }
}

// ---------------------------------------------------------------- the line rule

struct LineCase {
    const char* bytes;
    std::vector<std::string> lines;
};

// Splits bytes handed over `piece` bytes at a time, as a buffered reader does.
std::vector<std::string> split(const std::string& bytes, size_t piece) {
    std::vector<std::string> out;
    lines::Splitter splitter;
    std::string buffer;
    size_t pos = 0, fed = 0;
    for (;;) {
        std::string_view line;
        while (splitter.next(buffer, pos, line)) out.emplace_back(line);
        // Tested only after the splitter has been drained, so the complete lines of the last piece
        // are collected before the loop ends.
        if (fed == bytes.size()) break;
        // Drops what has been consumed and keeps the unfinished line at the front, so a line that
        // spans several pieces comes out whole. pos must go back to 0 with it.
        buffer.erase(0, pos);
        pos = 0;
        buffer += bytes.substr(fed, piece);
        fed = std::min(bytes.size(), fed + piece);
        splitter.start_chunk(buffer, pos);
    }
    // Bytes after the last line end still make a line, while a text that finishes with a line end
    // gets no extra empty one: "one\r\ntwo\r\n" gives two lines.
    if (pos < buffer.size()) out.push_back(buffer.substr(pos));
    return out;
}

// In "a\r\r\nb" the first CR ends "a", the CR LF pair ends an empty line and "b" is left over. In
// "a\r\n\nb" the second LF has no CR before it, so it belongs to the next line.
TEST(LineRule, CrLfAndLoneCrEndALineLoneLfDoesNot) {
    const LineCase cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\rtwo\r", {"one", "two"}},
        {"one\ntwo\r\n", {"one\ntwo"}},
        {"\n", {"\n"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\r\n\nb", {"a", "\nb"}},
        {"a\n\r", {"a\n"}},
    };
    for (const LineCase& c : cases) {
        const std::string bytes = c.bytes;
        // Sizes from one byte to more than the whole text put a cut at each position, including
        // between CR and LF, where a careless splitter would report an additional line. The + 1
        // also gives the empty text one run.
        for (size_t piece = 1; piece <= bytes.size() + 1; ++piece)
            EXPECT_EQ(split(bytes, piece), c.lines) << "bytes " << ::testing::PrintToString(bytes) << " piece " << piece;
    }
}

// ---------------------------------------------------------------- dates as text

TEST(DateText, TheFormOfAJapaneseSystem) {
    // The whole part counts days from 1899/12/30 and the fraction is the time: 0.127835648148 of
    // 86400 seconds is 11045 seconds, or 3:04:05. For -1.5 the day is -1, which is 1899/12/29, and
    // the half is noon, not a step further back.
    const std::pair<double, const char16_t*> cases[] = {
        {45294.127835648148, u"2024/01/03 3:04:05"},
        {45294, u"2024/01/03"},            // midnight: the date alone
        {0.5, u"12:00:00"},                // day 0: the time alone
        {0, u"0:00:00"},
        {1, u"1899/12/31"},
        {-1.5, u"1899/12/29 12:00:00"},    // before day 0 the fraction is still the time
        {2958465.99998843, u"9999/12/31 23:59:59"},
    };
    for (const auto& [serial, text] : cases) EXPECT_EQ(platform::date_text(serial), text) << serial;
    // A serial far beyond the year 9999 has no date and must throw instead of giving some text.
    EXPECT_THROW(platform::date_text(1e10), ScriptError);
}

// ---------------------------------------------------------------- portable rules

TEST(TextFileRules, OnlyDxfAndTxtNamesOpen) {
    // Only the ending counts, in upper or lower case. It needs its dot, so "TXT" fails while
    // ".DXF" passes with nothing before it, and a trailing blank makes a different extension.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"C:\\a.TXT", true}, {u"a.txt", true}, {u"a.Txt", true}, {u"plan.dxf", true}, {u".DXF", true},
        {u"a.csv", false}, {u"a.txt.bak", false}, {u"a.txt ", false}, {u"TXT", false}, {u"", false},
        {u"a.tx", false}, {u"a.dwg", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(files::has_text_extension(name), ok) << u16_to_utf8(name);
}

// The star is added only where no file name follows, after a closing backslash or for empty text;
// a pattern that already names files is left alone.
TEST(TextFileRules, FilesPatternAddsAllFilesToAFolder) {
    EXPECT_EQ(files::files_pattern(u"C:\\d\\"), u"C:\\d\\*");
    EXPECT_EQ(files::files_pattern(u""), u"*");
    EXPECT_EQ(files::files_pattern(u"C:\\d\\*.dwg"), u"C:\\d\\*.dwg");
}

// ---------------------------------------------------------------- the settings file

class Settings : public ::testing::Test {
protected:
    // Declared before body, so it is constructed first and destroyed last, and the link functions
    // find a system during the whole life of body. Inside namespace tav, testing:: means the
    // project's own namespace, which is why gtest is written ::testing.
    testing::FakeSystem sys;
    Body body;
    // Part of the key under which the tests look into sys.profile, so it must equal
    // SettingsFilePath() character for character.
    std::u16string ini = u"C:\\WINDOWS\\Tavolin.ini";

    // Runs one of the getters with the signature they share. `before` is what the caller's
    // variable holds at the call, which matters because GetIni chooses the type for a missing
    // value by it.
    Value get(void (Body::*getter)(RefArg&, const std::u16string&, const std::u16string&), const std::u16string& key,
              Value before = Value()) {
        RefArg arg;
        arg.in = std::move(before);
        (body.*getter)(arg, key, u"USER");
        EXPECT_TRUE(arg.written);
        return arg.current();
    }
};

TEST_F(Settings, TheFileLiesInTheWindowsDirectory) {
    EXPECT_EQ(body.SettingsFilePath(), ini);
    // With or without a closing separator, the directory must lead to the same path, or settings
    // would be kept under two names.
    sys.windows_directory = u"C:\\WINDOWS\\";
    EXPECT_EQ(body.SettingsFilePath(), ini);
}

// The profile holds text only, so the type is decided on reading: GetIni returns the stored text,
// GetIniVal turns it into a Double.
TEST_F(Settings, ANumberComesBackAsTextAndAsDouble) {
    body.PutIni(Value::real(12.5), u"TEMP", u"USER");
    EXPECT_EQ((sys.profile[{ini, u"USER", u"TEMP"}]), u"12.5");
    const Value text = get(&Body::GetIni, u"TEMP");
    EXPECT_TRUE(text.is_text());
    EXPECT_EQ(text.raw_text(), u"12.5");
    const Value number = get(&Body::GetIniVal, u"TEMP");
    EXPECT_EQ(number.kind(), Value::Kind::Double);
    EXPECT_EQ(number.raw_double(), 12.5);
}

TEST_F(Settings, BooleansAndEmptyAsText) {
    body.PutIni(Value::boolean(true), u"B", u"USER");
    body.PutIni(Value(), u"E", u"USER");
    EXPECT_EQ((sys.profile[{ini, u"USER", u"B"}]), u"True");
    // at() throws for a missing entry, so this proves that the empty text was really written. The
    // [] used above would create an empty entry and pass either way.
    EXPECT_EQ((sys.profile.at({ini, u"USER", u"E"})), u"");
}

TEST_F(Settings, ADateIsWrittenAsTheScriptHostShowsItNotAsItsSerial) {
    // The fraction comes to 11044.99999 seconds, slightly under 3:04:05, so the seconds have to be
    // rounded; cutting them off would give 3:04:04.
    body.PutIni(Value::date(45294.127835648), u"D", u"USER");
    EXPECT_EQ((sys.profile[{ini, u"USER", u"D"}]), u"2024/01/03 3:04:05");
}

TEST_F(Settings, MissingAndEmptyValues) {
    sys.profile[{ini, u"USER", u"EMPTY"}] = u"";
    // The link returns empty text for both keys, so the getters cannot tell them apart. GetIni
    // gives empty text to a variable that held text and an Int16 zero to an Empty one; GetIniStr
    // gives text and GetIniVal an Int16 zero whatever was there.
    for (const char16_t* key : {u"MISSING", u"EMPTY"}) {
        const Value into_text = get(&Body::GetIni, key, Value::text(u"old"));
        EXPECT_TRUE(into_text.is_text());
        EXPECT_EQ(into_text.raw_text(), u"");
        const Value into_empty = get(&Body::GetIni, key);
        EXPECT_EQ(into_empty.kind(), Value::Kind::Int16);
        EXPECT_EQ(into_empty.raw_int(), 0);
        const Value str = get(&Body::GetIniStr, key, Value::int32(5));
        EXPECT_TRUE(str.is_text());
        EXPECT_EQ(str.raw_text(), u"");
        const Value val = get(&Body::GetIniVal, key, Value::text(u"x"));
        EXPECT_EQ(val.kind(), Value::Kind::Int16);
        EXPECT_EQ(val.raw_int(), 0);
    }
}

TEST_F(Settings, GetIniValReadsTheLeadingNumber) {
    // Blanks are skipped even between digits, so " 1 2.5mm" reads as 12.5 and stops at the m. Text
    // without a number gives 0 as a Double, unlike a missing value, whose 0 is an Int16.
    const std::pair<const char16_t*, double> cases[] = {{u" 1 2.5mm", 12.5}, {u"abc", 0}, {u"&H10", 16}, {u"-3E2", -300}};
    for (const auto& [text, want] : cases) {
        sys.profile[{ini, u"USER", u"N"}] = text;
        const Value v = get(&Body::GetIniVal, u"N");
        EXPECT_EQ(v.kind(), Value::Kind::Double) << u16_to_utf8(text);
        EXPECT_EQ(v.raw_double(), want) << u16_to_utf8(text);
    }
}

TEST_F(Settings, ANumberBeyondADoubleOverflows) {
    // The largest double is about 1.8E308, so this text is a valid number that cannot be held; it
    // must raise the overflow error and not come back as infinity.
    sys.profile[{ini, u"USER", u"BIG"}] = u"1E999";
    RefArg arg;
    try {
        body.GetIniVal(arg, u"BIG", u"USER");
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_STREQ(e.what(), "オーバーフローしました。");
    }
}

TEST_F(Settings, ARefusedWriteIsAnErrorNamingTheFile) {
    sys.profile_write_refusal = 5;  // ERROR_ACCESS_DENIED
    try {
        body.PutIni(Value::real(1), u"TEMP", u"USER");
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 70);
        EXPECT_EQ(std::string(e.what()), "書き込みできません。 (C:\\WINDOWS\\Tavolin.ini)");
    }
    // The library's own settings are written quietly.
    EXPECT_FALSE(body.PutIniQuietly(Value::int32(10), u"DialogLeft", u"System"));
    sys.profile_write_refusal = 0;
    EXPECT_TRUE(body.PutIniQuietly(Value::int32(10), u"DialogLeft", u"System"));
    EXPECT_EQ((sys.profile[{ini, u"System", u"DialogLeft"}]), u"10");
}

TEST_F(Settings, AValueWithoutTextFormFails) {
    EXPECT_THROW(body.PutIni(Value::null(), u"TEMP", u"USER"), ScriptError);
    // The value has to be converted before anything is stored, so a failed conversion leaves no
    // entry behind.
    EXPECT_TRUE(sys.profile.empty());
}

TEST_F(Settings, TheTemporaryFolderEndsWithOneSeparator) {
    EXPECT_EQ(body.GetWindowsTemp(), u"C:\\TEMP\\");
    sys.temp_path = u"C:\\TEMP";
    EXPECT_EQ(body.GetWindowsTemp(), u"C:\\TEMP\\");
    // With no temporary path from the system, the folder is built from the Windows directory,
    // again with a closing separator.
    sys.temp_path = u"";
    EXPECT_EQ(body.GetWindowsTemp(), u"C:\\WINDOWS\\Temp\\");
}

// ---------------------------------------------------------------- text files and folders

class TextFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // open() refuses a name whose parent is not a node, so the folder has to be there before a
        // test opens anything in it.
        sys.add_folder(u"C:\\d");
        // 0 closes all open numbers, so each test starts with an empty table and can count on the
        // first number being 1.
        body.fsClose(0);
    }
    // Open files refer to nodes inside sys, so they are closed while it still exists; members are
    // destroyed only after TearDown.
    void TearDown() override { body.fsClose(0); }
    testing::FakeSystem sys;
    Body body;
};

TEST_F(TextFiles, LinesWrittenComeBackInOrder) {
    const int32_t n = body.fsOpenWrite(u"C:\\d\\a.Txt");
    ASSERT_GT(n, 0);
    EXPECT_TRUE(body.fsWriteLine(n, u"一行目"));
    EXPECT_TRUE(body.fsWriteLine(n, u"second"));
    body.fsClose(n);
    // Text is stored as UTF-8 and each line is closed with CR LF, the last one too. The node keeps
    // the spelling of the name, since the fake does not fold case.
    EXPECT_EQ(sys.nodes[u"C:\\d\\a.Txt"].bytes, u16_to_utf8(u"一行目") + "\r\nsecond\r\n");
    const int32_t a = body.fsOpenAppend(u"C:\\d\\a.Txt");
    EXPECT_TRUE(body.fsWriteLine(a, u"third"));
    body.fsClose(a);

    sys.read_piece = 1;  // every line end cut between reads
    const int32_t r = body.fsOpenRead(u"C:\\d\\a.Txt");
    EXPECT_EQ(body.fsReadLine(r), u"一行目");
    EXPECT_FALSE(body.fsEOF(r));
    EXPECT_EQ(body.fsReadLine(r), u"second");
    EXPECT_EQ(body.fsReadLine(r), u"third");
    // True right after the last line was read, although its CR LF was the end of the data: the
    // reader must not announce a further empty line.
    EXPECT_TRUE(body.fsEOF(r));
    // An error is set beforehand so that the read past the end can be seen neither to clear nor to
    // replace it.
    body.SetError(kErrTimeOut);
    EXPECT_EQ(body.fsReadLine(r), u"");
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + kErrTimeOut) << "reading past the end leaves the error state";
}

TEST_F(TextFiles, ReadingFollowsTheLineRule) {
    sys.add_file(u"C:\\d\\r.txt", "a\rb\nc\r\n\r\nlast");
    // With pieces of 2 both CR LF pairs are cut in half, and with 3 only the one after "c", so the
    // reader has to remember a CR from one read to the next.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 20}) {
        sys.read_piece = piece;
        const int32_t n = body.fsOpenRead(u"C:\\d\\r.txt");
        std::vector<std::u16string> got;
        while (!body.fsEOF(n)) got.push_back(body.fsReadLine(n));
        body.fsClose(n);
        EXPECT_EQ(got, (std::vector<std::u16string>{u"a", u"b\nc", u"", u"last"})) << piece;
    }
}

TEST_F(TextFiles, TheExtensionIsChecked) {
    for (auto open : {&Body::fsOpenWrite, &Body::fsOpenAppend, &Body::fsOpenRead}) {
        body.ClearError();
        EXPECT_EQ((body.*open)(u"C:\\d\\a.csv"), 0);
        EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1004);
        EXPECT_EQ(body.get_ErrDetail(), u"拡張子が「DXF」または「TXT」のいずれでもありません。");
    }
    // ClearError() runs at the start of each round, so what remains is the error of the last
    // function in the list.
    EXPECT_EQ(body.get_ErrSource(), u"fsOpenRead");
    // count() is used because [] would create the very node whose absence is checked. It shows
    // that the extension is refused before the write and append modes can create a file.
    EXPECT_TRUE(sys.nodes.count(u"C:\\d\\a.csv") == 0);
}

// Three refusals of the fake open(): no such node, no such folder, and the read-only attribute.
// All arrive as error 1099, with the script host's number in the detail and the called function as
// the source.
TEST_F(TextFiles, FailuresOfOpeningAndWriting) {
    struct Case {
        const char16_t* name;
        int32_t (Body::*open)(const std::u16string&);
        const char16_t* detail;
        const char16_t* source;
    } cases[] = {
        {u"C:\\d\\missing.txt", &Body::fsOpenRead, u"[VbErrNo.53]ファイルが見つかりません。", u"fsOpenRead"},
        {u"C:\\nofolder\\a.txt", &Body::fsOpenWrite, u"[VbErrNo.76]パスが見つかりません。", u"fsOpenWrite"},
        {u"C:\\d\\ro.txt", &Body::fsOpenAppend, u"[VbErrNo.70]書き込みできません。", u"fsOpenAppend"},
    };
    sys.add_file(u"C:\\d\\ro.txt", "x", 0x1);
    for (const Case& c : cases) {
        body.ClearError();
        EXPECT_EQ((body.*c.open)(c.name), 0);
        EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1099);
        EXPECT_EQ(body.get_ErrDetail(), c.detail);
        EXPECT_EQ(body.get_ErrSource(), c.source);
    }
    sys.add_file(u"C:\\d\\r.txt", "line");
    const int32_t r = body.fsOpenRead(u"C:\\d\\r.txt");
    EXPECT_FALSE(body.fsWriteLine(r, u"x"));
    EXPECT_EQ(body.get_ErrDetail(), u"[VbErrNo.54]ファイル モードが不正です。");
    body.fsClose(0);
    // After closing, the number is unknown, so the error changes from wrong mode (54) to bad
    // number (52).
    EXPECT_FALSE(body.fsWriteLine(r, u"x"));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1099);
    EXPECT_EQ(body.get_ErrDetail(), u"[VbErrNo.52]ファイル名または番号が不正です。");
    // An unknown number counts as being at its end, so a loop that reads until fsEOF stops instead
    // of running forever.
    EXPECT_TRUE(body.fsEOF(r));
}

TEST_F(TextFiles, AReadFaultEndsTheFileQuietly) {
    sys.add_file(u"C:\\d\\r.txt", "one\r\ntwo\r\n");
    sys.read_piece = 5;
    sys.read_error = 23;  // ERROR_CRC
    // The first read hands out the five bytes "one\r\n" and the second fails, so "two" never
    // arrives. The reader treats the fault as the end of the file: an empty line, then fsEOF true,
    // with no exception.
    sys.read_fails_after = 5;
    const int32_t n = body.fsOpenRead(u"C:\\d\\r.txt");
    EXPECT_EQ(body.fsReadLine(n), u"one");
    EXPECT_EQ(body.fsReadLine(n), u"");
    EXPECT_TRUE(body.fsEOF(n));
}

TEST_F(TextFiles, TheTableHas255Numbers) {
    // The fake has no sharing rules, so one name can be opened 255 times. ASSERT stops at the
    // first wrong number instead of reporting all those that follow.
    for (int32_t i = 1; i <= 255; ++i) ASSERT_EQ(body.fsOpenWrite(u"C:\\d\\f.txt"), i);
    EXPECT_EQ(body.fsOpenWrite(u"C:\\d\\g.txt"), 0);
    EXPECT_EQ(body.get_ErrDetail(), u"[VbErrNo.67]ファイルが多すぎます。");
    EXPECT_EQ(body.get_ErrSource(), u"fsOpenWrite");
    body.fsClose(7);
    // With 7 as the only free number, the next file must get it, which shows that closed numbers
    // are used again and that the limit counts open files.
    EXPECT_EQ(body.fsOpenRead(u"C:\\d\\f.txt"), 7);
}

TEST_F(TextFiles, ListingsKeepIndexZeroEmpty) {
    sys.add_file(u"C:\\d\\a.dwg", "");
    sys.add_file(u"C:\\d\\b.txt", "");
    sys.add_file(u"C:\\d\\hidden.dwg", "", 0x2);
    sys.add_file(u"C:\\d\\system.dwg", "", 0x4);
    sys.add_folder(u"C:\\d\\sub1");
    sys.add_folder(u"C:\\d\\sub2");
    sys.add_folder(u"C:\\d\\secret", 0x2);

    RefArg names;
    // The listing from the link also holds ".", ".." and the subfolders, and the hidden (0x2) and
    // system (0x4) files; only the two normal files may be counted.
    EXPECT_EQ(body.fsGetFiles(u"C:\\d\\", names), 2);
    const Value all = names.current();
    ASSERT_TRUE(all.is_array());
    EXPECT_TRUE(all.raw_array().items[0].is_empty());
    EXPECT_EQ(all.raw_array().items[1].raw_text(), u"a.dwg");
    EXPECT_EQ(all.raw_array().items[2].raw_text(), u"b.txt");

    RefArg dwg;
    EXPECT_EQ(body.fsGetFiles(u"C:\\d\\*.dwg", dwg), 1);
    RefArg none;
    EXPECT_EQ(body.fsGetFiles(u"C:\\d\\*.xyz", none), 0);
    // The array has one item more than the count, so without a match it still holds the empty item
    // 0 and a loop from 1 to the count does nothing.
    EXPECT_EQ(none.current().raw_array().items.size(), 1u);
    EXPECT_TRUE(none.current().raw_array().items[0].is_empty());

    // A folder may be given with or without its closing backslash. "." and ".." carry the
    // directory attribute as well and must be left out, like the hidden folder.
    for (const char16_t* path : {u"C:\\d", u"C:\\d\\"}) {
        RefArg folders;
        EXPECT_EQ(body.fsGetFolders(path, folders), 2) << u16_to_utf8(path);
        const ValueArray& f = folders.current().raw_array();
        ASSERT_EQ(f.items.size(), 3u);
        EXPECT_TRUE(f.items[0].is_empty());
        EXPECT_EQ(f.items[1].raw_text(), u"sub1");
        EXPECT_EQ(f.items[2].raw_text(), u"sub2");
    }
    EXPECT_EQ(body.get_ErrNumber(), 0);
}

TEST_F(TextFiles, LengthAndFolders) {
    sys.add_file(u"C:\\d\\a.txt", "12345");
    EXPECT_EQ(body.fsFileLen(u"C:\\d\\a.txt"), 5);
    // The link reports no size for a missing file or for a folder, and both become 0, so 0 does
    // not prove that an empty file exists.
    EXPECT_EQ(body.fsFileLen(u"C:\\d\\missing.txt"), 0);
    EXPECT_EQ(body.fsFileLen(u"C:\\d"), 0);
    body.fsMkDir(u"C:\\d\\new");
    // make_folder() returns false for a path that exists, and the second call must pass over that
    // without throwing.
    body.fsMkDir(u"C:\\d\\new");
    EXPECT_TRUE(sys.nodes.count(u"C:\\d\\new"));
}

}  // namespace
}  // namespace tav
