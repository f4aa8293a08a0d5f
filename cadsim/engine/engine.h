// The command-line interpreter of the stand-in application.
//
// Commands are written as straight-line code that asks for input (`ask_point`, `ask_selection`, ...).
// They run on a worker thread that strictly alternates with the caller: `type`, `enter` and the
// scripted-user calls hand one input over and return once the interpreter waits for the next one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "model.h"

namespace cadsim {

enum class VersionClass { v2000 = 2000, v2004 = 2004, v2007 = 2007 };
enum class Edition { full, lt };

struct EngineOptions {
  VersionClass version = VersionClass::v2004;
  Edition edition = Edition::full;
  std::string acadver;                  // empty: the default of the version class
  std::string lt_version;               // VERSION of the LT edition; empty: the class year
  std::vector<std::string> read_only;   // variables made read-only
  std::optional<double> fixed_text_height;  // height fixed in the Standard style
  std::string drawing_dir;              // folder of untitled drawings, ending in a separator
  size_t history_lines = 2000;
};

// File access of the host system; text in UTF-8, paths as typed.
class Files {
 public:
  virtual ~Files() = default;
  virtual bool exists(const std::string& path) = 0;
  virtual bool read(const std::string& path, std::string& text) = 0;
  virtual bool write(const std::string& path, const std::string& text) = 0;
};

// Files kept in memory (native tests, dry runs).
class MemoryFiles : public Files {
 public:
  std::map<std::string, std::string> files;
  bool exists(const std::string& path) override { return files.count(path) != 0; }
  bool read(const std::string& path, std::string& text) override;
  bool write(const std::string& path, const std::string& text) override;
};

enum class InputKind { command, point, distance, selection, keyword, value, text, dialog };

struct Prompt {
  std::string text;
  InputKind kind = InputKind::value;
  bool spaces = false;  // a blank is part of the input, only Enter ends it
};

enum class DialogKind { none, qselect, find, filter };

// What a dialog hands back when it closes (the fields its kind uses).
struct DialogResult {
  bool ok = false;
  // quick select
  bool scope_all = true;
  std::string object_type, property, op, value;
  bool exclude = false, append = false;
  // selection filter: lines "type|xop|x|yop|y|zop|z"
  std::vector<std::string> filters;
};

struct Cancelled {};
struct Shutdown {};

class Engine {
 public:
  Engine(EngineOptions options, Files& files);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Input as typed: Chr(13) and (outside text input) a blank end an input, Chr(3) cancels.
  void type(const std::string& text);
  void enter();
  // The scripted user.
  void pick_point(const Point& p);
  void pick_objects(const std::vector<int>& ids, bool end_selection);
  void pick_count(int count, bool end_selection);
  void pick_all(bool end_selection);
  void escape();
  void finish_dialog(const DialogResult& r);

  std::string prompt_line() const;  // current prompt plus what has been typed
  std::string history() const;      // CR LF lines, ending with the current prompt without trailing blanks
  const Prompt& prompt() const { return prompt_; }
  const std::string& typed() const { return buffer_; }
  bool idle() const { return prompt_.kind == InputKind::command && depth_ == 0; }
  uint64_t prompt_serial() const { return prompt_serial_; }
  uint64_t change_serial() const { return change_serial_; }
  DialogKind dialog() const { return dialog_; }
  // The innermost command running (upper case, without "_" or "."); empty at the idle prompt.
  std::string running_command() const { return running_.empty() ? std::string() : running_.back(); }
  const EngineOptions& options() const { return options_; }
  VersionClass version() const { return options_.version; }
  std::string cancel_marker() const;
  std::string idle_prompt() const;

  Model& model() { return model_; }
  const Model& model() const { return model_; }
  std::map<std::string, std::string>& env() { return env_; }
  std::vector<int>& previous_selection() { return previous_; }
  std::vector<int>& picked() { return picked_; }
  const std::string& file_name() const { return file_name_; }
  bool titled() const { return titled_; }
  std::string dump() const;

  // Dialog services used while a dialog is open.
  int find_replace_all(const std::string& find, const std::string& replace);

  // Localised text: katakana narrowed in the 2000 class.
  std::string loc(const std::string& s) const;

 private:
  struct Input {
    enum Type { t_text, t_cancel, t_point, t_objects, t_count, t_all, t_dialog, t_shutdown } type = t_text;
    std::string text;
    Point point;
    std::vector<int> ids;
    int count = 0;
    bool end_selection = true;
    DialogResult dialog_result;
  };
  struct Command {
    void (Engine::*run)();
    bool transparent;
  };
  struct UndoStep {
    std::string name;
    Model before;
  };
  struct DistAnswer {
    enum Kind { k_value, k_keyword, k_none } kind = k_none;
    double value = 0;
    std::string keyword;
  };
  struct PointAnswer {
    enum Kind { k_point, k_keyword, k_none } kind = k_none;
    Point p;
    std::string keyword;
  };

  // fiber
  void fiber_main();
  void deliver(Input in);
  void yield_to_caller();
  Input ask(const Prompt& p);
  void commit_line(const std::string& line);
  void run_script_if_any();

  // interpreter
  void command_cycle();
  bool run_command_name(const std::string& typed, bool nested);
  bool run_known_command(const std::string& name, bool nested);
  void run_transparent(const std::string& typed);
  void print(const std::string& text);
  std::string ask_text(const std::string& prompt, InputKind kind = InputKind::value, bool spaces = false);
  PointAnswer ask_point(const std::string& prompt, const std::vector<std::string>& keywords = {},
                        bool allow_none = false);
  Point ask_point_required(const std::string& prompt);
  DistAnswer ask_distance(const std::string& prompt, const std::optional<Point>& base,
                          const std::vector<std::string>& keywords, bool allow_none);
  std::vector<int> ask_selection(bool exclude_locked = false, bool single = false);
  bool ask_yes_no(const std::string& question_line, bool default_yes = false);
  std::string match_keyword(const std::string& input, const std::vector<std::string>& keywords) const;
  bool parse_point(const std::string& s, Point& p) const;
  std::string fmt_len(double v) const;
  std::string fmt_ang(double deg) const;
  std::string fmt_point(const Point& p) const;
  void set_last_point(const Point& p);
  Point last_point() const;
  bool selectable(const Entity& e, bool exclude_locked) const;
  std::vector<int> entities_at(const Point& p) const;
  std::vector<int> entities_in_window(const Point& a, const Point& b, bool crossing) const;
  Entity new_entity(EntityType t) const;
  void push_undo(const std::string& name);
  // system variables
  bool set_var_checked(const std::string& name, const std::string& value, std::string& error);
  std::string var_display(const std::string& name) const;
  void setvar_value_prompt(const std::string& name);
  void refresh_read_only_vars();
  // files
  std::string with_extension(const std::string& path, const std::string& ext) const;
  bool write_drawing(const std::string& path);
  void new_drawing();
  Model fresh_model() const;

  // commands
  void cmd_setvar();
  void cmd_getenv();
  void cmd_setenv();
  void cmd_id();
  void cmd_dist();
  void cmd_area();
  void cmd_line();
  void cmd_circle();
  void cmd_rectangle();
  void cmd_text();
  void cmd_text_dash();
  void text_command(bool single_line);
  void cmd_style();
  void cmd_erase();
  void cmd_undo();
  void cmd_select();
  void cmd_change();
  void cmd_copy();
  void cmd_graphscr();
  void cmd_layer();
  void layer_states();
  void cmd_new();
  void cmd_open();
  void cmd_save();
  void cmd_saveas();
  void save_to_name(const std::string& format_note);
  void cmd_script();
  void cmd_dxfout();
  void cmd_insert();
  // Shows the dialog of that kind and waits until it is closed.
  DialogResult run_dialog(DialogKind kind);
  void cmd_qselect();
  void cmd_find();
  void cmd_filter();

  static const std::map<std::string, Command>& commands();

  EngineOptions options_;
  Files& files_;
  Model model_;
  std::map<std::string, std::string> env_;
  std::vector<int> previous_;
  std::vector<int> picked_;
  std::string file_name_;  // full path, or the bare default name while untitled
  bool titled_ = false;
  int drawing_count_ = 1;
  std::string last_setvar_ = "LUPREC";
  double last_radius_ = 10;
  double last_text_angle_ = 0;
  std::vector<UndoStep> undo_;
  bool undo_group_open_ = false;

  std::deque<std::string> lines_;  // the history: a line in, the oldest out, at the same cost
  Prompt prompt_;
  std::string buffer_;
  int depth_ = 0;  // transparent nesting
  std::vector<std::string> running_;  // names of the commands running, outermost first
  uint64_t prompt_serial_ = 0;
  uint64_t change_serial_ = 0;
  DialogKind dialog_ = DialogKind::none;
  std::string pending_script_;
  bool in_script_ = false;

  // hand-over between the caller and the interpreter thread
  std::mutex mutex_;
  std::condition_variable cv_;
  bool interpreter_turn_ = false;
  bool finished_ = false;
  Input pending_;
  std::thread thread_;
};

// Default ACADVER text and LT VERSION text of a version class.
std::string default_acadver(VersionClass v);
std::string default_lt_version(VersionClass v);

}  // namespace cadsim
