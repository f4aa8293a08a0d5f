// Drawing files, scripts and DXF output against a scripted CAD application: the texts per
// branch, FILEDIA and PROXYNOTICE put back, and no file replaced that the script did not name.
#include "operations_fixture.h"
#include "platform/file_errors.h"

namespace tav::testing {
namespace {

// Runs the save, new, open, script and DXF operations against a scripted dialogue. Each Line holds
// the text expected, the prompt it leaves and, where needed, the text printed and an effect to
// run. A test queues its lines with say, calls the operation and compares typed with expected(),
// so the order of the texts counts as well as their wording. Files the CAD application would write
// are written by the effects, because SAVEAS is judged by what is in the file system afterwards.
constexpr char16_t kFormat[] =
    u"ファイル形式を入力 [R14(LT98&LT97)/2000(LT2000)/2004(LT2004)/Standards(S)/DXF(DXF)/Template(T)] <2004>: ";
// The default is N, so a bare Enter would keep the old file; replacing takes an explicit Y.
constexpr char16_t kReplace[] = u"置き換えますか? [はい(Y)/いいえ(N)] <N>: ";

std::u16string u16(const char* s) { return utf8_to_u16(s); }

// acGetVar of a writable variable: SETVAR offers the value and is cancelled.
std::vector<Line> read_var(const char* name, const char* value) {
    // Nothing is printed in this form, so the value has to be taken from between the angle
    // brackets of the prompt.
    return {{u"_SETVAR " + u16(name) + u"^M", u16(name) + u" の新しい値を入力 <" + u16(value) + u">: "}, {u"^C", kIdle}};
}

// acGetVar of a read-only variable: SETVAR prints the value and ends.
std::vector<Line> read_fixed(const char* name, const char* value) {
    // The printed text also holds another variable in angle brackets and the name on a line of its
    // own, so the value is only to be found after " = ".
    return {{u"_SETVAR " + u16(name) + u"^M", kIdle,
             u"コマンド: _SETVAR\r\n変数名を入力 または [?] <LUPREC>: " + u16(name) + u"\r\n" + u16(name) + u" = " +
                 u16(value) + u" (読み込み専用)\r\n"}};
}

// A braced list cannot be an operand of +, which is why the tests spell out std::vector<Line>
// around their literal lines.
std::vector<Line> operator+(std::vector<Line> a, const std::vector<Line>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Files : public OperationsTest {
protected:
    Files() {
        files.files.clear();
        // Must be emptied along with the files: the script path that one test locks would
        // otherwise make the later script tests fail with error 70.
        files.read_only.clear();
    }
    // The path is captured by copy because the effect runs later, during the operation, when a
    // temporary such as saved + ".dwg" is gone.
    std::function<void()> writes(const std::u16string& path) {
        return [this, path] { files.write(path, u"drawing"); };
    }
};

TEST_F(Files, SaveAsTypesTheQuotedPathAndPutsFileDialogsBack) {
    const std::u16string path = u"C:\\図面\\平面 図.dwg";
    say(read_var("FILEDIA", "1") + std::vector<Line>{{u"FILEDIA 0 ", kIdle},
                                                     {u"SAVEAS ", kFormat},
                                                     {u"^M", u"図面の名前を付けて保存 <C:\\Drawing1.dwg>: "},
                                                     {u"\"" + path + u"\"^M", kIdle, u"", writes(path)},
                                                     {u"FILEDIA 1 ", kIdle}});
    // The quotes inside the given path are dropped and one pair is typed around the whole, which
    // keeps the space in the file name from ending the entry.
    ASSERT_TRUE(body.acSaveAs(u"C:\\\"図面\"\\平面 図.dwg", u"R14")) << error_line();
    EXPECT_EQ(typed, expected());
}

TEST_F(Files, SaveAsReplacesTheFileTheScriptNamed) {
    const std::u16string path = u"C:\\a\\plan.dwg";
    files.write(path, u"old");
    say(read_var("FILEDIA", "0") + std::vector<Line>{{u"SAVEAS ", kFormat},
                                                     {u"^M", u"図面の名前を付けて保存 <C:\\Drawing1.dwg>: "},
                                                     {u"\"" + path + u"\"^M", kReplace},
                                                     {u"Y ", kIdle, u"", writes(path)}});
    ASSERT_TRUE(body.acSaveAs(path, u"")) << error_line();
    EXPECT_EQ(typed, expected());  // FILEDIA already 0: never typed
}

// The old file is there before the call, so its presence alone cannot count as a save. No effect
// follows the Y, the file stays as it was, and the call fails. The setting is then put back behind
// a ^C^C, which the success path does not type, since a failure may leave a command open.
TEST_F(Files, ASaveThatWroteNothingFailsAndPutsFileDialogsBack) {
    const std::u16string path = u"C:\\a\\plan";  // the CAD application adds ".dwg"
    files.write(path + u".dwg", u"old");
    say(read_var("FILEDIA", "1") + std::vector<Line>{{u"FILEDIA 0 ", kIdle},
                                                     {u"SAVEAS ", kFormat},
                                                     {u"^M", u"図面の名前を付けて保存 <C:\\Drawing1.dwg>: "},
                                                     {u"\"" + path + u"\"^M", kReplace},
                                                     {u"Y ", kIdle},
                                                     {u"^C^CFILEDIA 1 ", kIdle}});
    EXPECT_FALSE(body.acSaveAs(path, u""));
    EXPECT_EQ(error_line(), error_line(1004, u"acSaveAs", u"ファイルの保存に失敗しました。"));
    EXPECT_EQ(typed, expected());
    EXPECT_EQ(u8(files.files[path + u".dwg"]), "old");
}

TEST_F(Files, SaveAsEndingBeforeTheFormatPrompt) {
    // Being back at the idle prompt right after SAVEAS means that the command has ended. The path
    // must not be typed now, as it would be taken for a command.
    say(read_var("FILEDIA", "1") +
        std::vector<Line>{{u"FILEDIA 0 ", kIdle}, {u"SAVEAS ", kIdle}, {u"^C^CFILEDIA 1 ", kIdle}});
    EXPECT_FALSE(body.acSaveAs(u"C:\\x.dwg", u""));
    EXPECT_EQ(error_line(), error_line(1004, u"acSaveAs", u"SAVEASコマンドの途中で既定のプロンプトの戻りました。"));
    EXPECT_EQ(typed, expected());
}

TEST_F(Files, SaveOfAnUntitledDrawingDoesNotReplaceTheFileOfItsDefaultName) {
    const std::u16string other = u"C:\\Drawings\\Drawing1.dwg";
    files.write(other, u"another drawing");
    // The Enter accepts the offered name, and the replace question then shows that the file
    // exists. As DWGTITLED is 0, the user never chose that name, so the answer is a cancel and the
    // detail names the file.
    say(read_fixed("DWGTITLED", "0") + read_var("FILEDIA", "1") +
        std::vector<Line>{{u"FILEDIA 0 ", kIdle},
                          {u"SAVE ", u"図面の名前を付けて保存 <" + other + u">: "},
                          {u"^M", kReplace},
                          {u"^C^C", kIdle},
                          {u"^C^CFILEDIA 1 ", kIdle}});
    EXPECT_FALSE(body.acSave());
    EXPECT_EQ(error_line(), error_line(1004, u"acSave",
                                       u"名前のない図面の既定のファイル「C:\\Drawings\\Drawing1.dwg」が既に存在するため、"
                                       u"保存しませんでした。acSaveAsで名前を指定してください。"));
    EXPECT_EQ(typed, expected());
    EXPECT_EQ(u8(files.files[other]), "another drawing");
}

TEST_F(Files, SaveOfATitledDrawingReplacesItsOwnFile) {
    const std::u16string own = u"C:\\Drawings\\plan.dwg";
    files.write(own, u"old");
    // The same prompts as for the untitled drawing, but DWGTITLED is 1, so the replace question is
    // answered with Y.
    say(read_fixed("DWGTITLED", "1") + read_var("FILEDIA", "1") +
        std::vector<Line>{{u"FILEDIA 0 ", kIdle},
                          {u"SAVE ", u"図面の名前を付けて保存 <" + own + u">: "},
                          {u"^M", kReplace},
                          {u"Y ", kIdle, u"", writes(own)},
                          {u"FILEDIA 1 ", kIdle}});
    ASSERT_TRUE(body.acSave()) << error_line();
    EXPECT_EQ(typed, expected());
}

// SAVE returning straight to idle counts as success, unlike SAVEAS, NEW and OPEN, where the same
// prompt is an error.
TEST_F(Files, SaveWithoutANamePrompt) {
    say(read_fixed("DWGTITLED", "1") + read_var("FILEDIA", "0") + std::vector<Line>{{u"SAVE ", kIdle}});
    ASSERT_TRUE(body.acSave()) << error_line();
    EXPECT_EQ(typed, expected());
}

TEST_F(Files, NewAnswersTheTemplateQuestionWithNone) {
    // The cancel comes before the setting is read, so that a running command does not swallow the
    // SETVAR text. The "." answers the template question with none.
    say(std::vector<Line>{{u"^C^C", kIdle}} + read_var("FILEDIA", "1") +
        std::vector<Line>{{u"FILEDIA 0 ", kIdle},
                          {u"NEW ", u"テンプレート ファイル名を入力 または [. (なし)] <acadiso.dwt>: "},
                          {u".^M", kIdle},
                          {u"FILEDIA 1 ", kIdle}});
    ASSERT_TRUE(body.acNew()) << error_line();
    EXPECT_EQ(typed, expected());
}

TEST_F(Files, NewEndingEarly) {
    say(std::vector<Line>{{u"^C^C", kIdle}} + read_var("FILEDIA", "1") +
        std::vector<Line>{{u"FILEDIA 0 ", kIdle}, {u"NEW ", kIdle}, {u"^C^CFILEDIA 1 ", kIdle}});
    EXPECT_FALSE(body.acNew());
    EXPECT_EQ(error_line(), error_line(1004, u"acNew", u"NEWコマンドの途中で既定のプロンプトの戻りました。"));
    EXPECT_EQ(typed, expected());
}

TEST_F(Files, OpenSwitchesBothSettingsOffAndTypesTheirValuesBack) {
    const std::u16string path = u"C:\\図面\\a b.dwg";
    files.write(path, u"drawing");
    // Both settings are read before either is changed. FILEDIA is 0 already, so nothing switches
    // it off, yet its value is typed back after the open all the same.
    say(read_var("PROXYNOTICE", "1") + read_var("FILEDIA", "0") +
        std::vector<Line>{{u"PROXYNOTICE 0 ", kIdle},
                          {u"OPEN ", u"開く図面のファイル名を入力 <Drawing1.dwg>: "},
                          {u"\"" + path + u"\"^M", kIdle},
                          {u"FILEDIA 0 ", kIdle},
                          {u"PROXYNOTICE 1 ", kIdle}});
    // The path arrives in quotes and is typed with a single pair, so the given ones are removed
    // before new ones are added.
    ASSERT_TRUE(body.acOpen(u"\"" + path + u"\"")) << error_line();
    EXPECT_EQ(typed, expected());
}

TEST_F(Files, OpenEndingEarlyRestoresBothSettings) {
    // The settings come back in the reverse order of their change, each behind its own cancel, so
    // that the second does not depend on how the first one ended.
    say(read_var("PROXYNOTICE", "1") + read_var("FILEDIA", "1") +
        std::vector<Line>{{u"PROXYNOTICE 0 ", kIdle},
                          {u"FILEDIA 0 ", kIdle},
                          {u"OPEN ", kIdle},
                          {u"^C^CFILEDIA 1 ", kIdle},
                          {u"^C^CPROXYNOTICE 1 ", kIdle}});
    EXPECT_FALSE(body.acOpen(u"plan.dwg"));  // a relative name is left to the CAD application
    EXPECT_EQ(error_line(), error_line(1004, u"acOpen", u"OPENコマンドの途中で既定のプロンプトの戻りました。"));
    EXPECT_EQ(typed, expected());
}

TEST_F(Files, OpenOfAMissingFileTypesNothing) {
    say({});
    // A full path is looked up before any setting is read, so there is nothing to put back.
    EXPECT_FALSE(body.acOpen(u"C:\\none\\plan"));
    EXPECT_EQ(error_line(), error_line(1004, u"acOpen", u"ファイルが見つかりませんでした。"));
    EXPECT_TRUE(typed.empty());
}

TEST_F(Files, ScriptWritesTheFileAndStartsItTransparently) {
    // The leading apostrophe makes FILEDIA and SCRIPT transparent, so they can also be typed while
    // another command is running.
    say(read_var("FILEDIA", "1") +
        std::vector<Line>{{u"'FILEDIA 0 ", kIdle},
                          {u"'SCRIPT ", u"スクリプト ファイル名を入力 <C:\\Drawing1.scr>: "},
                          {u"\"C:\\Temp\\acScript.scr\"^M", kIdle}});
    ASSERT_TRUE(body.acCopy()) << error_line();
    EXPECT_EQ(typed, expected());
    // No FILEDIA 1 is typed by the call itself. The script file puts the value back in its first
    // line, because its commands run only after the SCRIPT prompt has been answered.
    EXPECT_EQ(u8(files.files[u"C:\\Temp\\acScript.scr"]), "'FILEDIA 1\r\nCOPY\r\n");

    say(read_var("FILEDIA", "0") + std::vector<Line>{{u"'SCRIPT ", u"スクリプト ファイル名を入力 <x>: "},
                                                     {u"\"C:\\Temp\\acScript.scr\"^M", kIdle}});
    ASSERT_TRUE(body.acScript(u"_LINE 0,0 1,1 ")) << error_line();
    EXPECT_EQ(typed, expected());
    // With FILEDIA at 0 the file gets no setting line. The trailing space of the text is kept and
    // a line end added.
    EXPECT_EQ(u8(files.files[u"C:\\Temp\\acScript.scr"]), "_LINE 0,0 1,1 \r\n");
}

TEST_F(Files, AScriptFileThatCannotBeWrittenFails) {
    files.read_only.push_back(u"C:\\Temp\\acScript.scr");
    // FILEDIA is switched off before the file is written. When the write fails no script will run
    // to restore it, so the value has to be typed back.
    say(read_var("FILEDIA", "1") + std::vector<Line>{{u"'FILEDIA 0 ", kIdle}, {u"^C^CFILEDIA 1 ", kIdle}});
    EXPECT_FALSE(body.acScript(u"COPY"));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1099);
    EXPECT_EQ(u8(body.get_ErrDetail()), std::string("[VbErrNo.70]") + platform::file_error_description(70));
    EXPECT_EQ(u8(body.get_ErrSource()), "acScript");
    EXPECT_EQ(typed, expected());

    // acCopy adds nothing of its own: the failure is acScript's.
    body.ClearError();
    // The path is still locked from above, but with FILEDIA at 0 there is nothing to switch off or
    // restore.
    say(read_var("FILEDIA", "0"));
    EXPECT_FALSE(body.acCopy());
    EXPECT_EQ(u8(body.get_ErrSource()), "acScript");
}

TEST_F(Files, AFileDialogSettingThatIsNoNumber) {
    say(read_var("FILEDIA", "x"));
    EXPECT_FALSE(body.acNew());
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1099);
}

// --- DXF output ---------------------------------------------------------------------------

constexpr char16_t kDxfName[] = u"ファイル名を入力 <C:\\Drawing1.dxf>: ";
// The precision prompt also takes the options, so one entry can answer everything: in "O P  V 2000
// 16" the O picks objects, P the previous selection, the extra space ends the selecting, V sets
// the version and 16 is the precision.
constexpr char16_t kDxfOptions[] = u"小数点以下の精度を入力 (0 から 16) または [オブジェクト(O)/バイナリ(B)/バージョン(V)] <16>: ";

class DxfOut : public Files {
protected:
    bool out(const std::u16string& select_string, const std::u16string& path = u"", const std::u16string& version = u"") {
        RefArg locked_too;
        locked_too.in = Value::missing();  // as the script host passes an omitted argument
        return body.acDxfOut(u"", select_string, locked_too, path, version, u"16");
    }
};

TEST_F(DxfOut, TheSelectionToTheDefaultFile) {
    // The second SELECT is there for its output: the count it prints, 2 here, shows that something
    // is selected. No path or version is given, so the export goes to Tavolin.dxf in the temporary
    // folder as version 2000.
    say(std::vector<Line>{{u"^C^C_SELECT P  ", kIdle},
                          {u"_SELECT P^M^M", kIdle, u"コマンド: _SELECT P\r\n認識された数: 2\r\n"}} +
        read_var("FILEDIA", "1") +
        std::vector<Line>{{u"_FILEDIA 0^M", kIdle},
                          {u"_DXFOUT^M", kDxfName},
                          {u"C:\\Temp\\Tavolin.dxf^M", kDxfOptions},
                          {u"O P  V 2000 16^M", kIdle},
                          {u"_FILEDIA 1^M", kIdle}});
    ASSERT_TRUE(out(u"PREV")) << error_line();
    EXPECT_EQ(typed, expected());
}

TEST_F(DxfOut, TheWholeUntitledDrawingIsSavedUnderTheDateAndTimeFirst) {
    // Comes from the fixed clock of the tests, 2026-03-04 05:06:07. The name is typed without an
    // extension, while the file appears with ".dwg".
    const std::u16string saved = u"C:\\Temp\\20260304050607";
    // FILEDIA is read twice because the save restores it before the export handles it anew. The
    // option line has no O part, since the whole drawing is exported.
    say(std::vector<Line>{{u"_SELECT ALL^M^M", kIdle}} + read_fixed("DWGTITLED", "0") + read_var("FILEDIA", "1") +
        std::vector<Line>{{u"FILEDIA 0 ", kIdle},
                          {u"SAVEAS ", kFormat},
                          {u"^M", u"図面の名前を付けて保存 <C:\\Drawing1.dwg>: "},
                          {u"\"" + saved + u"\"^M", kIdle, u"", writes(saved + u".dwg")},
                          {u"FILEDIA 1 ", kIdle}} +
        read_var("FILEDIA", "1") +
        std::vector<Line>{{u"_FILEDIA 0^M", kIdle},
                          {u"_DXFOUT^M", kDxfName},
                          {u"D:\\出力 1\\all.dxf^M", kDxfOptions},
                          {u"V R12 16^M", kReplace},
                          {u"Y^M", kIdle},
                          {u"_FILEDIA 1^M", kIdle}});
    ASSERT_TRUE(out(u"dwg", u"D:\\出力 1\\\"all.dxf\"", u"R12")) << error_line();
    EXPECT_EQ(typed, expected());
}

TEST_F(DxfOut, AFileThatCannotBeWrittenFailsAndPutsTheSettingBack) {
    // The file name being asked for again after the Y is the sign that the export failed. No DXF
    // line in these tests writes a file, so the result is judged by the prompt alone.
    say(std::vector<Line>{{u"_SELECT ALL^M^M", kIdle}} + read_fixed("DWGTITLED", "1") + read_var("FILEDIA", "0") +
        std::vector<Line>{{u"_FILEDIA 0^M", kIdle},
                          {u"_DXFOUT^M", kDxfName},
                          {u"C:\\x.dxf^M", kDxfOptions},
                          {u"V 2000 16^M", kReplace},
                          {u"Y^M", u"図面に名前を付けて書き出すファイル名を入力 <C:\\x.dxf>: "},
                          {u"^C^C_FILEDIA 0^M", kIdle}});
    EXPECT_FALSE(out(u"DWG", u"C:\\x.dxf"));
    EXPECT_EQ(error_line(), error_line(1004, u"acDxfOut", u"ファイルの保存に失敗しました。"));
    EXPECT_EQ(typed, expected());
}

TEST_F(DxfOut, NothingSelectedIsACancel) {
    // The printed text has no count line, which means that nothing is selected: error 1000 without
    // a detail, and neither DWGTITLED nor FILEDIA is read.
    say({{u"^C^C_SELECT P  ", kIdle}, {u"_SELECT P^M^M", kIdle, u"コマンド: _SELECT P\r\n"}});
    EXPECT_FALSE(out(u"PREV"));
    EXPECT_EQ(error_line(), error_line(1000, u"acDxfOut"));
    EXPECT_EQ(typed, expected());
}

TEST_F(DxfOut, LockedLayersLeftOutWhenTheScriptSaysSo) {
    // With false, the previous selection goes through a cancelled CHANGE in place of the first
    // SELECT. The SELECT after it then looks at what is left, here nothing.
    say({{u"^C^C_CHANGE P  ^C", kIdle}, {u"_SELECT P^M^M", kIdle, u"コマンド: _SELECT P\r\n"}});
    RefArg locked_too;
    locked_too.in = Value::boolean(false);
    EXPECT_FALSE(body.acDxfOut(u"", u"PREV", locked_too, u"", u"", u"16"));
    EXPECT_EQ(error_line(), error_line(1000, u"acDxfOut"));
    EXPECT_EQ(typed, expected());
}

TEST_F(DxfOut, BadArgumentsTypeNothing) {
    say({});
    // A caret starts a key such as ^M in typed text, so a path containing one could not be typed
    // as it stands.
    EXPECT_FALSE(out(u"DWG", u"C:\\a^b.dxf"));
    EXPECT_EQ(error_line(), error_line(1004, u"acDxfOut", u"ファイルのパスに「^」を含めることはできません。"));
    // Here the ^M would end the entry and leave _ERASE to be run as a command, so the version is
    // turned down before typing too.
    EXPECT_FALSE(out(u"DWG", u"", u"2000^M_ERASE"));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1099);
    EXPECT_TRUE(typed.empty());
}

}  // namespace
}  // namespace tav::testing
