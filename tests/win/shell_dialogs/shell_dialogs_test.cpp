// Shell calls and the system's file and folder dialogs under Wine; the dialogs are answered
// and cancelled from another thread through window messages.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "automation/body.h"
#include "core/text.h"
#include "prompt_dialog/form_driver.h"
#include "support/cadsim_client.h"

namespace tav {
namespace {

using namespace driver;

// Drives a Body object's shell calls and checks what they return. In the dialog tests a User
// lambda is set up first, then the test makes the Body call that shows the dialog; the lambda
// finds the window, reads what it needs, answers or cancels it and checks that it has gone. Values
// captured by the lambda are compared only after the enclosing block has closed. The fixture
// supplies a work folder whose names hold Japanese characters and blanks. The last three tests
// need no dialog: they check short names, started processes and opened documents.
std::wstring work_dir() { return windows_path(TAV_WORK_DIR); }

// The pause gives the window time to paint. A failed capture is only an EXPECT, so the calling
// lambda goes on to answer its dialog instead of leaving the Body call waiting.
void keep_screenshot(const wchar_t* name) {
    Sleep(300);
    EXPECT_TRUE(save_screen(windows_path(TAV_SCREENSHOT_DIR) + L"\\" + name + L".bmp")) << name;
}

// CREATE_ALWAYS truncates a file left by an earlier test, so the content is exactly what is
// passed. A failed ASSERT returns from this helper only; the caller carries on.
void make_file(const std::wstring& path, const std::string& content = "x") {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &n, nullptr);
    CloseHandle(h);
}

// True for folders as well as files, since only the presence of attributes is tested.
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Ignores case but compares spelling only: the short and long names of one file count as
// different.
bool same_path(const std::u16string& a, const std::wstring& b) { return _wcsicmp(wstr(a).c_str(), b.c_str()) == 0; }

// Both the system dialog class #32770 and the whole title must match, so another kind of window
// with the same title is passed over.
HWND wait_dialog_titled(const std::wstring& title) {
    return wait_window([&](HWND w) { return class_of(w) == L"#32770" && text_of(w) == title; });
}

// EnumChildWindows also visits nested children, so a tree inside a container control is found.
// Returning FALSE ends the enumeration at the first hit.
BOOL CALLBACK has_tree(HWND w, LPARAM lp) {
    if (class_of(w) == L"SysTreeView32") {
        *reinterpret_cast<bool*>(lp) = true;
        return FALSE;
    }
    return TRUE;
}

// Recognises the dialog by its tree view instead of its title, so no caption text has to be known.
HWND wait_folder_browser() {
    return wait_window([](HWND w) {
        bool tree = false;
        if (class_of(w) == L"#32770") EnumChildWindows(w, has_tree, reinterpret_cast<LPARAM>(&tree));
        return tree;
    });
}

// Writes through lp only on a hit; without an Edit the caller's handle keeps its earlier value.
BOOL CALLBACK find_edit(HWND w, LPARAM lp) {
    if (class_of(w) != L"Edit") return TRUE;
    *reinterpret_cast<HWND*>(lp) = w;
    return FALSE;
}

// Types a name into the file dialog's name field and presses its OK button.
void answer_file_dialog(HWND dialog, const std::wstring& name) {
    HWND field = GetDlgItem(dialog, 0x47C);  // the name combo box
    // The combo box wraps the real text box, so field is replaced by the Edit inside it. Field can
    // serve as both parent and result because the parent handle is passed by value before the
    // callback overwrites it.
    if (field && class_of(field) != L"Edit") EnumChildWindows(field, find_edit, reinterpret_cast<LPARAM>(&field));
    if (!field) field = GetDlgItem(dialog, 0x480);  // the name edit box
    ASSERT_TRUE(field) << "no name field";
    // SendMessageW returns only after the text has been handled, so the name is in place before OK
    // is pressed.
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    click(dialog, IDOK);
}

// A new fixture, and with it a new Body, is made for each test, but the files stay on disk because
// there is no TearDown. SetUp therefore has to restore the starting state itself.
class ShellDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // CreateDirectoryW makes one level at a time, so the parent comes first. When a folder
        // already exists the call just fails and the result is ignored.
        CreateDirectoryW(work_dir().c_str(), nullptr);
        folder = work_dir() + L"\\図面 フォルダ";
        CreateDirectoryW(folder.c_str(), nullptr);
        drawing = folder + L"\\配置図 一.dwg";
        make_file(drawing);
        // Must exist beforehand: the save test picks this name to bring up the overwrite question.
        make_file(folder + L"\\既存.txt");
        make_file(folder + L"\\a.dxf");
        // Must be absent, or the first save in the save test would stop at an overwrite question
        // that its lambda does not answer.
        DeleteFileW((folder + L"\\report.txt").c_str());
    }
    Body body;
    std::wstring folder;
    std::wstring drawing;
};

TEST_F(ShellDialogs, OpenDialogCancelledAndAnswered) {
    std::wstring title_seen, filter_seen;
    {
        User user([&] {
            HWND d = wait_dialog_titled(L"ファイルを開く");
            ASSERT_TRUE(d);
            // Read before the click, because the control is destroyed together with the dialog.
            filter_seen = text_of(GetDlgItem(d, 0x470));  // the file type list
            keep_screenshot(L"file_open");
            click(d, IDCANCEL);
            EXPECT_TRUE(gone(d));
        });
        // Cancelling gives an empty string. With filter and title missing, the defaults are
        // expected: the title the lambda waits for and the dwg entry checked below.
        EXPECT_EQ(body.shShowOpen(Value::missing(), Value::missing(), u16(folder)), u"");
    }
    EXPECT_EQ(filter_seen, L"AutoCAD図面 (*.dwg)");
    {
        User user([&] {
            HWND d = wait_dialog_titled(L"ファイルを開く");
            ASSERT_TRUE(d);
            answer_file_dialog(d, drawing);
            EXPECT_TRUE(gone(d));
        });
        // The initial folder is empty here, so the lambda types the full path.
        EXPECT_TRUE(same_path(body.shShowOpen(Value::missing(), Value::missing(), u""), drawing));
    }
    // The script's filter and title; a bare name is found in the initial folder.
    {
        User user([&] {
            HWND d = wait_dialog_titled(L"読み込むファイル");
            ASSERT_TRUE(d);
            filter_seen = text_of(GetDlgItem(d, 0x470));
            answer_file_dialog(d, L"a.dxf");
            EXPECT_TRUE(gone(d));
        });
        // The filter alternates descriptions and patterns between bars: "DXF (*.dxf)" goes with
        // *.dxf and "すべて" with *.*. The type list shows the first description, which is what
        // filter_seen must hold.
        EXPECT_TRUE(same_path(body.shShowOpen(Value::text(u"DXF (*.dxf)|*.dxf|すべて|*.*"), Value::text(u"読み込むファイル"),
                                              u16(folder)),
                              folder + L"\\a.dxf"));
    }
    EXPECT_EQ(filter_seen, L"DXF (*.dxf)");
    // A filter without its pattern and a folder that does not exist still open a dialog.
    {
        User user([&] {
            HWND d = wait_dialog_titled(L"ファイルを開く");
            ASSERT_TRUE(d);
            filter_seen = text_of(GetDlgItem(d, 0x470));
            click(d, IDCANCEL);
            EXPECT_TRUE(gone(d));
        });
        EXPECT_EQ(body.shShowOpen(Value::text(u"図面ファイル"), Value::missing(), u"C:\\存在しない\\フォルダ"), u"");
    }
    EXPECT_EQ(filter_seen, L"図面ファイル");
}

TEST_F(ShellDialogs, SaveDialogAddsTheFilterExtensionAndAsksBeforeOverwriting) {
    {
        User user([&] {
            HWND d = wait_dialog_titled(L"名前を付けて保存");
            ASSERT_TRUE(d);
            answer_file_dialog(d, L"report");
            EXPECT_TRUE(gone(d));
        });
        // The lambda types "report" without an extension, and the default filter is expected to
        // turn it into report.txt.
        EXPECT_TRUE(same_path(body.shShowSave(Value::missing(), Value::missing(), u16(folder)), folder + L"\\report.txt"));
    }
    std::u16string question;
    bool yes_button = false;
    {
        User user([&] {
            HWND d = wait_dialog_titled(L"名前を付けて保存");
            ASSERT_TRUE(d);
            answer_file_dialog(d, L"既存.txt");
            // The question is a separate box owned by the save dialog, which stays open behind it
            // until Yes is clicked.
            HWND box = wait_owned_box(d);
            ASSERT_TRUE(box) << "no question before overwriting";
            keep_screenshot(L"file_save_overwrite");
            // The assignment inside the condition refreshes question on each try, since the box
            // can be found before its text is there.
            eventually([&] { return !(question = box_text(box)).empty(); });
            yes_button = GetDlgItem(box, IDYES) != nullptr;
            click(box, IDYES);
            EXPECT_TRUE(gone(d));
        });
        EXPECT_TRUE(same_path(body.shShowSave(Value::missing(), Value::missing(), u16(folder)), folder + L"\\既存.txt"));
    }
    EXPECT_FALSE(question.empty());
    EXPECT_TRUE(yes_button) << "the question offers Yes";
    {
        User user([&] {
            HWND d = wait_dialog_titled(L"名前を付けて保存");
            ASSERT_TRUE(d);
            // The window's close box must count as a cancel, giving the same empty string as the
            // open dialog's Cancel button.
            close_box(d);
            EXPECT_TRUE(gone(d));
        });
        EXPECT_EQ(body.shShowSave(Value::missing(), Value::missing(), u16(folder)), u"");
    }
}

TEST_F(ShellDialogs, FolderDialogCancelledAndAnswered) {
    {
        User user([&] {
            HWND d = wait_folder_browser();
            ASSERT_TRUE(d);
            keep_screenshot(L"folder_browser");
            click(d, IDCANCEL);
            EXPECT_TRUE(gone(d));
        });
        // Unlike the file dialogs, a cancelled folder dialog gives a lone backslash. A chosen
        // folder also comes back with a trailing backslash, as the second half checks.
        EXPECT_EQ(body.shShowFolder(u"フォルダを選んで下さい。"), u"\\");
    }
    {
        User user([&] {
            HWND d = wait_folder_browser();
            ASSERT_TRUE(d);
            // TRUE in wParam says that lParam is a path string and not an item identifier list.
            SendMessageW(d, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
            // Lets the tree settle on the new selection before OK takes it.
            Sleep(200);
            click(d, IDOK);
            EXPECT_TRUE(gone(d));
        });
        EXPECT_TRUE(same_path(body.shShowFolder(u"フォルダを選んで下さい。"), folder + L"\\"));
    }
}

TEST_F(ShellDialogs, TheDialogsBelongToTheApplicationWhileItRuns) {
    cadsim_client::Cadsim cad;
    ASSERT_TRUE(cad.start());
    ASSERT_TRUE(body.Connect(false));
    const HWND main = cad.windows().main;
    // Starts as null, so a dialog that never appears cannot pass for one owned by the main window.
    HWND owner = nullptr;
    {
        User user([&] {
            HWND d = wait_dialog_titled(L"ファイルを開く");
            ASSERT_TRUE(d);
            // The owner has to be asked for while the dialog lives; after the click its handle is
            // no longer valid.
            owner = GetWindow(d, GW_OWNER);
            click(d, IDCANCEL);
            EXPECT_TRUE(gone(d));
        });
        EXPECT_EQ(body.shShowOpen(Value::missing(), Value::missing(), u16(folder)), u"");
    }
    EXPECT_EQ(owner, main);
}

TEST_F(ShellDialogs, ShortNamesOfPathsThatExistAndThatDoNot) {
    const std::u16string quoted = u"\"" + u16(drawing) + u"\"";
    const std::u16string short_name = body.shGetShortName(quoted);
    EXPECT_EQ(short_name.find(u'"'), std::u16string::npos);
    EXPECT_EQ(short_name.find(u' '), std::u16string::npos) << "a short name has no blanks";
    wchar_t long_name[MAX_PATH] = {};
    // The short name is expanded again because same_path compares spelling. If the expansion
    // fails, the zeroed buffer reads as an empty string and the comparison fails.
    GetLongPathNameW(wstr(short_name).c_str(), long_name, MAX_PATH);
    EXPECT_TRUE(same_path(u16(long_name), drawing));

    const std::u16string missing = u"\"C:\\存在しない フォルダ\\x.dwg\"";
    // A path that does not exist comes back unchanged, quotes included, whereas an existing one
    // loses its quotes.
    EXPECT_EQ(body.shGetShortName(missing), missing);
}

// Ends a process by its identifier once it has had its time.
DWORD exit_code_of(DWORD pid) {
    // The three rights serve the wait, the exit code query and the forced end. A process that
    // cannot be opened gives 0xFFFFFFFF and one still running after 10 seconds is ended with
    // 0xDEAD, neither of which matches the 3 or 5 the callers expect.
    HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    if (!p) return 0xFFFFFFFF;
    if (WaitForSingleObject(p, 10000) != WAIT_OBJECT_0) TerminateProcess(p, 0xDEAD);
    DWORD code = 0;
    GetExitCodeProcess(p, &code);
    CloseHandle(p);
    return code;
}

TEST_F(ShellDialogs, RunStartsTheCommandLineAndGivesItsProcess) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
    const Value pid = body.shRun(u16(cmd) + u" /c exit 3", 0);
    // The process identifier arrives as a Double, which holds any 32-bit value exactly, so the
    // cast back to DWORD loses nothing.
    ASSERT_EQ(pid.kind(), Value::Kind::Double);
    EXPECT_EQ(exit_code_of(static_cast<DWORD>(pid.raw_double())), 3u);

    // A program path with a blank, unquoted, while a shorter path names another program.
    const std::wstring tools = work_dir() + L"\\My Tools";
    CreateDirectoryW(tools.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(cmd.c_str(), (tools + L"\\run.exe").c_str(), FALSE));
    // Cut at the blank in "My Tools", the command line would name work_dir\My, which this copy
    // answers to once .exe is added. The call has to reach My Tools\run.exe instead.
    ASSERT_TRUE(CopyFileW(cmd.c_str(), (work_dir() + L"\\My.exe").c_str(), FALSE));
    const Value started = body.shRun(u16(tools) + u"\\run.exe /c exit 5", 1);
    ASSERT_EQ(started.kind(), Value::Kind::Double);
    EXPECT_EQ(exit_code_of(static_cast<DWORD>(started.raw_double())), 5u);

    // A program that cannot be started and an empty command line both give an empty value, which
    // callers can tell from a process identifier by its kind.
    EXPECT_TRUE(body.shRun(u"C:\\存在しない\\prog.exe", 1).is_empty());
    EXPECT_TRUE(body.shRun(u"", 1).is_empty());
}

TEST_F(ShellDialogs, OpenHandsTheDocumentToItsProgram) {
    // A batch file opened as a document runs; it leaves a mark and ends by itself.
    const std::wstring marker = folder + L"\\opened.txt";
    // Removes the mark of an earlier run, so that finding it later proves this run's script was
    // executed.
    DeleteFileW(marker.c_str());
    const std::wstring script = folder + L"\\開く テスト.bat";
    std::wstring short_folder(MAX_PATH, L'\0');
    // On success GetShortPathNameW returns the length without the terminator, so the resize trims
    // the buffer to the path itself.
    short_folder.resize(GetShortPathNameW(folder.c_str(), &short_folder[0], MAX_PATH));
    std::string body_text = "@echo opened> \"";
    // The cast keeps only the low byte of each character, which is right for ASCII alone; the
    // script therefore relies on the short form of the Japanese folder name.
    for (wchar_t c : short_folder) body_text += static_cast<char>(c);
    body_text += "\\opened.txt\"\r\n";
    make_file(script, body_text);
    const int32_t result = body.shOpen(u"\"" + u16(script) + u"\"", 0);
    // Follows the ShellExecute convention: results above 32 mean success, 32 and below are error
    // codes.
    EXPECT_GT(result, 32);
    // The batch file runs in its own process after shOpen returns, so the mark is polled for, up
    // to 10 seconds.
    EXPECT_TRUE(eventually([&] { return exists(marker); }, 10000));
    EXPECT_LE(body.shOpen(u"C:\\存在しない\\x.txt", 1), 32);
}

}  // namespace
}  // namespace tav
