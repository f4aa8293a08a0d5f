// Quick select, find and replace and the selection filter against cadsim's dialogs in its own
// process, for each version class. The controls are read back by message from the test.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "cadsim_session.h"
#include "support/cadsim_client.h"

namespace tav::testing {
namespace {

// Code page 932 needs at most two bytes for a UTF-16 unit, which sets the buffer size. The extra
// byte keeps &out[0] usable for an empty title, where the conversion returns 0 and the result is
// cut to nothing.
std::string cp932(const std::string& utf8) {
    const std::wstring w = cadsim_client::detail::widen(utf8);
    std::string out(w.size() * 2 + 1, '\0');
    const int n = WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), &out[0],
                                      static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Readings of another process's controls, by message.
HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
LRESULT checked(HWND dialog, int id) { return SendMessageA(item(dialog, id), BM_GETCHECK, 0, 0); }
bool visible(HWND dialog, int id) { return IsWindowVisible(item(dialog, id)) != FALSE; }
// Read through the Unicode interface, independently of the library's ANSI messages.
std::string text(HWND dialog, int id) {
    // The system copies WM_GETTEXT's text across the process boundary, so a local buffer works.
    // The 512 includes the terminator, so longer text is cut at 511 characters.
    wchar_t buf[512] = {};
    SendMessageW(item(dialog, id), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf));
    return cadsim_client::detail::narrow(buf);
}
// Returns "(none)" when nothing is selected, which keeps that case apart from a selected item with
// empty text. CB_GETLBTEXT takes no buffer size, so the item must fit in 512 characters with its
// terminator.
std::string combo_selection(HWND dialog, int id) {
    const LRESULT i = SendMessageW(item(dialog, id), CB_GETCURSEL, 0, 0);
    if (i == CB_ERR) return "(none)";
    wchar_t buf[512] = {};
    SendMessageW(item(dialog, id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return cadsim_client::detail::narrow(buf);
}
std::string list_selection(HWND dialog, int id) {
    const LRESULT i = SendMessageW(item(dialog, id), LB_GETCURSEL, 0, 0);
    if (i == LB_ERR) return "(none)";
    wchar_t buf[512] = {};
    SendMessageW(item(dialog, id), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return cadsim_client::detail::narrow(buf);
}
LRESULT list_count(HWND dialog, int id) { return SendMessageA(item(dialog, id), LB_GETCOUNT, 0, 0); }

// FindWindowA reads the bytes in the ANSI code page of the process, so the Japanese titles match
// only where that is 932. The null class name accepts a window of any class, including one the
// test itself created.
HWND top_window(const std::string& title_utf8) { return FindWindowA(nullptr, cp932(title_utf8).c_str()); }

// Waits (really) until no window has the title.
bool gone(const std::string& title_utf8, DWORD timeout_ms = 3000) {
    const DWORD start = GetTickCount();
    // The tick difference is unsigned, so it stays right when GetTickCount wraps to zero.
    while (top_window(title_utf8) && GetTickCount() - start < timeout_ms) {
        cadsim_client::detail::pump();
        Sleep(10);
    }
    // The title is looked up once more, so a window that closes just as the time runs out still
    // counts as gone.
    return top_window(title_utf8) == nullptr;
}

// Titles and filter control identifiers that differ between the version classes. SetUp fills them
// by position, so the order of the fields must match the lists there.
struct Titles {
    std::string qselect, find, filter;
    int filter_list, filter_type, filter_xop, filter_x;
};

class CadsimDialogsTest : public CadsimSession {
protected:
    void SetUp() override {
        CadsimSession::SetUp();
        // 1, 2 circles; 3 a line; 4 a text; 5 a polyline.
        RefArg none;
        // The tests rely on these shapes. The circles sit at x 0 and 10, the line starts at x 0
        // and the rectangle at x 20, which the filter conditions tell apart. The text "abcab"
        // holds "ab" twice, which the replace counts depend on.
        ASSERT_TRUE(body.acSendCommand(u"_CIRCLE 0,0 1 _CIRCLE 10,0 1 _LINE 0,0 5,5  -TEXT L 1,1 2 0 abcab\r"
                                       u"_RECTANG 20,20 30,30 ",
                                       u"", none, true))
            << error_line();
        const bool c2000 = GetParam().acad_version == 2000;
        titles = c2000 ? Titles{"ｸｲｯｸ選択", "文字の検索/置換", "ｵﾌﾞｼﾞｪｸﾄ選択ﾌｨﾙﾀ", 101, 104, 108, 110}
                       : Titles{"クイック選択", "検索と置換", "オブジェクト選択フィルタ", 1017, 1003, 1026, 1005};
    }
    // The newline ties the match to the end of the line, so "picked=1" does not match "picked=1
    // 2".
    bool has(const std::string& dump_line) { return cad.dump().find(dump_line + "\n") != std::string::npos; }
    int32_t code() { return body.get_ErrNumber() == 0 ? 0 : body.get_ErrNumber() - kErrorBase; }

    Titles titles;
    RefArg count;
};

TEST_P(CadsimDialogsTest, QuickSelectDebugModeLeavesEveryControlAsFilled) {
    // Debug mode fills the dialog, then reports failure on purpose and leaves it open. That is why
    // the call is expected to return false and the controls can be read afterwards.
    ASSERT_FALSE(body.acQSelect(count, true, u"円", u"画層", u"=", u"0", 1, false, true));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acQSelect", u"DebugMode引数にTrueが指定されています。"));
    const HWND d = top_window(titles.qselect);
    ASSERT_NE(d, nullptr);
    // Modal to the main window.
    EXPECT_EQ(GetWindow(d, GW_OWNER), cad.windows().main);
    EXPECT_FALSE(IsWindowEnabled(cad.windows().main));
    EXPECT_EQ(checked(d, 1036), BST_UNCHECKED);
    EXPECT_EQ(checked(d, 1013), BST_UNCHECKED);
    // The 1 passed after the value shows up here: 1014 is the checked one of the pair and 1013 is
    // not.
    EXPECT_EQ(checked(d, 1014), BST_CHECKED);
    EXPECT_EQ(combo_selection(d, 1001), "図面全体");
    // Exactly one of the two combo boxes is visible, and the selection is read from that one. The
    // lists 1009 and 1011 below are handled the same way.
    const bool first_pair = visible(d, 1002);
    EXPECT_NE(first_pair, visible(d, 1003));
    EXPECT_EQ(combo_selection(d, first_pair ? 1002 : 1003), "円");
    const bool first_list = visible(d, 1009);
    EXPECT_NE(first_list, visible(d, 1011));
    EXPECT_EQ(list_selection(d, first_list ? 1009 : 1011), "画層");
    // The call passed only the sign, while the selected item carries the sign and its wording.
    EXPECT_EQ(combo_selection(d, 1010), "= 等しい");
    // The layer's value control is the one shown.
    for (int id = 1019; id <= 1028; ++id) EXPECT_EQ(visible(d, id), id == 1020) << id;
    EXPECT_EQ(combo_selection(d, 1020), "0");
    // The user closes it.
    SendMessageA(item(d, 2), BM_CLICK, 0, 0);
    EXPECT_TRUE(gone(titles.qselect));
    EXPECT_TRUE(cad.wait_idle());
    EXPECT_TRUE(IsWindowEnabled(cad.windows().main));
}

TEST_P(CadsimDialogsTest, QuickSelectSelectsAndCounts) {
    ASSERT_TRUE(body.acQSelect(count, true, u"円", u"", u"", u"", 0, false, false)) << error_line();
    // A completed selection returns its count as a Double. The cancelled case in a later test
    // returns an Int16 zero, so the kind tells the two apart.
    EXPECT_EQ(count.out.kind(), Value::Kind::Double);
    EXPECT_EQ(count.out.raw_double(), 2.0);
    EXPECT_TRUE(has("picked=1 2"));
    EXPECT_TRUE(gone(titles.qselect));
    // A half-width name finds the dialog's item in every class.
    ASSERT_TRUE(body.acQSelect(count, true, u"ﾎﾟﾘﾗｲﾝ", u"", u"", u"", 0, false, false)) << error_line();
    EXPECT_EQ(count.out.raw_double(), 1.0);
    EXPECT_TRUE(has("picked=5"));
    // Appended to the current selection, with the value typed into the edit box.
    ASSERT_TRUE(body.acQSelect(count, false, u"", u"文字列", u"=", u"abcab", 0, true, false)) << error_line();
    // The count covers the whole resulting selection: the polyline picked by the call before plus
    // the text that matches now, so 2 and not 1.
    EXPECT_EQ(count.out.raw_double(), 2.0);
    EXPECT_TRUE(has("picked=4 5"));
}

TEST_P(CadsimDialogsTest, QuickSelectWithoutACurrentSelectionCancels) {
    // Nothing has been selected yet, and the false after count limits the search to the current
    // selection. The operation then closes the dialog and still returns true, with a count of
    // zero.
    ASSERT_TRUE(body.acQSelect(count, false, u"円", u"", u"", u"", 0, false, false)) << error_line();
    EXPECT_EQ(count.out.kind(), Value::Kind::Int16);
    EXPECT_EQ(count.out.raw_int(), 0);
    EXPECT_TRUE(gone(titles.qselect));
    EXPECT_TRUE(cad.wait_idle());
    // With the newline that has() adds, this matches only an empty selection.
    EXPECT_TRUE(has("picked="));
}

TEST_P(CadsimDialogsTest, QuickSelectValueNotInTheList) {
    // The property is chosen before the value is looked up, so a failure at the value leaves the
    // dialog open with the property still selected. The test has to close it itself, or it would
    // stay open over the main window.
    EXPECT_FALSE(body.acQSelect(count, true, u"", u"画層", u"=", u"存在しない画層", 0, false, false));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acQSelect", u"「値」に該当する項目がありませんでした。"));
    const HWND d = top_window(titles.qselect);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(list_selection(d, visible(d, 1009) ? 1009 : 1011), "画層");
    SendMessageA(item(d, 2), BM_CLICK, 0, 0);
    EXPECT_TRUE(gone(titles.qselect));
}

TEST_P(CadsimDialogsTest, FindReplacesEveryOccurrence) {
    ASSERT_TRUE(body.acFind(count, u"ab", u"Z")) << error_line();
    EXPECT_EQ(count.out.kind(), Value::Kind::Int32);
    // Occurrences are counted, not texts: "abcab" becomes "ZcZ" with two replacements in one
    // entity.
    EXPECT_EQ(count.out.raw_int(), 2);
    EXPECT_NE(cad.dump().find("text=ZcZ"), std::string::npos) << cad.dump();
    EXPECT_TRUE(gone(titles.find));
    // No "ab" is left, and finding nothing is still a success with a count of 0.
    ASSERT_TRUE(body.acFind(count, u"ab", u"Z")) << error_line();
    EXPECT_EQ(count.out.raw_int(), 0);
    EXPECT_TRUE(cad.wait_idle());
}

TEST_P(CadsimDialogsTest, FindDialogControlsTakeTheTexts) {
    RefArg none;
    ASSERT_TRUE(body.acSendCommand(u"_FIND", u"*FIND", none, true));
    ASSERT_TRUE(body.acPostEnter(false, 500, false));
    // The bar separates alternative titles, so one argument serves both version classes.
    const uintptr_t found = body.FindDialogWindow(u"文字の検索/置換|検索と置換");
    const HWND d = reinterpret_cast<HWND>(found);
    ASSERT_EQ(d, top_window(titles.find));
    // Full-width letters, kanji and half-width kana must come back exactly as given, with no
    // change of width on the way.
    EXPECT_TRUE(body.SetDialogText(found, 1001, u"ａｂ漢字ｶﾅ", false));
    EXPECT_EQ(text(d, 1001), "ａｂ漢字ｶﾅ");
    EXPECT_TRUE(body.SetDialogText(found, 1002, u"", false));
    EXPECT_EQ(text(d, 1002), "");
    EXPECT_TRUE(body.ClickDialogButton(found, 1, true));
    EXPECT_TRUE(gone(titles.find));
    // The dialog has closed: nothing waits on it.
    const DWORD start = GetTickCount();
    int32_t n = 0;
    // These four calls get the handle of a window that no longer exists. Each must return false at
    // once, and the limit below covers all of them together.
    EXPECT_FALSE(body.ClickDialogButton(found, 1007, true));
    EXPECT_FALSE(body.SetDialogText(found, 1001, u"x", false));
    EXPECT_FALSE(body.SelectDialogItem(false, found, 1001, u"x", false, n));
    EXPECT_FALSE(body.ReadReplaceCount(found, n));
    EXPECT_LT(GetTickCount() - start, 1000u);
}

TEST_P(CadsimDialogsTest, FilterBuiltOverSeveralCallsThenApplied) {
    // A false last argument adds one condition and leaves the dialog open, so a filter can grow
    // over several calls. A true one adds its condition, applies the filter and closes the dialog.
    ASSERT_TRUE(body.acFilter(u"円", u"<", u"5", u"", u"", u"", u"", false)) << error_line();
    HWND d = top_window(titles.filter);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(list_count(d, titles.filter_list), 1);
    EXPECT_EQ(combo_selection(d, titles.filter_type), "円");
    EXPECT_EQ(combo_selection(d, titles.filter_xop), "<");
    EXPECT_EQ(text(d, titles.filter_x), "5");
    ASSERT_TRUE(body.acFilter(u"円", u">=", u"10", u"", u"", u"", u"", false)) << error_line();
    // The second call must reuse the open dialog, so the handle is the same and the list grows to
    // two rows.
    EXPECT_EQ(top_window(titles.filter), d);
    EXPECT_EQ(list_count(d, titles.filter_list), 2);
    EXPECT_EQ(combo_selection(d, titles.filter_xop), ">=");
    ASSERT_TRUE(body.acFilter(u"線分", u"=", u"0", u"", u"", u"", u"", true)) << error_line();
    EXPECT_TRUE(gone(titles.filter));
    EXPECT_TRUE(cad.wait_idle());
    EXPECT_TRUE(has("picked=1 2 3")) << cad.dump();

    // The dialog opens again with the last filter: a fresh call clears it first.
    ASSERT_TRUE(body.acFilter(u"", u">", u"15", u"", u"", u"", u"", false)) << error_line();
    d = top_window(titles.filter);
    ASSERT_NE(d, nullptr);
    // One row shows that the conditions of the applied filter were removed before the new one was
    // added.
    EXPECT_EQ(list_count(d, titles.filter_list), 1);
    EXPECT_TRUE(body.ClickDialogButton(reinterpret_cast<uintptr_t>(d), GetParam().acad_version == 2000 ? 134 : 1022,
                                       true));
    EXPECT_TRUE(gone(titles.filter));
    EXPECT_TRUE(cad.wait_idle());
    // Without a type the condition applies to any entity, and only the polyline starting at x 20
    // lies beyond 15.
    EXPECT_TRUE(has("picked=5")) << cad.dump();
}

// ---------------------------------------------------------------------------- another program's window

struct Intruder {
    int commands = 0;
    int control_messages = 0;
};
// The window procedures get no pointer to the test, so the counts live in a global. It is shared
// by all the intruder windows and must be reset before use.
Intruder g_intruder;

LRESULT CALLBACK intruder_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) ++g_intruder.commands;
    return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK intruder_control_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Counts button, combo box and list box messages, reads as well as changes, and also attempts
    // to set the text. WM_GETTEXT is not counted.
    if ((m >= BM_GETCHECK && m <= BM_SETDONTCLICK) || (m >= CB_GETEDITSEL && m <= CB_MSGMAX) ||
        (m >= LB_ADDSTRING && m <= LB_MSGMAX) || m == WM_SETTEXT)
        ++g_intruder.control_messages;
    return DefWindowProcW(h, m, w, l);
}

// A window of the test's own process with the dialog's title and controls under its identifiers.
HWND open_intruder(const std::string& title_utf8) {
    // A class name can be registered only once in a process, while this function runs three times
    // in a test and again for each version class.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = intruder_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TavIntruder";
        RegisterClassW(&wc);
        wc.lpfnWndProc = intruder_control_proc;
        wc.lpszClassName = L"TavIntruderControl";
        RegisterClassW(&wc);
        registered = true;
    }
    const HWND w = CreateWindowExW(0, L"TavIntruder", cadsim_client::detail::widen(title_utf8).c_str(),
                                   WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    // The list mixes identifiers of both version classes, so an operation that took this window by
    // mistake would find controls to act on. For a child window the menu argument carries the
    // identifier.
    for (int id : {1, 2, 101, 104, 108, 110, 121, 126, 134, 1001, 1002, 1003, 1005, 1007, 1009, 1010, 1012, 1013,
                   1014, 1017, 1019, 1020, 1022, 1024, 1026, 1028, 1036})
        CreateWindowExW(0, L"TavIntruderControl", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // The caller destroys the returned window, and its child controls go with it.
    return w;
}

TEST_P(CadsimDialogsTest, ADialogOfAnotherProgramWithTheSameTitleIsNotTouched) {
    g_intruder = {};
    // The windows are opened before the operations run, so each title is already taken when the
    // operation looks for its own dialog.
    const HWND q = open_intruder(titles.qselect);
    const HWND f = open_intruder(titles.find);
    const HWND s = open_intruder(titles.filter);
    ASSERT_TRUE(q && f && s);
    ASSERT_TRUE(body.acQSelect(count, true, u"円", u"", u"", u"", 0, false, false)) << error_line();
    EXPECT_EQ(count.out.raw_double(), 2.0);
    ASSERT_TRUE(body.acFind(count, u"ab", u"Y")) << error_line();
    EXPECT_EQ(count.out.raw_int(), 2);
    ASSERT_TRUE(body.acFilter(u"円", u"=", u"10", u"", u"", u"", u"", true)) << error_line();
    EXPECT_TRUE(cad.wait_idle());
    EXPECT_TRUE(has("picked=2")) << cad.dump();
    // Messages posted to these windows reach their procedures only when dispatched, so the queue
    // is pumped before the counts are read.
    cadsim_client::detail::pump();
    EXPECT_EQ(g_intruder.commands, 0);
    EXPECT_EQ(g_intruder.control_messages, 0);
    // Only the test's window has the title now: the search does not take it.
    body.state().CommandTimeOut = 300;
    const DWORD start = GetTickCount();
    // The search fails by running out of time, so the limit was shortened to 300 above and the
    // result is 0.
    EXPECT_EQ(body.FindDialogWindow(utf8_to_u16(titles.find)), 0u);
    EXPECT_LT(GetTickCount() - start, 2000u);
    DestroyWindow(q);
    DestroyWindow(f);
    DestroyWindow(s);
}

TEST_P(CadsimDialogsTest, CadsimQuitsWithADialogOpen) {
    ASSERT_FALSE(body.acQSelect(count, true, u"", u"", u"", u"", 0, false, true));
    ASSERT_NE(top_window(titles.qselect), nullptr);
    const DWORD start = GetTickCount();
    // Debug mode left the modal dialog open, and stopping cadsim must not wait for someone to
    // close it.
    cad.stop();
    EXPECT_LT(GetTickCount() - start, 2000u);
}

TEST_P(CadsimDialogsTest, ADialogThatNeverOpensEndsWithTheTimeOut) {
    body.state().CommandTimeOut = 500;
    RefArg none;
    // LINE opens no dialog.
    const DWORD start = GetTickCount();
    EXPECT_EQ(body.FindDialogWindow(u"クイック選択|ｸｲｯｸ選択"), 0u);
    // The lower bound shows that the search really waited for its 500 ms. It sits a little below
    // because GetTickCount advances in coarse steps.
    EXPECT_GE(GetTickCount() - start, 450u);
    EXPECT_LT(GetTickCount() - start, 3000u);
}

INSTANTIATE_TEST_SUITE_P(Classes, CadsimDialogsTest, ::testing::ValuesIn(kVersionClasses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tav::testing
