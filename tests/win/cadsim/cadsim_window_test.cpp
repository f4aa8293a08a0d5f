// cadsim seen from another process, the way the library sees it: windows found by caption and class,
// prompt and history read by message, command text delivered by WM_COPYDATA, Enter by WM_KEYDOWN.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "cadsim_client.h"

namespace {

// The first conversion measures, the second fills. An explicit length keeps a terminator out of
// the result, and the early return is needed because MultiByteToWideChar treats a length of 0 as
// an error.
std::string from_cp932(const std::string& b) {
  if (b.empty()) return std::string();
  int n = MultiByteToWideChar(932, 0, b.data(), static_cast<int>(b.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(932, 0, b.data(), static_cast<int>(b.size()), &w[0], n);
  return cadsim_client::detail::narrow(w);
}

// The way back from UTF-8 to the ANSI bytes sent to the windows; a character that code page 932
// lacks is replaced by a substitute and no error is raised.
std::string to_cp932(const std::string& utf8) {
  std::wstring w = cadsim_client::detail::widen(utf8);
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

// The history shows the current prompt without its closing blank, while the command window keeps
// it; the tests trim their expectation with this.
std::string rtrimmed(const char* s) {
  std::string t = s;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Caption as another process's GetWindowTextA returns it (no WM_GETTEXT is sent).
std::string caption(HWND h) {
  char buf[512] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return from_cp932(buf);
}

// Contents as a sent WM_GETTEXT returns them, through the ANSI interface.
std::string contents(HWND h) {
  LRESULT n = SendMessageA(h, WM_GETTEXTLENGTH, 0, 0);
  if (n <= 0) return std::string();
  // WM_GETTEXTLENGTH leaves out the terminator and WM_GETTEXT counts it, hence the extra byte in
  // both places.
  std::vector<char> buf(static_cast<size_t>(n) + 1, '\0');
  SendMessageA(h, WM_GETTEXT, static_cast<WPARAM>(n) + 1, reinterpret_cast<LPARAM>(buf.data()));
  return from_cp932(buf.data());
}

// Command text as the library delivers it: ANSI without NUL, or UTF-16 with one; byte count + 1.
LRESULT post_text(HWND main, const std::string& utf8, bool unicode) {
  std::vector<char> buf;
  if (unicode) {
    std::wstring w = cadsim_client::detail::widen(utf8);
    w.push_back(L'\0');
    buf.assign(reinterpret_cast<const char*>(w.data()), reinterpret_cast<const char*>(w.data() + w.size()));
  } else {
    std::string b = to_cp932(utf8);
    buf.assign(b.begin(), b.end());
  }
  // The declared count is one more than the bytes of the text: for the 11 characters of "_ID
  // 1.5,-2 " it is 12 in ANSI and 22 + 2 + 1 = 25 in UTF-16.
  DWORD count = static_cast<DWORD>(buf.size()) + 1;
  // Padding, so that the byte counted beyond the text lies inside the buffer.
  buf.push_back('\0');
  buf.push_back('\0');
  // The 1 marks command text; OtherCopyDataIsRefused sends 2 and gets 0 back.
  COPYDATASTRUCT cds{1, count, buf.data()};
  // SendMessage returns after the receiver has handled the message, so the local buffer lives long
  // enough and callers can use the answer at once.
  return SendMessageA(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

void press_enter(HWND command) {
  UINT scan = MapVirtualKeyA(VK_RETURN, 0);
  // The scan code goes into bits 16 to 23 and the low word is a repeat count of 1. The message is
  // posted, not sent, so the caller returns before the key is handled and has to wait for its
  // effect, for instance with wait_prompt.
  PostMessageA(command, WM_KEYDOWN, VK_RETURN, static_cast<LPARAM>(scan) * 65536 + 0x2000001);
}

// Polls until the prompt equals the expected text.
bool wait_prompt(HWND command, const std::string& expected, DWORD timeout_ms = 5000) {
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps around. The text
  // is read at least once, whatever the timeout.
  DWORD start = GetTickCount();
  do {
    if (contents(command) == expected) return true;
    cadsim_client::detail::pump();
    Sleep(20);
  } while (GetTickCount() - start < timeout_ms);
  return false;
}

struct Probe {
  DWORD pid;
  HWND text = nullptr, main = nullptr, command = nullptr, history = nullptr;
};

// EnumChildWindows also visits nested children, so the two panes are found at any depth below the
// text window. TRUE keeps the enumeration going.
BOOL CALLBACK probe_children(HWND h, LPARAM l) {
  auto* p = reinterpret_cast<Probe*>(l);
  std::string t = caption(h);
  if (t == "Headlands") p->command = h;
  if (t == "MountTam") p->history = h;
  return TRUE;
}

BOOL CALLBACK probe_mdi(HWND h, LPARAM l) {
  char cls[260] = {};
  GetClassNameA(h, cls, sizeof cls);
  if (std::string(cls) == "MDIClient") *reinterpret_cast<bool*>(l) = true;
  return TRUE;
}

BOOL CALLBACK probe_top(HWND h, LPARAM l) {
  auto* p = reinterpret_cast<Probe*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  // EnumWindows goes through the top-level windows of the whole desktop; other processes are
  // passed over so that a second cadsim or a real CAD program cannot be picked up.
  if (pid != p->pid) return TRUE;
  std::string t = caption(h);
  // rfind with position 0 tests for a prefix. The word for text comes in half-width katakana for
  // class 2000 and full-width for the others, so both spellings are accepted.
  if (t.rfind("AutoCAD", 0) == 0 && (t.find("ﾃｷｽﾄ") != std::string::npos || t.find("テキスト") != std::string::npos))
    p->text = h;
  bool mdi = false;
  EnumChildWindows(h, probe_mdi, reinterpret_cast<LPARAM>(&mdi));
  // The main window is recognised by an MDI client below it and not by its caption, which changes
  // with the drawing's name.
  if (mdi && !t.empty()) p->main = h;
  return TRUE;
}

struct ClassCase {
  const char* version_class;
  bool unicode;
  const char* title_word;
  const char* idle;
  const char* marker;
  const char* value_prompt;
};

const ClassCase kClasses[] = {
    {"2000", false, "ﾃｷｽﾄ", "ｺﾏﾝﾄﾞ: ", "*ｷｬﾝｾﾙ*", "LUPREC の新しい値を入力 <4>: "},
    {"2004", false, "テキスト", "コマンド: ", "*キャンセル*", "LUPREC の新しい値を入力 <4>: "},
    {"2007", true, "テキスト", "コマンド: ", "*キャンセル*", "LUPREC の新しい値を入力 <4>: "},
};

class CadsimWindows : public ::testing::TestWithParam<ClassCase> {
 protected:
  void SetUp() override {
    cadsim_client::Options o;
    o.version_class = GetParam().version_class;
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on a running
    // cadsim.
    ASSERT_TRUE(cad.start(o)) << "cadsim did not start";
    probe.pid = cad.process_id();
    EnumWindows(probe_top, reinterpret_cast<LPARAM>(&probe));
    // EnumChildWindows with a null parent would go through all top-level windows, so the search
    // stops here when the text window is missing.
    ASSERT_NE(probe.text, nullptr);
    EnumChildWindows(probe.text, probe_children, reinterpret_cast<LPARAM>(&probe));
  }
  cadsim_client::Cadsim cad;
  Probe probe{0};
};

TEST_P(CadsimWindows, FoundByCaptionAndClassLikeTheLibraryDoes) {
  const ClassCase& c = GetParam();
  EXPECT_NE(caption(probe.text).find(c.title_word), std::string::npos) << caption(probe.text);
  EXPECT_EQ(IsWindowUnicode(probe.text) != FALSE, c.unicode);
  ASSERT_NE(probe.command, nullptr);
  ASSERT_NE(probe.history, nullptr);
  ASSERT_NE(probe.main, nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(probe.main, nullptr), GetWindowThreadProcessId(probe.text, nullptr));
  EXPECT_EQ(probe.main, cad.windows().main);
  EXPECT_EQ(probe.command, cad.windows().command);
  EXPECT_EQ(contents(probe.command), c.idle);
  EXPECT_EQ(contents(probe.history), rtrimmed(c.idle));
}

TEST_P(CadsimWindows, CommandTextAndEnterReachTheCommandLine) {
  const ClassCase& c = GetParam();
  EXPECT_EQ(post_text(probe.main, "_ID 1.5,-2 ", c.unicode), TRUE);
  // The first blank ends the command name and the second the point, so one message runs ID
  // completely and the prompt is idle again at the end of the history.
  EXPECT_EQ(contents(probe.history), std::string(c.idle) + "_ID\r\n" + "点を指定: 1.5,-2\r\n" +
                                          "X = 1.5000     Y = -2.0000     Z = 0.0000\r\n" + rtrimmed(c.idle));
  // Text without an ending stays on the command line until Enter is pressed.
  EXPECT_EQ(post_text(probe.main, "_SETVAR LUPREC", c.unicode), TRUE);
  EXPECT_EQ(contents(probe.command), "変数名を入力 または [?] <LUPREC>: LUPREC");
  press_enter(probe.command);
  EXPECT_TRUE(wait_prompt(probe.command, c.value_prompt)) << contents(probe.command);
  // The captions stay as created while the contents change.
  EXPECT_EQ(caption(probe.command), "Headlands");
  EXPECT_EQ(caption(probe.history), "MountTam");
  // Character 3 cancels: the open prompt goes to the history with the cancel marker behind it, and
  // the command window is idle again.
  EXPECT_EQ(post_text(probe.main, "\x03", c.unicode), TRUE);
  std::string h = contents(probe.history);
  EXPECT_NE(h.find(std::string(c.value_prompt) + c.marker), std::string::npos) << h;
  EXPECT_EQ(contents(probe.command), c.idle);

  auto log = cad.log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].kind, "text");
  EXPECT_EQ(log[0].unicode, c.unicode);
  EXPECT_EQ(log[0].text, "_ID 1.5,-2 ");
  EXPECT_EQ(log[0].bytes, c.unicode ? 11u * 2 + 2 + 1 : 11u + 1);
  EXPECT_EQ(log[1].text, "_SETVAR LUPREC");
  EXPECT_EQ(log[2].kind, "key");
  EXPECT_EQ(log[2].key, 13u);
  EXPECT_EQ(log[3].text, "\\x03");
}

TEST_P(CadsimWindows, MainCaptionNamesTheDrawingOnceAfterASave) {
  const ClassCase& c = GetParam();
  EXPECT_EQ(caption(probe.main), "cadsim - [Drawing1.dwg]");
  // With FILEDIA 0 the save takes its file name from the command line and opens no file dialog.
  ASSERT_TRUE(cad.setup("setvar FILEDIA 0"));
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  const std::string name = std::string("caption") + c.version_class + ".dwg";
  const std::string path = std::string(dir) + name;
  DeleteFileA(path.c_str());
  EXPECT_EQ(post_text(probe.main, "_SAVE " + path, c.unicode), TRUE);
  press_enter(probe.command);
  EXPECT_TRUE(wait_prompt(probe.command, c.idle)) << contents(probe.command);
  DWORD start = GetTickCount();
  // The caption is polled separately, since it may follow the idle prompt with a delay.
  while (caption(probe.main) != "cadsim - [" + name + "]" && GetTickCount() - start < 3000) {
    cadsim_client::detail::pump();
    Sleep(20);
  }
  EXPECT_EQ(caption(probe.main), "cadsim - [" + name + "]");
  DeleteFileA(path.c_str());
}

TEST_P(CadsimWindows, OtherCopyDataIsRefused) {
  COPYDATASTRUCT cds{2, 4, const_cast<char*>("ID ")};
  EXPECT_EQ(SendMessageA(probe.main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 0);
  EXPECT_TRUE(cad.log().empty());
}

TEST_P(CadsimWindows, ScriptedUserAnswersPointsAndEscape) {
  const ClassCase& c = GetParam();
  ASSERT_TRUE(cad.queue("point 10,20"));
  ASSERT_TRUE(cad.queue("escape"));
  EXPECT_EQ(post_text(probe.main, "_ID ", c.unicode), TRUE);
  ASSERT_TRUE(cad.wait_idle());
  EXPECT_EQ(post_text(probe.main, "_ID ", c.unicode), TRUE);
  ASSERT_TRUE(wait_prompt(probe.command, c.idle));
  std::string h = contents(probe.history);
  EXPECT_NE(h.find("X = 10.0000     Y = 20.0000     Z = 0.0000"), std::string::npos) << h;
  EXPECT_NE(h.find(std::string("点を指定: ") + c.marker), std::string::npos) << h;
}

INSTANTIATE_TEST_SUITE_P(Classes, CadsimWindows, ::testing::ValuesIn(kClasses),
                         [](const auto& info) { return std::string("class") + info.param.version_class; });

TEST(CadsimControl, DumpShowsWhatTheCommandsDid) {
  cadsim_client::Cadsim cad;
  ASSERT_TRUE(cad.start());
  // The second of the two closing blanks is an empty answer, which ends LINE after a single
  // segment.
  ASSERT_TRUE(post_text(cad.windows().main, "_LINE NONE 0,0 NONE 10.5,-2  ", false));
  ASSERT_TRUE(cad.setup("setvar LUPREC 2"));
  std::string d = cad.dump();
  EXPECT_NE(d.find("entity 1 LINE layer=0 color=BYLAYER ltype=ByLayer lw=-1 from=0,0,0 to=10.5,-2,0"), std::string::npos)
      << d;
  EXPECT_NE(d.find("var LUPREC=2\n"), std::string::npos);
  std::string payload;
  EXPECT_FALSE(cad.request("no-such-request", payload));
}

// Runs cadsim.exe with the arguments and returns what it wrote to its standard output.
std::string run_cadsim_for_output(const std::wstring& args, DWORD& exit_code) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &sa, 0)) return "<no pipe>";
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = write_end;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + cadsim_client::detail::default_exe() + L"\" " + args;
  std::string out;
  // CreateProcessW may modify the command line, so it gets a writable string. Handle inheritance
  // is on, as the child needs the pipe.
  if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    // ReadFile reports the end when the last write handle is closed; with this copy still open the
    // loop below would wait forever.
    CloseHandle(write_end);
    write_end = nullptr;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(read_end, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    // Output is drained before the wait, because a child blocked on a full pipe would not exit.
    WaitForSingleObject(pi.hProcess, 10000);
    GetExitCodeProcess(pi.hProcess, &exit_code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  if (write_end) CloseHandle(write_end);
  CloseHandle(read_end);
  return out;
}

// A script author lists the running cadsim's drawing from a shell, without a client of their own.
TEST(CadsimControl, ListAndQueryAskTheRunningCadsim) {
  cadsim_client::Cadsim cad;
  ASSERT_TRUE(cad.start());
  ASSERT_TRUE(post_text(cad.windows().main, "_LINE NONE 0,0 NONE 10.5,-2  ", false));
  ASSERT_TRUE(cad.wait_idle());
  DWORD pid = 0;
  GetWindowThreadProcessId(cad.windows().main, &pid);
  // Neither of the exit codes expected below, so the first check fails if the process was not
  // started and the code was left alone.
  DWORD code = 99;
  std::string listed = run_cadsim_for_output(L"--list --pid " + std::to_wstring(pid), code);
  EXPECT_EQ(code, 0u) << listed;
  EXPECT_NE(listed.find("entity 1 LINE layer=0 color=BYLAYER ltype=ByLayer lw=-1 from=0,0,0 to=10.5,-2,0\r\n"),
            std::string::npos)
      << listed;
  std::string state = run_cadsim_for_output(L"--query state --pid " + std::to_wstring(pid), code);
  EXPECT_EQ(code, 0u);
  EXPECT_NE(state.find("idle=1\r\n"), std::string::npos) << state;
  std::string refused = run_cadsim_for_output(L"--query no-such-request --pid " + std::to_wstring(pid), code);
  EXPECT_EQ(code, 1u);
  EXPECT_NE(refused.find("error: unknown request"), std::string::npos) << refused;
  // A process that runs no cadsim: said so, and no wait.
  std::string none = run_cadsim_for_output(L"--list --pid " + std::to_wstring(GetCurrentProcessId()), code);
  EXPECT_EQ(code, 1u);
  EXPECT_NE(none.find("no cadsim runs as process"), std::string::npos) << none;
}

// The sample scenario's user answers the point request it is meant for and leaves the script's own
// LINE alone; its answers stand in the input log with the prompt they answered.
TEST(CadsimControl, ScenarioAnswersOnlyTheCommandsItNamesAndLogsThem) {
  cadsim_client::Cadsim cad;
  cadsim_client::Options o;
  // The name in brackets ties the answer to the ID command, so the LINE below has to get its
  // points from the test.
  o.scenario = "[ID] point 10,20\n";
  ASSERT_TRUE(cad.start(o));
  ASSERT_TRUE(post_text(cad.windows().main, "_LINE ", false));
  Sleep(300);  // the user would have answered LINE's point prompt by now
  ASSERT_TRUE(post_text(cad.windows().main, "0,0 5,0 ", false));
  press_enter(cad.windows().command);
  ASSERT_TRUE(cad.wait_idle());
  EXPECT_NE(cad.dump().find("from=0,0,0 to=5,0,0"), std::string::npos) << cad.dump();
  EXPECT_EQ(cad.dump().find("10,20"), std::string::npos) << cad.dump();
  ASSERT_TRUE(post_text(cad.windows().main, "_ID ", false));
  ASSERT_TRUE(cad.wait_idle());
  EXPECT_NE(cad.history().find("X = 10.0000     Y = 20.0000"), std::string::npos) << cad.history();
  // The loop checks nothing when the log has no answer, so the flag proves that there was one.
  bool logged = false;
  for (const auto& l : cad.log())
    if (l.kind == "answer") {
      logged = true;
      EXPECT_EQ(l.text, "[ID] point 10,20 at 点を指定: ");
    }
  EXPECT_TRUE(logged);
}

// A held button is pressed through the system input queue; the library sees it with GetAsyncKeyState.
TEST(CadsimControl, HeldButtonIsSeenByAnotherProcess) {
  cadsim_client::Cadsim cad;
  ASSERT_TRUE(cad.start());
  ASSERT_TRUE(cad.queue("hold left 400"));
  bool seen_down = false, seen_up = false;
  DWORD start = GetTickCount();
  while (GetTickCount() - start < 3000 && !seen_up) {
    bool down = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
    if (down) seen_down = true;
    // The button is up before the queue starts too, so up counts after down has been seen.
    if (seen_down && !down) seen_up = true;
    Sleep(10);
  }
  EXPECT_TRUE(seen_down);
  EXPECT_TRUE(seen_up);
}

}  // namespace

namespace {

// A null class name matches windows of any class, so the title alone decides, and the search
// covers the whole desktop. Returns null after the timeout, which callers have to check before
// using the handle.
HWND wait_dialog(const std::string& title_utf8, DWORD timeout_ms = 5000) {
  std::string title = to_cp932(title_utf8);
  DWORD start = GetTickCount();
  do {
    if (HWND h = FindWindowA(nullptr, title.c_str())) return h;
    cadsim_client::detail::pump();
    Sleep(20);
  } while (GetTickCount() - start < timeout_ms);
  return nullptr;
}

LRESULT send_text(HWND dlg, int id, UINT msg, WPARAM wp, const std::string& utf8) {
  std::string b = to_cp932(utf8);
  // Sent and not posted, as the pointer is valid just until this function returns; for these
  // standard text messages the system copies the string to the other process.
  return SendMessageA(GetDlgItem(dlg, id), msg, wp, reinterpret_cast<LPARAM>(b.c_str()));
}

struct DialogCase {
  const char* version_class;
  const char* qselect_title;
  const char* find_title;
  const char* filter_title;
  // These control numbers differ between the classes, while those of the other two dialogs are the
  // same and stand in the tests.
  int filter_list, filter_type, filter_xop, filter_x, filter_add, filter_clear, filter_apply;
};

const DialogCase kDialogClasses[] = {
    {"2000", "ｸｲｯｸ選択", "文字の検索/置換", "ｵﾌﾞｼﾞｪｸﾄ選択ﾌｨﾙﾀ", 101, 104, 108, 110, 121, 126, 134},
    {"2007", "クイック選択", "検索と置換", "オブジェクト選択フィルタ", 1017, 1003, 1026, 1005, 1012, 1014, 1022},
};

class CadsimDialogs : public ::testing::TestWithParam<DialogCase> {
 protected:
  void SetUp() override {
    cadsim_client::Options o;
    o.version_class = GetParam().version_class;
    ASSERT_TRUE(cad.start(o));
    unicode = std::string(GetParam().version_class) == "2007";
    main = cad.windows().main;
    command = cad.windows().command;
    // Two circles, a line and a text.
    ASSERT_TRUE(post_text(main, "_CIRCLE 0,0 1 _CIRCLE 10,0 1 _LINE 0,0 5,5  -TEXT L 1,1 2 0 abcab\r", unicode));
  }
  cadsim_client::Cadsim cad;
  bool unicode = false;
  HWND main = nullptr, command = nullptr;
};

TEST_P(CadsimDialogs, QuickSelectByObjectType) {
  const DialogCase& c = GetParam();
  ASSERT_TRUE(post_text(main, "_QSELECT", unicode));
  // Enter is posted, so the test can go on to look for the dialog while the command is still
  // running.
  press_enter(command);
  HWND dlg = wait_dialog(c.qselect_title);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(SendMessageA(GetDlgItem(dlg, 1001), CB_GETCOUNT, 0, 0), 1);  // nothing picked: the whole drawing only
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 1002)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 1003)));
  std::string circle = std::string(c.version_class) == "2000" ? "円" : "円";
  EXPECT_NE(send_text(dlg, 1002, CB_SELECTSTRING, static_cast<WPARAM>(-1), circle), CB_ERR);
  EXPECT_NE(send_text(dlg, 1009, LB_SELECTSTRING, static_cast<WPARAM>(-1), "画層"), LB_ERR);
  // Selecting by message sends no notification to the parent, so LBN_SELCHANGE (1) is posted by
  // hand: it goes in the high word of wParam above the control number, giving 1009 + 0x10000.
  PostMessageA(dlg, WM_COMMAND, 1009 + 0x10000, reinterpret_cast<LPARAM>(GetDlgItem(dlg, 1009)));
  cadsim_client::detail::pump();
  Sleep(100);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 1020)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 1019)));
  LRESULT i = send_text(dlg, 1020, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "0");
  ASSERT_NE(i, CB_ERR);
  SendMessageA(GetDlgItem(dlg, 1020), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  SendMessageA(GetDlgItem(dlg, 1), BM_CLICK, 0, 0);
  ASSERT_TRUE(cad.wait_idle());
  std::string h = contents(cad.windows().history);
  EXPECT_NE(h.find("_QSELECT\r\n2 個を選択しました。"), std::string::npos) << h;
  // These are entity numbers: the two circles were drawn first and are 1 and 2.
  EXPECT_NE(cad.dump().find("picked=1 2\n"), std::string::npos);
}

TEST_P(CadsimDialogs, FindReplacesAllAndReportsTheCount) {
  const DialogCase& c = GetParam();
  ASSERT_TRUE(post_text(main, "_FIND", unicode));
  press_enter(command);
  HWND dlg = wait_dialog(c.find_title);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(send_text(dlg, 1001, WM_SETTEXT, 0, "ab"), 1);
  EXPECT_EQ(send_text(dlg, 1002, WM_SETTEXT, 0, "Z"), 1);
  SendMessageA(GetDlgItem(dlg, 1007), BM_CLICK, 0, 0);
  std::string status = caption(GetDlgItem(dlg, 1028));
  std::u32string wide;
  std::wstring w = cadsim_client::detail::widen(status);
  // Guards the index 9 and the two characters from 10 on; the count follows after nine characters
  // and a comma.
  ASSERT_GT(w.size(), 10u);
  EXPECT_EQ(w[9], L'、');
  EXPECT_EQ(w.substr(10, 2), L"2 ");
  SendMessageA(GetDlgItem(dlg, 1), BM_CLICK, 0, 0);
  ASSERT_TRUE(cad.wait_idle());
  // The text abcab holds ab twice, so the count is 2 and the c between them stays.
  EXPECT_NE(cad.dump().find("text=ZcZ\n"), std::string::npos) << cad.dump();
}

TEST_P(CadsimDialogs, FilterBuildsItsListAndApplies) {
  const DialogCase& c = GetParam();
  ASSERT_TRUE(post_text(main, "'_FILTER", unicode));
  press_enter(command);
  HWND dlg = wait_dialog(c.filter_title);
  ASSERT_NE(dlg, nullptr);
  // The button for clearing is enabled once the list has an entry, as checked again after adding.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, c.filter_clear)));
  EXPECT_NE(send_text(dlg, c.filter_type, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "円"), CB_ERR);
  SendMessageA(GetDlgItem(dlg, c.filter_type),
               CB_SETCURSEL, static_cast<WPARAM>(send_text(dlg, c.filter_type, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "円")), 0);
  EXPECT_NE(send_text(dlg, c.filter_xop, CB_SELECTSTRING, static_cast<WPARAM>(-1), ">"), CB_ERR);
  // The condition is X > 5: the circles have their centres at X 0 and 10, so the second one passes
  // and picked=2 names entity 2, not a count.
  EXPECT_EQ(send_text(dlg, c.filter_x, WM_SETTEXT, 0, "5"), 1);
  SendMessageA(GetDlgItem(dlg, c.filter_add), BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(GetDlgItem(dlg, c.filter_list), LB_GETCOUNT, 0, 0), 1);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, c.filter_clear)));
  SendMessageA(GetDlgItem(dlg, c.filter_apply), BM_CLICK, 0, 0);
  ASSERT_TRUE(cad.wait_idle());
  EXPECT_NE(cad.dump().find("picked=2\n"), std::string::npos) << cad.dump();
}

INSTANTIATE_TEST_SUITE_P(Classes, CadsimDialogs, ::testing::ValuesIn(kDialogClasses),
                         [](const auto& info) { return std::string("class") + info.param.version_class; });

}  // namespace
