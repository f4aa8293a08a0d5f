// The value input dialog behind GetString, GetInteger, GetReal and GetCombo: its rules in
// portable form, and the small window edge that they drive (prompt_dialog_win.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"

namespace tav {

class Body;
struct ThreadState;

enum class PromptMode : int16_t { Real = 0, Integer = 1, Text = 2, List = 3 };

// One record per thread, shared by the four methods and the form.
struct PromptRequest {
    PromptMode Mode = PromptMode::Text;
    bool Accepted = false;
    int32_t DefaultIndex = -1;
    int32_t SelectedIndex = 0;
    Value Result;
    std::u16string Message;
    std::u16string DefaultValue;  // GetCombo: the ComboList
    std::u16string MinValueString;
    std::u16string MaxValueString;
    bool PermitNullString = false;
    int32_t RestorePos = 0;
    bool DialogLoaded = false;  // a form is shown; emptied when it unloads
};

// The thread's request record.
PromptRequest& prompt_request(ThreadState& state);

struct TwipSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const TwipSize& o) const { return width == o.width && height == o.height; }
};
struct TwipPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TwipPoint& o) const { return x == o.x && y == o.y; }
};
struct TwipRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const TwipRect& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

// The form as designed, in twips.
namespace prompt_design {
constexpr TwipSize kClient{3900, 1455};
constexpr TwipRect kLabel{180, 120, 900, 180};
constexpr TwipRect kEntry{180, 360, 3555, 315};  // txtMain and cmbMain share it
constexpr TwipRect kOK{720, 900, 1455, 375};
constexpr TwipRect kCancel{2280, 900, 1455, 375};
constexpr const char16_t* kCaption = u"Tavolin";
constexpr const char16_t* kFontName = u"ＭＳ ゴシック";
constexpr double kFontPoints = 9.75;
constexpr double kLabelFontPoints = 9;
constexpr const char16_t* kOKCaption = u"OK";
constexpr const char16_t* kCancelCaption = u"キャンセル";
constexpr uint32_t kCheckAcadInterval = 1000;
constexpr uint32_t kSetFocusInterval = 10;
}  // namespace prompt_design

// Where the form's controls go once the message is in the label.
struct PromptLayout {
    TwipSize client;
    TwipRect label;
    TwipRect entry;
    TwipRect ok;
    TwipRect cancel;
    bool label_wraps = false;    // the message is broken into lines at the label's width
    bool label_scrolls = false;  // the message is taller than the screen allows: it scrolls
};

// The label's size for the message: unwrapped when max_width is 0, else broken into lines
// no wider than max_width.
using MeasureLabel = std::function<TwipSize(int32_t max_width)>;

// Sizes the form to its message: the label grows with its text, the form widens by the
// label's excess over the entry and grows by the label's extra height, and neither the
// form nor the label ever outgrows `room` (the screen's usable area less the window frame).
PromptLayout layout_prompt(const MeasureLabel& measure, TwipSize room);

// Centred on the screen (integer halves of the differences).
TwipPoint centre_on_screen(TwipSize screen, TwipSize window);

// The position itself when the window lies wholly on one of the screens; otherwise the
// nearest position wholly on the screen it overlaps most (or lies nearest to).
TwipPoint keep_on_screens(TwipPoint position, TwipSize window, const std::vector<TwipRect>& screens);

// Lines of the message with CR LF between them (lone CR or LF count as breaks).
std::u16string crlf_lines(const std::u16string& text);

// The items of a ComboList: split at every "|", not trimmed; empty text gives none.
std::vector<std::u16string> split_combo_list(const std::u16string& list);

// The item to preselect, or -1 for none.
int32_t combo_preselection(int32_t default_index, size_t item_count);

// A bound of the number modes: its operator character and its value.
struct PromptBound {
    char16_t op = 0;  // '=' inclusive, '>' or '<' strict, 0 none
    double value = 0;
};
PromptBound lower_bound_of(const std::u16string& text);
PromptBound upper_bound_of(const std::u16string& text);

// False when no entry of the mode can pass both bounds (for example =10 and =1).
bool bounds_admit_a_value(PromptMode mode, const PromptBound& lower, const PromptBound& upper);

// The outcome of OK in the text modes: the value, or the message that rejects the entry.
struct TextAcceptance {
    bool accepted = false;
    Value value;
    std::u16string message;
};
TextAcceptance accept_text_value(const PromptRequest& request, const std::u16string& text);

// What the form reports while it runs modally.
class PromptEvents {
public:
    virtual ~PromptEvents() = default;
    virtual void ok() = 0;
    virtual void cancel() = 0;  // Cancel, Esc or the close box
    virtual void check_timer() = 0;
    virtual void focus_timer() = 0;
    virtual void entry_focused() = 0;
};

enum class PromptTimer { CheckAcad, SetFocus };

// What the form needs from the form-making toolkit and the system: the window edge.
class PromptWindow {
public:
    virtual ~PromptWindow() = default;

    // The system.
    virtual TwipSize screen_size() = 0;   // the primary screen
    virtual TwipSize usable_size() = 0;   // the primary screen's work area
    virtual std::vector<TwipRect> screens() = 0;
    virtual TwipSize frame_size() = 0;    // the window frame: outer size less client size
    virtual TwipSize measure_label(const std::u16string& message, int32_t max_width) = 0;
    virtual bool host_alive() = 0;
    virtual bool activate(uintptr_t window, int32_t timeout) = 0;
    virtual double read_setting(const std::u16string& key) = 0;  // section "System"
    virtual void write_setting(const std::u16string& key, const std::u16string& value) = 0;

    // The form.
    struct Content {
        PromptMode mode;
        std::u16string message;
        PromptLayout layout;
        std::u16string text;                 // the text box's initial text
        std::vector<std::u16string> items;   // the list's items
        int32_t selected = -1;
    };
    // Creates the form hidden, with its controls in place; its events go to `events` from
    // now on, also while messages are processed before the modal loop.
    virtual void create(const Content& content, PromptEvents& events) = 0;
    virtual uintptr_t handle() = 0;
    virtual TwipPoint position() = 0;
    virtual void move_to(TwipPoint position) = 0;
    virtual TwipSize outer_size() = 0;
    virtual uintptr_t owner() = 0;
    virtual void set_owner(uintptr_t owner) = 0;
    virtual bool make_topmost_once() = 0;
    virtual void show() = 0;
    virtual void set_timer(PromptTimer timer, uint32_t interval, bool enabled) = 0;
    virtual void focus_entry() = 0;
    virtual void select_all_entry() = 0;
    virtual std::u16string entry_text() = 0;
    virtual int32_t selected_item() = 0;  // -1 when none
    virtual std::u16string item_text(int32_t index) = 0;
    // Processes messages until the form is closed. An exception of an event handler closes
    // the form and is rethrown here.
    virtual void run_modal() = 0;
    virtual void close() = 0;
};

// Makes the window edge of one form; defined by the platform (prompt_dialog_win.cpp).
std::unique_ptr<PromptWindow> create_prompt_window(Body& body);

// One shown form: loading, the user's actions, the host watch and unloading.
class PromptDialog final : public PromptEvents {
public:
    PromptDialog(Body& body, PromptRequest& request, PromptWindow& window)
        : body_(body), request_(request), window_(window) {}

    // Loads the form, runs it modally and returns once it has unloaded.
    void show();

    void ok() override;
    void cancel() override;
    void check_timer() override;
    void focus_timer() override;
    void entry_focused() override;

private:
    void load();
    void unload();
    void make_topmost();
    void reject(const std::u16string& message);

    Body& body_;
    PromptRequest& request_;
    PromptWindow& window_;
    std::optional<uintptr_t> remembered_owner_;
    bool unloaded_ = false;
};

}  // namespace tav
