// Median cost of Connect when 500 top-level windows of another application are open,
// with the CAD application behind them and in front of them.
//   bench_connect [--windows N] [--runs N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "automation/body.h"
#include "support/cadsim_client.h"

namespace {

// Child mode: N top-level windows with distinct titles, until the parent ends the process.
int make_windows(int count) {
    // DefWindowProcW is enough because the windows exist only to be enumerated.
    // WS_OVERLAPPEDWINDOW does not include WS_VISIBLE, so they are created hidden.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchClutter";
    RegisterClassW(&wc);
    for (int i = 0; i < count; ++i) {
        const std::wstring title = L"Document " + std::to_wstring(i) + L" - Editor";
        CreateWindowExW(0, L"BenchClutter", title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                        wc.hInstance, nullptr);
    }
    // DefWindowProcW posts no WM_QUIT, so closing windows would not end this loop. The process
    // runs until the parent's TerminateProcess.
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

struct CountState {
    DWORD process;
    int count;
};

BOOL CALLBACK count_windows(HWND w, LPARAM lp) {
    auto* s = reinterpret_cast<CountState*>(lp);
    DWORD p = 0;
    GetWindowThreadProcessId(w, &p);
    if (p == s->process) ++s->count;
    // TRUE keeps EnumWindows going; FALSE would stop it at this window and the count would be
    // short.
    return TRUE;
}

int top_level_windows(DWORD process) {
    // The state can live on the stack because EnumWindows makes all its callbacks before it
    // returns.
    CountState s{process, 0};
    EnumWindows(count_windows, reinterpret_cast<LPARAM>(&s));
    return s.count;
}

BOOL CALLBACK read_title(HWND w, LPARAM lp) {
    char buffer[1024];
    const int length = GetWindowTextLengthA(w);
    // length + 1 leaves room for the terminating null, so titles up to 1023 bytes fit the buffer.
    // Longer titles and empty ones add nothing to the sum.
    if (length > 0 && length < 1024) *reinterpret_cast<int*>(lp) += GetWindowTextA(w, buffer, length + 1);
    return TRUE;
}

// Takes a copy, so sorting leaves the caller's run order alone. v must not be empty. With the
// default 101 runs it picks index 50, the true middle; an even count gives the upper of the two
// middle values.
double median_us(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Microseconds of each of `runs` calls of f.
template <class F>
std::vector<double> time_runs(int runs, F f) {
    LARGE_INTEGER frequency, a, b;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QueryPerformanceCounter(&a);
        f();
        QueryPerformanceCounter(&b);
        // Ticks to microseconds: at a frequency of 10,000,000 a difference of 250 ticks is 25 us.
        times.push_back(1e6 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(frequency.QuadPart));
    }
    return times;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int windows = 500, runs = 101;
    // Stopping at i + 1 < argc guarantees that each option has a value to read. Child mode returns
    // from here, before any CAD simulator is started.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!wcscmp(argv[i], L"--make-windows")) return make_windows(_wtoi(argv[i + 1]));
        if (!wcscmp(argv[i], L"--windows")) windows = _wtoi(argv[i + 1]);
        if (!wcscmp(argv[i], L"--runs")) runs = _wtoi(argv[i + 1]);
    }

    cadsim_client::Cadsim cad;
    if (!cad.start()) {
        std::fprintf(stderr, "bench_connect: cadsim did not start\n");
        return 1;
    }

    // The other application's windows come after cadsim's, so they lie above it in the window order.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --make-windows " + std::to_wstring(windows);
    // CreateProcessW may write into its command line, so it gets a mutable, null-terminated buffer
    // instead of the string's own storage.
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION clutter{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &clutter)) {
        std::fprintf(stderr, "bench_connect: cannot start the window process\n");
        return 1;
    }
    // Waits at most 500 x 20 ms, about 10 seconds, for the child to create its windows. The count
    // is taken again afterwards, so the report shows how many were really there.
    for (int i = 0; i < 500 && top_level_windows(clutter.dwProcessId) < windows; ++i) Sleep(20);
    const int open = top_level_windows(clutter.dwProcessId);

    int total = 0;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) ++total;

    tav::Body body;
    bool behind_ok = true, front_ok = true;
    SetForegroundWindow(GetDesktopWindow());
    // Connect stands to the left of &&, so it is still called and timed after an earlier failure,
    // while the flag stays false once a run has failed.
    const std::vector<double> behind = time_runs(runs, [&] { behind_ok = body.Connect(false) && behind_ok; });
    int title_bytes = 0;
    const std::vector<double> titles =
        time_runs(runs, [&] { EnumWindows(read_title, reinterpret_cast<LPARAM>(&title_bytes)); });
    // Windows may refuse or delay a change of foreground window, so the request is repeated up to
    // 50 times with 10 ms between tries.
    for (int i = 0; i < 50 && GetForegroundWindow() != cad.windows().main; ++i) {
        SetForegroundWindow(cad.windows().main);
        Sleep(10);
    }
    const std::vector<double> front = time_runs(runs, [&] { front_ok = body.Connect(false) && front_ok; });

    std::printf("bench_connect: %d other top-level windows open (%d in all), %d runs each\n", open, total, runs);
    std::printf("  Connect, CAD application not in front:   median %8.0f us%s\n", median_us(behind),
                behind_ok ? "" : " (some runs failed)");
    std::printf("  Connect, CAD application in front:       median %8.0f us%s\n", median_us(front),
                front_ok ? "" : " (some runs failed)");
    std::printf("  for comparison, reading every title once: median %8.0f us (the system's share)\n",
                median_us(titles));

    // The child does not exit by itself. Its process handle must stay open until it has been
    // terminated.
    TerminateProcess(clutter.hProcess, 0);
    CloseHandle(clutter.hProcess);
    CloseHandle(clutter.hThread);
    return behind_ok && front_ok ? 0 : 1;
}
