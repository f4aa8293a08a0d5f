// The value input dialog's window: a plain dialog window with its controls made by hand,
// run in a modal loop of its own on the script's thread.
#include <windows.h>

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "automation/body.h"
#include "core/value_convert.h"
#include "dialogs/prompt_dialog.h"

namespace tav {
namespace {

namespace d = prompt_design;

// Implements the prompt's window edge with plain Win32 calls, converting between the twips of the
// layout and screen pixels. PromptDialog measures the message, creates the hidden form, positions
// it and then calls run_modal, which pumps the thread's messages until the form is closed. The
// dialog procedure turns window messages into PromptEvents calls through deliver, which holds back
// exceptions until the loop has ended. A null dialog_ means that the form is closed, and both the
// loop and the procedure test for that.
constexpr int kEntryId = 100;
constexpr int kListId = 101;
constexpr int kLabelId = 102;
constexpr UINT_PTR kCheckAcadTimer = 1;
constexpr UINT_PTR kSetFocusTimer = 2;
// The same two style values go to the dialog template and to both frame calculations; if they
// differed, the client area would miss the size that layout_prompt worked out. WS_VISIBLE is
// absent, so the form stays hidden until show().
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr int kListLines = 10;

// wchar_t is 16 bits wide on Windows, so the pointer can be reinterpreted without a copy. It is
// valid only as long as the string it came from.
const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
const wchar_t* wide(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }
std::u16string narrow(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

struct FontDeleter {
    void operator()(HFONT f) const { DeleteObject(f); }
};
using unique_font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The screen's device context with one font selected, both given back on scope exit.
class ScreenText {
public:
    // dc_ is declared before old_ and so is initialised first, which SelectObject here depends on.
    explicit ScreenText(HFONT font) : dc_(GetDC(nullptr)), old_(SelectObject(dc_, font)) {}
    ~ScreenText() {
        // The former font goes back first: a font still selected into a device context must not be
        // deleted.
        SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
    }
    ScreenText(const ScreenText&) = delete;
    ScreenText& operator=(const ScreenText&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Twips per screen pixel, 15 at 96 dots per inch.
struct Twips {
    int x = 15, y = 15;
    Twips() {
        HDC dc = GetDC(nullptr);
        const int dx = GetDeviceCaps(dc, LOGPIXELSX), dy = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        // Whole-number division: 120 dots per inch give 12 and 144 give 10, while 168 give 8
        // rather than 8.57. The floor of 1 keeps px and py from dividing by zero.
        if (dx > 0) x = std::max(1, 1440 / dx);
        if (dy > 0) y = std::max(1, 1440 / dy);
    }
    // Rounds to the nearest pixel, so at 15 twips per pixel 100 twips become 7.
    int px(int32_t twips) const { return static_cast<int>(std::lround(static_cast<double>(twips) / x)); }
    int py(int32_t twips) const { return static_cast<int>(std::lround(static_cast<double>(twips) / y)); }
    TwipSize size(LONG w, LONG h) const { return {static_cast<int32_t>(w) * x, static_cast<int32_t>(h) * y}; }
    TwipRect rect(const RECT& r) const {
        return {r.left * x, r.top * y, (r.right - r.left) * x, (r.bottom - r.top) * y};
    }
};

unique_font make_font(double points) {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // A negative height asks for the character height without internal leading. At 96 dots per
    // inch 9.75 points give -13 and 9 points give -12.
    const int height = -static_cast<int>(std::lround(points * dpi / 72));
    return unique_font(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                                   wide(d::kFontName)));
}

// Numbers need no conversion window: the input method is switched off for the text box.
void disable_input_method(HWND edit) {
    using Associate = BOOL(WINAPI*)(HWND, HANDLE, DWORD);
    // Looked up at run time: without the library or the function the input method simply stays as
    // it was. A null context detaches it from the edit box.
    if (HMODULE imm = LoadLibraryW(L"imm32.dll")) {
        if (auto associate = reinterpret_cast<Associate>(
                reinterpret_cast<void*>(GetProcAddress(imm, "ImmAssociateContextEx"))))
            associate(edit, nullptr, 0);
    }
}

// Finds the module that contains this function, which need not be the program's main executable.
// The reference count is left alone, so the handle needs no release.
HINSTANCE own_module() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&own_module), &module);
    return module;
}

BOOL CALLBACK collect_screen(HMONITOR, HDC, LPRECT r, LPARAM lp) {
    reinterpret_cast<std::vector<RECT>*>(lp)->push_back(*r);
    // TRUE keeps the enumeration going to the next monitor.
    return TRUE;
}

// Input and output of collect_enabled: the window to leave out, and those found.
struct ThreadWindows {
    HWND except;
    std::vector<HWND> found;
};

BOOL CALLBACK collect_enabled(HWND w, LPARAM lp) {
    auto& s = *reinterpret_cast<ThreadWindows*>(lp);
    // Windows that are already disabled are not collected, so enable_others cannot wake one that
    // something else had switched off.
    if (w != s.except && IsWindowVisible(w) && IsWindowEnabled(w)) s.found.push_back(w);
    return TRUE;
}

// The window is made in create(), not in the constructor, because the layout must be measured
// first. close() may run several times and from within an event handler.
class WinPromptWindow final : public PromptWindow {
public:
    explicit WinPromptWindow(Body& body)
        : body_(body), font_(make_font(d::kFontPoints)), label_font_(make_font(d::kLabelFontPoints)) {}
    // Covers the case where an exception skipped run_modal's cleanup. The body runs before the
    // members are released, so the controls are destroyed while their fonts still exist.
    ~WinPromptWindow() override {
        enable_others();
        if (dialog_) DestroyWindow(dialog_);
    }

    TwipSize screen_size() override { return twips_.size(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); }
    TwipSize usable_size() override {
        RECT r{};
        // Falls back to the whole screen when the work area cannot be read.
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return screen_size();
        return twips_.size(r.right - r.left, r.bottom - r.top);
    }
    std::vector<TwipRect> screens() override {
        std::vector<RECT> found;
        EnumDisplayMonitors(nullptr, nullptr, collect_screen, reinterpret_cast<LPARAM>(&found));
        std::vector<TwipRect> out;
        // Monitors left of or above the primary one have negative coordinates, and these are kept.
        for (const RECT& r : found) out.push_back(twips_.rect(r));
        return out;
    }
    TwipSize frame_size() override {
        // An empty client area grown by the frame leaves the frame's own size.
        RECT r{0, 0, 0, 0};
        AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
        return twips_.size(r.right - r.left, r.bottom - r.top);
    }

    // A width of 0 measures the text with only its own line breaks; any other width counts the
    // lines that an edit box of that width produces.
    TwipSize measure_label(const std::u16string& message, int32_t max_width) override {
        const std::u16string text = crlf_lines(message);
        if (max_width == 0) {
            ScreenText screen(label_font_.get());
            // Empty text is measured as one space, so that the label still gets the height of a
            // line. DT_CALCRECT only fills the rectangle and draws nothing.
            const std::u16string shown = text.empty() ? u" " : text;
            RECT r{0, 0, 0, 0};
            DrawTextW(screen.dc(), wide(shown), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT);
            return twips_.size(r.right - r.left, r.bottom - r.top);
        }
        // Broken into lines as the label that shows it will break them: a read-only edit box.
        HWND probe = CreateWindowExW(0, L"EDIT", wide(text), WS_POPUP | ES_MULTILINE | ES_READONLY, 0, 0,
                                     twips_.px(max_width), 100, nullptr, nullptr, own_module(), nullptr);
        // Without the probe the designed height of a single line is assumed.
        if (!probe) return {max_width, d::kLabel.height};
        SendMessageW(probe, WM_SETFONT, reinterpret_cast<WPARAM>(label_font_.get()), FALSE);
        // The visible label in create() gets the same font and zero margins. A difference between
        // the two would break the lines elsewhere and make this height wrong.
        SendMessageW(probe, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        SetWindowTextW(probe, wide(text));
        const LRESULT lines = SendMessageW(probe, EM_GETLINECOUNT, 0, 0);
        DestroyWindow(probe);
        // Three lines of 12 pixels at 15 twips per pixel give 540 twips.
        return {max_width, static_cast<int32_t>(lines) * line_height() * twips_.y};
    }

    bool host_alive() override { return body_.HostWindowsAlive(); }
    bool activate(uintptr_t window, int32_t timeout) override { return body_.ActivateWindow(window, timeout); }
    double read_setting(const std::u16string& key) override {
        RefArg value;
        body_.GetIniVal(value, key, u"System");
        return to_double(value.current());
    }
    void write_setting(const std::u16string& key, const std::u16string& value) override {
        // The position is a convenience: a settings file that cannot be written loses nothing else.
        try {
            // An exception here would also interrupt unload() before it closes the form.
            body_.PutIni(Value::text(value), key, u"System");
        } catch (...) {
        }
    }

    // Builds everything from the finished layout and computes no positions of its own, apart from
    // the list's drop-down height.
    void create(const Content& c, PromptEvents& events) override {
        events_ = &events;
        // The three zero words after the header stand for no menu, the standard dialog class and
        // an empty title. The template must be aligned to 4 bytes, and it lists no controls, as
        // they are made one by one below.
        struct alignas(4) Template {
            DLGTEMPLATE header;
            WORD menu, window_class, title;
        } t{};
        t.header.style = kStyle;
        t.header.dwExtendedStyle = kExStyle;
        // The object's address travels as the parameter of WM_INITDIALOG, where dialog_proc stores
        // it. dialog_ is still null while this call runs, so the messages sent during creation
        // raise no events.
        dialog_ = CreateDialogIndirectParamW(own_module(), &t.header, nullptr, dialog_proc,
                                             reinterpret_cast<LPARAM>(this));
        if (!dialog_) throw ScriptError(7, "プロンプト ダイアログを作成できません。");
        SetWindowTextW(dialog_, wide(d::kCaption));
        SendMessageW(dialog_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        mode_ = c.mode;
        const PromptLayout& l = c.layout;
        RECT outer{0, 0, twips_.px(l.client.width), twips_.py(l.client.height)};
        // The layout gives the client size, while SetWindowPos wants the outer size including the
        // frame.
        AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
        SetWindowPos(dialog_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

        const std::u16string message = crlf_lines(c.message);
        // A wrapped message goes into a read-only edit box like the one that measured it, so the
        // lines break at the same places and can scroll.
        if (l.label_wraps) {
            const DWORD scroll = l.label_scrolls ? WS_VSCROLL : 0;
            HWND label = child(L"EDIT", message, WS_VISIBLE | ES_MULTILINE | ES_READONLY | scroll, 0, kLabelId, l.label);
            SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(label_font_.get()), FALSE);
            SendMessageW(label, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        } else {
            HWND label = child(L"STATIC", message, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, kLabelId, l.label);
            SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(label_font_.get()), FALSE);
        }
        const bool list = c.mode == PromptMode::List;
        // Both the text box and the list are created in every mode and only one is visible, so the
        // methods that use entry_ or list_ have a window to talk to. The order of creation is also
        // the Tab order.
        entry_ = child(L"EDIT", c.text, ES_AUTOHSCROLL | WS_TABSTOP | (list ? 0 : WS_VISIBLE), WS_EX_CLIENTEDGE,
                       kEntryId, l.entry);
        if (c.mode != PromptMode::Text) disable_input_method(entry_);
        TwipRect drop = l.entry;
        // The height given to a combo box includes its drop-down part. With 12-pixel lines at 15
        // twips per pixel the 315 of the entry grows by 1800 to 2115.
        drop.height += kListLines * line_height() * twips_.y;
        list_ = child(L"COMBOBOX", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | (list ? WS_VISIBLE : 0), 0,
                      kListId, drop);
        for (const std::u16string& item : c.items)
            SendMessageW(list_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(item)));
        if (c.selected >= 0) SendMessageW(list_, CB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
        // IDOK and IDCANCEL are the identifiers that IsDialogMessageW sends for Enter and Esc, so
        // those keys reach the same handlers as the buttons.
        child(L"BUTTON", d::kOKCaption, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, IDOK, l.ok);
        child(L"BUTTON", d::kCancelCaption, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, IDCANCEL, l.cancel);
    }

    uintptr_t handle() override { return reinterpret_cast<uintptr_t>(dialog_); }
    TwipPoint position() override {
        RECT r{};
        GetWindowRect(dialog_, &r);
        return {r.left * twips_.x, r.top * twips_.y};
    }
    void move_to(TwipPoint p) override {
        SetWindowPos(dialog_, nullptr, twips_.px(p.x), twips_.py(p.y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    TwipSize outer_size() override {
        RECT r{};
        GetWindowRect(dialog_, &r);
        return twips_.size(r.right - r.left, r.bottom - r.top);
    }
    uintptr_t owner() override { return reinterpret_cast<uintptr_t>(GetWindow(dialog_, GW_OWNER)); }
    void set_owner(uintptr_t owner) override {
        // For a top-level window this index sets the owner, not a parent.
        SetWindowLongPtrW(dialog_, GWLP_HWNDPARENT, static_cast<LONG_PTR>(owner));
    }
    bool make_topmost_once() override {
        // The result tells PromptDialog whether to try again.
        return SetWindowPos(dialog_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
    }
    void show() override {
        if (IsIconic(dialog_)) ShowWindow(dialog_, SW_RESTORE);
        ShowWindow(dialog_, SW_SHOW);
    }
    void set_timer(PromptTimer timer, uint32_t interval, bool enabled) override {
        const UINT_PTR id = timer == PromptTimer::CheckAcad ? kCheckAcadTimer : kSetFocusTimer;
        // Requests that arrive after the form was closed are ignored; a null window would make
        // SetTimer create a timer of the thread instead.
        if (!dialog_) return;
        if (enabled) SetTimer(dialog_, id, interval, nullptr);
        else KillTimer(dialog_, id);
    }
    void focus_entry() override { SetFocus(mode_ == PromptMode::List ? list_ : entry_); }
    void select_all_entry() override { SendMessageW(entry_, EM_SETSEL, 0, -1); }
    std::u16string entry_text() override {
        const int n = GetWindowTextLengthW(entry_);
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        const int got = GetWindowTextW(entry_, &text[0], n + 1);
        // The length asked for first can exceed what is copied, so the text is cut to the count
        // really received; this also removes the terminating null.
        text.resize(static_cast<size_t>(std::max(0, got)));
        return narrow(text);
    }
    int32_t selected_item() override {
        const LRESULT i = SendMessageW(list_, CB_GETCURSEL, 0, 0);
        return i == CB_ERR ? -1 : static_cast<int32_t>(i);
    }
    std::u16string item_text(int32_t index) override {
        const LRESULT n = SendMessageW(list_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        // An index that the list does not have gives empty text.
        if (n == CB_ERR) return {};
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        const LRESULT got = SendMessageW(list_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(got == CB_ERR ? 0 : static_cast<size_t>(got));
        return narrow(text);
    }

    // Expects create() to have run. If the form was closed or an event failed before this call,
    // the loop is not entered and only the cleanup and the rethrow remain.
    void run_modal() override {
        PromptEvents& events = *events_;
        disable_others();
        bool quit = false;
        WPARAM quit_code = 0;
        while (dialog_ && !failure_) {
            MSG msg;
            // No window filter, so the thread's other windows still get their messages, such as
            // repainting, while they are disabled.
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == -1) break;
            if (got == 0) {
                // The thread is asked to end: the form closes as if cancelled.
                quit = true;
                quit_code = msg.wParam;
                deliver([&] { events.cancel(); });
                break;
            }
            // Handles Tab, Enter and Esc for the form; only what it does not take is dispatched
            // normally.
            if (!IsDialogMessageW(dialog_, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        // From here on dialog_proc drops messages, so no event reaches the PromptDialog during the
        // teardown.
        events_ = nullptr;
        enable_others();
        if (dialog_) close();
        // This loop consumed the quit message, so it is posted again for the loop that called the
        // script.
        if (quit) PostQuitMessage(static_cast<int>(quit_code));
        // Last, so that the other windows are enabled and the form is gone before the exception
        // leaves.
        if (failure_) std::rethrow_exception(failure_);
    }

    void close() override {
        // The windows that the form disabled take the activation back before it goes.
        enable_others();
        if (dialog_) {
            HWND d = dialog_;
            // Cleared before the call, because DestroyWindow sends messages at once: dialog_proc
            // then ignores them, and a nested close() finds nothing to destroy.
            dialog_ = nullptr;
            DestroyWindow(d);
        }
    }

private:
    // Takes its rectangle in twips relative to the client area. For a child window the menu
    // argument carries the control's identifier.
    HWND child(const wchar_t* cls, const std::u16string& text, DWORD style, DWORD ex_style, int id, const TwipRect& r) {
        HWND w = CreateWindowExW(ex_style, cls, wide(text), WS_CHILD | style, twips_.px(r.left), twips_.py(r.top),
                                 twips_.px(r.width), twips_.py(r.height), dialog_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), own_module(), nullptr);
        if (!w) throw ScriptError(7, "プロンプト ダイアログを作成できません。");
        // The label uses a smaller font, which create() sets itself.
        if (id != kLabelId) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        return w;
    }

    // In pixels, for the label's font; callers multiply by twips_.y.
    int line_height() {
        ScreenText screen(label_font_.get());
        TEXTMETRICW tm{};
        GetTextMetricsW(screen.dc(), &tm);
        return tm.tmHeight;
    }

    // Like any modal form, this one disables the thread's other windows while it is shown.
    void disable_others() {
        ThreadWindows s{dialog_, {}};
        EnumThreadWindows(GetCurrentThreadId(), collect_enabled, reinterpret_cast<LPARAM>(&s));
        for (HWND w : s.found) EnableWindow(w, FALSE);
        // Exactly these windows are enabled again later.
        disabled_ = std::move(s.found);
    }
    void enable_others() {
        for (HWND w : disabled_)
            if (IsWindow(w)) EnableWindow(w, TRUE);
        // An empty list makes further calls harmless; run_modal, close() and the destructor each
        // make one.
        disabled_.clear();
    }

    // No exception may pass through the system's window procedure calls, so the first one is kept
    // and the form closed. run_modal sees failure_, leaves its loop and rethrows it.
    template <class Event>
    void deliver(Event&& event) {
        try {
            event();
        } catch (...) {
            if (!failure_) failure_ = std::current_exception();
            close();
        }
    }

    static INT_PTR CALLBACK dialog_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_INITDIALOG) {
            // Messages that come before WM_INITDIALOG find no address stored and are left to the
            // default handling.
            SetWindowLongPtrW(w, GWLP_USERDATA, lp);
            // FALSE keeps the system from choosing the focus; the SetFocus timer does that.
            return FALSE;
        }
        auto* self = reinterpret_cast<WinPromptWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        // The last test fails both while the window is being created and after close() has cleared
        // dialog_.
        if (!self || !self->events_ || self->dialog_ != w) return FALSE;
        PromptEvents& events = *self->events_;
        switch (m) {
        case WM_COMMAND: {
            // The low word names the control and the high word says what happened to it, so only
            // clicks and the entry's focus notice become events.
            const int id = LOWORD(wp), code = HIWORD(wp);
            if (id == IDOK && code == BN_CLICKED) self->deliver([&] { events.ok(); });
            else if (id == IDCANCEL && code == BN_CLICKED) self->deliver([&] { events.cancel(); });
            else if (id == kEntryId && code == EN_SETFOCUS) self->deliver([&] { events.entry_focused(); });
            else return FALSE;
            return TRUE;
        }
        case WM_TIMER:
            if (wp == kCheckAcadTimer) self->deliver([&] { events.check_timer(); });
            else if (wp == kSetFocusTimer) self->deliver([&] { events.focus_timer(); });
            else return FALSE;
            return TRUE;
        case WM_CLOSE:
            // The close box counts as Cancel. Returning TRUE leaves the destruction of the window
            // to unload().
            self->deliver([&] { events.cancel(); });
            return TRUE;
        default:
            return FALSE;
        }
    }

    Body& body_;
    // Read once at construction; declared before the window handles so that every conversion of
    // this form uses the same scale.
    Twips twips_;
    unique_font font_;
    unique_font label_font_;
    HWND dialog_ = nullptr;
    HWND entry_ = nullptr;
    HWND list_ = nullptr;
    PromptMode mode_ = PromptMode::Text;
    // Not owned; set by create() and cleared when run_modal ends.
    PromptEvents* events_ = nullptr;
    // The first exception of an event handler, waiting for run_modal.
    std::exception_ptr failure_;
    std::vector<HWND> disabled_;
};

}  // namespace

std::unique_ptr<PromptWindow> create_prompt_window(Body& body) { return std::make_unique<WinPromptWindow>(body); }

}  // namespace tav
