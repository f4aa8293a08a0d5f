// Reading window texts by message: the retry rule against windows of this process that stay
// silent for a while, and the conversion from the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "automation/body.h"
#include "core/text.h"
#include "support/virtual_platform.h"

namespace tav::testing {
namespace {

// An ANSI window (the messages reach it untranslated) that answers 0 to the first silent_length WM_GETTEXTLENGTH and silent_text
// WM_GETTEXT messages, then its text.
struct Silence {
    // Counts down with each silent answer, so a test sets exactly how many requests fail before
    // the text appears.
    int silent_length = 0;
    int silent_text = 0;
    // Counts all length requests, the silent ones included.
    int length_requests = 0;
};

LRESULT CALLBACK silent_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = reinterpret_cast<Silence*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // The pointer is null while a window is being created and stays null for windows without a
    // Silence; those answer normally.
    if (s && msg == WM_GETTEXTLENGTH) {
        ++s->length_requests;
        if (s->silent_length > 0) {
            --s->silent_length;
            return 0;
        }
    }
    if (s && msg == WM_GETTEXT && s->silent_text > 0) {
        --s->silent_text;
        // Zero tells the reader that no characters were copied, although the length request before
        // it succeeded.
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class WindowRead : public ::testing::Test {
protected:
    WindowRead() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = silent_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = "TavSilentWindow";
        RegisterClassA(&wc);
        // The order fixes the indexes used below: 2 is the command window and 3 the history.
        HostWindowInfo* infos[] = {&body.state().windows.Main, &body.state().windows.Text,
                                   &body.state().windows.Command, &body.state().windows.History};
        for (int i = 0; i < 4; ++i) {
            windows[i] = CreateWindowExA(0, "TavSilentWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                         nullptr, wc.hInstance, nullptr);
            infos[i]->Handle = reinterpret_cast<uintptr_t>(windows[i]);
        }
        // Both windows share one Silence, so its counters do not tell them apart.
        SetWindowLongPtrA(windows[2], GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&silence));
        SetWindowLongPtrA(windows[3], GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&silence));
        body.state().AcadVersion = 2004;
    }
    ~WindowRead() override {
        for (HWND w : windows) DestroyWindow(w);
    }
    void set_text(int i, const std::u16string& text) {
        // The window is an ANSI one, so the system converts the text to the ANSI code page on the
        // way.
        SetWindowTextW(windows[i], reinterpret_cast<const wchar_t*>(text.c_str()));
    }

    // Declared first, so the virtual clock exists before body and outlives it.
    VirtualPlatform platform;
    Body body;
    HWND windows[4] = {};
    Silence silence;
};

TEST_F(WindowRead, FiveAttempts250msApartAndTheCountStartsAgainAtTheText) {
    set_text(2, u"始点を指定: ");
    // Four silent answers cost four pauses and the fifth attempt succeeds. Five fail, still with
    // four pauses, since none follows the last attempt. In the row 4/4 the text gets five attempts
    // of its own, which makes 4 + 4 = 8 pauses.
    const struct {
        int silent_length, silent_text;
        bool ok;
        size_t sleeps;
    } cases[] = {{0, 0, true, 0}, {4, 0, true, 4}, {5, 0, false, 4}, {4, 4, true, 8}, {0, 5, false, 4}};
    for (const auto& c : cases) {
        platform.clock.sleeps.clear();
        // Assigned in place, so the pointer stored in the windows stays valid.
        silence = Silence{c.silent_length, c.silent_text, 0};
        RefArg prompt;
        EXPECT_EQ(body.acGetPrompt(prompt, false), c.ok) << c.silent_length << "/" << c.silent_text;
        EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(c.sleeps, 250u));
        if (c.ok) {
            EXPECT_EQ(u16_to_utf8(prompt.out.raw_text()), u16_to_utf8(u"始点を指定: "));
        } else {
            EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1002);
            EXPECT_EQ(body.get_ErrSource(), u"acGetPrompt");
            body.ClearError();
        }
    }
}

TEST_F(WindowRead, AnEmptyWindowCountsAsSilent) {
    RefArg history, cancelled;
    EXPECT_FALSE(body.acGetHistory(history, u"", cancelled, false));
    EXPECT_EQ(body.get_ErrSource(), u"acGetHistory");
    // A length of 0 is all the reader sees, so an empty window uses up the five attempts like a
    // silent one.
    EXPECT_EQ(silence.length_requests, 5);
    EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(4, 250u));
}

TEST_F(WindowRead, TextComesFromTheAnsiCodePageWhole) {
    // Double-byte characters: the length the window reports through the ANSI interface is
    // in bytes, so nothing is cut off.
    std::u16string lines;
    // Most characters here take two bytes, so a buffer sized in characters would lose the end of
    // the text.
    for (int i = 0; i < 200; ++i) lines += u"コマンド: _LINE 1 点目を指定: *キャンセル*\r\n";
    set_text(3, lines + u"コマンド:");
    RefArg history, cancelled;
    ASSERT_TRUE(body.acGetHistory(history, u"", cancelled, true));
    // Only the idle prompt at the end is dropped; the same word at the start of each line stays.
    EXPECT_EQ(history.out.raw_text(), lines);
    EXPECT_EQ(cancelled.out, Value::boolean(true));
}

TEST_F(WindowRead, AVanishedWindowIsLookedForAgain) {
    // The body still holds the handle of the destroyed window.
    DestroyWindow(windows[2]);
    // Keeps the destructor from destroying whatever window might have received the same handle
    // value since.
    windows[2] = nullptr;
    RefArg prompt;
    EXPECT_FALSE(body.acGetPrompt(prompt, false));
    // The trail shows that the read tried to connect again before it gave up.
    EXPECT_EQ(u16_to_utf8(body.get_ErrSource()), "acGetPrompt->Connect");
}

}  // namespace
}  // namespace tav::testing
