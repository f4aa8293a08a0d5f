// The scripted user: answers to the application's requests for input, start options, the input log
// and the control-channel requests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine.h"

namespace cadsim {

// One answer of the scripted user, consumed in order.
struct Answer {
  enum Kind { a_point, a_distance, a_select_ids, a_select_count, a_select_all, a_escape, a_enter, a_text, a_hold, a_wait } kind = a_enter;
  Point p;
  double value = 0;
  std::vector<int> ids{};
  int count = 0;
  bool keep_open = false;  // selection: stay at the selection prompt afterwards
  std::string text{};      // text: typed (carets expanded) and ended with Enter
  int key = 0;             // hold: virtual key (1 left button, 2 right button, 13 Enter, ...)
  int ms = 0;              // hold, wait: duration
  std::vector<std::string> commands{};  // given only at prompts of these commands (empty: any)
  std::string line{};      // the scenario line, for the input log
};

// A scenario line: an answer, or a set-up directive run at once.
struct ScenarioItem {
  enum Kind { s_none, s_answer, s_setvar, s_setenv, s_type, s_pick } kind = s_none;
  Answer answer;
  std::string name, value;
  std::vector<int> ids;
};

bool parse_scenario_line(const std::string& line, ScenarioItem& item, std::string& error);

class ScriptedUser {
 public:
  void add(const Answer& a) { queue_.push_back(a); }
  void clear() { queue_.clear(); }
  size_t pending() const { return queue_.size(); }
  // Gives the next answer when the interpreter waits for one that fits and the prompt has stood for
  // think_ms. hold is called for held keys and buttons.
  void tick(Engine& engine, uint64_t now_ms, int think_ms, const std::function<void(int key, int ms)>& hold);
  // Told of every answer given: its scenario line and the prompt it answered.
  std::function<void(const std::string& line, const std::string& prompt)> on_answer;

 private:
  std::deque<Answer> queue_;
  uint64_t seen_serial_ = ~0ull;
  uint64_t since_ms_ = 0;
  uint64_t wait_until_ = 0;
};

// Runs a set-up directive (setvar, setenv, type, pick) against the engine.
void apply_directive(Engine& engine, const ScenarioItem& item);

struct LogEntry {
  enum Kind { copydata, key, chars, answer } kind = copydata;
  bool unicode = false;
  unsigned long bytes = 0;  // cbData of the copy-data record
  std::string text;         // UTF-8; answer: the scenario line
  std::string prompt;       // answer: the prompt it answered
  unsigned long param = 0;  // key: virtual key; lParam kept in bytes
};

class InputLog {
 public:
  void add(const LogEntry& e) { entries_.push_back(e); }
  void clear() { entries_.clear(); }
  const std::vector<LogEntry>& entries() const { return entries_; }
  // "text A 4 _ID\x20" / "key 13 001C0001" / "chars abc" / "answer point 1,2 at 点を指定: ",
  // one line per entry.
  static std::string format(const LogEntry& e);
  std::string format_all() const;

 private:
  std::vector<LogEntry> entries_;
};

struct AppOptions {
  EngineOptions engine;
  std::string scenario_path;
  int input_delay_ms = 0;
  int think_ms = 50;
  std::string log_path;
  std::string dump_path;  // rewritten with the model dump whenever the drawing changes
  std::vector<std::string> touch;
  bool show = true;
  std::string query;             // --list / --query: ask the running cadsim this and print the reply
  unsigned long query_pid = 0;   // --pid: which one (0: the first found)
  bool help = false;
};

bool parse_options(const std::vector<std::string>& args, AppOptions& options, std::string& error);
std::string help_text();

// Answers one control-channel request; "quit" and the like are left to the front (returns false then).
bool handle_request(const std::string& request, Engine& engine, ScriptedUser& user, InputLog& log,
                    std::string& reply);

}  // namespace cadsim
