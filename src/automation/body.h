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

    // Per-object fields.
    uint32_t LastPostTime = 0;
    std::vector<std::u16string> DialogCommands;

    // Pointer tracking.
    int32_t mouse_start_x = 0;
    int32_t mouse_start_y = 0;
    double mouse_start_view_x = 0;
    double mouse_start_view_y = 0;
    double mouse_view_size = 0;
    bool mouse_tracking = false;

private:
    ThreadState& state_;
};

}  // namespace tav
