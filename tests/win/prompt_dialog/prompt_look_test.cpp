// How the value input form looks with Japanese messages of the sizes users write, and with
// messages far beyond them: inside the screen, no control over another, no text cut off.
// Each form is kept as a screenshot under build/.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "automation/body.h"
#include "dialogs/prompt_dialog.h"
#include "prompt_dialog/form_driver.h"

namespace tav {
namespace {

using namespace driver;

// Widens the name byte by byte, which is right for ASCII names only. The look "combo" ends up as
// prompt_combo.bmp in the screenshot folder, so two looks with one name would overwrite each
// other's picture.
std::wstring screenshot(const char* name) {
    std::wstring dir = windows_path(TAV_SCREENSHOT_DIR);
    std::wstring file = dir + L"\\prompt_";
    for (const char* c = name; *c; ++c) file += static_cast<wchar_t>(*c);
    return file + L".bmp";
}

// Right and bottom edges are exclusive, so controls that only touch do not overlap: one ending at
// x = 100 and another starting at x = 100 pass.
bool overlaps(const RECT& a, const RECT& b) {
    RECT i{};
    return IntersectRect(&i, &a, &b) != FALSE;
}

// The size a text needs in a window's own font, broken at the given width (0: unbroken).
SIZE needed(HWND w, const std::wstring& text, int width) {
    // A fresh device context does not carry the control's font. Without selecting it, the text
    // would be measured in the system font and the sizes would say nothing about the form.
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)));
    RECT r{0, 0, width, 0};
    // DT_CALCRECT draws nothing and only resizes the rectangle. Breaking at a width makes it grow
    // downwards; with width 0 the text is one line and grows to the right. DT_NOPREFIX counts an
    // ampersand as a character of its own.
    DrawTextW(dc, text.c_str(), -1, &r,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (width ? DT_WORDBREAK : DT_SINGLELINE));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    // The height is at least one line of the font, so a text with nothing to measure still asks
    // for a full line.
    return {r.right - r.left, std::max<LONG>(r.bottom - r.top, tm.tmHeight)};
}

// Every visible control inside the client area, none over another, and no text cut off.
void expect_tidy(HWND form, const char* name) {
    // Runs on the user's thread while the form is open on the test's thread. The name goes into
    // each failure message, because the same checks serve every look.
    RECT client{};
    GetClientRect(form, &client);
    RECT outer{};
    GetWindowRect(form, &outer);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_GE(outer.left, screen.left) << name;
    EXPECT_GE(outer.top, screen.top) << name;
    EXPECT_LE(outer.right, screen.right) << name;
    EXPECT_LE(outer.bottom, screen.bottom) << name;

    const std::vector<Part> parts = visible_parts(form);
    // The entry and the list are both children of the form, but just one of them is shown, which
    // gives four visible parts. Only direct children are listed, so windows inside the combo box
    // do not add to the count.
    EXPECT_EQ(parts.size(), 4u) << name << ": label, entry or list, OK and Cancel";
    for (size_t i = 0; i < parts.size(); ++i) {
        const RECT& r = parts[i].rect;
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
            << name << ": control " << parts[i].id << " leaves the client area";
        // Starting at i + 1 compares each pair once and never a control with itself.
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(overlaps(r, parts[j].rect)) << name << ": controls " << parts[i].id << " and " << parts[j].id;
    }
    for (int id : {IDOK, IDCANCEL}) {
        HWND b = GetDlgItem(form, id);
        RECT r{};
        GetClientRect(b, &r);
        const SIZE s = needed(b, text_of(b), 0);
        // The caption needs 8 pixels to spare in width and 4 in height for the button's frame: a
        // caption 40 pixels wide asks for a client width of at least 48.
        EXPECT_LE(s.cx + 8, r.right) << name << ": caption of button " << id;
        EXPECT_LE(s.cy + 4, r.bottom) << name << ": caption of button " << id;
    }
    HWND entry = IsWindowVisible(GetDlgItem(form, kEntry)) ? GetDlgItem(form, kEntry) : GetDlgItem(form, kList);
    RECT er{};
    GetClientRect(entry, &er);
    // The sample has a capital, a descender and kanji, so the height holds for mixed Latin and
    // Japanese input.
    EXPECT_GE(er.bottom, needed(entry, L"Ag漢字", 0).cy) << name << ": the entry's text height";

    HWND label = GetDlgItem(form, kLabel);
    RECT lr{};
    GetClientRect(label, &lr);
    // The label may be a static control or one that answers edit messages, and each kind needs its
    // own way to show that no text is lost.
    if (_wcsicmp(class_of(label).c_str(), L"Static") == 0) {
        const SIZE s = needed(label, text_of(label), lr.right);
        EXPECT_LE(s.cy, lr.bottom) << name << ": the message is cut off";
        // The part before the first carriage return is measured unbroken, so a short message must
        // not wrap. Without a carriage return find gives npos and substr takes the whole text.
        const SIZE unbroken = needed(label, text_of(label).substr(0, text_of(label).find(L'\r')), 0);
        EXPECT_LE(unbroken.cx, lr.right) << name << ": the first line is broken";
    } else {
        // A message broken into lines: all lines shown, or a scroll bar to reach them.
        const LRESULT lines = SendMessageW(label, EM_GETLINECOUNT, 0, 0);
        const int line = needed(label, L"漢", 0).cy;
        const bool scrolls = (GetWindowLongW(label, GWL_STYLE) & WS_VSCROLL) != 0;
        EXPECT_TRUE(scrolls || lines * line <= lr.bottom) << name << ": " << lines << " lines in " << lr.bottom;
    }
}

std::u16string lines(int n) {
    std::u16string s;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) s += u"\r\n";
        s += u"行" + std::u16string(1, static_cast<char16_t>(u'０' + i % 10)) + u"：寸法を確認して下さい。";
    }
    return s;
}

struct Look {
    // Serves as the test's name suffix as well as the screenshot's, so it must be unique and hold
    // only letters, digits and underscores.
    const char* name;
    PromptMode mode;
    std::u16string message;
    std::u16string value;  // default text, or the list
};

class PromptLook : public ::testing::TestWithParam<Look> {
protected:
    Body body;
};

// The member blocks the test's thread until the form closes, so the user's thread has to end it
// with Cancel. The inner block makes the User's destructor join that thread before the test
// returns.
TEST_P(PromptLook, IsTidyOnTheScreen) {
    const Look& c = GetParam();
    {
        User user([&] {
            HWND form = wait_form();
            // A failed ASSERT inside the lambda leaves only the lambda: it ends the user's steps,
            // not the test.
            ASSERT_TRUE(form) << c.name;
            Sleep(300);  // painted
            expect_tidy(form, c.name);
            // The list is dropped down after the layout checks and only for the picture, then
            // folded up again before Cancel is clicked.
            if (c.mode == PromptMode::List) {
                SendMessageW(GetDlgItem(form, kList), CB_SHOWDROPDOWN, TRUE, 0);
                Sleep(300);
            }
            EXPECT_TRUE(save_screen(screenshot(c.name))) << c.name;
            if (c.mode == PromptMode::List) SendMessageW(GetDlgItem(form, kList), CB_SHOWDROPDOWN, FALSE, 0);
            click(form, IDCANCEL);
            EXPECT_TRUE(gone(form));
        });
        RefArg v, index;
        // The results are ignored because each look ends in Cancel. The 1 given to GetCombo
        // preselects the second item, 寸法 in the combo look.
        switch (c.mode) {
        case PromptMode::List: body.GetCombo(c.message, c.value, v, index, 1, 0); break;
        case PromptMode::Integer: body.GetInteger(c.message, v, c.value, u"", u"", 0); break;
        case PromptMode::Real: body.GetReal(c.message, v, c.value, u"", u"", 0); break;
        case PromptMode::Text: body.GetString(c.message, v, c.value, 0, 0); break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, PromptLook,
    ::testing::Values(
        Look{"string_one_line", PromptMode::Text, u"部品番号を入力して下さい。", u"A-100"},
        Look{"real_two_lines", PromptMode::Real, u"寸法の倍率を入力して下さい。\r\n（0 より大きい数値）", u"1.5"},
        Look{"integer_short", PromptMode::Integer, u"本数", u"12"},
        Look{"string_long_line", PromptMode::Text,
             u"図面枠の表題欄に記入する図面名称を入力して下さい。空白のままでは登録できません。", u"第一工場 配置図"},
        Look{"combo", PromptMode::List, u"レイヤーを選択して下さい。", u"0|寸法|中心線|外形線|隠れ線"},
        Look{"fifty_lines", PromptMode::Text, lines(50), u""},
        Look{"ten_thousand_characters", PromptMode::Text, std::u16string(10000, u'長'), u""},
        Look{"ten_thousand_words", PromptMode::Text,
             [] {
                 // Each round adds five characters, so the loop stops at exactly 10000 after 2000
                 // words. This message can be broken at its spaces, unlike the one before it,
                 // which is a single run of one kanji.
                 std::u16string s;
                 while (s.size() < 10000) s += u"word ";
                 return s;
             }(),
             u""}),
    [](const ::testing::TestParamInfo<Look>& i) { return std::string(i.param.name); });

// The bound "=1" rejects the typed 0. The box is owned by the form, so it is dismissed first and
// the form is cancelled after it. The text is compared only after the block, when the user's
// thread has been joined and no longer writes it.
TEST(PromptLookBox, TheRejectionMessageIsShownOverTheForm) {
    Body body;
    std::u16string text;
    {
        User user([&] {
            HWND form = wait_form();
            ASSERT_TRUE(form);
            type(form, u"0");
            click(form, IDOK);
            HWND box = wait_owned_box(form);
            ASSERT_TRUE(box);
            Sleep(300);
            text = box_text(box);
            EXPECT_TRUE(save_screen(screenshot("rejection_box")));
            click(box, IDOK);
            ASSERT_TRUE(gone(box));
            click(form, IDCANCEL);
            EXPECT_TRUE(gone(form));
        });
        RefArg v;
        body.GetInteger(u"個数を入力して下さい。", v, u"", u"=1", u"", 0);
    }
    EXPECT_EQ(text, u"1以上の数値を入力して下さい。");
}

}  // namespace
}  // namespace tav
