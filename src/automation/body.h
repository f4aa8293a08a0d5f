// The Body object: every member of the automation interface, in portable form.
// Each member is defined in its subsystem's folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/errors.h"
#include "automation/thread_state.h"
#include "core/value.h"

namespace tav {

// One layer of the table that acGetLayerList reads from the layer-state file.
struct LayerInfo {
    std::u16string Name;
    bool Visible = false;
    bool Freezed = false;
    bool Locked = false;
    std::u16string Color;
    std::u16string LType;
    std::u16string LWeight;
    std::u16string PrintOut;
    std::u16string PrintStyle;
};

class Body {
public:
    Body();
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // Members of the automation interface, in slot order.
#include "body_members.inc"

    // Private operations shared by every subsystem.
    bool CheckConnection(bool Activate);
    void ClearError();
    void SetError(int32_t code);
    void AddErrorSource(const std::u16string& name);

    ThreadState& state() { return state_; }
    ErrorState& error() { return state_.error; }

    // Runs an operation with a boolean result: the work, then success (ClearError, true)
    // or a failure exit (the code and detail, or 1099 for an unexpected failure; then the
    // name in front of the trail, false). `work` throws OperationFailure or InnerFailure.
    template <class Work>
    bool run_operation(const char16_t* name, Work&& work) noexcept {
        try {
            work();
            ClearError();
            return true;
        } catch (...) {
            fail_current(name);
            return false;
        }
    }
    // The failure exit for the exception in flight (call inside a catch block).
    void fail_current(const char16_t* name) noexcept;
    // Sets code 1099 with the "[VbErrNo." detail of the exception in flight.
    void set_unexpected_failure() noexcept;
    // CheckConnection(activate), throwing InnerFailure when it fails.
    void require_connection(bool activate = true);

    // Host windows, activation and waiting (host/).
    bool HostWindowsAlive();
    void ClearHostWindows();
    bool WaitButtonsReleased();
    bool ActivateWindow(uintptr_t window, int32_t timeout);
    uintptr_t FindAndActivateWindow(const std::u16string& title);

    // Settings file and temporary folder (util/).
    std::u16string GetTempFolder();
    static std::u16string AddPathSeparator(const std::u16string& path);
    std::u16string SettingsFilePath();
    // PutIni for the library's own settings (the prompt dialog's position): a refused
    // write is not reported; false when it was not written.
    bool PutIniQuietly(const Value& PutValue, const std::u16string& TagName, const std::u16string& SectionName) noexcept;

    // Command posting (command/).
    std::u16string ExpandCarets(const std::u16string& text);
    bool PostEnterKey(bool WaitPromptChange, int32_t MaxWaitTime, bool TimeOutEnabled, bool CheckButtons);
    void PostCommandText(const std::u16string& text) noexcept;

    // Drafting operations (operations/).
    // Posts a restore text with acPostCommand and keeps the failure's error state whatever it meets.
    void PostRestoreCommand(const std::u16string& text) noexcept;

    // Selection, layers, drawing files and DXF exchange (operations/).
    // Copies a file; a failure sets 1099 and adds "prFileCopy" to the trail.
    bool prFileCopy(const std::u16string& source, const std::u16string& target);
    // The layers of the last acGetLayerList, sorted by name (the script's indices 1 to N).
    std::vector<LayerInfo> LayerTable;

    // Host dialogs (operations/host_dialog*).
    uintptr_t FindDialogWindow(const std::u16string& titles);
    uintptr_t GetDialogItem(uintptr_t dialog, int32_t id);
    bool ClickDialogButton(uintptr_t dialog, int32_t id, bool WaitEnabled);
    bool SetDialogCheck(uintptr_t dialog, int32_t id, int32_t check_state);
    bool SetDialogText(uintptr_t dialog, int32_t id, const std::u16string& text, bool EditNotify);
    // count receives the control's item count, -1 when the control is missing.
    bool SelectDialogItem(bool IsList, uintptr_t dialog, int32_t id, const std::u16string& text, bool Exact,
                          int32_t& count);
    int32_t GetListCount(uintptr_t dialog, int32_t id);
    static std::u16string WidenKatakana(const std::u16string& text);
    bool ReadReplaceCount(uintptr_t dialog, int32_t& count);

    // Per-object fields.
    uint32_t LastPostTime = 0;
    std::vector<std::u16string> DialogCommands;

    // Pointer tracking: the view window and its mapping from the last successful
    // acStartMousePos (all zero before).
    struct PointerViewState {
        uintptr_t view_window = 0;
        double view_height = 0;
        double view_width = 0;
        double centre_x = 0;
        double centre_y = 0;
        double client_height = 0;
        double client_width = 0;
    } pointer_view;
    // Reads the view's size and centre into pointer_view for its stored window.
    bool acRecalcMousePos();

private:
    ThreadState& state_;
};

}  // namespace tav
