// Client of the stand-in CAD application for Windows-side tests: starts cadsim.exe as its own process,
// waits for its windows, talks to its control channel (scripted-user answers, set-up, input log, model
// dump) and stops it. Header-only; text is UTF-8 throughout.
//
//   cadsim_client::Cadsim cad;
//   cadsim_client::Options o;
//   o.version_class = "2007";
//   ASSERT_TRUE(cad.start(o));
//   cad.queue("point 10,20");           // the next point request is answered with 10,20
//   ... drive the windows (cad.windows().main, .command, .history) ...
//   auto log = cad.log();               // what arrived: WM_COPYDATA texts and Enter keys
//   std::string model = cad.dump();     // the drawing model, one fact per line
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace cadsim_client {

constexpr ULONG_PTR kControlMagic = 0x4353494D;

struct Options {
  std::wstring exe;                   // empty: %CADSIM_EXE%, else the path the build gave (CADSIM_EXE_PATH)
  std::string version_class = "2004";  // 2000, 2004 or 2007
  std::string edition = "full";        // full or lt
  std::string scenario;                // scenario text, passed in a temporary file
  int think_ms = 0;                    // scripted user's delay before an answer
  int input_delay_ms = 0;              // delay before each input is taken
  bool hidden = false;
  std::vector<std::wstring> args;      // further command-line options, e.g. L"--read-only", L"LUPREC"
};

struct Windows {
  HWND main = nullptr, text = nullptr, command = nullptr, history = nullptr;
};

// One line of the input log.
struct LogLine {
  std::string kind;         // "text", "key", "chars" or "answer" (a scripted answer and its prompt)
  bool unicode = false;     // text: UTF-16 record
  unsigned long bytes = 0;  // text: cbData; key: lParam
  unsigned long key = 0;    // key: virtual key
  std::string text;         // text, chars: the text with \r, \n, \t, \\, \xNN escapes
};

namespace detail {

// A job whose processes end when the last handle to it closes, at the latest when this
// process ends.
inline HANDLE kill_on_close_job() {
  static HANDLE job = [] {
    HANDLE j = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (j) SetInformationJobObject(j, JobObjectExtendedLimitInformation, &info, sizeof info);
    return j;
  }();
  return job;
}

inline std::wstring widen(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

inline std::string narrow(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

// A Linux path given by the build becomes a path on Wine's Z: drive.
inline std::wstring windows_path(std::wstring p) {
  if (!p.empty() && p[0] == L'/') {
    for (auto& c : p)
      if (c == L'/') c = L'\\';
    p = L"Z:" + p;
  }
  return p;
}

inline std::wstring default_exe() {
  wchar_t buf[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"CADSIM_EXE", buf, MAX_PATH) > 0) return windows_path(buf);
#ifdef CADSIM_EXE_PATH
  return windows_path(widen(CADSIM_EXE_PATH));
#else
  return L"cadsim.exe";
#endif
}

inline std::string*& reply_target() {
  static std::string* target = nullptr;
  return target;
}

inline LRESULT CALLBACK reply_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
    if (cds && cds->dwData == kControlMagic && reply_target())
      reply_target()->assign(static_cast<const char*>(cds->lpData), cds->cbData);
    return TRUE;
  }
  return DefWindowProcW(h, m, w, l);
}

inline HWND reply_window() {
  static HWND window = nullptr;
  if (window && IsWindow(window)) return window;
  WNDCLASSW wc{};
  wc.lpfnWndProc = reply_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"CadsimClientReply";
  RegisterClassW(&wc);
  window = CreateWindowExW(0, L"CadsimClientReply", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  return window;
}

struct FindState {
  DWORD pid;
  Windows* w;
};

inline BOOL CALLBACK find_top(HWND h, LPARAM l) {
  auto* s = reinterpret_cast<FindState*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != s->pid) return TRUE;
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (!wcscmp(cls, L"CadsimMain")) s->w->main = h;
  if (!wcscmp(cls, L"CadsimText")) s->w->text = h;
  return TRUE;
}

inline void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace detail

class Cadsim {
 public:
  Cadsim() = default;
  Cadsim(const Cadsim&) = delete;
  Cadsim& operator=(const Cadsim&) = delete;
  ~Cadsim() { stop(); }

  // Starts cadsim and waits until its four windows and its control channel exist (a cold start
  // of Wine on a loaded two-core machine takes tens of seconds).
  bool start(const Options& o = Options(), DWORD timeout_ms = 60000) {
    stop();
    std::wstring exe = o.exe.empty() ? detail::default_exe() : o.exe;
    std::wstring cmd = L"\"" + exe + L"\" --version-class " + detail::widen(o.version_class) + L" --edition " +
                       detail::widen(o.edition) + L" --think " + std::to_wstring(o.think_ms);
    if (o.input_delay_ms > 0) cmd += L" --input-delay " + std::to_wstring(o.input_delay_ms);
    if (o.hidden) cmd += L" --hidden";
    if (!o.scenario.empty()) {
      wchar_t dir[MAX_PATH] = {}, file[MAX_PATH] = {};
      GetTempPathW(MAX_PATH, dir);
      GetTempFileNameW(dir, L"csm", 0, file);
      scenario_path_ = file;
      HANDLE h = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (h == INVALID_HANDLE_VALUE) return false;
      DWORD n = 0;
      WriteFile(h, o.scenario.data(), static_cast<DWORD>(o.scenario.size()), &n, nullptr);
      CloseHandle(h);
      cmd += L" --scenario \"" + scenario_path_ + L"\"";
    }
    for (auto& a : o.args) cmd += L" \"" + a + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::vector<wchar_t> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) return false;
    // cadsim ends with the test: a test ended from outside (a time-out) cannot stop it, and a
    // cadsim left running would answer the next test's Connect.
    AssignProcessToJobObject(detail::kill_on_close_job(), pi_.hProcess);
    std::wstring title = L"cadsim-control " + std::to_wstring(pi_.dwProcessId);
    DWORD start = GetTickCount();
    while (GetTickCount() - start < timeout_ms) {
      if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0) break;
      control_ = FindWindowExW(HWND_MESSAGE, nullptr, L"CadsimControl", title.c_str());
      if (control_) {
        detail::FindState s{pi_.dwProcessId, &w_};
        EnumWindows(detail::find_top, reinterpret_cast<LPARAM>(&s));
        if (w_.text) {
          w_.command = FindWindowExW(w_.text, nullptr, L"CadsimCommandLine", nullptr);
          w_.history = FindWindowExW(w_.text, nullptr, L"CadsimHistory", nullptr);
        }
        if (w_.main && w_.text && w_.command && w_.history) {
          // Ready once it has taken what the window system sent it while it showed its windows
          // (an activation among them): a test that then puts another window in front keeps it there.
          const DWORD used = GetTickCount() - start;
          WaitForInputIdle(pi_.hProcess, used < timeout_ms ? timeout_ms - used : 0);
          DWORD_PTR ignored = 0;
          for (HWND h : {w_.main, w_.text})
            SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
          return true;
        }
      }
      detail::pump();
      Sleep(20);
    }
    stop();
    return false;
  }

  // Asks cadsim to quit, and ends it when it does not within the time.
  void stop(DWORD timeout_ms = 5000) {
    if (pi_.hProcess) {
      std::string ignored;
      if (control_ && IsWindow(control_)) request("quit", ignored);
      if (WaitForSingleObject(pi_.hProcess, timeout_ms) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 1);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
      pi_ = PROCESS_INFORMATION{};
    }
    if (!scenario_path_.empty()) DeleteFileW(scenario_path_.c_str());
    scenario_path_.clear();
    control_ = nullptr;
    w_ = Windows{};
  }

  bool running() const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  DWORD process_id() const { return pi_.dwProcessId; }
  const Windows& windows() const { return w_; }
  HWND control_window() const { return control_; }

  // One control-channel request; true when cadsim answered "ok". payload: what followed the status line.
  bool request(const std::string& req, std::string& payload) {
    payload.clear();
    if (!control_) return false;
    std::string reply;
    detail::reply_target() = &reply;
    COPYDATASTRUCT cds{kControlMagic, static_cast<DWORD>(req.size()), const_cast<char*>(req.data())};
    DWORD_PTR result = 0;
    LRESULT ok = SendMessageTimeoutW(control_, WM_COPYDATA, reinterpret_cast<WPARAM>(detail::reply_window()),
                                     reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 10000, &result);
    detail::reply_target() = nullptr;
    if (!ok || !result) return false;
    size_t nl = reply.find('\n');
    std::string status = reply.substr(0, nl);
    payload = nl == std::string::npos ? std::string() : reply.substr(nl + 1);
    return status == "ok";
  }

  // Appends a scripted-user answer ("point 1,2", "select 3", "escape", "hold left 500", ...).
  bool queue(const std::string& answer) {
    std::string p;
    return request("queue " + answer, p);
  }
  // Runs a set-up line ("setvar LUPREC 2", "setenv Name value", "type LINE 0,0 1,1 ^M", "pick 1 2").
  bool setup(const std::string& line) {
    std::string p;
    return request(line, p);
  }
  std::string prompt() { return payload_of("prompt"); }
  std::string history() { return payload_of("history"); }
  std::string dump() { return payload_of("dump"); }
  bool clear_log() {
    std::string p;
    return request("clear-log", p);
  }
  std::vector<LogLine> log() {
    std::vector<LogLine> lines;
    std::string text = payload_of("log");
    size_t start = 0;
    while (start < text.size()) {
      size_t nl = text.find('\n', start);
      std::string l = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      start = nl == std::string::npos ? text.size() : nl + 1;
      LogLine e;
      size_t sp = l.find(' ');
      e.kind = l.substr(0, sp);
      std::string rest = sp == std::string::npos ? std::string() : l.substr(sp + 1);
      if (e.kind == "text") {
        e.unicode = rest.size() > 0 && rest[0] == 'W';
        size_t sp2 = rest.find(' ', 2);
        e.bytes = std::strtoul(rest.substr(2, sp2 - 2).c_str(), nullptr, 10);
        e.text = sp2 == std::string::npos ? std::string() : rest.substr(sp2 + 1);
      } else if (e.kind == "key") {
        size_t sp2 = rest.find(' ');
        e.key = std::strtoul(rest.substr(0, sp2).c_str(), nullptr, 10);
        e.bytes = std::strtoul(rest.substr(sp2 + 1).c_str(), nullptr, 16);
      } else {
        e.text = rest;
      }
      lines.push_back(e);
    }
    return lines;
  }
  // Waits until cadsim's line "dialog=..." or "idle=1" of the state request says so.
  bool wait_state(const std::string& fact, DWORD timeout_ms = 5000) {
    DWORD start = GetTickCount();
    do {
      std::string p;
      if (request("state", p) && p.find(fact + "\n") != std::string::npos) return true;
      detail::pump();
      Sleep(20);
    } while (GetTickCount() - start < timeout_ms);
    return false;
  }
  bool wait_idle(DWORD timeout_ms = 5000) { return wait_state("idle=1", timeout_ms); }

 private:
  std::string payload_of(const char* req) {
    std::string p;
    request(req, p);
    return p;
  }

  PROCESS_INFORMATION pi_{};
  HWND control_ = nullptr;
  Windows w_;
  std::wstring scenario_path_;
};

}  // namespace cadsim_client
