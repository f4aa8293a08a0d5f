// System services of the Windows build.
#include <windows.h>

#include "platform.h"

namespace tav::platform {
namespace {

class WinClock final : public Clock {
public:
    // This count wraps to 0, so deadlines must be compared through tick_reached, not with a plain
    // less-than.
    uint32_t tick_count() override { return GetTickCount(); }
    void sleep(uint32_t ms) override { Sleep(ms); }
    void process_messages() override {
        MSG msg;
        // The null window takes in messages for every window of this thread and those posted to
        // the thread itself. An empty queue ends the loop without waiting. Dispatching runs window
        // procedures, so other code of this thread can run before the call returns.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Leave the quit request for the thread's own loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                // PM_REMOVE has already taken the quit message, hence the new post with the same
                // exit code. Without the break the loop would fetch that post again and never end.
                break;
            }
            // Key presses produce character messages here, which a later pass of the loop picks
            // up.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
};

class WinBoxes final : public ModalBoxes {
public:
    int32_t message_box(uintptr_t owner, const std::u16string& text, const std::u16string& title,
                        uint32_t style) override {
        // Blocks until the user answers, while the box runs its own message loop. An owner of 0
        // gives a box without an owner window.
        return MessageBoxW(reinterpret_cast<HWND>(owner), reinterpret_cast<LPCWSTR>(text.c_str()),
                           reinterpret_cast<LPCWSTR>(title.c_str()), style);
    }
};

class WinInput final : public InputState {
public:
    // Bit 15 is the sign bit, so a key that is down gives a negative value.
    int16_t async_key_state(int32_t vk) override { return GetAsyncKeyState(vk); }
    bool cursor_pos(int32_t& x, int32_t& y) override {
        POINT p{};
        // On failure x and y keep the caller's values, unlike the native build, which zeroes them.
        if (!GetCursorPos(&p)) return false;
        x = p.x;
        y = p.y;
        return true;
    }
};

}  // namespace

Services system_services() {
    static WinClock clock;
    static WinBoxes boxes;
    static WinInput input;
    return {&clock, &boxes, &input};
}

}  // namespace tav::platform

#include "platform/file_errors.h"

// The map names the system's codes by their documented values.
namespace tav::platform::win_error {
// These checks stop the Windows build if a constant differs from winerror.h; the map itself can
// then compile without the Windows headers.
static_assert(kFileNotFound == ERROR_FILE_NOT_FOUND && kPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(kTooManyOpenFiles == ERROR_TOO_MANY_OPEN_FILES && kAccessDenied == ERROR_ACCESS_DENIED);
static_assert(kInvalidDrive == ERROR_INVALID_DRIVE && kWriteProtect == ERROR_WRITE_PROTECT);
static_assert(kNotReady == ERROR_NOT_READY && kCrc == ERROR_CRC && kSeek == ERROR_SEEK);
static_assert(kSectorNotFound == ERROR_SECTOR_NOT_FOUND && kWriteFault == ERROR_WRITE_FAULT);
static_assert(kReadFault == ERROR_READ_FAULT && kGenFailure == ERROR_GEN_FAILURE);
static_assert(kSharingViolation == ERROR_SHARING_VIOLATION && kLockViolation == ERROR_LOCK_VIOLATION);
static_assert(kHandleDiskFull == ERROR_HANDLE_DISK_FULL && kBadNetPath == ERROR_BAD_NETPATH);
static_assert(kBadNetName == ERROR_BAD_NET_NAME && kFileExists == ERROR_FILE_EXISTS);
static_assert(kDiskFull == ERROR_DISK_FULL && kInvalidName == ERROR_INVALID_NAME);
static_assert(kBadPathName == ERROR_BAD_PATHNAME && kAlreadyExists == ERROR_ALREADY_EXISTS);
static_assert(kFilenameExcedRange == ERROR_FILENAME_EXCED_RANGE && kDirectory == ERROR_DIRECTORY);
static_assert(kIoDevice == ERROR_IO_DEVICE);
}  // namespace tav::platform::win_error
