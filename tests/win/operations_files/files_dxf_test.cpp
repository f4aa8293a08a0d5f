// Drawing files, scripts and DXF output in cadsim: what it received, which files exist
// afterwards, and FILEDIA and PROXYNOTICE as they were.
#include "operations_session.h"

namespace tav::testing {
namespace {

using Lines = std::vector<std::string>;

class DrawingFiles : public OperationsSession {
protected:
    // The returned fact includes its key, so the tests compare with the whole text, such as "var
    // FILEDIA=1".
    std::string var(const std::string& name) { return fact(cad, "var " + name + "="); }
    // Expected keystrokes for a path: UTF-8 inside one pair of double quotes, which hold together
    // a name with a blank, then ^M.
    std::string q(const std::u16string& path) { return "\"" + u8(path) + "\"^M"; }
};

// The first path comes already quoted and the second one bare; both have to be typed with exactly
// one pair of quotes.
TEST_P(DrawingFiles, SaveAsToANewAndAnExistingFile) {
    const std::u16string path = file(u"平面 図.dwg");
    ASSERT_TRUE(body.acSaveAs(u"\"" + path + u"\"", u"")) << error_line();
    // With FILEDIA at 1 the CAD application would open a dialog instead of asking for the name on
    // the command line, so it is set to 0 before SAVEAS and back to 1 after the path.
    const Lines first = {"_SETVAR FILEDIA^M", "^C", "FILEDIA 0 ", "SAVEAS ", "^M", q(path), "FILEDIA 1 "};
    EXPECT_EQ(typed(cad), first);
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(var("FILEDIA"), "var FILEDIA=1");
    EXPECT_EQ(fact(cad, "file="), "file=" + u8(path) + " titled=1");

    // With the log cleared, the next list holds the second save alone. It differs from the first
    // by "Y ", the answer to the question whether to replace the file.
    ASSERT_TRUE(cad.clear_log());
    ASSERT_TRUE(body.acSaveAs(path, u"")) << error_line();  // the script named it: replaced
    const Lines second = {"_SETVAR FILEDIA^M", "^C", "FILEDIA 0 ", "SAVEAS ", "^M", q(path), "Y ", "FILEDIA 1 "};
    EXPECT_EQ(typed(cad), second);
    EXPECT_TRUE(cad.wait_idle());
}

// Here FILEDIA is 0 from the start. It is still queried, but neither acSaveAs nor acNew types a
// command to change it.
TEST_P(DrawingFiles, FileDialogsAlreadyOffAreLeftAlone) {
    ASSERT_TRUE(cad.setup("setvar FILEDIA 0"));
    const std::u16string path = file(u"a.dwg");
    ASSERT_TRUE(body.acSaveAs(path, u"")) << error_line();
    EXPECT_EQ(typed(cad), (Lines{"_SETVAR FILEDIA^M", "^C", "SAVEAS ", "^M", q(path)}));
    ASSERT_TRUE(cad.clear_log());
    ASSERT_TRUE(body.acNew()) << error_line();
    EXPECT_EQ(typed(cad), (Lines{"^C^C", "_SETVAR FILEDIA^M", "^C", "NEW ", ".^M"}));
    // "titled=0" is 8 characters long, so a position of size minus 8 means that the fact ends with
    // it: the new drawing has no file of its own yet.
    EXPECT_EQ(fact(cad, "file=").find("titled=0"), fact(cad, "file=").size() - 8);
    ASSERT_TRUE(cad.clear_log());
    // FILEDIA is not set before OPEN, since it is 0 already. The "FILEDIA 0 " after the path
    // writes back the value found by the query, just as PROXYNOTICE returns to 1.
    ASSERT_TRUE(body.acOpen(path)) << error_line();
    // The open command puts back both settings in every case.
    EXPECT_EQ(typed(cad), (Lines{"_SETVAR PROXYNOTICE^M", "^C", "_SETVAR FILEDIA^M", "^C", "PROXYNOTICE 0 ", "OPEN ",
                                 q(path), "FILEDIA 0 ", "PROXYNOTICE 1 "}));
    EXPECT_EQ(var("FILEDIA"), "var FILEDIA=0");
    EXPECT_EQ(var("PROXYNOTICE"), "var PROXYNOTICE=1");
    EXPECT_EQ(fact(cad, "file="), "file=" + u8(path) + " titled=1");
}

// The lock is taken before acSaveAs, so SAVEAS cannot replace the file. The object has to report
// the failure, free the command line and leave the old content in place.
TEST_P(DrawingFiles, ALockedTargetIsNotReplacedAndFails) {
    const std::u16string path = file(u"locked.dwg");
    write(path, "keep me");
    LockedFile lock(path);
    ASSERT_NE(lock.h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(body.acSaveAs(path, u""));
    EXPECT_EQ(error_line(), error_line(1004, u"acSaveAs", u"ファイルの保存に失敗しました。"));
    // The command still waiting has to be cancelled first, or "FILEDIA 1 " would be taken as an
    // answer to its prompt.
    EXPECT_EQ(typed(cad, 9).back(), "^C^CFILEDIA 1 ");
    EXPECT_TRUE(cad.wait_idle());
    EXPECT_EQ(var("FILEDIA"), "var FILEDIA=1");
    CloseHandle(lock.h);
    // The handle was closed by hand so the file can be read back; the member must not go on naming
    // a closed handle.
    lock.h = INVALID_HANDLE_VALUE;
    EXPECT_EQ(read(path), "keep me");
}

TEST_P(DrawingFiles, APathLongerThanTheSystemTakesTypesNothing) {
    // The name alone has 264 characters, 260 plus ".dwg", so it is over the limit of 259 whatever
    // folder the session uses.
    const std::u16string path = file(std::u16string(260, u'x') + u".dwg");
    EXPECT_FALSE(body.acSaveAs(path, u""));
    EXPECT_EQ(error_line(), error_line(1004, u"acSaveAs", u"ファイルのパスが長すぎます（259文字まで）。"));
    EXPECT_FALSE(body.acOpen(path));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1004);
    // Both calls are covered: the length is checked before the first keystroke, so no command is
    // left half typed.
    EXPECT_TRUE(typed(cad).empty());
}

// acSave has no path from the script, so unlike acSaveAs it must not answer the replace question
// with yes. It fails, and the drawing stays untitled with FILEDIA back at 1.
TEST_P(DrawingFiles, SaveOfAnUntitledDrawingNeverReplacesAnotherFile) {
    // The untitled drawing's default file belongs to another drawing.
    const std::u16string other = file(u"Drawing1.dwg");
    write(other, "another drawing");
    EXPECT_FALSE(body.acSave());
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1004);
    EXPECT_EQ(u8(body.get_ErrSource()), "acSave");
    EXPECT_EQ(read(other), "another drawing");
    EXPECT_TRUE(cad.wait_idle());
    EXPECT_EQ(var("FILEDIA"), "var FILEDIA=1");
    EXPECT_EQ(fact(cad, "file=").find("titled=0") != std::string::npos, true);
}

TEST_P(DrawingFiles, SaveOfATitledDrawingWritesItsOwnFile) {
    const std::u16string path = file(u"own.dwg");
    ASSERT_TRUE(body.acSaveAs(path, u"")) << error_line();
    // Drawn after acSaveAs, so LINE can be in the file only if acSave has written it again.
    type("LINE 0,0 5,5 ^M");
    ASSERT_TRUE(body.acSave()) << error_line();
    EXPECT_NE(read(path).find("LINE"), std::string::npos);
    EXPECT_EQ(var("FILEDIA"), "var FILEDIA=1");
    // Untitled and its default file free: saved under that name.
    ASSERT_TRUE(body.acNew()) << error_line();
    ASSERT_TRUE(body.acSave()) << error_line();
    // The drawing made by acNew has the default name Drawing2, and no file of that name exists
    // yet, so acSave may use it.
    EXPECT_TRUE(exists(file(u"Drawing2.dwg")));
}

TEST_P(DrawingFiles, OpenOfAMissingFileTypesNothing) {
    EXPECT_FALSE(body.acOpen(file(u"none.dwg")));
    EXPECT_EQ(error_line(), error_line(1004, u"acOpen", u"ファイルが見つかりませんでした。"));
    EXPECT_TRUE(typed(cad).empty());
}

// The answers to COPY are queued beforehand, because the command asks for them while the script
// runs: one object, the base point, the target point, and an enter to finish.
TEST_P(DrawingFiles, ScriptWritesTheCommandAndStartsIt) {
    type("LINE 0,0 5,0 ^M");
    ASSERT_TRUE(cad.queue("select 1"));
    ASSERT_TRUE(cad.queue("point 0,0"));
    ASSERT_TRUE(cad.queue("point 0,10"));
    ASSERT_TRUE(cad.queue("enter"));
    ASSERT_TRUE(body.acCopy()) << error_line();
    const std::u16string script = file(u"acScript.scr");
    // SCRIPT needs FILEDIA at 0 to take its file name from the command line. Setting it back is
    // left to the script itself, which does so before COPY starts.
    EXPECT_EQ(read(script), "'FILEDIA 1\r\nCOPY\r\n");
    EXPECT_EQ(typed(cad, 5), (Lines{"_SETVAR FILEDIA^M", "^C", "'FILEDIA 0 ", "'SCRIPT ", q(script)}));
    // Without the wait the count could be taken while COPY is still running. Afterwards there are
    // two entities, the line and its copy.
    ASSERT_TRUE(cad.wait_idle(10000));
    EXPECT_EQ(facts(cad, "entity ").size(), 2u);
    EXPECT_EQ(var("FILEDIA"), "var FILEDIA=1");  // the script's first line
}

// --- DXF output -----------------------------------------------------------------------------

class DxfOutput : public DrawingFiles {
protected:
    // The base SetUp has to come first, because the lines are typed into the session it prepares.
    // Each test then starts with two entities.
    void SetUp() override {
        DrawingFiles::SetUp();
        type("LINE 0,0 10,0 ^M");
        type("LINE 0,5 10,5 ^M");
    }
    // An empty path asks for the default file, Tavolin.dxf in the session's folder. The locked_too
    // output is dropped, as these tests do not look at it.
    bool out(const std::u16string& select_string, const std::u16string& path = u"") {
        RefArg locked_too;
        return body.acDxfOut(u"", select_string, locked_too, path, u"", u"16");
    }
};

TEST_P(DxfOutput, TheSelectionToTheDefaultFileThenReplaced) {
    ASSERT_TRUE(cad.queue("select 1"));
    ASSERT_TRUE(out(u"")) << error_line();
    const std::u16string dxf = file(u"Tavolin.dxf");
    const Lines tail = {"_SETVAR FILEDIA^M", "^C", "_FILEDIA 0^M", "_DXFOUT^M", u8(dxf) + "^M", "O P  V 2000 16^M"};
    Lines all = typed(cad);
    // Guards the iterator arithmetic below. The range taken is the six entries before the last
    // one; the keystrokes of the selection come earlier and are not compared here.
    ASSERT_GE(all.size(), tail.size() + 1);
    EXPECT_EQ(Lines(all.end() - static_cast<long>(tail.size()) - 1, all.end() - 1), tail);
    EXPECT_EQ(all.back(), "_FILEDIA 1^M");
    const std::string text = read(dxf);
    EXPECT_EQ(text.find("10.0") != std::string::npos || text.find("\n10\r\n") != std::string::npos, true);
    EXPECT_EQ(var("FILEDIA"), "var FILEDIA=1");

    ASSERT_TRUE(cad.clear_log());
    // PREV takes the selection of the first call again, so no new answer is queued. The file
    // exists by now, which adds "Y^M" just before the final "_FILEDIA 1^M".
    ASSERT_TRUE(out(u"PREV")) << error_line();
    all = typed(cad);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[all.size() - 2], "Y^M");
    EXPECT_TRUE(cad.wait_idle());
}

TEST_P(DxfOutput, TheWholeUntitledDrawingIsSavedUnderTheTimeFirst) {
    ASSERT_TRUE(out(u"dwg", file(u"all.dxf"))) << error_line();
    const Lines all = typed(cad);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], "_SELECT ALL^M^M");
    // std::find compares whole entries, so "O P  V 2000 16^M", the form used for a selection,
    // would not match. For the whole drawing only the version and precision are typed.
    EXPECT_NE(std::find(all.begin(), all.end(), "V 2000 16^M"), all.end());
    const std::string name = fact(cad, "file=");
    // "file=" + folder + 14 digits + ".dwg titled=1"
    const std::string folder = u8(file(u""));
    // 5 is the length of "file=". The folder is checked first, so that the 14 characters after it
    // can be taken as the digits of the name.
    ASSERT_EQ(name.compare(0, 5 + folder.size(), "file=" + folder), 0) << name;
    const std::string digits = name.substr(5 + folder.size(), 14);
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name;
    EXPECT_EQ(name.substr(5 + folder.size() + 14), ".dwg titled=1");
    EXPECT_NE(read(file(u"all.dxf")).find("ENTITIES"), std::string::npos);
}

// The escape cancels the selection, which gives error 1000 and not the 1004 of a file error.
// DXFOUT must not appear in any entry, with or without its underscore.
TEST_P(DxfOutput, NothingSelectedTypesNoDxfCommand) {
    ASSERT_TRUE(cad.queue("escape"));
    EXPECT_FALSE(out(u""));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1000);
    for (const std::string& t : typed(cad)) EXPECT_EQ(t.find("DXFOUT"), std::string::npos) << t;
}

TEST_P(DxfOutput, ALockedTargetFailsWithFileDialogsBack) {
    const std::u16string path = file(u"locked.dxf");
    write(path, "keep me");
    LockedFile lock(path);
    // Starting from 0 tells a restored value apart from one simply set to 1 at the end.
    ASSERT_TRUE(cad.setup("setvar FILEDIA 0"));
    EXPECT_FALSE(out(u"dwg", path));
    EXPECT_EQ(error_line(), error_line(1004, u"acDxfOut", u"ファイルの保存に失敗しました。"));
    EXPECT_TRUE(cad.wait_idle());
    EXPECT_EQ(var("FILEDIA"), "var FILEDIA=0");  // as the script had it
    CloseHandle(lock.h);
    lock.h = INVALID_HANDLE_VALUE;
    EXPECT_EQ(read(path), "keep me");
}

INSTANTIATE_TEST_SUITE_P(Classes, DrawingFiles, ::testing::ValuesIn(kVersionClasses));
// GoogleTest ties the instances to the suite's name, so DxfOutput needs its own line. Deriving
// from DrawingFiles shares the helpers but does not run that suite's tests again.
INSTANTIATE_TEST_SUITE_P(Classes, DxfOutput, ::testing::ValuesIn(kVersionClasses));

}  // namespace
}  // namespace tav::testing
