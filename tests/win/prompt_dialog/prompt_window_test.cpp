// The value input dialog as a user meets it: real windows under the test's display, driven
// through window messages from another thread while the member waits for the answer.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "automation/body.h"
#include "prompt_dialog/form_driver.h"
#include "support/cadsim_client.h"

namespace tav {
namespace {

using namespace driver;

// The error number a Body must report after every way of leaving the form without an answer: the
// Cancel button, Escape, the close box and a quit request.
constexpr int32_t kCancelledNumber = -2147220504;

// The Windows directory comes without a trailing backslash unless it is the root of a drive, so
// one is added only where it is missing.
std::wstring settings_file() {
    wchar_t dir[MAX_PATH] = {};
    GetWindowsDirectoryW(dir, MAX_PATH);
    std::wstring path = dir;
    if (path.empty() || path.back() != L'\\') path += L'\\';
    return path + L"Tavolin.ini";
}

// The default "(none)" tells a missing key from one stored with an empty value, which would read
// back as an empty string. The buffer holds 63 characters and the terminator.
std::wstring stored(const wchar_t* key) {
    wchar_t value[64] = {};
    GetPrivateProfileStringW(L"System", key, L"(none)", value, 64, settings_file().c_str());
    return value;
}

// A null value deletes the key, while an empty string keeps it with nothing after the equals sign.
// The tests below use both forms.
void store(const wchar_t* key, const wchar_t* value) {
    WritePrivateProfileStringW(L"System", key, value, settings_file().c_str());
}

// In screen coordinates, the same ones the form is placed in.
RECT window_rect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// The stored position outlives the process, so both keys are deleted before and after each test.
// Otherwise a form could open where an earlier test left it, and the test's position would remain
// in the settings file. Each test gets a new Body that is not connected to any application unless
// the test connects it.
class PromptWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        store(L"DialogLeft", nullptr);
        store(L"DialogTop", nullptr);
    }
    void TearDown() override {
        store(L"DialogLeft", nullptr);
        store(L"DialogTop", nullptr);
    }
    Body body;
};

// One rejected entry: what is typed, and the message box text it brings.
struct Rejection {
    const char16_t* entry;
    const char16_t* message;
};

// Works through all rejections on one open form: "=1" turns away 0, "<10" turns away 10, and text
// that is no number or empty brings the overflow message. The final 9 lies inside both bounds and
// closes the form. The vectors and flags are filled by the user's thread and read only after the
// block has joined it.
TEST_F(PromptWindowTest, BoundsAreRejectedWithTheirMessagesUntilAnEntryPasses) {
    const Rejection rejections[] = {
        {u"0", u"1以上の数値を入力して下さい。"},
        {u"10", u"10未満の数値を入力して下さい。"},
        {u"abc", u"オーバーフローしました。"},
        {u"", u"オーバーフローしました。"},
    };
    std::vector<std::u16string> seen;
    std::vector<bool> still_open;
    bool entry_selected = true;
    RefArg v;
    bool result = false;
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            for (const Rejection& r : rejections) {
                type(form, r.entry);
                click(form, IDOK);
                HWND box = wait_owned_box(form);
                ASSERT_TRUE(box) << "no message box";
                seen.push_back(box_text(box));
                EXPECT_EQ(text_of(box), L"Tavolin");
                click(box, IDOK);
                ASSERT_TRUE(gone(box));
                // Gives the form time to take over again after the box, since the selection is
                // restored on the other thread.
                Sleep(100);
                still_open.push_back(IsWindow(form) && IsWindowVisible(form));
                DWORD start = 0, end = 0;
                SendMessageW(GetDlgItem(form, kEntry), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                             reinterpret_cast<LPARAM>(&end));
                // The whole entry is selected when the range runs from 0 to the text's length: 0
                // to 2 for "10". After the empty entry both ends are 0, which also counts as
                // selected.
                if (start != 0 || end != static_cast<DWORD>(GetWindowTextLengthW(GetDlgItem(form, kEntry))))
                    entry_selected = false;
            }
            type(form, u"9");
            click(form, IDOK);
            EXPECT_TRUE(gone(form));
        });
        // The default "5" would pass the bounds by itself, so the result must be 9 to show that
        // the typed text was taken.
        result = body.GetInteger(u"個数を入力して下さい。", v, u"5", u"=1", u"<10", 0);
    }
    // Stops here if the user's steps ended early, before a shorter list is compared as if it were
    // complete.
    ASSERT_EQ(seen.size(), std::size(rejections));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], rejections[i].message) << i;
        EXPECT_TRUE(still_open[i]) << i;
    }
    EXPECT_TRUE(entry_selected) << "the entry is selected again after a rejection";
    ASSERT_TRUE(result);
    EXPECT_EQ(v.out, Value::int32(9));
    // Rejected entries are settled between the form and the user and leave no error number behind
    // once an entry passes.
    EXPECT_EQ(body.get_ErrNumber(), 0);
}

// The bound ">0" is strict, so 0 is refused and 0.5 accepted; 0.5 is exact in binary and can be
// compared directly. For the integer, 2.5 lies halfway between 2 and 3 and must become the even 2,
// where rounding half up would give 3.
TEST_F(PromptWindowTest, RealBoundsAndRoundingHalfToEven) {
    std::u16string message;
    RefArg real, integer;
    bool real_ok = false, integer_ok = false;
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            type(form, u"0");
            click(form, IDOK);
            HWND box = wait_owned_box(form);
            ASSERT_TRUE(box);
            message = box_text(box);
            click(box, IDOK);
            ASSERT_TRUE(gone(box));
            type(form, u"0.5");
            click(form, IDOK);
            EXPECT_TRUE(gone(form));
        });
        real_ok = body.GetReal(u"倍率", real, u"", u">0", u"", 0);
    }
    EXPECT_EQ(message, u"0より大きい数値を入力して下さい。");
    ASSERT_TRUE(real_ok);
    EXPECT_EQ(real.out, Value::real(0.5));
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            type(form, u"2.5");
            press_key(GetDlgItem(form, kEntry), VK_RETURN);  // Enter presses OK
            EXPECT_TRUE(gone(form));
        });
        integer_ok = body.GetInteger(u"個数", integer, u"", u"", u"", 0);
    }
    ASSERT_TRUE(integer_ok);
    EXPECT_EQ(integer.out, Value::int32(2));
}

struct Ending {
    const char* name;
    // Performs one way of leaving the form. It runs on the user's thread and only posts messages,
    // so the caller still has to wait for the form to go.
    std::function<void(HWND)> act;
    bool accepted;
};

// Each ending gets its own form with the default text left untouched. An accepting one returns
// that default and no error; a cancelling one leaves the caller's value unwritten and sets number,
// source and description.
TEST_F(PromptWindowTest, OKCancelEscapeAndTheCloseBox) {
    const Ending endings[] = {
        {"ok_button", [](HWND f) { click(f, IDOK); }, true},
        {"enter_key", [](HWND f) { press_key(GetDlgItem(f, kEntry), VK_RETURN); }, true},
        {"cancel_button", [](HWND f) { click(f, IDCANCEL); }, false},
        {"escape_key", [](HWND f) { press_key(GetDlgItem(f, kEntry), VK_ESCAPE); }, false},
        {"close_box", [](HWND f) { close_box(f); }, false},
    };
    for (const Ending& e : endings) {
        // The Body is shared by all rounds, so the error of one cancelled round must not be taken
        // for that of the next.
        body.ClearError();
        RefArg v;
        // A previous value in the argument, so that a cancelled call has something it could
        // wrongly replace.
        v.in = Value::text(u"前の値");
        bool result = false;
        {
            User user([&] {
                HWND form = wait_form();
                ASSERT_TRUE(form) << e.name;
                e.act(form);
                EXPECT_TRUE(gone(form)) << e.name;
            });
            result = body.GetString(u"図面名", v, u"既定の名前", 0, 0);
        }
        EXPECT_EQ(result, e.accepted) << e.name;
        if (e.accepted) {
            EXPECT_EQ(v.out, Value::text(u"既定の名前")) << e.name;
            EXPECT_EQ(body.get_ErrNumber(), 0) << e.name;
        } else {
            EXPECT_FALSE(v.written) << e.name;
            EXPECT_EQ(body.get_ErrNumber(), kCancelledNumber) << e.name;
            EXPECT_EQ(body.get_ErrSource(), u"GetString") << e.name;
            EXPECT_EQ(body.get_ErrDescription(), u"ユーザーによりキャンセルされました。") << e.name;
        }
    }
}

TEST_F(PromptWindowTest, TheComboPreselectsTheDefaultItemAndReturnsWhatIsPicked) {
    // Starts as -2, which is neither an item's index nor CB_ERR (-1), so a value that was never
    // read fails the comparison.
    LRESULT preselected = -2;
    std::wstring shown;
    bool entry_hidden = false;
    RefArg text, index;
    bool result = false;
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            HWND list = GetDlgItem(form, kList);
            preselected = SendMessageW(list, CB_GETCURSEL, 0, 0);
            shown = text_of(list);
            entry_hidden = !IsWindowVisible(GetDlgItem(form, kEntry)) && IsWindowVisible(list);
            click(form, IDOK);
            EXPECT_TRUE(gone(form));
        });
        // Items are counted from 0: default 1 of 実線|破線|一点鎖線 is 破線, and the same 1 comes back as
        // the index.
        result = body.GetCombo(u"線種", u"実線|破線|一点鎖線", text, index, 1, 0);
    }
    EXPECT_EQ(preselected, 1);
    EXPECT_TRUE(entry_hidden);
    ASSERT_TRUE(result);
    EXPECT_EQ(text.out, Value::text(u"破線"));
    EXPECT_EQ(index.out, Value::int32(1));

    // No item preselected: OK does nothing until the user picks one with the keyboard.
    bool open_after_ok = false;
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            HWND list = GetDlgItem(form, kList);
            preselected = SendMessageW(list, CB_GETCURSEL, 0, 0);
            click(form, IDOK);
            Sleep(300);
            open_after_ok = IsWindow(form) && IsWindowVisible(form);
            SetFocus(list);
            // From no selection the first Down reaches item 0 and the second item 1, which is 破線.
            press_key(list, VK_DOWN);
            press_key(list, VK_DOWN);
            // The keys are only posted, so the selection is polled until the form's thread has
            // handled both.
            eventually([&] { return SendMessageW(list, CB_GETCURSEL, 0, 0) == 1; });
            click(form, IDOK);
            EXPECT_TRUE(gone(form));
        });
        // The three items have indexes 0 to 2, so a default of 3 matches none and the list opens
        // without a selection.
        result = body.GetCombo(u"線種", u"実線|破線|一点鎖線", text, index, 3, 0);
    }
    EXPECT_EQ(preselected, CB_ERR);
    EXPECT_TRUE(open_after_ok);
    ASSERT_TRUE(result);
    EXPECT_EQ(text.out, Value::text(u"破線"));
    EXPECT_EQ(index.out, Value::int32(1));
}

TEST_F(PromptWindowTest, ThePositionIsSavedAndRestoredAndKeptOnTheScreen) {
    // RestorePos 1: opened in the centre, saved where the user left it.
    RECT opened{};
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            opened = window_rect(form);
            // Moves the form without resizing it, to a spot whose distance from the edges is known
            // exactly when the saved values are compared.
            SetWindowPos(form, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            click(form, IDOK);
            EXPECT_TRUE(gone(form));
        });
        RefArg v;
        ASSERT_TRUE(body.GetString(u"位置", v, u"a", 0, 1));
    }
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    const int w = opened.right - opened.left, h = opened.bottom - opened.top;
    // The centre is worked out in twips with integer division and then turned back into pixels.
    // For a screen 1024 wide and a form 301 wide that is (15360 - 4515) / 2 = 5422 twips, and 5422
    // / 15 = 361 pixels.
    EXPECT_EQ(opened.left, (sw * 15 - w * 15) / 2 / 15);
    EXPECT_EQ(opened.top, (sh * 15 - h * 15) / 2 / 15);
    // 15 twips per pixel at 96 dots per inch.
    EXPECT_EQ(stored(L"DialogLeft"), L"3000");
    // The top edge of 150 pixels gives 150 * 15 = 2250, as 200 gives 3000 for the left.
    EXPECT_EQ(stored(L"DialogTop"), L"2250");

    struct Case {
        const char* name;
        const wchar_t* left;
        const wchar_t* top;
        // In pixels, while the stored values above are texts in twips.
        POINT expected;
    };
    // The "saved" case has to come first: its null values leave the file as the block above wrote
    // it, and the later cases overwrite it. A stored 400000 means 26666 pixels and is pulled back
    // until the form's right and bottom edges meet the screen's; -90000 is raised to 0. Empty
    // values count as 0.
    const Case cases[] = {
        {"saved", nullptr, nullptr, {200, 150}},
        {"off_every_screen", L"-90000", L"-90000", {0, 0}},
        {"beyond_the_bottom_right", L"400000", L"400000", {sw - w, sh - h}},
        {"nothing_stored", L"", L"", {0, 0}},
    };
    for (const Case& c : cases) {
        if (c.left) {
            store(L"DialogLeft", c.left);
            store(L"DialogTop", c.top);
        }
        RECT at{};
        {
            User user([&] {
                HWND form = wait_form();
                ASSERT_TRUE(form) << c.name;
                at = window_rect(form);
                click(form, IDOK);
                EXPECT_TRUE(gone(form));
            });
            RefArg v;
            // The 2 makes the form open at the stored position, where the 1 used above opened it
            // in the centre.
            ASSERT_TRUE(body.GetString(u"位置", v, u"a", 0, 2)) << c.name;
        }
        EXPECT_EQ(at.left, c.expected.x) << c.name;
        EXPECT_EQ(at.top, c.expected.y) << c.name;
    }
    // RestorePos 0 writes nothing.
    store(L"DialogLeft", nullptr);
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            click(form, IDOK);
            EXPECT_TRUE(gone(form));
        });
        RefArg v;
        ASSERT_TRUE(body.GetString(u"位置", v, u"a", 0, 0));
    }
    // The key was deleted just before the call, so any write on closing would show up here.
    EXPECT_EQ(stored(L"DialogLeft"), L"(none)");
}

TEST_F(PromptWindowTest, AQuitRequestClosesTheFormAsCancelledAndIsLeftForTheThread) {
    // Taken before the user's thread starts: inside the lambda the same call would give the id of
    // that thread, and the quit request would go to the wrong queue.
    const DWORD thread = GetCurrentThreadId();
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            // The exit code 7 marks this request, so the one found in the queue afterwards can be
            // recognised.
            PostThreadMessageW(thread, WM_QUIT, 7, 0);
            EXPECT_TRUE(gone(form));
        });
        RefArg v;
        EXPECT_FALSE(body.GetString(u"x", v, u"a", 0, 0));
    }
    EXPECT_EQ(body.get_ErrNumber(), kCancelledNumber);
    MSG msg;
    // Shows that the request is still there for the thread's own message loop, and removes it so
    // that it cannot close the form of a later test.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(PromptWindowTest, WithoutTheApplicationTheFormIsTopmost) {
    bool topmost = false;
    // Starts as a handle that is not null, so the null expected below can only come from the form
    // having been asked.
    HWND owner = reinterpret_cast<HWND>(1);
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            topmost = (GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            owner = GetWindow(form, GW_OWNER);
            click(form, IDCANCEL);
            EXPECT_TRUE(gone(form));
        });
        RefArg v;
        EXPECT_FALSE(body.GetString(u"x", v, u"", 0, 0));
    }
    EXPECT_TRUE(topmost);
    EXPECT_EQ(owner, nullptr);
}

// Windows destroys an owned window together with its owner, so the form has to be released from
// the application's main window to outlive it. The test reads owner and style while cadsim runs,
// stops it with the form open, and then expects a visible, enabled form without an owner that
// still accepts 42.
TEST_F(PromptWindowTest, TheFormSurvivesTheApplicationClosingAndStaysUsable) {
    cadsim_client::Cadsim cad;
    ASSERT_TRUE(cad.start());
    ASSERT_TRUE(body.Connect(false));
    // Kept in a variable because cadsim has stopped by the time the owner is compared.
    const HWND main = cad.windows().main;
    HWND owner_while_running = nullptr, owner_after = reinterpret_cast<HWND>(1);
    // Each flag starts opposite to what is expected, so steps that were never reached make the
    // test fail.
    bool topmost = true, visible_after = false, enabled_after = false;
    RefArg v;
    bool result = false;
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            owner_while_running = GetWindow(form, GW_OWNER);
            topmost = (GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            cad.stop();
            // The host watch runs every second.
            Sleep(2500);
            owner_after = GetWindow(form, GW_OWNER);
            visible_after = IsWindow(form) && IsWindowVisible(form);
            enabled_after = IsWindowEnabled(form) != FALSE;
            type(form, u"42");
            click(form, IDOK);
            EXPECT_TRUE(gone(form));
        });
        result = body.GetInteger(u"本数", v, u"", u"", u"", 0);
    }
    EXPECT_EQ(owner_while_running, main);
    EXPECT_FALSE(topmost);
    EXPECT_EQ(owner_after, nullptr);
    EXPECT_TRUE(visible_after);
    EXPECT_TRUE(enabled_after);
    ASSERT_TRUE(result);
    EXPECT_EQ(v.out, Value::int32(42));
}

}  // namespace
}  // namespace tav
