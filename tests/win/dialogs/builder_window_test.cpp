// The script-built dialog with real windows: geometry, events from window messages, keys,
// the host watch, and pictures checked on their bitmaps.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cmath>

#include "dialogs/builder.h"
#include "dialogs/event_buffer.h"
#include "platform/platform.h"

namespace tav::dialogs {
namespace {

// The tests drive a dialog through Builder calls and through messages to its real windows, then
// compare window rectangles, event records and bitmap pixels with worked-out values. The fixture
// hands its ThreadState and a stub host to the Builder, and the stub answers from a State struct
// that stays in the test's hands. A typical test adds controls, shows the dialog, sends or posts
// messages, pumps them and reads the results from the shared ThreadState or from the windows. The
// picture tests derive from the same fixture and map logical units to pixels themselves, so that
// expected points do not come from the code under test.
class TestHost final : public BuilderHost {
public:
    // Kept apart from the host object because the fixture gives the TestHost away in a unique_ptr;
    // a test still changes the answers by writing here.
    struct State {
        bool alive = false;
        uintptr_t main = 0;
        std::vector<std::u16string> posts;
    };
    explicit TestHost(State& s) : s_(s) {}
    void check_connection() override {}
    bool host_alive() override { return s_.alive; }
    uintptr_t main_window() override { return s_.main; }
    void bring_to_front(uintptr_t, int32_t) override {}
    void post_command(const std::u16string& text) override { s_.posts.push_back(text); }

private:
    State& s_;
};

// Handles messages at least once, even with ms = 0, because the condition comes after the body.
// The unsigned subtraction stays right when the tick count wraps around.
void pump(DWORD ms = 0) {
    const DWORD start = GetTickCount();
    do {
        platform::clock().process_messages();
        // Without a duration there is nothing to wait for; with one, the sleep keeps the loop from
        // spinning.
        if (ms) Sleep(10);
    } while (GetTickCount() - start < ms);
}

class DialogWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        b = std::make_shared<Builder>(state, std::make_unique<TestHost>(host));
        state.builder = b;
    }
    void TearDown() override {
        // Unload goes first so that the pump can handle messages it leaves behind while state and
        // host still exist.
        b->Unload();
        pump();
    }
    // Resolves a name in three steps: control index, entry id, window handle. With duplicate names
    // it gives the window of whichever index GetCtrlIndex picks.
    HWND hwnd(const std::u16string& name) {
        return reinterpret_cast<HWND>(b->edge().control_window(b->entry(b->GetCtrlIndex(name)).id));
    }
    RECT rect_in_dialog(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        // A null source window means screen coordinates, and the RECT is passed as two points, so
        // both corners become relative to the dialog's client area.
        MapWindowPoints(nullptr, reinterpret_cast<HWND>(b->window()), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Empties the buffer, so a second call counts just what came after the first. Events arrive
    // newest first.
    std::vector<DialogEvent> drain() {
        std::vector<DialogEvent> out;
        DialogEvent e;
        while (take_buffered_event(state, e)) out.push_back(e);
        return out;
    }

    ThreadState state;
    // TestHost holds a reference to this, so it has to exist as long as the host is asked
    // anything.
    TestHost::State host;
    std::shared_ptr<Builder> b;
};

TEST_F(DialogWindowTest, MeasuredUnitsAndPixelGeometry) {
    const Layout& l = b->layout();
    // An inch has 1440 twips, so 96 dpi gives 1440 / 96 = 15 twips per pixel, the divisor in the
    // checks below.
    ASSERT_EQ(l.tppx, 15);  // 96 dpi under the test display
    // One pixel on each side of the measured "W".
    EXPECT_EQ(l.unit_width % 15, 0);
    // Both units are whole pixels, which makes the divisions by 15 below exact.
    EXPECT_EQ(l.unit_height % 15, 0);
    b->AddLabel(u"lbl", u"名前", 6, -1, false);
    b->AddText(u"txt", u"abc", 16, 4, false);
    b->AddControl(Kind::List, u"lst", u"", u"a|b", 0, Value::text(u""), 10, 3, 4, u"");
    b->Show(0, 0, true);
    pump();
    const RECT lbl = rect_in_dialog(hwnd(u"lbl"));
    const RECT txt = rect_in_dialog(hwnd(u"txt"));
    const RECT lst = rect_in_dialog(hwnd(u"lst"));
    EXPECT_EQ(lbl.left, 12);  // the 180-twip margin
    EXPECT_EQ(lbl.top, 12);
    // Sizes are given in units and measured in twips: 6 units, divided by 15, give the width in
    // pixels.
    EXPECT_EQ(lbl.right - lbl.left, 6 * l.unit_width / 15);
    EXPECT_EQ(txt.left, lbl.right);  // touching on one row
    EXPECT_EQ(txt.right - txt.left, 16 * l.unit_width / 15);
    const int text_height = txt.bottom - txt.top;
    // The list starts a new row, one unit height below the text box.
    EXPECT_EQ(lst.top, txt.top + text_height + l.unit_height / 15);
    EXPECT_EQ(lst.bottom - lst.top, 3 * l.unit_height / 15);
    // Buttons in a column to the right, the outer margin on every side.
    RECT ok = rect_in_dialog(GetDlgItem(reinterpret_cast<HWND>(b->window()), IDOK));
    RECT cancel = rect_in_dialog(GetDlgItem(reinterpret_cast<HWND>(b->window()), IDCANCEL));
    RECT client{};
    GetClientRect(reinterpret_cast<HWND>(b->window()), &client);
    // The widest row places the button column: label and text box take 6 + 16 = 22 units, the list
    // below just 10.
    EXPECT_EQ(ok.left, txt.right + 12);
    EXPECT_EQ(ok.right - ok.left, 97);
    EXPECT_EQ(client.right, cancel.right + 12);
    EXPECT_EQ(client.bottom, cancel.bottom + 12);
    EXPECT_EQ(cancel.bottom, lst.bottom + l.unit_height / 15);  // bottom of the last panel
}

TEST_F(DialogWindowTest, PlacedByTheWorkArea) {
    b->AddText(u"t", u"", 8, 4, false);
    // A negative x counts back from the right edge of the work area, so -10 leaves 10 pixels
    // there; y = 0 is its top edge.
    b->Show(-10, 0, true);
    RECT work{}, r{};
    // The work area excludes the taskbar, so the screen size would be the wrong thing to compare
    // with.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(reinterpret_cast<HWND>(b->window()), &r);
    EXPECT_EQ(r.right, work.right - 10);
    EXPECT_EQ(r.top, work.top);
    b->Hide();
    b->Show(1, 1, true);  // shown before: stays where it was
    RECT again{};
    GetWindowRect(reinterpret_cast<HWND>(b->window()), &again);
    EXPECT_EQ(again.left, r.left);
    EXPECT_EQ(again.top, r.top);
    EXPECT_TRUE(IsWindowVisible(reinterpret_cast<HWND>(b->window())));
    EXPECT_NE(GetWindowLongW(reinterpret_cast<HWND>(b->window()), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(DialogWindowTest, EventsFromWindowMessages) {
    b->AddText(u"txt", u"", 16, 4, false);
    b->AddControl(Kind::Check, u"chk", u"c", u"", -1, Value::int32(0), 16, -1, 4, u"");
    b->AddControl(Kind::Drop, u"drp", u"", u"apple|banana|cherry", -1, Value::text(u""), 16, -1, 4, u"");
    b->AddControl(Kind::Radio, u"rad", u"r", u"", -1, Value::boolean(false), 16, -1, 4, u"");
    b->AddControl(Kind::Button, u"btn", u"go", u"", -1, Value::text(u""), 8, -1, 4, u"");
    b->Show(1, 1, true);
    // Switched on after the dialog is built and shown, so the six events counted below belong to
    // the messages that follow.
    state.EventBufferOn = true;
    // A sent message goes straight to the window procedure and needs no focus. Two characters make
    // two events, "a" and then "ab".
    SendMessageW(hwnd(u"txt"), WM_CHAR, 'a', 1);
    SendMessageW(hwnd(u"txt"), WM_CHAR, 'b', 1);
    SendMessageW(hwnd(u"chk"), BM_CLICK, 0, 0);
    // A drop-down list answers a character by selecting an item that starts with it: "c" gives
    // cherry, index 2 counted from 0.
    SendMessageW(hwnd(u"drp"), WM_CHAR, 'c', 1);
    SendMessageW(hwnd(u"rad"), BM_CLICK, 0, 0);
    SendMessageW(hwnd(u"btn"), BM_CLICK, 0, 0);
    pump();
    const auto e = drain();
    // Two characters and one action on each of the four other controls make six. The newest comes
    // first, so e[5] is the first character and e[0] the button.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[5].CtrlValue, Value::text(u"a"));
    EXPECT_EQ(e[4].CtrlValue, Value::text(u"ab"));
    EXPECT_EQ(e[3].CtrlName, Value::text(u"chk"));
    EXPECT_EQ(e[3].CtrlValue, Value::int16(1));
    EXPECT_EQ(e[2].CtrlValue, Value::text(u"cherry"));
    EXPECT_EQ(e[2].CtrlListIndex, Value::int16(2));
    EXPECT_EQ(e[1].CtrlValue, Value::boolean(true));
    EXPECT_EQ(e[0].CtrlName, Value::text(u"btn"));
    EXPECT_EQ(e[0].CtrlValue, Value::text(u""));

    // The library's own change raises exactly one event, not the window's notification too.
    b->SetProperty(u"txt", u"TEXT", Value::text(u"xyz"), Value::missing());
    pump();
    // The earlier drain emptied the buffer, so this one event belongs to the property change.
    ASSERT_EQ(drain().size(), 1u);
    EXPECT_EQ(b->GetValue(u"txt"), Value::text(u"xyz"));

    // The close box is refused and recorded apart from the buffer.
    state.EventPending = 0;
    SendMessageW(reinterpret_cast<HWND>(b->window()), WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
    EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(b->window())));
    EXPECT_TRUE(IsWindowVisible(reinterpret_cast<HWND>(b->window())));
    EXPECT_EQ(state.EventPending, 1);
    EXPECT_EQ(state.LastEvent.CtrlName, Value::text(u"cmdCancel"));
    // Buffering is still on here, yet the refused close left nothing in the buffer.
    EXPECT_EQ(state.EventCount, 0);
}

TEST_F(DialogWindowTest, EnterKeysWithTabByEnter) {
    b->Load(u"keys", true, false);
    for (const char16_t* n : {u"a", u"b", u"c"}) b->AddText(n, u"", 8, 4, false);
    // Disabling the middle box shows that Enter passes over it, from a straight to c.
    b->SetProperty(u"b", u"ENABLED", Value::boolean(false), Value::missing());
    b->Show(1, 1, true);
    // Lets the messages that follow Show be handled before the focus is set by hand.
    pump(100);
    SetFocus(hwnd(u"a"));
    // Posted rather than sent, so the key passes through the message loop as a typed one does; a
    // sent key would reach the box's own procedure directly.
    PostMessageW(hwnd(u"a"), WM_KEYDOWN, VK_RETURN, 1);
    pump();
    EXPECT_EQ(GetFocus(), hwnd(u"c"));
    PostMessageW(hwnd(u"c"), WM_KEYDOWN, VK_RETURN, 1);
    pump();
    const HWND ok = GetDlgItem(reinterpret_cast<HWND>(b->window()), IDOK);
    // c is the last text box, so the next stop is the OK button.
    EXPECT_EQ(GetFocus(), ok);
    state.EventPending = 0;
    PostMessageW(ok, WM_KEYDOWN, VK_RETURN, 1);
    pump();
    EXPECT_EQ(state.EventPending, 1);
    EXPECT_EQ(state.LastEvent.CtrlName, Value::text(u"cmdOK"));
    // Esc clicks Cancel wherever the focus is.
    PostMessageW(hwnd(u"a"), WM_KEYDOWN, VK_ESCAPE, 1);
    pump();
    EXPECT_EQ(state.LastEvent.CtrlName, Value::text(u"cmdCancel"));
    // The text box got no character from the keys.
    EXPECT_EQ(b->GetValue(u"a"), Value::text(u""));
}

TEST_F(DialogWindowTest, HostWatchDetachesWithinASecond) {
    HWND main = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                nullptr, nullptr, nullptr);
    // Both answers are in place before Show, after which the dialog is expected to be owned by
    // this window.
    host.alive = true;
    host.main = reinterpret_cast<uintptr_t>(main);
    b->Show(1, 1, true);
    const HWND dlg = reinterpret_cast<HWND>(b->window());
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), main);
    host.alive = false;
    // Half a second of margin over the second allowed, with messages handled throughout.
    pump(1500);
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_TRUE(state.DialogVisible);
    // Destroyed last because the system destroys owned windows together with their owner; a dialog
    // still attached would go too.
    DestroyWindow(main);
}

struct TipSearch {
    HWND owner;
    HWND tip;
};

// Keeps the tooltip window owned by the wanted dialog. Returning TRUE continues the enumeration,
// so the last match would win; with no match, tip keeps its null.
BOOL CALLBACK find_tip(HWND h, LPARAM lp) {
    auto* f = reinterpret_cast<TipSearch*>(lp);
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    if (lstrcmpiW(cls, L"tooltips_class32") == 0 && GetWindow(h, GW_OWNER) == f->owner) f->tip = h;
    return TRUE;
}

TEST_F(DialogWindowTest, ToolTips) {
    b->AddText(u"txt", u"", 8, 4, false);
    b->SetProperty(u"txt", u"ToolTipText", Value::text(u"半角で入力"), Value::missing());
    TipSearch f{reinterpret_cast<HWND>(b->window()), nullptr};
    // A tooltip is an owned popup and no child of the dialog, so the search goes through the
    // thread's top-level windows.
    EnumThreadWindows(GetCurrentThreadId(), find_tip, reinterpret_cast<LPARAM>(&f));
    ASSERT_NE(f.tip, nullptr);
    EXPECT_EQ(SendMessageW(f.tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    // The name is written in another case than above, and both spellings must reach the property.
    // An empty text removes the tool, so the count falls from 1 to 0.
    b->SetProperty(u"txt", u"TOOLTIPTEXT", Value::text(u""), Value::missing());
    EXPECT_EQ(SendMessageW(f.tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(DialogWindowTest, TenThousandControls) {
    // The labels share one name and take the indexes 0 to 9999, which leaves 10000 for the text
    // box.
    for (int i = 0; i < 10000; ++i) b->AddLabel(u"l", u"x", 1, -1, false);
    b->AddText(u"last", u"end", 4, 4, false);
    EXPECT_EQ(b->GetCtrlIndex(u"last"), 10000);
    EXPECT_EQ(b->GetValue(u"last"), Value::text(u"end"));
    // Names are matched without regard to case, and among duplicates the first one is found.
    EXPECT_EQ(b->GetCtrlIndex(u"L"), 0);
}

// Pictures.

struct Box {
    // Starts inside out, so the first matching pixel sets all four sides. If nothing matches,
    // right stays -1, which callers test before using the box.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Scans the whole picture for the exact colour and returns inclusive bounds; blended edge pixels
// do not count.
Box find_color(BuilderWindow& edge, int target, int32_t w, int32_t h, uint32_t color) {
    Box box;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (edge.pixel(target, x, y) == color) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

class PictureTest : public DialogWindowTest {
protected:
    void SetUp() override {
        // The base set-up creates the Builder that the following lines use.
        DialogWindowTest::SetUp();
        b->AddControl(Kind::Picture, u"pic", u"", u"", -1, Value::text(u""), 24, 6, 4, u"");
        b->SetProperty(u"pic", u"BACKCOLOR", Value::int32(0xFFFFFF), Value::missing());
        id = b->entry(b->GetCtrlIndex(u"pic")).id;
        b->edge().target_size(id, sw, sh);
    }
    // Rounds to the nearest pixel. Red is in the low byte of the result: 0x0000FF is red and
    // 0xFF0000 blue.
    uint32_t at(double x, double y) { return b->edge().pixel(id, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))); }
    // The mapping for Aspect 1: the longer side 100 units, centred.
    double s() const { return std::min(sw / 100.0, sh / 100.0); }
    // Half of the unused width goes to the left. In a 200 by 100 picture s() is 1, so X(0) = 50
    // and X(100) = 150, while Y(0) = 0.
    double X(double v) const { return v * s() + (sw - 100 * s()) / 2; }
    double Y(double v) const { return v * s() + (sh - 100 * s()) / 2; }

    int id = 0;
    int32_t sw = 0, sh = 0;
};

TEST_F(PictureTest, LineEndsCirclesAndFills) {
    // The picture must be wider than tall, or there would be no margin beside the logical square
    // to sample below.
    ASSERT_GT(sw, sh);
    // Shapes are separated by "|" and drawn in order: a red line from 0,0 to 90,90, a green disc
    // of radius 10 about 50,50, and a blue triangle with corners 0,100, 20,100 and 0,80.
    b->CallMethod(u"pic", u"DRAW", Value::text(u"L,1,0,1,0,0,90,90|D,3,0,1,50,50,10,0|S,5,0,1,3,0,100,20,100,0,80"),
                  Value::missing());
    EXPECT_EQ(at(X(0), Y(0)), 0x0000FFu);      // red at both mapped ends
    // GDI's LineTo leaves out its end pixel, so the far end is checked as well as the start.
    EXPECT_EQ(at(X(90), Y(90)), 0x0000FFu);
    // Sampled off the diagonal, so the point shows the disc's own fill and not a pixel of the
    // line.
    EXPECT_EQ(at(X(50) + 3, Y(50) - 2), 0x00FF00u);  // inside the disc
    // The slanted side runs along y = x + 80; at x = 4 that is 84, so 96 lies inside.
    EXPECT_EQ(at(X(4), Y(96)), 0xFF0000u);          // inside the triangle
    EXPECT_EQ(at(X(100) + 10, Y(50)), 0xFFFFFFu);    // right of the logical space
    // A ring: colour on the band, background in the hole.
    b->CallMethod(u"pic", u"CLS", Value::missing(), Value::missing());
    EXPECT_EQ(at(X(0), Y(0)), 0xFFFFFFu);
    b->CallMethod(u"pic", u"DRAW", Value::text(u"D,5,0,1,50,50,40,20"), Value::missing());
    // 30 units is midway between the inner radius 20 and the outer radius 40.
    EXPECT_EQ(at(X(50) + 30 * s(), Y(50)), 0xFF0000u);
    EXPECT_EQ(at(X(50), Y(50)), 0xFFFFFFu);
}

TEST_F(PictureTest, RotationTurnsTheDrawing) {
    b->SetProperty(u"pic", u"ROTATION", Value::int32(90), Value::missing());
    b->CallMethod(u"pic", u"DRAW", Value::text(u"L,1,0,1,50,50,100,50"), Value::missing());
    // From the centre to the right, turned: from the centre upwards.
    EXPECT_EQ(at(sw / 2.0, sh / 2.0 - 50 * s() + 1), 0x0000FFu);
    // The unturned line would pass through this point, so background here shows that it moved.
    EXPECT_EQ(at(sw / 2.0 + 20, sh / 2.0), 0xFFFFFFu);
}

TEST_F(PictureTest, TextAlignedAndTurnedAboutItsAnchor) {
    b->CallMethod(u"pic", u"DRAW", Value::text(u"T,5,0,1,50,50,MC,30,0,HH"), Value::missing());
    const Box flat = find_color(b->edge(), id, sw, sh, 0xFF0000);
    ASSERT_GE(flat.right, 0);
    EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top);
    EXPECT_NEAR((flat.left + flat.right) / 2.0, X(50), 3);
    // Wider tolerance down than across, because capitals have no descenders and their ink is not
    // centred in the line height. The turned text below swaps the two tolerances.
    EXPECT_NEAR((flat.top + flat.bottom) / 2.0, Y(50), 6);
    // Without clearing, the next search would also find the pixels of this text.
    b->CallMethod(u"pic", u"CLS", Value::missing(), Value::missing());
    b->CallMethod(u"pic", u"DRAW", Value::text(u"T,5,0,1,50,50,MC,30,90,HH"), Value::missing());
    const Box up = find_color(b->edge(), id, sw, sh, 0xFF0000);
    ASSERT_GE(up.right, 0);
    EXPECT_GT(up.bottom - up.top, up.right - up.left);  // runs upwards
    EXPECT_NEAR((up.top + up.bottom) / 2.0, Y(50), 3);
    EXPECT_NEAR((up.left + up.right) / 2.0, X(50), 6);
    // Bottom-right alignment: the text ends left of and above the anchor.
    b->CallMethod(u"pic", u"CLS", Value::missing(), Value::missing());
    b->CallMethod(u"pic", u"DRAW", Value::text(u"T,5,0,1,50,50,BR,30,0,HH"), Value::missing());
    const Box br = find_color(b->edge(), id, sw, sh, 0xFF0000);
    // One pixel of slack for rounding the anchor.
    EXPECT_LE(br.right, X(50) + 1);
    EXPECT_LE(br.bottom, Y(50) + 1);
}

TEST_F(PictureTest, FaultsKeepWhatCameBefore) {
    // The trailing "|" leaves an empty last shape, which raises the error; the line before it must
    // already be in the picture.
    EXPECT_THROW(b->CallMethod(u"pic", u"DRAW", Value::text(u"L,1,0,1,0,0,100,100|"), Value::missing()),
                 std::exception);
    EXPECT_EQ(at(X(0), Y(0)), 0x0000FFu);
    EXPECT_THROW(b->CallMethod(u"pic", u"DRAW", Value::missing(), Value::missing()), std::exception);
    // Huge values neither hang nor crash; a long line still crosses the picture.
    b->CallMethod(u"pic", u"CLS", Value::missing(), Value::missing());
    // Converting a double beyond the range of int is undefined in C++, so values such as 1e300
    // test what happens before coordinates become pixels.
    b->CallMethod(u"pic", u"DRAW",
                  Value::text(u"C,1,0,1,1e300,1e300,1e300|C,1,0,1,50,50,1e6|A,1,0,1,50,50,1e9,0,90|"
                              u"L,1,0,1,-1e300,50,1e300,50|T,1,0,1,0,0,TL,1e300,0,x|S,1,0,1,3,-1e9,0,1e9,0,0,1e9|"
                              u"D,1,0,1,50,50,1e5,0"),
                  Value::missing());
    EXPECT_EQ(at(X(50), Y(50)), 0x0000FFu);
}

TEST_F(PictureTest, ButtonPicturesThroughTheScratchBox) {
    b->AddControl(Kind::Button, u"btn", u"", u"", -1, Value::text(u""), 6, 2, 4, u"");
    const HWND button = hwnd(u"btn");
    b->CallMethod(u"btn", u"CLS", Value::missing(), Value::missing());
    b->CallMethod(u"btn", u"DRAW", Value::text(u"D,1,0,1,50,50,30,0"), Value::missing());
    // The button itself reports a bitmap once something has been drawn for it.
    EXPECT_NE(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    int32_t w = 0, h = 0;
    // Target 0 is the scratch box. After the drawing it has the button's client size; a client
    // rectangle starts at 0,0, so r.right is the width.
    b->edge().target_size(0, w, h);
    RECT r{};
    GetClientRect(button, &r);
    EXPECT_EQ(w, r.right);
    EXPECT_EQ(b->edge().pixel(0, w / 2, h / 2), 0x0000FFu);
    b->CallMethod(u"btn", u"CLS", Value::missing(), Value::missing());
    // Clearing takes the bitmap off the button again, rather than leaving a blank one.
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

}  // namespace
}  // namespace tav::dialogs
