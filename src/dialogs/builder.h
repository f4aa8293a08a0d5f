// The script-built dialog: controls placed by the flowing layout, looked up by name, read and
// changed through small property and method vocabularies, shown beside the CAD application,
// with the user's actions recorded as events. The window calls go through BuilderWindow.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "automation/thread_state.h"
#include "dialogs/builder_window.h"
#include "dialogs/layout.h"

namespace tav::dialogs {

// One entry of the control list.
struct Entry {
    Kind kind = Kind::Label;
    int element = 0;  // index in the kind's array (panels: the panel's own index)
    int panel = 0;    // element index of the containing panel
    int id = 0;       // the window edge's identifier
    std::u16string tag;
    double aspect = 1;
    int32_t rotation = 0;
    bool drawing_settings = true;  // false for group panels: ASPECT and ROTATION are lost
};

class Builder final : public BuilderDialogHooks, public BuilderSink, public std::enable_shared_from_this<Builder> {
public:
    static constexpr int kNotFound = -3;

    // Creates the window (hidden) and runs the initialisation: units, templates, control list.
    Builder(ThreadState& state, std::unique_ptr<BuilderHost> host);
    // For tests: a given window edge instead of the system's.
    Builder(ThreadState& state, std::unique_ptr<BuilderHost> host,
            std::unique_ptr<BuilderWindow> (*make_window)(BuilderSink&));
    ~Builder() override;

    void set_host(std::unique_ptr<BuilderHost> host) { host_ = std::move(host); }

    // Definition and layout.
    void Load(const std::u16string& title, bool tab_by_enter, bool no_ok_cancel);
    int AddControl(Kind kind, const std::u16string& name, const std::u16string& text, const std::u16string& list,
                   int32_t list_index, const Value& value, int32_t width, int32_t height, int32_t space_after,
                   const std::u16string& item_data);
    void AddLabel(const std::u16string& name, const std::u16string& text, int32_t width, int32_t space_after,
                  bool v_align_middle);
    void AddText(const std::u16string& name, const std::u16string& text, int32_t width, int32_t space_after,
                 bool narrow_only);
    void AddMText(const std::u16string& name, const std::u16string& text, int32_t width, int32_t height,
                  int32_t space_after, bool narrow_only);
    void AddCombo(const std::u16string& name, const std::u16string& list, const std::u16string& text,
                  int32_t width, int32_t space_after, const std::u16string& item_data, bool narrow_only);
    void AddLine(int32_t space_after);
    void NewGroup(const std::u16string& name);
    int GetCtrlIndex(const std::u16string& name) const;
    Layout& layout() { return layout_; }
    void set_draw_version(int32_t v) { draw_version_ = v; }

    // Properties and methods by name.
    Value GetValue(const std::u16string& name);
    Value GetListIndex(const std::u16string& name);
    void SetProperty(const std::u16string& name, const std::u16string& property, const Value& arg1,
                     const Value& arg2);
    Value GetProperty(const std::u16string& name, const std::u16string& property, const Value& arg1);
    void CallMethod(const std::u16string& name, const std::u16string& method, const Value& arg1,
                    const Value& arg2);

    // Display.
    void Show(int32_t h_position, int32_t v_position, bool no_connect);
    void Hide();
    // Destroys the window and empties the thread's slot (at once, or when the window's
    // current callback has returned).
    void Unload() noexcept;
    // A message box over the dialog: out of the topmost band while it is open.
    int32_t ShowMessage(const std::u16string& text, int32_t buttons, const std::u16string& title);

    // BuilderDialogHooks
    bool dialog_visible() override { return state_.DialogVisible; }
    void hide() override { Hide(); }
    void show_again() override { Show(0, 0, true); }
    void unload() noexcept override { Unload(); }
    uintptr_t window() override { return window_ ? window_->handle() : 0; }

    // BuilderSink
    void on_notify(int id, Notify what) override;
    void on_close_box() override;
    bool on_key(int focus, Key key) override;
    void on_host_watch() override;

    // For checks.
    BuilderWindow& edge() { return *window_; }
    const Entry& entry(int index) const { return *list_.at(static_cast<size_t>(index + 2)); }
    int count() const { return static_cast<int>(list_.size()) - 2; }
    int32_t template_height(Kind kind) const { return template_height_[static_cast<size_t>(kind)]; }
    bool shown_once() const { return shown_once_; }
    uintptr_t saved_owner() const { return saved_owner_; }
    int default_button() const { return default_; }

private:
    struct Line {
        int id;
    };
    // Keeps the builder and its window alive while a window callback runs.
    class CallbackScope;

    void initialise();
    Entry& at(int index) { return *list_.at(static_cast<size_t>(index + 2)); }
    Entry* find_by_id(int id);
    int index_of(const Entry& e) const;
    // Assigns one property with the silent-failure rule; records the event that the change
    // raises as a user's change would. False when skipped.
    bool assign(Entry& e, Prop prop, const Value& value, int32_t item = -1);
    bool read(const Entry& e, Prop prop, Value& out, int32_t item = -1);
    void set_enabled(Entry& e, bool enabled);
    void record(const Entry& e, Notify what);
    void click(const Entry& e);
    void set_default(int index, bool on);
    void make_topmost();
    void draw(Entry& e, const Value& commands);
    void destroy_window() noexcept;

    ThreadState& state_;
    std::unique_ptr<BuilderHost> host_;
    std::unique_ptr<BuilderWindow> window_;
    Layout layout_;
    std::vector<std::unique_ptr<Entry>> list_;  // index + 2
    std::unordered_map<int, Entry*> by_id_;     // every control made, in the list or not yet
    std::vector<std::unique_ptr<Entry>> unlisted_;  // panel 0 and the controls being made
    std::array<int, 11> next_element_{};
    std::array<int32_t, 11> template_height_{};
    std::vector<int> panels_;  // edge ids by element index
    std::vector<int> panel_tops_, panel_heights_;
    std::vector<Line> lines_;
    int current_panel_ = 0;
    bool tab_by_enter_ = false;
    bool no_ok_cancel_ = false;
    int default_ = -1;  // control-list index of the default button, or kNotFound
    int cancel_ = -2;   // of the cancel button
    uintptr_t saved_owner_ = 0;
    bool attached_ = false;
    std::array<uint32_t, 8> colors_{};
    int32_t draw_version_ = 320;
    bool shown_once_ = false;
    int callback_depth_ = 0;
    bool unload_pending_ = false;
};

// The thread's dialog, made (and the host side given) when the slot is empty.
Builder& builder_of(ThreadState& state, std::unique_ptr<BuilderHost> host);
// The thread's dialog if one exists.
std::shared_ptr<Builder> existing_builder(ThreadState& state);

}  // namespace tav::dialogs
