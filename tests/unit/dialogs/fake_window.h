// An in-memory stand-in for the dialog's window and its controls, and a scripted host side.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dialogs/builder.h"

namespace tav::testing {

// The state of one control, shared by all kinds: each kind uses only some of the fields. The
// defaults describe a control that is visible and enabled, with nothing selected.
struct FakeControl {
    dialogs::Kind kind{};
    int panel = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::u16string text;
    std::vector<std::u16string> items;
    // Runs parallel to items: entry i belongs to items[i], so both must grow and shrink together.
    std::vector<int32_t> data;
    int32_t selected = -1;
    // 0 or 1 for radio buttons; a check box may hold other numbers.
    int32_t check = 0;
    bool enabled = true;
    bool visible = true;
    bool default_look = false;
    bool ime_disabled = false;
    // As a signed 32-bit number this is negative, which the drawing colour tests treat as a system
    // colour.
    uint32_t back = 0x8000000F;
    int32_t tab_index = 0;
    // Everything drawn on this control, in call order, until the picture is cleared.
    std::vector<dialogs::Primitive> drawn;
    bool picture = false;
};

class FakeWindow final : public dialogs::BuilderWindow {
public:
    explicit FakeWindow(dialogs::BuilderSink& sink);

    // The last window made through create_builder_window on this thread.
    static FakeWindow* last;

    // Screen facts the tests choose.
    int32_t tpp = 15;
    // Returned for any label whatever its text, so layout results depend only on these two
    // numbers.
    int32_t label_w = 7, label_h = 13;
    int32_t combo_h = 20;
    // 40 pixels less high than the screen below, so a result shows which of the two was used.
    dialogs::PixelRect work{0, 0, 1280, 984};
    int32_t screen_w = 1280, screen_h = 1024;
    int32_t frame_w = 6, frame_h = 25;
    int topmost_failures = 0;  // set_topmost(true) fails this many times
    // High enough to mean no limit; a test lowers it to make control creation throw.
    int max_controls = 1 << 30;

    // What happened.
    std::map<int, FakeControl> controls;
    // One separator line. x2 is filled in later, through the index create_line returned.
    struct LineRec {
        int panel;
        int32_t y;
        int32_t x2;
        bool light;
    };
    std::vector<LineRec> lines;
    std::u16string title = u"連番記入";
    bool shown = false;
    int32_t win_left = 0, win_top = 0, win_width = 0, win_height = 0;
    uintptr_t owner = 0;
    bool topmost = false;
    int topmost_calls = 0;
    bool watching = false;
    int focus = 0;
    // The off-screen surface behind target 0, kept outside the map so that it never counts as a
    // control.
    FakeControl scratch;

    // The user acting on a control: the change, then the notification a window would send.
    void user_type(int id, const std::u16string& text);
    void user_click(int id);
    void user_choose(int id, int32_t index);
    // Held by reference: the sink has to outlive the window.
    dialogs::BuilderSink& sink;

    // BuilderWindow
    void twips_per_pixel(int32_t& x, int32_t& y) override { x = y = tpp; }
    void measure_label(const std::u16string&, int32_t& w, int32_t& h) override { w = label_w, h = label_h; }
    int32_t combo_height() override { return combo_h; }
    dialogs::PixelRect work_area() override { return work; }
    void screen_size(int32_t& w, int32_t& h) override { w = screen_w, h = screen_h; }
    int panel0() override { return 10; }
    int cancel_button() override { return 2; }
    int ok_button() override { return 1; }
    int create_control(dialogs::Kind kind, int panel) override;
    int create_panel() override;
    int create_line(int panel, int32_t y, bool light) override;
    // An index that create_line did not return throws std::out_of_range.
    void set_line_end(int line, int32_t x2) override { lines.at(static_cast<size_t>(line)).x2 = x2; }
    void set_bounds(int id, int32_t l, int32_t t, int32_t w, int32_t h) override;
    void get_bounds(int id, int32_t& l, int32_t& t, int32_t& w, int32_t& h) override;
    void bring_to_front(int) override {}
    bool set(int id, dialogs::Prop prop, const Value& value, int32_t item) override;
    bool get(int id, dialogs::Prop prop, Value& value, int32_t item) override;
    bool clear_items(int id) override;
    bool add_item(int id, const std::u16string& text, int32_t index) override;
    bool remove_item(int id, int32_t index) override;
    bool set_focus(int id) override;
    int focused() override { return focus; }
    void set_ime_disabled(int id) override { controls.at(id).ime_disabled = true; }
    void show_default_look(int id, bool on) override { controls.at(id).default_look = on; }
    void target_size(int target, int32_t& w, int32_t& h) override;
    uint32_t target_back_color(int target) override { return target ? controls.at(target).back : scratch.back; }
    std::u16string target_font_face(int) override { return u"ＭＳ ゴシック"; }
    // Half the height per character. Multiplying first keeps odd heights exact until the end: 3
    // characters at height 13 give 39 / 2 = 19, where halving first would give 18.
    int32_t text_width(int, const std::u16string&, int32_t height, const std::u16string& text) override {
        return static_cast<int32_t>(text.size()) * height / 2;
    }
    void draw(int target, const std::vector<dialogs::Primitive>& p) override;
    void clear_picture(int target) override { (target ? controls.at(target) : scratch).drawn.clear(); }
    void prepare_scratch(int button) override;
    // Only notes whether the button shows a picture; what was drawn stays in scratch for the test
    // to examine.
    void set_button_picture(int button, bool from_scratch) override { controls.at(button).picture = from_scratch; }
    uint32_t pixel(int, int32_t, int32_t) override { return 0; }
    uintptr_t handle() override { return 0x5000; }
    // The id doubles as the window handle, so a test can tell which control was meant.
    uintptr_t control_window(int id) override { return static_cast<uintptr_t>(id); }
    void set_title(const std::u16string& t) override { title = t; }
    void frame_size(int32_t& w, int32_t& h) override { w = frame_w, h = frame_h; }
    void set_window_rect(int32_t l, int32_t t, int32_t w, int32_t h) override {
        win_left = l, win_top = t, win_width = w, win_height = h;
    }
    void show(bool v) override { shown = v; }
    // Hands back the previous owner, so the caller can restore it later.
    uintptr_t set_owner(uintptr_t o) override {
        const uintptr_t old = owner;
        owner = o;
        return old;
    }
    bool set_topmost(bool t) override;
    void start_host_watch() override { watching = true; }
    void stop_host_watch() override { watching = false; }
    void redraw(int) override {}

private:
    // Starts well above the built-in ids 1, 2 and 10. Panels and controls share this sequence.
    int next_id_ = 100;
};

// The CAD application as the dialog sees it.
class FakeBuilderHost final : public dialogs::BuilderHost {
public:
    // Lives outside the host object, so the test can still read the records after handing the host
    // over. It must outlive the host, which keeps only a reference.
    struct State {
        // The application counts as gone until a test sets this.
        bool alive = false;
        uintptr_t main = 0x700;
        int checks = 0;
        // Each request to bring a window to the front, as window and timeout in call order.
        std::vector<std::pair<uintptr_t, int32_t>> fronts;
        std::vector<std::u16string> posts;
    };
    explicit FakeBuilderHost(State& s) : s_(s) {}
    void check_connection() override { ++s_.checks; }
    bool host_alive() override { return s_.alive; }
    uintptr_t main_window() override { return s_.main; }
    void bring_to_front(uintptr_t window, int32_t timeout) override { s_.fronts.push_back({window, timeout}); }
    void post_command(const std::u16string& text) override { s_.posts.push_back(text); }

private:
    State& s_;
};

}  // namespace tav::testing
