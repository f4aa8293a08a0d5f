// The Win32 front of the stand-in application: shared state of its windows.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/scenario.h"

namespace cadsim::win {

constexpr ULONG_PTR kControlMagic = 0x4353494D;  // 'CSIM'

// Files of the host system; paths and text converted at this boundary (code page 932 on disk).
class WinFiles : public Files {
 public:
  bool exists(const std::string& path) override;
  bool read(const std::string& path, std::string& text) override;
  bool write(const std::string& path, const std::string& text) override;
};

struct PendingInput {
  ULONGLONG due = 0;
  bool enter = false;
  std::string text;
};

struct App {
  AppOptions options;
  WinFiles files;
  std::unique_ptr<Engine> engine;
  ScriptedUser user;
  InputLog log;
  std::deque<PendingInput> pending;
  bool unicode = false;  // text window and its children are Unicode windows

  HWND main = nullptr, mdi = nullptr, view = nullptr, text = nullptr, command = nullptr, history = nullptr,
       control = nullptr, dialog = nullptr;
  DialogKind dialog_kind = DialogKind::none;
  bool dialog_closing = false;  // the dialog has ended; its window goes soon
  uint64_t painted_serial = ~0ull;
  std::string status;   // MODEMACRO, shown on the status line
  std::string readout;  // the drawing coordinates under the mouse, beside it

  void feed(const PendingInput& in);
  void take_input(PendingInput in);
  void tick();
  void refresh();
  void append_log(const LogEntry& e);
  void write_dump();
};

App& app();

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& w);
std::string to_cp932(const std::string& utf8);
std::string from_cp932(const std::string& bytes);

// Dialogs of the commands that open one (dialogs.cpp).
HWND create_command_dialog(DialogKind kind);
void destroy_command_dialog();

}  // namespace cadsim::win
