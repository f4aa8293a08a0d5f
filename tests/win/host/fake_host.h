// Windows for host tests, each set on a thread of its own that processes its messages:
// a stand-in text window with its command-line and history children and a main window
// with an MDI client, shaped per case; and a plain window that logs keyboard input.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tav::testing {

struct FakeHostShape {
    std::wstring text_title = L"AutoCAD テキスト - fake";
    bool unicode = false;        // text window and children of a Unicode class
    bool command = true;         // a "Headlands" child
    bool history = true;         // a "MountTam" child
    bool mdi_client = true;      // the main window holds an MDI client
    std::wstring main_title = L"fake - [Drawing1.dwg]";
    // Hidden windows are found all the same and, never shown, go away at once when the
    // test ends (a shown window's teardown can wait for the display's window manager).
    bool visible = false;
};

// Runs `make` on a new thread that then processes messages until the object goes.
class WindowThread {
public:
    explicit WindowThread(std::function<void()> make) {
        std::unique_lock<std::mutex> lock(mutex_);
        thread_ = std::thread([this, make] {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here
            make();
            {
                std::lock_guard<std::mutex> g(mutex_);
                id_ = GetCurrentThreadId();
            }
            ready_.notify_all();
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // Gone before the destructor returns, not whenever the system reaps the thread.
            std::vector<HWND> windows;
            EnumThreadWindows(GetCurrentThreadId(), collect, reinterpret_cast<LPARAM>(&windows));
            for (HWND w : windows) DestroyWindow(w);
        });
        ready_.wait(lock, [this] { return id_ != 0; });
    }
    ~WindowThread() {
        PostThreadMessageW(id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;
    DWORD id() const { return id_; }

private:
    static BOOL CALLBACK collect(HWND w, LPARAM l) {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(w);
        return TRUE;
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    DWORD id_ = 0;
    std::thread thread_;
};

namespace detail {

inline std::string ansi(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

inline void register_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW w{};
    w.lpfnWndProc = DefWindowProcW;
    w.hInstance = instance;
    w.lpszClassName = L"FakeTextW";
    RegisterClassW(&w);
    w.lpszClassName = L"FakeMain";
    RegisterClassW(&w);
    w.lpszClassName = L"FakePlain";
    RegisterClassW(&w);
    WNDCLASSA a{};
    a.lpfnWndProc = DefWindowProcA;
    a.hInstance = instance;
    a.lpszClassName = "FakeTextA";
    RegisterClassA(&a);
}

}  // namespace detail

class FakeHost {
public:
    explicit FakeHost(FakeHostShape shape = {}) : shape_(std::move(shape)), thread_([this] { make(); }) {}

    HWND main = nullptr, mdi = nullptr, text = nullptr, command = nullptr, history = nullptr;
    DWORD thread_id() const { return thread_.id(); }
    const FakeHostShape& shape() const { return shape_; }

private:
    void make() {
        detail::register_classes();
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        const DWORD style = WS_OVERLAPPEDWINDOW | (shape_.visible ? WS_VISIBLE : 0);
        if (shape_.unicode) {
            text = CreateWindowExW(0, L"FakeTextW", shape_.text_title.c_str(), style, 0, 600, 600, 200, nullptr,
                                   nullptr, instance, nullptr);
            if (shape_.history)
                history = CreateWindowExW(0, L"FakeTextW", L"MountTam", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, text,
                                          nullptr, instance, nullptr);
            if (shape_.command)
                command = CreateWindowExW(0, L"FakeTextW", L"Headlands", WS_CHILD | WS_VISIBLE, 0, 20, 10, 10, text,
                                          nullptr, instance, nullptr);
        } else {
            text = CreateWindowExA(0, "FakeTextA", detail::ansi(shape_.text_title).c_str(), style, 0, 600, 600, 200,
                                   nullptr, nullptr, instance, nullptr);
            if (shape_.history)
                history = CreateWindowExA(0, "FakeTextA", "MountTam", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, text,
                                          nullptr, instance, nullptr);
            if (shape_.command)
                command = CreateWindowExA(0, "FakeTextA", "Headlands", WS_CHILD | WS_VISIBLE, 0, 20, 10, 10, text,
                                          nullptr, instance, nullptr);
        }
        main = CreateWindowExW(0, L"FakeMain", shape_.main_title.c_str(), style, 0, 0, 600, 500, nullptr, nullptr,
                               instance, nullptr);
        if (shape_.mdi_client) {
            CLIENTCREATESTRUCT ccs{nullptr, 0xFF00};
            mdi = CreateWindowExW(0, L"MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 500, 400, main, nullptr,
                                  instance, &ccs);
        }
    }

    FakeHostShape shape_;
    WindowThread thread_;
};

// A plain top-level window on its own thread; records the keyboard messages it gets.
class PlainWindow {
public:
    explicit PlainWindow(std::wstring title = L"plain window", bool visible = false)
        : title_(std::move(title)), visible_(visible), thread_([this] { make(); }) {}

    HWND hwnd = nullptr;
    DWORD thread_id() const { return thread_.id(); }

    // The active window as the window's own thread sees it: shared with the threads whose
    // input is attached to it.
    HWND active_seen_by_thread() { return reinterpret_cast<HWND>(SendMessageW(hwnd, kQueryActive, 0, 0)); }

    // Characters received (WM_CHAR) and key presses (WM_KEYDOWN virtual keys), in order.
    std::u16string chars() {
        std::lock_guard<std::mutex> g(mutex_);
        return chars_;
    }
    std::vector<WPARAM> key_downs() {
        std::lock_guard<std::mutex> g(mutex_);
        return keys_;
    }
    void clear() {
        std::lock_guard<std::mutex> g(mutex_);
        chars_.clear();
        keys_.clear();
    }

private:
    static constexpr UINT kQueryActive = WM_APP + 1;

    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == kQueryActive) return reinterpret_cast<LRESULT>(GetActiveWindow());
        auto* self = reinterpret_cast<PlainWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (self && (m == WM_CHAR || m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_SYSCHAR)) {
            std::lock_guard<std::mutex> g(self->mutex_);
            if (m == WM_CHAR || m == WM_SYSCHAR) self->chars_ += static_cast<char16_t>(w);
            else self->keys_.push_back(w);
        }
        return DefWindowProcW(h, m, w, l);
    }
    void make() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        static bool registered = false;
        if (!registered) {
            registered = true;
            WNDCLASSW w{};
            w.lpfnWndProc = proc;
            w.hInstance = instance;
            w.lpszClassName = L"FakeKeyTarget";
            RegisterClassW(&w);
        }
        hwnd = CreateWindowExW(0, L"FakeKeyTarget", title_.c_str(),
                               WS_OVERLAPPEDWINDOW | (visible_ ? WS_VISIBLE : 0), 650, 0, 300, 200, nullptr, nullptr,
                               instance, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    std::wstring title_;
    bool visible_;
    std::mutex mutex_;
    std::u16string chars_;
    std::vector<WPARAM> keys_;
    WindowThread thread_;
};

}  // namespace tav::testing
