// The script-built dialog's window: a modeless dialog with flat group panels, the standard
// controls, persistent picture bitmaps, and the keyboard routed to the builder first.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "dialogs/builder_window.h"
#include "dialogs/draw_render_win.h"
#include "platform/ansi.h"

namespace tav::dialogs {
namespace {

constexpr wchar_t kPanelClass[] = L"TavolinBuilderPanel";
constexpr wchar_t kPictureClass[] = L"TavolinBuilderPicture";
constexpr wchar_t kFontFace[] = L"ＭＳ ゴシック";
constexpr int kFontHundredths = 975;  // 9.75 point
constexpr UINT_PTR kHostWatchTimer = 1;
constexpr UINT kHostWatchInterval = 1000;
// Identifiers fall into separate ranges: IDOK is 1 and IDCANCEL 2, panel 0 is 10, and everything
// created later counts up from kFirstId. order_tabs relies on this to leave the built-in ones out.
constexpr int kPanel0 = 10;
constexpr int kFirstId = 100;
// Marks a colour that was never assigned. It cannot collide with an assigned one, because set()
// rejects values that have the top bit together with any of bits 8 to 30.
constexpr uint32_t kNoColor = 0xFFFFFFFFu;

// Relies on wchar_t being 16 bits wide, as it is on Windows. The pointer is good only while the
// string lives unchanged.
const wchar_t* w(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Finds the module that contains this very function, so window classes and windows belong to the
// library even when it is loaded into another program. The reference count is left alone, so the
// handle must not be freed.
HINSTANCE this_module() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&this_module), &m);
    return m;
}

// A set top bit means a system colour whose index is in the low byte: 0x8000000F gives
// GetSysColor(15), the button face. Other values are plain 0xBBGGRR, with the highest byte masked
// off.
COLORREF to_colorref(uint32_t c) {
    if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
    return static_cast<COLORREF>(c & 0xFFFFFF);
}

// The buffer has one extra unit for the terminator that GetWindowTextW writes. The final size
// comes from the count really copied, because the reported length may be larger than the text.
std::u16string window_text(HWND h) {
    const int n = GetWindowTextLengthW(h);
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    const int got = GetWindowTextW(h, reinterpret_cast<wchar_t*>(&s[0]), n + 1);
    s.resize(static_cast<size_t>(std::max(got, 0)));
    return s;
}

// The brush and picture are bare GDI handles owned by this record: set() and set_button_picture()
// delete the old one when replacing it, and the window's destructor deletes the last. Moving a
// Control merely copies these handles, so the moved-from record must not be used to free them.
struct Control {
    HWND hwnd = nullptr;
    Kind kind = Kind::Label;
    int panel = 0;
    uint32_t fore = kNoColor;
    uint32_t back = kNoColor;
    HBRUSH brush = nullptr;
    bool bold = false;
    int32_t tab_index = 0;
    int32_t ime_mode = 0;
    int32_t appearance = 1;
    std::u16string tooltip;
    std::unique_ptr<Surface> surface;  // picture boxes
    HBITMAP picture = nullptr;         // push buttons
};

struct LineRecord {
    int panel;
    int32_t y;
    int32_t x2;
    bool light;
};

class WinBuilderWindow;
// The panel and picture procedures and the message hook receive no object pointer, so they find
// their window here. There is one slot per thread, set at the end of the constructor and cleared
// by the destructor; until then those procedures see null and fall back to default handling.
thread_local WinBuilderWindow* t_window = nullptr;

class WinBuilderWindow final : public BuilderWindow {
public:
    explicit WinBuilderWindow(BuilderSink& sink);
    ~WinBuilderWindow() override;

    void twips_per_pixel(int32_t& x, int32_t& y) override {
        HDC dc = GetDC(nullptr);
        // An inch has 1440 twips: 96 dots per inch give 15, 120 give 12 and 144 give 10. The
        // division drops fractions, and max() keeps a reported 0 from dividing by zero.
        x = 1440 / std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
        y = 1440 / std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
        ReleaseDC(nullptr, dc);
    }
    void measure_label(const std::u16string& caption, int32_t& width, int32_t& height) override {
        HDC dc = GetDC(dialog_);
        // The dialog font has to be selected first, or the text would be measured in the device
        // context's default font. The old font goes back before the context is released.
        HGDIOBJ old = SelectObject(dc, font_);
        SIZE size{};
        GetTextExtentPoint32W(dc, w(caption), static_cast<int>(caption.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(dialog_, dc);
        width = size.cx;
        height = size.cy;
    }
    // A combo box derives its closed height from its font, so a temporary one is created, given
    // the dialog font, measured and destroyed. If it cannot be created, 20 pixels are assumed.
    int32_t combo_height() override {
        HWND c = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWN, 0, 0, 100, 200, dialog_, nullptr,
                                 this_module(), nullptr);
        if (!c) return 20;
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        RECT r{};
        GetWindowRect(c, &r);
        DestroyWindow(c);
        return r.bottom - r.top;
    }
    PixelRect work_area() override {
        RECT r{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
        return {r.left, r.top, r.right, r.bottom};
    }
    void screen_size(int32_t& width, int32_t& height) override {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }

    int panel0() override { return kPanel0; }
    int cancel_button() override { return IDCANCEL; }
    int ok_button() override { return IDOK; }
    int create_control(Kind kind, int panel) override;
    int create_panel() override;
    // The returned number is an index into lines_, which only grows, so it stays valid. The line
    // starts with length 0 and paints nothing until set_line_end gives it an end.
    int create_line(int panel, int32_t y, bool light) override {
        lines_.push_back({panel, y, 0, light});
        invalidate(panel);
        return static_cast<int>(lines_.size()) - 1;
    }
    void set_line_end(int line, int32_t x2) override {
        lines_.at(static_cast<size_t>(line)).x2 = x2;
        invalidate(lines_[static_cast<size_t>(line)].panel);
    }
    void set_bounds(int id, int32_t left, int32_t top, int32_t width, int32_t height) override;
    void get_bounds(int id, int32_t& left, int32_t& top, int32_t& width, int32_t& height) override;
    void bring_to_front(int id) override {
        // Panels stay before the standard buttons, so that Tab reaches them first.
        Control& c = at(id);
        HWND after = HWND_TOP;
        // Walks the dialog's children from the front and remembers the last one before OK or
        // before the panel itself. With panel 0, OK, Cancel and a new panel in this order, the
        // walk stops at OK and the new panel goes right behind panel 0. A panel that is already in
        // front of OK keeps its place.
        for (HWND h = GetWindow(dialog_, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (h == c.hwnd || h == ok_) break;
            after = h;
        }
        SetWindowPos(c.hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    bool set(int id, Prop prop, const Value& value, int32_t item) override;
    bool get(int id, Prop prop, Value& value, int32_t item) override;
    bool clear_items(int id) override {
        Control& c = at(id);
        Quiet q(*this);
        if (c.kind == Kind::List) SendMessageW(c.hwnd, LB_RESETCONTENT, 0, 0);
        else if (c.kind == Kind::Drop || c.kind == Kind::Combo) SendMessageW(c.hwnd, CB_RESETCONTENT, 0, 0);
        else return false;
        return true;
    }
    // An index of -1 appends. Both insert messages return the new position or a negative error
    // code, hence the test for r >= 0; a control without items gives false.
    bool add_item(int id, const std::u16string& text, int32_t index) override {
        Control& c = at(id);
        Quiet q(*this);
        LRESULT r;
        if (c.kind == Kind::List)
            r = SendMessageW(c.hwnd, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(w(text)));
        else if (c.kind == Kind::Drop || c.kind == Kind::Combo)
            r = SendMessageW(c.hwnd, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(w(text)));
        else
            return false;
        return r >= 0;
    }
    bool remove_item(int id, int32_t index) override {
        Control& c = at(id);
        Quiet q(*this);
        LRESULT r;
        if (c.kind == Kind::List) r = SendMessageW(c.hwnd, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
        else if (c.kind == Kind::Drop || c.kind == Kind::Combo)
            r = SendMessageW(c.hwnd, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
        else
            return false;
        // The delete messages return the number of items left, so 0 is a success: the last item
        // has gone.
        return r >= 0;
    }
    // IsWindowVisible also looks at the parents, so this refuses while the dialog itself is
    // hidden. The focus moves by WM_NEXTDLGCTL and not SetFocus, which lets the dialog manager
    // keep its default-button state in step.
    bool set_focus(int id) override {
        Control& c = at(id);
        if (!IsWindowVisible(c.hwnd) || !IsWindowEnabled(c.hwnd)) return false;
        SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c.hwnd), TRUE);
        return true;
    }
    int focused() override { return id_of(GetFocus()); }
    void set_ime_disabled(int id) override { set_ime(at(id), 3); }
    // Replaces just the button-type bits of the style, so the other style bits survive. Turning
    // the look on also tells the dialog which identifier is its default button; turning it off
    // changes the frame alone.
    void show_default_look(int id, bool on) override {
        Control& c = at(id);
        LONG_PTR style = GetWindowLongPtrW(c.hwnd, GWL_STYLE);
        style = (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | (on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        SendMessageW(c.hwnd, BM_SETSTYLE, static_cast<WPARAM>(style & 0xFFFF), TRUE);
        if (on) SendMessageW(dialog_, DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(c.hwnd)), 0);
    }

    void target_size(int target, int32_t& width, int32_t& height) override {
        Surface& s = surface(target);
        width = s.width();
        height = s.height();
    }
    uint32_t target_back_color(int target) override { return surface(target).back_color(); }
    std::u16string target_font_face(int target) override { return reinterpret_cast<const char16_t*>(kFontFace); }
    int32_t text_width(int target, const std::u16string& face, int32_t height, const std::u16string& text) override {
        return surface(target).text_width(face, height, text);
    }
    void draw(int target, const std::vector<Primitive>& primitives) override {
        surface(target).draw(primitives);
        // Target 0 is the scratch box, which has no window to repaint. For a picture box the
        // background is not erased, because picture_proc paints from the stored surface.
        if (target != 0) InvalidateRect(at(target).hwnd, nullptr, FALSE);
    }
    void clear_picture(int target) override {
        surface(target).clear();
        if (target != 0) InvalidateRect(at(target).hwnd, nullptr, FALSE);
    }
    // Begins the drawing of a button picture: call this first, then draw on target 0, then call
    // set_button_picture with from_scratch set. There is one scratch box for all buttons, so two
    // such sequences must not be interleaved.
    void prepare_scratch(int button) override {
        Control& c = at(button);
        RECT r{};
        GetClientRect(c.hwnd, &r);
        scratch_.resize(r.right, r.bottom);
        scratch_.set_back_color(c.back == kNoColor ? (0x80000000u | COLOR_BTNFACE) : c.back);
        scratch_.clear();
    }
    void set_button_picture(int button, bool from_scratch) override {
        Control& c = at(button);
        // The button gets its own copy, so the scratch box can be reused at once. A null copy is
        // handled like a request for no picture.
        HBITMAP fresh = from_scratch ? scratch_.copy_bitmap() : nullptr;
        const LONG_PTR style = GetWindowLongPtrW(c.hwnd, GWL_STYLE);
        // The picture style is set before a picture arrives and taken away after it left.
        if (fresh) SetWindowLongPtrW(c.hwnd, GWL_STYLE, style | BS_BITMAP);
        SendMessageW(c.hwnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(fresh));
        if (!fresh) SetWindowLongPtrW(c.hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(BS_BITMAP));
        // The old bitmap is deleted after BM_SETIMAGE has put the new one in its place; deleting
        // it earlier would leave the button drawing a dead handle.
        if (c.picture) DeleteObject(c.picture);
        c.picture = fresh;
        InvalidateRect(c.hwnd, nullptr, TRUE);
    }
    uint32_t pixel(int target, int32_t x, int32_t y) override { return surface(target).pixel(x, y); }

    uintptr_t handle() override { return reinterpret_cast<uintptr_t>(dialog_); }
    uintptr_t control_window(int id) override { return reinterpret_cast<uintptr_t>(at(id).hwnd); }
    void set_title(const std::u16string& title) override { SetWindowTextW(dialog_, w(title)); }
    void frame_size(int32_t& extra_width, int32_t& extra_height) override {
        RECT wr{}, cr{};
        GetWindowRect(dialog_, &wr);
        GetClientRect(dialog_, &cr);
        // A client rectangle starts at 0,0, so its right and bottom are its size. A window of 206
        // by 129 with a client area of 200 by 100 gives 6 and 29.
        extra_width = (wr.right - wr.left) - cr.right;
        extra_height = (wr.bottom - wr.top) - cr.bottom;
    }
    void set_window_rect(int32_t left, int32_t top, int32_t width, int32_t height) override {
        SetWindowPos(dialog_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void show(bool visible) override { ShowWindow(dialog_, visible ? SW_SHOW : SW_HIDE); }
    uintptr_t set_owner(uintptr_t owner) override {
        // For a top-level window this index changes the owner, not the parent, and the call
        // returns the owner before it. The caller needs that value to put the old owner back.
        return static_cast<uintptr_t>(SetWindowLongPtrA(dialog_, GWLP_HWNDPARENT, static_cast<LONG_PTR>(owner)));
    }
    bool set_topmost(bool topmost) override {
        // Entering the topmost band may also activate the dialog, while leaving it must not take
        // the activation from another window.
        const UINT flags = SWP_NOMOVE | SWP_NOSIZE | (topmost ? 0 : SWP_NOACTIVATE);
        return SetWindowPos(dialog_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, flags) != FALSE;
    }
    // Starting twice does not make two timers: the same window and timer number replace the
    // running one.
    void start_host_watch() override { SetTimer(dialog_, kHostWatchTimer, kHostWatchInterval, nullptr); }
    void stop_host_watch() override { KillTimer(dialog_, kHostWatchTimer); }
    void redraw(int id) override {
        InvalidateRect(at(id).hwnd, nullptr, TRUE);
        UpdateWindow(at(id).hwnd);
    }

    // Window procedures.
    static INT_PTR CALLBACK dialog_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK panel_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK picture_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK message_hook(int code, WPARAM wp, LPARAM lp);

private:
    // Notifications of the library's own changes are not reported while one of these lives.
    class Quiet {
    public:
        // A counter and not a flag, so that scopes may nest: reporting resumes when the outermost
        // one ends.
        explicit Quiet(WinBuilderWindow& wnd) : w_(wnd) { ++w_.quiet_; }
        ~Quiet() { --w_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        WinBuilderWindow& w_;
    };

    // Unknown identifiers throw, and the window procedures and the hook catch it before it reaches
    // Windows. The reference stays good while more controls are added, because std::map does not
    // move its entries.
    Control& at(int id) {
        auto it = controls_.find(id);
        if (it == controls_.end()) throw std::out_of_range("no such control");
        return it->second;
    }
    Surface& surface(int target) {
        if (target == 0) return scratch_;
        Control& c = at(target);
        if (!c.surface) throw std::out_of_range("not a picture box");
        return *c.surface;
    }
    // Looks at the window itself and up to two parents. This is needed for combo boxes, whose
    // focus sits in an inner edit field: that field is not in the map, but its parent is. Returns
    // 0 when nothing matches.
    int id_of(HWND h) const {
        for (int depth = 0; h && depth < 3; ++depth, h = GetParent(h)) {
            auto it = by_hwnd_.find(h);
            if (it != by_hwnd_.end()) return it->second;
        }
        return 0;
    }
    HWND panel_hwnd(int panel) { return panel == 0 ? dialog_ : at(panel).hwnd; }
    void invalidate(int panel) {
        if (controls_.count(panel)) InvalidateRect(at(panel).hwnd, nullptr, TRUE);
    }
    // The one place where next_id_ advances, so create_control can read the number beforehand and
    // use it as the child-window identifier. Until the window is entered in by_hwnd_, command()
    // ignores notifications it sends during creation.
    int add(Control c) {
        const int id = next_id_++;
        by_hwnd_[c.hwnd] = id;
        controls_.emplace(id, std::move(c));
        return id;
    }
    void set_ime(Control& c, int32_t mode);
    void set_tooltip(Control& c);
    void order_tabs(int panel);
    void command(HWND from, UINT code);
    LRESULT color(HDC dc, HWND from, UINT msg);
    void paint_lines(HWND panel, HDC dc);
    bool pre_translate(MSG& m);

    BuilderSink& sink_;
    HWND dialog_ = nullptr;
    HWND ok_ = nullptr;
    HFONT font_ = nullptr;
    HFONT bold_font_ = nullptr;
    HHOOK hook_ = nullptr;
    HWND tooltip_ = nullptr;
    std::map<int, Control> controls_;
    std::unordered_map<HWND, int> by_hwnd_;
    std::vector<LineRecord> lines_;
    Surface scratch_;
    int next_id_ = kFirstId;
    int quiet_ = 0;
    bool dying_ = false;
};

// Registered while a dialog exists; taken back with it, so that a library loaded again later
// never meets a class whose procedure pointed into an earlier copy.
void register_classes() {
    // The results of RegisterClassW are not checked: when another thread's dialog has already
    // registered a class, the call fails and the existing class, with the same procedures, serves
    // both.
    WNDCLASSW wc{};
    wc.hInstance = this_module();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpfnWndProc = &WinBuilderWindow::panel_proc;
    wc.lpszClassName = kPanelClass;
    RegisterClassW(&wc);
    wc.lpfnWndProc = &WinBuilderWindow::picture_proc;
    wc.lpszClassName = kPictureClass;
    // No background brush for picture boxes: picture_proc claims the erasing itself and paints the
    // surface, which avoids flicker.
    wc.hbrBackground = nullptr;
    RegisterClassW(&wc);
}

// Windows refuses to unregister a class that still has windows, so the dialog of another thread
// keeps its classes.
void unregister_classes() {
    UnregisterClassW(kPanelClass, this_module());
    UnregisterClassW(kPictureClass, this_module());
}

// An empty dialog template: a fixed frame, a title, no controls.
std::vector<WORD> dialog_template(const std::u16string& title) {
    // DLGTEMPLATE takes 18 bytes, so nine zeroed words come first, which also leaves the control
    // count at 0. The menu, class and title must follow in exactly this order. A title of two
    // letters makes 9 + 1 + 1 + 2 + 1 = 14 words. DS_SETFONT is not set, so no font data may
    // follow, and without WS_VISIBLE the dialog starts hidden.
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
    d->dwExtendedStyle = WS_EX_CONTROLPARENT;
    d->cx = 100;
    d->cy = 50;
    t.push_back(0);  // no menu
    t.push_back(0);  // the dialog class
    for (char16_t c : title) t.push_back(static_cast<WORD>(c));
    t.push_back(0);
    return t;
}

WinBuilderWindow::WinBuilderWindow(BuilderSink& sink) : sink_(sink) {
    register_classes();
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // The size is in hundredths of a point, and 7200 is 72 points times 100. At 96 dots per inch
    // 975 * 96 / 7200 gives 13; the minus sign asks for a character height and not a cell height.
    const int height = -MulDiv(kFontHundredths, dpi, 7200);
    font_ = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, kFontFace);
    bold_font_ = CreateFontW(height, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, kFontFace);
    const std::vector<WORD> t = dialog_template(u"連番記入");
    // The object's address travels to WM_INITDIALOG, where dialog_proc stores it in the window.
    // Messages can therefore reach dialog_proc before dialog_ has been assigned here.
    dialog_ = CreateDialogIndirectParamW(this_module(), reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr,
                                         &WinBuilderWindow::dialog_proc, reinterpret_cast<LPARAM>(this));
    if (!dialog_) throw std::runtime_error("the dialog window could not be made");
    SendMessageW(dialog_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    // Panel 0 first, then OK and Cancel: the Tab key visits them in this order.
    Control panel;
    panel.kind = Kind::Group;
    panel.hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                 0, 0, dialog_, nullptr, this_module(), nullptr);
    // Panel 0 and the two buttons are entered by hand under their fixed identifiers; add() would
    // give them numbers from kFirstId upwards.
    by_hwnd_[panel.hwnd] = kPanel0;
    controls_.emplace(kPanel0, std::move(panel));
    const struct {
        int id;
        const wchar_t* caption;
    } buttons[] = {{IDOK, L"OK"}, {IDCANCEL, L"キャンセル"}};
    for (const auto& b : buttons) {
        Control c;
        c.kind = Kind::Button;
        c.hwnd = CreateWindowExW(0, L"BUTTON", b.caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                                 97, 20, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), this_module(),
                                 nullptr);
        SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        by_hwnd_[c.hwnd] = b.id;
        controls_.emplace(b.id, std::move(c));
    }
    ok_ = at(IDOK).hwnd;
    // Gives the scratch box a size of one pixel, so it has one before the first prepare_scratch.
    scratch_.resize(1, 1);
    t_window = this;
    // The dialog is modeless and lives in a message loop that need not call IsDialogMessage. This
    // hook, limited to the current thread, sees each message as the loop fetches it and supplies
    // that call. t_window is set first because the hook procedure reads it.
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, &WinBuilderWindow::message_hook, nullptr, GetCurrentThreadId());
}

// The order matters. dying_ comes first so that messages sent during destruction no longer reach
// the sink, then the hook and the thread's slot go. The windows are destroyed before the fonts,
// brushes and bitmaps they use, and the classes are unregistered last because that fails while
// windows exist. The tool-tip window is owned by the dialog and goes with it.
WinBuilderWindow::~WinBuilderWindow() {
    dying_ = true;
    if (hook_) UnhookWindowsHookEx(hook_);
    if (t_window == this) t_window = nullptr;
    KillTimer(dialog_, kHostWatchTimer);
    DestroyWindow(dialog_);
    for (auto& kv : controls_) {
        if (kv.second.brush) DeleteObject(kv.second.brush);
        if (kv.second.picture) DeleteObject(kv.second.picture);
    }
    if (font_) DeleteObject(font_);
    if (bold_font_) DeleteObject(bold_font_);
    unregister_classes();
}

int WinBuilderWindow::create_control(Kind kind, int panel) {
    // Indexed by Kind, so the rows must stay in the order of that enum. Controls are created
    // without WS_VISIBLE and appear when Prop::Visible is set. Check boxes use BS_3STATE, which
    // does not change its own state on a click; command() does that.
    static const struct {
        const wchar_t* cls;
        DWORD style;
        DWORD ex;
    } kinds[] = {
        {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0},                                            // Label
        {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},                                  // Text
        {L"EDIT", WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_HSCROLL | WS_VSCROLL,
         WS_EX_CLIENTEDGE},                                                                         // MText
        {L"BUTTON", WS_TABSTOP | BS_AUTORADIOBUTTON, 0},                                           // Radio
        {L"BUTTON", WS_TABSTOP | BS_3STATE, 0},                                                    // Check
        {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0},                                                // Button
        {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0},                               // Drop
        {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0},                 // Combo
        {L"LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE}, // List
        {kPictureClass, WS_TABSTOP, WS_EX_CLIENTEDGE},                                             // Picture
    };
    // Must come before the table is indexed, since the table ends at Picture and has no row for a
    // group.
    if (kind == Kind::Group) return create_panel();
    const auto& k = kinds[static_cast<size_t>(kind)];
    const int id = next_id_;
    Control c;
    c.kind = kind;
    c.panel = panel;
    // The panel becomes the parent, so the control's notifications and colour requests go to the
    // panel first, and panel_proc passes them on to the dialog.
    c.hwnd = CreateWindowExW(k.ex, k.cls, L"", WS_CHILD | WS_CLIPSIBLINGS | k.style, 0, 0, 0, 0, panel_hwnd(panel),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id & 0xFFFF)), this_module(), nullptr);
    if (!c.hwnd) throw std::runtime_error("the window system refused another control");
    SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // The surface gets its size later, when set_bounds gives the box its own.
    if (kind == Kind::Picture) c.surface = std::make_unique<Surface>();
    return add(std::move(c));
}

int WinBuilderWindow::create_panel() {
    Control c;
    c.kind = Kind::Group;
    c.hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0,
                             0, dialog_, nullptr, this_module(), nullptr);
    if (!c.hwnd) throw std::runtime_error("the window system refused another panel");
    return add(std::move(c));
}

void WinBuilderWindow::set_bounds(int id, int32_t left, int32_t top, int32_t width, int32_t height) {
    Control& c = at(id);
    int32_t h = height;
    // A combo box is given room for its list; it reports its closed height.
    if (c.kind == Kind::Drop || c.kind == Kind::Combo) h = height + 200;
    SetWindowPos(c.hwnd, nullptr, left, top, std::max(width, 0), std::max(h, 0), SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.surface) {
        RECT r{};
        // The drawing surface follows the client area, which is smaller than the given bounds when
        // the box has an edge.
        GetClientRect(c.hwnd, &r);
        c.surface->resize(r.right, r.bottom);
    }
}

void WinBuilderWindow::get_bounds(int id, int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    Control& c = at(id);
    RECT r{};
    GetWindowRect(c.hwnd, &r);
    // Turns the screen rectangle into the parent's client coordinates, treating it as two points,
    // so the results match what set_bounds takes.
    MapWindowPoints(nullptr, GetParent(c.hwnd), reinterpret_cast<POINT*>(&r), 2);
    left = r.left;
    top = r.top;
    width = r.right - r.left;
    height = r.bottom - r.top;
}

// The input-method library is looked up at run time and once per process. The mode is recorded
// even if the library is missing; beyond that, mode 3 is the one that changes the control.
void WinBuilderWindow::set_ime(Control& c, int32_t mode) {
    using Associate = HANDLE(WINAPI*)(HWND, HANDLE);
    static HMODULE imm = LoadLibraryW(L"imm32.dll");
    static auto associate = imm ? reinterpret_cast<Associate>(reinterpret_cast<void*>(GetProcAddress(imm, "ImmAssociateContext"))) : nullptr;
    c.ime_mode = mode;
    if (!associate) return;
    HWND target = c.hwnd;
    if (c.kind == Kind::Combo) {
        // In a combo box the typing happens in the inner edit field, so the input method has to be
        // taken from that window and not from the combo box.
        if (HWND edit = FindWindowExW(c.hwnd, nullptr, L"EDIT", nullptr)) target = edit;
    }
    // Mode 3 takes the input method away; the context it had is not restored.
    if (mode == 3) associate(target, nullptr);
}

// The tool-tip window comes from the common controls, loaded when the first tip is set.
void WinBuilderWindow::set_tooltip(Control& c) {
    if (!tooltip_) {
        using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        static HMODULE common = LoadLibraryW(L"comctl32.dll");
        auto init = common ? reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(common, "InitCommonControlsEx")))
                           : nullptr;
        // Without the common controls no tip is shown, but the text stays in the record and can
        // still be read back.
        if (!init) return;
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        init(&icc);
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog_, nullptr,
                                   this_module(), nullptr);
        if (!tooltip_) return;
    }
    TTTOOLINFOW ti{};
    // The older structure size is given so that earlier versions of the common controls accept it
    // too.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = dialog_;
    ti.uId = reinterpret_cast<UINT_PTR>(c.hwnd);
    // Removing the old entry first means a changed text does not register the control twice. For
    // an empty text the work ends there, which is how a tip is taken away.
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (c.tooltip.empty()) return;
    ti.lpszText = const_cast<wchar_t*>(w(c.tooltip));
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// Windows tabs through siblings in z-order, so tab indexes are applied by restacking the panel's
// controls. The sort is stable and the map runs by identifier, so equal indexes keep creation
// order: controls 101, 102 and 103 with indexes 2, 0 and 0 end up as 102, 103, 101. Setting one
// index does not renumber the others.
void WinBuilderWindow::order_tabs(int panel) {
    std::vector<std::pair<int32_t, HWND>> order;
    for (auto& kv : controls_)
        if (kv.second.panel == panel && kv.second.kind != Kind::Group && kv.first >= kFirstId)
            order.push_back({kv.second.tab_index, kv.second.hwnd});
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    HWND after = HWND_TOP;
    for (auto& o : order) {
        SetWindowPos(o.second, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = o.second;
    }
}

// Returns false when the control rejects the value, and throws for an unknown identifier. The
// Quiet object covers the whole call, so notifications that Windows sends because of the change
// are dropped in command().
bool WinBuilderWindow::set(int id, Prop prop, const Value& value, int32_t item) {
    Control& c = at(id);
    Quiet quiet(*this);
    const HWND h = c.hwnd;
    const bool list = c.kind == Kind::List;
    const bool combo = c.kind == Kind::Drop || c.kind == Kind::Combo;
    switch (prop) {
    case Prop::Text:
        if (c.kind == Kind::Drop || list) {
            // A list that cannot be typed into takes a text by selecting the item equal to it,
            // ignoring case. Starting at -1 searches from the first item. Without a match the
            // selection stays and the result is false.
            const LRESULT i = SendMessageW(h, list ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(w(value.raw_text())));
            if (i < 0) return false;
            SendMessageW(h, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
        return SetWindowTextW(h, w(value.raw_text())) != FALSE;
    case Prop::Caption:
        return SetWindowTextW(h, w(value.raw_text())) != FALSE;
    case Prop::Value:
        if (c.kind == Kind::Check) {
            SendMessageW(h, BM_SETCHECK, static_cast<WPARAM>(value.raw_int()), 0);
            return true;
        }
        if (c.kind == Kind::Radio) {
            // Windows clears the neighbouring option buttons on a user's click but not on
            // BM_SETCHECK, so it is done here. Assigning false clears this button alone and may
            // leave the panel with none chosen.
            if (value.raw_bool()) {
                // Exclusive within the panel.
                for (auto& kv : controls_)
                    if (kv.second.kind == Kind::Radio && kv.second.panel == c.panel && kv.second.hwnd != h)
                        SendMessageW(kv.second.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
            }
            SendMessageW(h, BM_SETCHECK, value.raw_bool() ? BST_CHECKED : BST_UNCHECKED, 0);
            return true;
        }
        return false;
    case Prop::ListIndex: {
        const int32_t i = static_cast<int32_t>(value.raw_int());
        const LRESULT n = SendMessageW(h, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
        // With three items, -1 to 2 are accepted, and -1 removes the selection. The range is
        // tested beforehand because the message that selects returns an error code for -1 even
        // when it worked.
        if (i < -1 || i >= n) return false;
        SendMessageW(h, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return true;
    }
    case Prop::Enabled:
        EnableWindow(h, value.raw_bool());
        return true;
    case Prop::Visible:
        ShowWindow(h, value.raw_bool() ? SW_SHOWNA : SW_HIDE);
        return true;
    case Prop::ForeColor:
    case Prop::BackColor: {
        const uint32_t v = static_cast<uint32_t>(value.raw_int());
        // A system colour may have just its top bit and the low byte set: 0x80000005 passes,
        // 0x80000105 is refused.
        if ((v & 0x80000000u) && (v & 0x7FFFFF00u)) return false;  // not a system colour
        if (prop == Prop::ForeColor) {
            c.fore = v;
        } else {
            c.back = v;
            // The brush is rebuilt at once because color() makes one only when there is none, and
            // would otherwise go on handing out the old colour.
            if (c.brush) DeleteObject(c.brush);
            c.brush = CreateSolidBrush(to_colorref(v));
            if (c.surface) {
                c.surface->set_back_color(v);
                // Changing the background of a picture box erases what was drawn on it.
                c.surface->clear();
            }
        }
        InvalidateRect(h, nullptr, TRUE);
        return true;
    }
    case Prop::FontBold:
        c.bold = value.raw_bool();
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(c.bold ? bold_font_ : font_), TRUE);
        return true;
    case Prop::TabStop: {
        LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
        SetWindowLongPtrW(h, GWL_STYLE, value.raw_bool() ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP)));
        return true;
    }
    case Prop::TabIndex:
        if (value.raw_int() < 0) return false;
        c.tab_index = static_cast<int32_t>(value.raw_int());
        order_tabs(c.panel);
        return true;
    case Prop::ToolTipText:
        c.tooltip = value.raw_text();
        set_tooltip(c);
        return true;
    case Prop::ListItem: {
        // There is no message that changes an item's text, so the item is deleted and inserted
        // again at the same index. Deleting loses its data and its selection, so both are read
        // first. The selection is set again just when this item was the selected one.
        const LRESULT sel = SendMessageW(h, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
        const LRESULT data = SendMessageW(h, list ? LB_GETITEMDATA : CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
        if (SendMessageW(h, list ? LB_DELETESTRING : CB_DELETESTRING, static_cast<WPARAM>(item), 0) < 0) return false;
        SendMessageW(h, list ? LB_INSERTSTRING : CB_INSERTSTRING, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(w(value.raw_text())));
        SendMessageW(h, list ? LB_SETITEMDATA : CB_SETITEMDATA, static_cast<WPARAM>(item), data);
        if (sel == item) SendMessageW(h, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
        return true;
    }
    case Prop::ItemData:
        return SendMessageW(h, list ? LB_SETITEMDATA : CB_SETITEMDATA, static_cast<WPARAM>(item),
                            static_cast<LPARAM>(static_cast<int32_t>(value.raw_int()))) >= 0;
    case Prop::ImeMode:
        set_ime(c, static_cast<int32_t>(value.raw_int()));
        return true;
    case Prop::Locked: {
        // In a combo box the read-only state belongs to the inner edit field. A drop-down list has
        // no such field, so it rejects the property.
        HWND edit = combo ? FindWindowExW(h, nullptr, L"EDIT", nullptr) : h;
        if (!edit) return false;
        SendMessageW(edit, EM_SETREADONLY, value.raw_bool() ? TRUE : FALSE, 0);
        return true;
    }
    case Prop::MaxLength:
        if (value.raw_int() < 0) return false;
        SendMessageW(h, EM_SETLIMITTEXT, static_cast<WPARAM>(value.raw_int()), 0);
        return true;
    case Prop::BorderStyle: {
        const int64_t v = value.raw_int();
        if (v != 0 && v != 1) return false;
        LONG_PTR ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
        SetWindowLongPtrW(h, GWL_EXSTYLE, v ? (ex | WS_EX_CLIENTEDGE) : (ex & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE)));
        // A changed border style takes effect only after SWP_FRAMECHANGED. The client area then
        // has a new size, so the surface of a picture box is fitted to it again.
        SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
        if (c.surface) {
            RECT r{};
            GetClientRect(h, &r);
            c.surface->resize(r.right, r.bottom);
        }
        return true;
    }
    case Prop::Appearance:
        if (value.raw_int() != 0 && value.raw_int() != 1) return false;
        c.appearance = static_cast<int32_t>(value.raw_int());
        return true;
    default:
        return false;
    }
}

bool WinBuilderWindow::get(int id, Prop prop, Value& value, int32_t item) {
    Control& c = at(id);
    const HWND h = c.hwnd;
    const bool list = c.kind == Kind::List;
    // Needs room for the terminator that the list writes after the text. An index of -1, which is
    // what an empty selection gives, yields an empty text and not a failure.
    auto item_text = [&](LRESULT i) -> std::u16string {
        if (i < 0) return u"";
        const LRESULT n = SendMessageW(h, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n < 0) return u"";
        std::u16string s(static_cast<size_t>(n) + 1, u'\0');
        SendMessageW(h, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s[0]));
        s.resize(static_cast<size_t>(n));
        return s;
    };
    switch (prop) {
    case Prop::Text:
        if (c.kind == Kind::Drop || list)
            value = Value::text(item_text(SendMessageW(h, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0)));
        else
            value = Value::text(window_text(h));
        return true;
    case Prop::Caption:
        value = Value::text(window_text(h));
        return true;
    case Prop::Value:
        // A check box reports 0, 1 or 2, an option button true or false, and a push button always
        // false.
        if (c.kind == Kind::Check) value = Value::int16(static_cast<int16_t>(SendMessageW(h, BM_GETCHECK, 0, 0)));
        else value = Value::boolean(c.kind == Kind::Radio && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED);
        return true;
    case Prop::ListIndex:
        value = Value::int16(static_cast<int16_t>(SendMessageW(h, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0)));
        return true;
    case Prop::ListCount:
        value = Value::int16(static_cast<int16_t>(SendMessageW(h, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0)));
        return true;
    case Prop::ListItem: {
        const LRESULT n = SendMessageW(h, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
        if (item < 0 || item >= n) return false;
        value = Value::text(item_text(item));
        return true;
    }
    case Prop::ItemData: {
        const LRESULT n = SendMessageW(h, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
        // The range has to be tested here because the item-data messages answer -1 for a bad
        // index, which looks the same as stored data of -1.
        if (item < 0 || item >= n) return false;
        value = Value::int32(static_cast<int32_t>(SendMessageW(h, list ? LB_GETITEMDATA : CB_GETITEMDATA,
                                                               static_cast<WPARAM>(item), 0)));
        return true;
    }
    case Prop::Enabled:
        value = Value::boolean(IsWindowEnabled(h) != FALSE);
        return true;
    case Prop::Visible:
        // Reads the control's own style bit. IsWindowVisible would say false for each control
        // while the dialog is hidden, whatever the script had set.
        value = Value::boolean((GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0);
        return true;
    case Prop::ToolTipText:
        value = Value::text(c.tooltip);
        return true;
    default:
        return false;
    }
}

// Translates native notifications into Click and Change for the sink. Nothing passes while a Quiet
// object lives or the window is being destroyed, and windows that are not in the map are ignored.
void WinBuilderWindow::command(HWND from, UINT code) {
    if (quiet_ || dying_) return;
    auto it = by_hwnd_.find(from);
    if (it == by_hwnd_.end()) return;
    const int id = it->second;
    Control& c = at(id);
    switch (c.kind) {
    case Kind::Button:
        if (code == BN_CLICKED) sink_.on_notify(id, Notify::Click);
        break;
    case Kind::Radio:
        // A click notification counts as a choice only if the button is checked now.
        if (code == BN_CLICKED && SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED)
            sink_.on_notify(id, Notify::Click);
        break;
    case Kind::Check:
        if (code == BN_CLICKED) {
            // A click toggles between clear and checked; the greyed state is set only by the script.
            const LRESULT now = SendMessageW(from, BM_GETCHECK, 0, 0);
            {
                Quiet q(*this);
                // Clear becomes checked, checked becomes clear, and greyed (2) becomes checked.
                // This happens before the sink is told, so a value read from there is already the
                // new one.
                SendMessageW(from, BM_SETCHECK, now == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
            }
            sink_.on_notify(id, Notify::Click);
        }
        break;
    case Kind::Text:
    case Kind::MText:
        if (code == EN_CHANGE) sink_.on_notify(id, Notify::Change);
        else if (code == EN_SETFOCUS && c.kind == Kind::Text) SendMessageW(from, EM_SETSEL, 0, -1);
        break;
    case Kind::Combo:
        if (code == CBN_EDITCHANGE) {
            sink_.on_notify(id, Notify::Change);
        } else if (code == CBN_SELCHANGE) {
            // The edit field follows the choice only after this notification: set it first.
            const LRESULT i = SendMessageW(from, CB_GETCURSEL, 0, 0);
            if (i >= 0) {
                Value v;
                get(id, Prop::ListItem, v, static_cast<int32_t>(i));
                // Keeps the text assignment from being reported as typing. The scope closes before
                // the sink is called, so a choice from the list is one Click with the chosen text
                // already readable.
                Quiet q(*this);
                SetWindowTextW(from, w(v.raw_text()));
            }
            sink_.on_notify(id, Notify::Click);
        }
        break;
    case Kind::Drop:
        if (code == CBN_SELCHANGE) sink_.on_notify(id, Notify::Click);
        break;
    case Kind::List:
        if (code == LBN_SELCHANGE) sink_.on_notify(id, Notify::Click);
        break;
    default:
        break;
    }
}

LRESULT WinBuilderWindow::color(HDC dc, HWND from, UINT msg) {
    auto it = by_hwnd_.find(from);
    if (it == by_hwnd_.end()) {
        // The edit field of a combo box takes the combo box's colours.
        it = by_hwnd_.find(GetParent(from));
        if (it == by_hwnd_.end()) return 0;
    }
    Control& c = at(it->second);
    // Returning 0 leaves the control to Windows' default colours.
    if (c.fore == kNoColor && c.back == kNoColor) return 0;
    if (c.fore != kNoColor) SetTextColor(dc, to_colorref(c.fore));
    const bool edit_like = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    // When only the text colour was assigned, the background falls back to what the control would
    // have anyway: the window colour for edit fields and lists, the button face for the rest.
    const uint32_t back = c.back != kNoColor ? c.back : (0x80000000u | (edit_like ? COLOR_WINDOW : COLOR_BTNFACE));
    SetBkColor(dc, to_colorref(back));
    if (!c.brush) c.brush = CreateSolidBrush(to_colorref(back));
    // The brush stays with the record because Windows uses it after this returns and does not free
    // it.
    return reinterpret_cast<LRESULT>(c.brush);
}

void WinBuilderWindow::paint_lines(HWND panel, HDC dc) {
    auto it = by_hwnd_.find(panel);
    const int id = it == by_hwnd_.end() ? -1 : it->second;
    for (const LineRecord& l : lines_) {
        if (l.panel != id) continue;
        // Right and bottom are exclusive, so with y 10 and x2 200 the line fills row 10 from pixel
        // 0 to 199. The system brush used for it must not be deleted.
        RECT r{0, l.y, l.x2, l.y + 1};
        FillRect(dc, &r, GetSysColorBrush(l.light ? COLOR_3DHILIGHT : COLOR_BTNSHADOW));
    }
}

// Returns true when the key has been dealt with and the message must go no further. Enter and Esc
// go to the sink first; other keys get the usual dialog handling. Messages for windows outside the
// dialog are left alone.
bool WinBuilderWindow::pre_translate(MSG& m) {
    if (dying_ || !m.hwnd || (m.hwnd != dialog_ && !IsChild(dialog_, m.hwnd))) return false;
    if (m.message == WM_KEYDOWN && (m.wParam == VK_RETURN || m.wParam == VK_ESCAPE)) {
        const int focus = id_of(m.hwnd);
        if (focus && controls_.count(focus)) {
            const Control& c = at(focus);
            // An open drop-down list takes Enter and Esc itself.
            if ((c.kind == Kind::Drop || c.kind == Kind::Combo) && SendMessageW(c.hwnd, CB_GETDROPPEDSTATE, 0, 0))
                return false;
        }
        // When the sink declines, the key goes on to the focused control without passing
        // IsDialogMessageW, which would turn it into an OK or Cancel command.
        return sink_.on_key(focus, m.wParam == VK_RETURN ? Key::Enter : Key::Escape);
    }
    if (m.message == WM_CHAR && (m.wParam == u'\r' || m.wParam == 0x1B)) {
        const int focus = id_of(m.hwnd);
        // A multi-line box needs the character to break the line. Elsewhere it is swallowed, since
        // a single-line edit field would answer it with a beep.
        if (focus && controls_.count(focus) && at(focus).kind == Kind::MText) return false;
        return true;  // the key-down was handled; its character goes nowhere
    }
    // A true result means the function has already dispatched the message itself, so it must not
    // be dispatched a second time.
    return IsDialogMessageW(dialog_, &m) != FALSE;
}

INT_PTR CALLBACK WinBuilderWindow::dialog_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // No exception may travel through Windows' own code, so whatever the sink or a lookup throws
    // ends here. The other procedures and the hook do the same.
    try {
        if (msg == WM_INITDIALOG) {
            SetWindowLongPtrW(h, DWLP_USER, lp);
            return FALSE;
        }
        auto* self = reinterpret_cast<WinBuilderWindow*>(GetWindowLongPtrW(h, DWLP_USER));
        // Messages that arrive before WM_INITDIALOG find no object yet, and those sent during
        // destruction must not reach the sink.
        if (!self || self->dying_) return FALSE;
        switch (msg) {
        case WM_COMMAND:
            // A command without a window handle comes from no control, such as the Cancel command
            // that the dialog manager makes itself, and is dropped.
            if (lp) self->command(reinterpret_cast<HWND>(lp), HIWORD(wp));
            return TRUE;
        case WM_CLOSE:
            self->sink_.on_close_box();
            return TRUE;  // refused: the window stays
        case WM_TIMER:
            if (wp == kHostWatchTimer) self->sink_.on_host_watch();
            return TRUE;
        case WM_CTLCOLOREDIT: case WM_CTLCOLORSTATIC: case WM_CTLCOLORBTN: case WM_CTLCOLORLISTBOX:
            return static_cast<INT_PTR>(self->color(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), msg));
        default:
            return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

LRESULT CALLBACK WinBuilderWindow::panel_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        WinBuilderWindow* self = t_window;
        switch (msg) {
        case WM_COMMAND:
        case WM_CTLCOLOREDIT: case WM_CTLCOLORSTATIC: case WM_CTLCOLORBTN: case WM_CTLCOLORLISTBOX:
            // Controls send these messages to their parent, the panel, but the handling is in
            // dialog_proc. For the colour messages a dialog procedure's return value comes back
            // directly, so the brush reaches the control.
            if (self && self->dialog_) return SendMessageW(self->dialog_, msg, wp, lp);
            break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (self) self->paint_lines(h, dc);
            EndPaint(h, &ps);
            return 0;
        }
        default:
            break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK WinBuilderWindow::picture_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        WinBuilderWindow* self = t_window;
        // Says that the background is erased although nothing was done, because the paint below
        // draws the surface.
        if (msg == WM_ERASEBKGND) return 1;
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (self) {
                auto it = self->by_hwnd_.find(h);
                if (it != self->by_hwnd_.end()) {
                    Control& c = self->at(it->second);
                    if (c.surface) c.surface->paint(dc);
                }
            }
            EndPaint(h, &ps);
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK WinBuilderWindow::message_hook(int code, WPARAM wp, LPARAM lp) {
    WinBuilderWindow* self = t_window;
    // Messages that are merely peeked at stay in the queue and come past again, so acting on
    // PM_REMOVE alone handles each key once.
    if (code == HC_ACTION && wp == PM_REMOVE && self) {
        try {
            MSG& m = *reinterpret_cast<MSG*>(lp);
            const bool keyboard = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
            // The hook cannot withhold a message, so a handled key is turned into WM_NULL, which
            // the loop then translates and dispatches without effect. A key-down changed this way
            // produces no character message either.
            if (keyboard && self->pre_translate(m)) m.message = WM_NULL;
        } catch (...) {
        }
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wp, lp);
}

}  // namespace

// The window keeps a reference to the sink, so the sink must outlive it.
std::unique_ptr<BuilderWindow> create_builder_window(BuilderSink& sink) {
    return std::make_unique<WinBuilderWindow>(sink);
}

}  // namespace tav::dialogs
