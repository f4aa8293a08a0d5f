// The window edge of the script-built dialog: the few window operations that the portable
// builder needs, what the windows report back, and the host side the builder calls.
// Defined for Windows in builder_window_win.cpp; tests give their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/value.h"
#include "dialogs/draw_commands.h"

namespace tav::dialogs {

// Control kinds; the first nine make the arrays lblMain ... picMain, Group the panels.
enum class Kind : uint8_t { Label, Text, MText, Radio, Check, Button, Drop, Combo, List, Picture, Group };

// The three-letter prefix of a kind ("pic" for picture boxes and group panels).
const char16_t* kind_prefix(Kind kind);

// Control properties as the edge assigns and reads them. ListItem and ItemData take an item index.
enum class Prop : uint8_t {
    Text, Caption, Value, ListIndex, Enabled, Visible, ForeColor, BackColor, FontBold, TabStop, TabIndex,
    Default, ToolTipText, ListItem, ItemData, ImeMode, Locked, MaxLength, Sorted, BorderStyle, Appearance,
    ListCount,
};

// Whether a kind has a property at all; the edge is only asked for the pairs that it has.
bool kind_has(Kind kind, Prop prop);

// What a native notification of a control means.
enum class Notify : uint8_t {
    Change,  // the text of a text box or a combo box changed
    Click,   // a button, check box or option button was clicked, or a list item chosen
};

// Keys that the builder handles itself before the dialog's own key handling.
enum class Key : uint8_t { Enter, Escape };

// What the windows report to the builder; called only while messages are processed.
class BuilderSink {
public:
    virtual ~BuilderSink() = default;
    // A user action on control `id` (native notifications of the library's own changes are
    // not reported; the builder records those itself).
    virtual void on_notify(int id, Notify what) = 0;
    // The user asked to close the window with its close box.
    virtual void on_close_box() = 0;
    // A key went down while control `focus` (0 for none of ours) had the focus; true when
    // the builder took it (the key then goes nowhere else).
    virtual bool on_key(int focus, Key key) = 0;
    // The host-watch timer fired.
    virtual void on_host_watch() = 0;
};

struct PixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The dialog's window and its controls. Sizes and positions are pixels, relative to the
// containing panel (or to the client area for panels and the standard buttons).
class BuilderWindow {
public:
    virtual ~BuilderWindow() = default;

    // Screen facts.
    virtual void twips_per_pixel(int32_t& x, int32_t& y) = 0;
    virtual void measure_label(const std::u16string& caption, int32_t& width, int32_t& height) = 0;
    virtual int32_t combo_height() = 0;  // a drop-down combo in the dialog font
    virtual PixelRect work_area() = 0;
    virtual void screen_size(int32_t& width, int32_t& height) = 0;

    // Controls. Group panel 0 and the standard buttons (ids given by the two functions) exist
    // from the start. create_* throw when the window system refuses a control.
    virtual int panel0() = 0;
    virtual int cancel_button() = 0;
    virtual int ok_button() = 0;
    virtual int create_control(Kind kind, int panel) = 0;
    virtual int create_panel() = 0;
    virtual int create_line(int panel, int32_t y, bool light) = 0;
    virtual void set_line_end(int line, int32_t x2) = 0;
    virtual void set_bounds(int id, int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    virtual void get_bounds(int id, int32_t& left, int32_t& top, int32_t& width, int32_t& height) = 0;
    virtual void bring_to_front(int id) = 0;

    // Assigns or reads one property; false when the control rejects it. Changes made here
    // report no notification. `item` is the item index of ListItem and ItemData.
    virtual bool set(int id, Prop prop, const Value& value, int32_t item = -1) = 0;
    virtual bool get(int id, Prop prop, Value& value, int32_t item = -1) = 0;
    // Item methods; false when the control refuses.
    virtual bool clear_items(int id) = 0;
    virtual bool add_item(int id, const std::u16string& text, int32_t index) = 0;  // index -1: append
    virtual bool remove_item(int id, int32_t index) = 0;
    virtual bool set_focus(int id) = 0;
    virtual int focused() = 0;  // 0 when none of ours has the focus
    virtual void set_ime_disabled(int id) = 0;
    virtual void show_default_look(int id, bool on) = 0;  // the default-button frame

    // Drawing targets: a picture box, or the scratch box (id 0).
    virtual void target_size(int target, int32_t& width, int32_t& height) = 0;
    virtual uint32_t target_back_color(int target) = 0;  // 0xBBGGRR or a system colour
    virtual std::u16string target_font_face(int target) = 0;
    virtual int32_t text_width(int target, const std::u16string& face, int32_t height, const std::u16string& text) = 0;
    virtual void draw(int target, const std::vector<Primitive>& primitives) = 0;
    virtual void clear_picture(int target) = 0;
    // The scratch box takes a button's size and background colour and is erased.
    virtual void prepare_scratch(int button) = 0;
    // The button shows the scratch box's image, or no picture.
    virtual void set_button_picture(int button, bool from_scratch) = 0;
    // A pixel of a target's image as 0xBBGGRR, for checks.
    virtual uint32_t pixel(int target, int32_t x, int32_t y) = 0;

    // The window.
    virtual uintptr_t handle() = 0;
    virtual uintptr_t control_window(int id) = 0;
    virtual void set_title(const std::u16string& title) = 0;
    virtual void frame_size(int32_t& extra_width, int32_t& extra_height) = 0;  // window minus client
    virtual void set_window_rect(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    virtual void show(bool visible) = 0;
    virtual uintptr_t set_owner(uintptr_t owner) = 0;  // returns the previous owner
    virtual bool set_topmost(bool topmost) = 0;
    virtual void start_host_watch() = 0;
    virtual void stop_host_watch() = 0;
    virtual void redraw(int id) = 0;
};

// Creates the dialog's window, hidden, with its templates, panel 0 and the standard buttons.
std::unique_ptr<BuilderWindow> create_builder_window(BuilderSink& sink);

// The parts of the library outside the dialog that the builder uses.
class BuilderHost {
public:
    virtual ~BuilderHost() = default;
    virtual void check_connection() = 0;  // reconnects without activating; the outcome is ignored
    virtual bool host_alive() = 0;
    virtual uintptr_t main_window() = 0;
    virtual void bring_to_front(uintptr_t window, int32_t timeout) = 0;
    virtual void post_command(const std::u16string& text) = 0;  // the plain post, failures ignored
};

}  // namespace tav::dialogs
