// The settings file's and the text files' system calls, on a scratch folder of this run.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

#include "core/value_convert.h"
#include "platform/dates.h"
#include "platform/file_errors.h"
#include "util/file_link.h"

namespace tav {
namespace {

// Exercises file_link on real files and checks how each kind of failure is reported: a system code
// from write_profile, a ScriptError from open, and false, an empty list or no value from the
// folder, listing and size calls. The fixture makes a folder before each test and clears it
// afterwards, so no test depends on another's files. The date test stands apart and compares
// platform::date_text with the system's own conversion. The u helper copies code units one for
// one, which works because wchar_t is 16 bits wide on Windows.
std::u16string u(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }

// TearDown removes only the names it lists. A test that creates another file must add it there, or
// the folder is not empty and stays behind.
class FileLink : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        // The buffer is uninitialised until this succeeds. The returned path ends in a backslash,
        // so the folder name is appended directly; the process identifier keeps simultaneous runs
        // apart.
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        folder = std::wstring(temp) + L"tavolin-file-link-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    void TearDown() override {
        for (const wchar_t* name : {L"\\s.ini", L"\\a.txt"}) {
            // DeleteFileW refuses read-only files, so the attributes are reset first. For a name
            // the test never created, both calls fail without effect.
            SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW((folder + name).c_str());
        }
        // The subfolder goes first, since RemoveDirectoryW takes only empty folders.
        RemoveDirectoryW((folder + L"\\sub").c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring folder;
};

TEST_F(FileLink, ProfileStringsRoundTripInTheCodePage) {
    const std::u16string ini = u(folder + L"\\s.ini");
    EXPECT_EQ(file_link::write_profile(u"USER", u"TEMP", u"日本語の値 12.5", ini), 0u);
    std::u16string value;
    // Five Japanese characters at two bytes each make 10, and the blank with "12.5" adds 5, giving
    // 15, although the string has only 10 UTF-16 units.
    EXPECT_EQ(file_link::read_profile(u"USER", u"TEMP", ini, value), 15u);  // bytes in code page 932
    EXPECT_EQ(value, u"日本語の値 12.5");
    // value still holds the previous text here, so the read of a missing key must clear it as well
    // as return 0.
    EXPECT_EQ(file_link::read_profile(u"USER", u"MISSING", ini, value), 0u);
    EXPECT_EQ(value, u"");
}

TEST_F(FileLink, ARefusedProfileWriteGivesTheSystemsCode) {
    // A folder that does not exist cannot hold the file.
    const std::u16string ini = u(folder + L"\\no-such-folder\\s.ini");
    const uint32_t code = file_link::write_profile(u"USER", u"TEMP", u"1", ini);
    EXPECT_NE(code, 0u);
    // The system's code is translated for the stage at which it arose; a missing folder must
    // become 76, the number open gives for it in the last test.
    EXPECT_EQ(platform::file_error_number(code, platform::FileStage::OpenToWrite), 76) << code;
}

TEST(PlatformDates, ADateTakesTheFormOfTheScriptHostsConversion) {
    // What VariantChangeType makes of the date for the user's locale, as the script host's CStr does.
    const double date = 45294.127835648148;  // 2024-01-03 03:04:05
    VARIANT in, out;
    VariantInit(&in);
    VariantInit(&out);
    in.vt = VT_DATE;
    in.date = date;
    ASSERT_EQ(VariantChangeTypeEx(&out, &in, GetUserDefaultLCID(), 0, VT_BSTR), S_OK);
    // Copied before VariantClear frees the string.
    const std::u16string want(reinterpret_cast<const char16_t*>(out.bstrVal), SysStringLen(out.bstrVal));
    VariantClear(&out);
    EXPECT_EQ(platform::date_text(date), want);
    EXPECT_NE(want.find(u"2024"), std::u16string::npos);
}

TEST_F(FileLink, FilesAndListings) {
    const std::u16string name = u(folder + L"\\a.txt");
    {
        auto f = file_link::open(name, file_link::OpenMode::Write);
        f->write("ab\r\n", 4);
    }
    {
        // Appending one byte to the four already written gives the 5 that the read and the size
        // check expect.
        auto f = file_link::open(name, file_link::OpenMode::Append);
        f->write("c", 1);
    }
    char buffer[16] = {};
    auto r = file_link::open(name, file_link::OpenMode::Read);
    // Asking for 16 bytes gives the 5 there are, with CR LF untouched; the next read returns 0 for
    // end of file.
    EXPECT_EQ(r->read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "ab\r\nc");
    EXPECT_EQ(r->read(buffer, sizeof buffer), 0u);
    r.reset();
    EXPECT_EQ(file_link::file_size(name), std::optional<uint64_t>(5));

    EXPECT_TRUE(file_link::make_folder(u(folder + L"\\sub")));
    // The folder exists by now, so a second attempt must report false.
    EXPECT_FALSE(file_link::make_folder(u(folder + L"\\sub")));
    int files = 0, folders = 0;
    // Counting by name makes the order of entries, and any extra ones, irrelevant while still
    // catching duplicates.
    for (const auto& e : file_link::find(u(folder + L"\\*"))) {
        if (e.name == u"a.txt") {
            ++files;
            EXPECT_EQ(e.attributes & file_link::kDirectory, 0u);
        }
        if (e.name == u"sub") {
            ++folders;
            EXPECT_NE(e.attributes & file_link::kDirectory, 0u);
        }
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(folders, 1);
    EXPECT_TRUE(file_link::find(u(folder + L"\\*.nothing")).empty());
    EXPECT_TRUE(file_link::find(u(folder + L"\\no-such-folder\\*")).empty());
    // A folder yields no size at all, which differs from a size of zero.
    EXPECT_FALSE(file_link::file_size(u(folder + L"\\sub")));
}

TEST_F(FileLink, OpeningFailuresAreTheScriptHostsErrors) {
    // A missing file in an existing folder gives 53, while a missing folder gives 76 whether the
    // file is opened to read or to write.
    const struct {
        std::wstring name;
        file_link::OpenMode mode;
        int32_t number;
    } cases[] = {
        {folder + L"\\missing.txt", file_link::OpenMode::Read, 53},
        {folder + L"\\no-such-folder\\a.txt", file_link::OpenMode::Write, 76},
        {folder + L"\\no-such-folder\\a.txt", file_link::OpenMode::Read, 76},
    };
    for (const auto& c : cases) {
        try {
            file_link::open(u(c.name), c.mode);
            // Reached only when open returns without throwing, which would otherwise let the case
            // pass unnoticed.
            ADD_FAILURE() << "opened";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.number(), c.number);
        }
    }
}

}  // namespace
}  // namespace tav
