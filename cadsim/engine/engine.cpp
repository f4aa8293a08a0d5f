/*
 * Runs a command-line CAD interpreter on its own thread, while callers feed it typed text, picks
 * and dialog results. A command is plain sequential code: when it needs input it calls ask, which
 * publishes the prompt and blocks until deliver brings an Input. The flag interpreter_turn_ lets
 * one side run at a time, so model, prompt and history are shared without further locking as long
 * as callers use the engine from one thread. Cancelling and shutting down travel as exceptions out
 * of ask. The helpers for points, distances, keywords and selections are loops around ask that
 * repeat until the answer fits.
 */
#include "engine.h"

#include <algorithm>
#include <cmath>

#include "text.h"

namespace cadsim {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Object snap names that the input helpers recognise and skip, so that typing one does not count
// as a wrong answer.
const char* const kOsnaps[] = {"NONE", "NON", "END", "ENDP", "MID", "CEN", "INT", "NEA", "PER",
                               "QUA",  "TAN", "NOD", "INS", "EXT", "APP", "PAR", "FRO"};

// Expects upper-case text and compares whole names after dropping leading underscores: "_END"
// matches, "ENDX" does not.
bool is_osnap(const std::string& up) {
  std::string t = up;
  while (!t.empty() && t[0] == '_') t.erase(0, 1);
  for (const char* o : kOsnaps)
    if (t == o) return true;
  return false;
}
}  // namespace

// Paths are plain map keys, compared exactly. A missing file leaves `text` unchanged.
bool MemoryFiles::read(const std::string& path, std::string& text) {
  auto it = files.find(path);
  if (it == files.end()) return false;
  text = it->second;
  return true;
}

// Replaces an existing entry or creates one, and cannot report a failure.
bool MemoryFiles::write(const std::string& path, const std::string& text) {
  files[path] = text;
  return true;
}

// The last return covers a value outside the listed versions.
std::string default_acadver(VersionClass v) {
  switch (v) {
    case VersionClass::v2000: return "15.0h";
    case VersionClass::v2004: return "16.0s";
    case VersionClass::v2007: return "16.3s";
  }
  return "16.0s";
}

// Uses the numeric value of the enumerator as text, so renumbering VersionClass changes this
// result.
std::string default_lt_version(VersionClass v) { return std::to_string(static_cast<int>(v)); }

// ---------------------------------------------------------------- construction and hand-over

Engine::Engine(EngineOptions options, Files& files) : options_(std::move(options)), files_(files) {
  // The state is filled in before the thread starts, because the interpreter uses it as soon as it
  // gets its turn.
  model_ = fresh_model();
  env_["MAXARRAY"] = "100000";
  env_["MAXHATCH"] = "100000";
  file_name_ = "Drawing1.dwg";
  refresh_read_only_vars();
  prompt_ = Prompt{idle_prompt(), InputKind::command};
  thread_ = std::thread([this] { fiber_main(); });
  std::unique_lock<std::mutex> lock(mutex_);
  // Hands over the first turn and waits until the interpreter has reached its first prompt, so a
  // constructed engine is ready for input.
  interpreter_turn_ = true;
  cv_.notify_all();
  cv_.wait(lock, [this] { return !interpreter_turn_; });
}

// The interpreter is blocked inside ask at this point. The shutdown input makes ask throw,
// fiber_main leaves its loop, and the join can then complete.
Engine::~Engine() {
  Input in;
  in.type = Input::t_shutdown;
  deliver(in);
  thread_.join();
}

// Body of the interpreter thread. It waits for its first turn and then runs one command after
// another until Shutdown arrives.
void Engine::fiber_main() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return interpreter_turn_; });
  }
  for (;;) {
    try {
      command_cycle();
    } catch (const Cancelled&) {
      // A cancelled command may have been left in the middle of a dialog or nested work, so the
      // bookkeeping is reset before the next idle prompt.
      depth_ = 0;
      running_.clear();
      dialog_ = DialogKind::none;
    } catch (const Shutdown&) {
      break;
    }
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // The turn goes back one last time. Without this the thread waiting in deliver would block
  // forever, and finished_ makes later deliveries return at once.
  finished_ = true;
  interpreter_turn_ = false;
  cv_.notify_all();
}

// Interpreter side of the hand-over: gives up the turn, wakes the caller and sleeps until deliver
// returns the turn. The predicate guards against spurious wake-ups.
void Engine::yield_to_caller() {
  std::unique_lock<std::mutex> lock(mutex_);
  interpreter_turn_ = false;
  cv_.notify_all();
  cv_.wait(lock, [this] { return interpreter_turn_; });
}

// Caller side of the hand-over. It returns when the interpreter has processed the input and either
// asks again or has finished, so prompt and history are up to date afterwards. It must not be
// called on the interpreter thread, which would wait for itself.
void Engine::deliver(Input in) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished_) return;
    pending_ = std::move(in);
    interpreter_turn_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return !interpreter_turn_; });
  }
  ++change_serial_;
  // Script text is typed from the caller's side, after the turn has come back, because typing it
  // calls deliver again.
  run_script_if_any();
}

// Types the text waiting in pending_script_ as if the user had entered it. The typing re-enters
// this method through deliver, and in_script_ stops that recursion.
void Engine::run_script_if_any() {
  if (in_script_ || pending_script_.empty()) return;
  in_script_ = true;
  std::string s;
  // The pending text is emptied before typing, so the same script cannot start twice.
  s.swap(pending_script_);
  type(s);
  in_script_ = false;
}

// The one place where a command waits for input. Commands receive ordinary input as the return
// value, while cancel and shutdown unwind the command as exceptions; code that holds state across
// a call must therefore release it in destructors.
Engine::Input Engine::ask(const Prompt& p) {
  for (;;) {
    // Set again on each pass, because a transparent command has put its own prompts here in the
    // meantime.
    prompt_ = p;
    if (depth_ > 0) prompt_.text = ">>" + prompt_.text;
    // A command that opens a dialog sets dialog_ before it asks; any other kind of prompt clears
    // it.
    dialog_ = p.kind == InputKind::dialog ? dialog_ : DialogKind::none;
    ++prompt_serial_;
    ++change_serial_;
    yield_to_caller();
    Input in = pending_;
    if (in.type == Input::t_shutdown) throw Shutdown{};
    if (in.type == Input::t_cancel) throw Cancelled{};
    // An apostrophe starts a transparent command in the middle of another one. Free text may begin
    // with an apostrophe itself, and the idle prompt handles it in command_cycle, so those kinds
    // are left alone. The depth test allows four nested levels; beyond that the text is returned
    // as an ordinary answer.
    if (in.type == Input::t_text && p.kind != InputKind::command && p.kind != InputKind::text &&
        p.kind != InputKind::dialog && !in.text.empty() && in.text[0] == '\'' && depth_ < 4) {
      run_transparent(in.text.substr(1));
      continue;
    }
    return in;
  }
}

void Engine::commit_line(const std::string& line) {
  lines_.push_back(line);
  while (lines_.size() > options_.history_lines) lines_.pop_front();
  ++change_serial_;
}

// Commits one history line per newline-separated part, each converted by loc.
void Engine::print(const std::string& text) {
  for (auto& line : split(text, '\n')) commit_line(loc(line));
}

// ---------------------------------------------------------------- typed input

void Engine::type(const std::string& text) {
  for (char32_t c : to_u32(text)) {
    // An earlier character may have ended the interpreter.
    if (finished_) return;
    if (c == 3) {
      // Cancelling a dialog leaves no trace in the history, whereas a cancelled prompt is echoed
      // with its typed text and the marker.
      if (prompt_.kind == InputKind::dialog) {
        Input in;
        in.type = Input::t_cancel;
        deliver(in);
        continue;
      }
      commit_line(prompt_.text + buffer_ + cancel_marker());
      buffer_.clear();
      Input in;
      in.type = Input::t_cancel;
      deliver(in);
      continue;
    }
    if (prompt_.kind == InputKind::dialog) continue;  // the dialog has the focus
    // A blank acts as Enter unless the prompt accepts blanks as part of its answer.
    if (c == 13 || c == 10 || (c == U' ' && !prompt_.spaces)) {
      enter();
      continue;
    }
    if (c == 8) {
      // The buffer is UTF-8, so it is decoded first and a backspace removes a whole character, not
      // one of its bytes.
      auto u = to_u32(buffer_);
      if (!u.empty()) u.pop_back();
      // Other control characters are dropped.
      buffer_ = to_utf8(u);
    } else if (c >= 32) {
      buffer_ += to_utf8(c);
    }
    ++change_serial_;
  }
}

void Engine::enter() {
  if (prompt_.kind == InputKind::dialog || finished_) return;
  std::string line;
  line.swap(buffer_);
  // The echo has to precede deliver, because the command prints its output and replaces prompt_
  // during that call. Taking the buffer by swap leaves it empty for the next prompt.
  commit_line(prompt_.text + line);
  Input in;
  in.type = Input::t_text;
  in.text = line;
  deliver(in);
}

// Answers the prompt with a point. As in the other pick methods, half-typed text is discarded and
// the prompt alone goes into the history.
void Engine::pick_point(const Point& p) {
  commit_line(prompt_.text);
  buffer_.clear();
  Input in;
  in.type = Input::t_point;
  in.point = p;
  deliver(in);
}

// Ids that do not exist are dropped later by ask_selection. With end_selection the selection
// closes without a further Enter.
void Engine::pick_objects(const std::vector<int>& ids, bool end_selection) {
  commit_line(prompt_.text);
  buffer_.clear();
  Input in;
  in.type = Input::t_objects;
  in.ids = ids;
  in.end_selection = end_selection;
  deliver(in);
}

// Sends a number instead of ids; ask_selection turns it into that many entities that are not yet
// selected.
void Engine::pick_count(int count, bool end_selection) {
  commit_line(prompt_.text);
  buffer_.clear();
  Input in;
  in.type = Input::t_count;
  in.count = count;
  in.end_selection = end_selection;
  deliver(in);
}

void Engine::pick_all(bool end_selection) {
  commit_line(prompt_.text);
  buffer_.clear();
  Input in;
  in.type = Input::t_all;
  in.end_selection = end_selection;
  deliver(in);
}

// Goes through type, so the echo and the dialog case are handled in one place.
void Engine::escape() { type("\x03"); }

// A result that arrives when no dialog is open is ignored, so it cannot answer a different prompt.
void Engine::finish_dialog(const DialogResult& r) {
  if (prompt_.kind != InputKind::dialog) return;
  Input in;
  in.type = Input::t_dialog;
  in.dialog_result = r;
  deliver(in);
}

// ---------------------------------------------------------------- texts

std::string Engine::loc(const std::string& s) const {
  // The 2000 class shows half-width katakana. Prompts and history lines pass through here, while
  // input is compared without this conversion.
  return options_.version == VersionClass::v2000 ? narrow_katakana(s) : s;
}

std::string Engine::cancel_marker() const { return loc("*キャンセル*"); }

std::string Engine::idle_prompt() const { return loc("コマンド: "); }

std::string Engine::prompt_line() const {
  if (prompt_.kind == InputKind::dialog) return prompt_.text;
  return prompt_.text + buffer_;
}

// Joins the lines with CR LF and ends with the current prompt, without the text typed so far.
// While a dialog is open there is no prompt line, so the final line break is cut off instead.
std::string Engine::history() const {
  std::string r;
  for (auto& l : lines_) {
    r += l;
    r += "\r\n";
  }
  if (prompt_.kind != InputKind::dialog) r += rtrim(prompt_.text);
  else if (r.size() >= 2) r.resize(r.size() - 2);
  return r;
}

// Text picture of the state, one item per line. Values that may contain line breaks are escaped to
// keep that layout.
std::string Engine::dump() const {
  std::string r = "file=" + file_name_ + " titled=" + (titled_ ? "1" : "0") + "\n";
  r += "prompt=" + escape_text(prompt_line()) + "\n";
  std::string prev, pick;
  for (int id : previous_) prev += " " + std::to_string(id);
  for (int id : picked_) pick += " " + std::to_string(id);
  r += "previous=" + trim(prev) + "\n";
  r += "picked=" + trim(pick) + "\n";
  r += "undo=" + std::to_string(undo_.size()) + (undo_group_open_ ? " group" : "") + "\n";
  for (auto& [k, v] : env_) r += "env " + k + "=" + escape_text(v) + "\n";
  r += dump_model(model_);
  return r;
}

std::string Engine::fmt_len(double v) const { return format_fixed(v, model_.luprec()); }

std::string Engine::fmt_ang(double deg) const { return format_fixed(deg, model_.auprec()); }

std::string Engine::fmt_point(const Point& p) const {
  return fmt_len(p.x) + "," + fmt_len(p.y) + "," + fmt_len(p.z);
}

void Engine::set_last_point(const Point& p) {
  // Stored with general formatting rather than the display precision of fmt_point, so relative
  // input does not depend on LUPREC.
  model_.set_raw("LASTPOINT", format_general(p.x) + "," + format_general(p.y) + "," + format_general(p.z));
}

// Reads LASTPOINT back from its text form. With fewer than two parts the default point is
// returned, and a missing third part leaves z at its default.
Point Engine::last_point() const {
  Point p;
  auto parts = split(model_.get("LASTPOINT"), ',');
  if (parts.size() >= 2) {
    parse_real(parts[0], p.x);
    parse_real(parts[1], p.y);
    if (parts.size() >= 3) parse_real(parts[2], p.z);
  }
  return p;
}

// ---------------------------------------------------------------- interpreter

const std::map<std::string, Engine::Command>& Engine::commands() {
  // The flag tells whether a command may run inside another one. Names are looked up after
  // normalising, so keys must be upper-case without a leading underscore or dot. Aliases such as
  // RECTANG and RECTANGLE share a handler.
  static const std::map<std::string, Command> table = {
      {"SETVAR", {&Engine::cmd_setvar, true}},     {"GETENV", {&Engine::cmd_getenv, true}},
      {"SETENV", {&Engine::cmd_setenv, true}},     {"ID", {&Engine::cmd_id, true}},
      {"DIST", {&Engine::cmd_dist, true}},         {"AREA", {&Engine::cmd_area, false}},
      {"LINE", {&Engine::cmd_line, false}},        {"CIRCLE", {&Engine::cmd_circle, false}},
      {"RECTANGLE", {&Engine::cmd_rectangle, false}}, {"RECTANG", {&Engine::cmd_rectangle, false}},
      {"TEXT", {&Engine::cmd_text, false}},        {"DTEXT", {&Engine::cmd_text, false}},
      {"-TEXT", {&Engine::cmd_text_dash, false}},  {"-STYLE", {&Engine::cmd_style, false}},
      {"ERASE", {&Engine::cmd_erase, false}},      {"UNDO", {&Engine::cmd_undo, false}},
      {"SELECT", {&Engine::cmd_select, false}},    {"CHANGE", {&Engine::cmd_change, false}},
      {"COPY", {&Engine::cmd_copy, false}},        {"GRAPHSCR", {&Engine::cmd_graphscr, true}},
      {"-LAYER", {&Engine::cmd_layer, false}},     {"NEW", {&Engine::cmd_new, false}},
      {"OPEN", {&Engine::cmd_open, false}},        {"SAVE", {&Engine::cmd_save, false}},
      {"SAVEAS", {&Engine::cmd_saveas, false}},    {"SCRIPT", {&Engine::cmd_script, true}},
      {"DXFOUT", {&Engine::cmd_dxfout, false}},    {"-INSERT", {&Engine::cmd_insert, false}},
      {"QSELECT", {&Engine::cmd_qselect, false}},  {"FIND", {&Engine::cmd_find, false}},
      {"FILTER", {&Engine::cmd_filter, true}},
  };
  return table;
}

// One round of the idle prompt. Picks and empty entries do nothing, and fiber_main calls it again.
void Engine::command_cycle() {
  Input in = ask(Prompt{idle_prompt(), InputKind::command});
  if (in.type != Input::t_text) return;
  std::string t = trim(in.text);
  if (t.empty()) return;
  // No command is active here, so "'DIST" runs as an ordinary command and not as a nested one.
  if (t[0] == '\'') t.erase(0, 1);
  run_command_name(t, false);
}

// Strips the language and redefinition prefixes, so "_.LINE" becomes LINE, and accepts a command
// or the name of a system variable. The error message shows the name as it was typed.
bool Engine::run_command_name(const std::string& typed, bool nested) {
  std::string name = upper_ascii(typed);
  while (!name.empty() && (name[0] == '_' || name[0] == '.')) name.erase(0, 1);
  // Keeps the name in running_ while the command runs. The destructor removes it even when
  // Cancelled or Shutdown unwinds the command.
  struct Running {
    std::vector<std::string>& names;
    Running(std::vector<std::string>& n, const std::string& name) : names(n) { names.push_back(name); }
    ~Running() { names.pop_back(); }
  };
  auto it = commands().find(name);
  if (it != commands().end() || model_.var(name)) {
    Running running(running_, name);
    return run_known_command(name, nested);
  }
  print("コマンド名が不明です \"" + typed + "\"。");
  return false;
}

// Expects a normalised name. The command table is searched first, so a name that is also a system
// variable runs the command.
bool Engine::run_known_command(const std::string& name, bool nested) {
  auto it = commands().find(name);
  if (it != commands().end()) {
    // A refused command has neither run nor left an undo step, and the outer command goes on.
    if (nested && !it->second.transparent) {
      print("** このコマンドは透過的には使用できません。 **");
      return false;
    }
    // The snapshot must be taken before the command changes the model. Nested commands take none,
    // so their changes belong to the step of the outer command. UNDO is left out because it works
    // on the list itself.
    if (!nested && name != "UNDO") push_undo(name);
    (this->*(it->second.run))();
    return true;
  }
  if (model_.var(name)) {
    if (!nested) push_undo(name);
    setvar_value_prompt(name);
    return true;
  }
  return false;
}

// Runs a command on top of the one that is waiting in ask. Cancelling ends just the inner command,
// since the exception stops here, while Shutdown passes through to fiber_main. ask then repeats
// the outer prompt.
void Engine::run_transparent(const std::string& typed) {
  Prompt outer = prompt_;
  ++depth_;
  try {
    run_command_name(trim(typed), true);
  } catch (const Cancelled&) {
  }
  --depth_;
  print("作業中のコマンドを再開します。");
  (void)outer;
}

void Engine::push_undo(const std::string& name) {
  // While a group is open its commands add no steps of their own.
  if (undo_group_open_) return;
  // Each step holds a copy of the whole model, which is why the list is capped: the 201st step
  // pushes out the oldest.
  undo_.push_back(UndoStep{name, model_});
  if (undo_.size() > 200) undo_.erase(undo_.begin());
}

// Derives the file variables from file_name_ and titled_, so it has to be called again after
// either changes. "C:\work\a.dwg" splits into "a.dwg" and "C:\work\", with the separator kept in
// the prefix. An untitled drawing reports the configured folder instead.
void Engine::refresh_read_only_vars() {
  model_.set_raw("DWGTITLED", titled_ ? "1" : "0");
  std::string name = file_name_, prefix;
  size_t p = file_name_.find_last_of("\\/");
  if (p != std::string::npos) {
    name = file_name_.substr(p + 1);
    prefix = file_name_.substr(0, p + 1);
  }
  model_.set_raw("DWGNAME", name);
  model_.set_raw("DWGPREFIX", titled_ ? prefix : options_.drawing_dir);
}

// ---------------------------------------------------------------- input helpers

std::string Engine::ask_text(const std::string& prompt, InputKind kind, bool spaces) {
  for (;;) {
    Input in = ask(Prompt{loc(prompt), kind, spaces});
    if (in.type == Input::t_text) return in.text;
  }
}

// Whole keywords match regardless of ASCII case and leading underscores; abbreviations do not. The
// result uses the spelling from the list, so callers can compare it with their own constants. An
// empty result means either no input or no match.
std::string Engine::match_keyword(const std::string& input, const std::vector<std::string>& keywords) const {
  std::string t = upper_ascii(trim(input));
  while (!t.empty() && t[0] == '_') t.erase(0, 1);
  if (t.empty()) return "";
  for (auto& k : keywords)
    if (upper_ascii(k) == t) return k;
  return "";
}

// Understands "x,y", "x,y,z" and "distance<angle" in degrees, each optionally relative to the last
// point through "@". On failure `p` keeps its old value.
bool Engine::parse_point(const std::string& s, Point& p) const {
  std::string t = trim(s);
  if (t.empty()) return false;
  Point base;
  bool relative = false;
  if (t[0] == '@') {
    relative = true;
    base = last_point();
    t = t.substr(1);
    // "@" alone repeats the last point.
    if (t.empty()) {
      p = base;
      return true;
    }
  }
  size_t lt = t.find('<');
  if (lt != std::string::npos) {
    double d, a;
    if (!parse_real(t.substr(0, lt), d) || !parse_real(t.substr(lt + 1), a)) return false;
    // Without "@" the base is the default point. From a last point of 5,5 the entry "@10<90" gives
    // 5,15, and z is taken over unchanged.
    p = base;
    p.x += d * std::cos(a * kPi / 180);
    p.y += d * std::sin(a * kPi / 180);
    return true;
  }
  auto parts = split(t, ',');
  if (parts.size() < 2 || parts.size() > 3) return false;
  Point q;
  if (!parse_real(parts[0], q.x) || !parse_real(parts[1], q.y)) return false;
  if (parts.size() == 3 && !parse_real(parts[2], q.z)) return false;
  // With a last point of 1,2 the entry "@3,4" gives 4,6.
  if (relative) {
    q.x += base.x;
    q.y += base.y;
    q.z += base.z;
  }
  p = q;
  return true;
}

// Repeats until it gets a point, a keyword or, if allowed, an empty answer. The empty answer
// returns `a` in its initial state. An accepted point becomes the last point, so "@" in the next
// entry refers to it.
Engine::PointAnswer Engine::ask_point(const std::string& prompt, const std::vector<std::string>& keywords,
                                      bool allow_none) {
  for (;;) {
    Input in = ask(Prompt{loc(prompt), InputKind::point});
    PointAnswer a;
    if (in.type == Input::t_point) {
      a.kind = PointAnswer::k_point;
      a.p = in.point;
      set_last_point(a.p);
      return a;
    }
    if (in.type != Input::t_text) continue;
    std::string t = trim(in.text);
    if (t.empty()) {
      if (allow_none) return a;
      continue;
    }
    // Tested before the keywords, so a keyword spelled like an object snap name would not be
    // reachable here.
    if (is_osnap(upper_ascii(t))) continue;
    std::string kw = match_keyword(t, keywords);
    if (!kw.empty()) {
      a.kind = PointAnswer::k_keyword;
      a.keyword = kw;
      return a;
    }
    if (parse_point(t, a.p)) {
      a.kind = PointAnswer::k_point;
      set_last_point(a.p);
      return a;
    }
    print(keywords.empty() ? "点を指定する必要があります。" : "点またはオプション キーワードが必要です。");
  }
}

// Without keywords and without the empty answer, the loop can end only with a point or an
// exception, so the kind need not be checked.
Point Engine::ask_point_required(const std::string& prompt) { return ask_point(prompt, {}, false).p; }

// Accepts a number as it stands, zero and negative values included, or measures between two
// points. With `base` one point is enough: base 0,0 and point 3,4 give 5. The measurement ignores
// z.
Engine::DistAnswer Engine::ask_distance(const std::string& prompt, const std::optional<Point>& base,
                                        const std::vector<std::string>& keywords, bool allow_none) {
  for (;;) {
    Input in = ask(Prompt{loc(prompt), InputKind::distance});
    DistAnswer a;
    Point p;
    bool have_point = false;
    if (in.type == Input::t_point) {
      p = in.point;
      have_point = true;
    } else if (in.type == Input::t_text) {
      std::string t = trim(in.text);
      if (t.empty()) {
        if (allow_none) return a;
        continue;
      }
      if (is_osnap(upper_ascii(t))) continue;
      std::string kw = match_keyword(t, keywords);
      if (!kw.empty()) {
        a.kind = DistAnswer::k_keyword;
        a.keyword = kw;
        return a;
      }
      double d;
      // Numbers are tried before points, so "5" is a length.
      if (parse_real(t, d)) {
        a.kind = DistAnswer::k_value;
        a.value = d;
        return a;
      }
      if (parse_point(t, p)) have_point = true;
    } else {
      continue;
    }
    if (have_point) {
      // Set before the second point is asked for, so "@3,4" is taken from the first one and gives
      // 5.
      set_last_point(p);
      Point from = base ? *base : p;
      if (!base) from = ask_point_required("2 点目を指定: ");
      a.kind = DistAnswer::k_value;
      a.value = std::hypot(p.x - from.x, p.y - from.y);
      return a;
    }
    print("距離または 2 点が必要です。");
  }
}

// Takes English or Japanese answers and asks again on anything else; an empty answer selects the
// default.
bool Engine::ask_yes_no(const std::string& question_line, bool default_yes) {
  for (;;) {
    std::string t = upper_ascii(trim(ask_text(question_line, InputKind::keyword)));
    while (!t.empty() && t[0] == '_') t.erase(0, 1);
    if (t.empty()) return default_yes;
    if (t == "Y" || t == "YES" || t == "はい") return true;
    if (t == "N" || t == "NO" || t == "いいえ") return false;
    print("Yes または No で答えてください。");
  }
}

// ---------------------------------------------------------------- selection

bool Engine::selectable(const Entity& e, bool exclude_locked) const {
  const Layer* l = model_.find_layer(e.layer);
  if (!l) return true;
  if (!l->on || l->frozen) return false;
  return !(exclude_locked && l->locked);
}

static double dist_point_segment(const Point& p, const Point& a, const Point& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  // Position of the perpendicular foot along the segment; a segment of zero length uses its start
  // point.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  // Clamping limits the foot to the segment. For point 5,3 and the segment 0,0 to 4,0, t is 1.25
  // and becomes 1, so the distance is measured to 4,0.
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Axis-parallel box of an entity. Text is an estimate from its first point, 0.8 times the height
// per character: four characters of height 2.5 are 8 wide. Rotation and justification are not
// considered.
static void entity_bounds(const Entity& e, double& x0, double& y0, double& x1, double& y1) {
  if (e.type == EntityType::circle) {
    x0 = e.points[0].x - e.radius;
    x1 = e.points[0].x + e.radius;
    y0 = e.points[0].y - e.radius;
    y1 = e.points[0].y + e.radius;
    return;
  }
  // Starts inverted so that the first point sets all four sides.
  x0 = y0 = 1e300;
  x1 = y1 = -1e300;
  for (auto& p : e.points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  if (e.type == EntityType::text && !e.points.empty()) {
    x1 = std::max(x1, e.points[0].x + e.height * 0.8 * static_cast<double>(to_u32(e.text).size()));
    y1 = std::max(y1, e.points[0].y + e.height);
  }
}

// Returns at most one id. The search runs backwards so that the entity added last wins where
// several overlap.
std::vector<int> Engine::entities_at(const Point& p) const {
  // The tolerance follows the zoom: a view 200 units high allows a distance of 1.
  double tol = model_.get_real("VIEWSIZE") / 200;
  for (auto it = model_.entities.rbegin(); it != model_.entities.rend(); ++it) {
    const Entity& e = *it;
    bool hit = false;
    switch (e.type) {
      case EntityType::line: hit = dist_point_segment(p, e.points[0], e.points[1]) <= tol; break;
      case EntityType::circle:
        // A circle is hit on its circumference, not inside it.
        hit = std::fabs(std::hypot(p.x - e.points[0].x, p.y - e.points[0].y) - e.radius) <= tol;
        break;
      case EntityType::polyline:
        // A closed polyline has one more segment, which the modulo leads from the last point back
        // to the first. Four points give three segments when open and four when closed.
        for (size_t i = 0; i + 1 < e.points.size() + (e.closed ? 1 : 0); ++i)
          if (dist_point_segment(p, e.points[i], e.points[(i + 1) % e.points.size()]) <= tol) hit = true;
        break;
      case EntityType::text: {
        double x0, y0, x1, y1;
        entity_bounds(e, x0, y0, x1, y1);
        hit = p.x >= x0 - tol && p.x <= x1 + tol && p.y >= y0 - tol && p.y <= y1 + tol;
        break;
      }
    }
    if (hit) return {e.id};
  }
  return {};
}

// A window takes entities whose box lies inside it, a crossing also those whose box overlaps it.
// As boxes are compared, a diagonal line can be caught without touching the window. The corners
// may come in either order.
std::vector<int> Engine::entities_in_window(const Point& a, const Point& b, bool crossing) const {
  double wx0 = std::min(a.x, b.x), wx1 = std::max(a.x, b.x), wy0 = std::min(a.y, b.y), wy1 = std::max(a.y, b.y);
  std::vector<int> r;
  for (auto& e : model_.entities) {
    double x0, y0, x1, y1;
    entity_bounds(e, x0, y0, x1, y1);
    bool inside = x0 >= wx0 && x1 <= wx1 && y0 >= wy0 && y1 <= wy1;
    bool overlap = x0 <= wx1 && x1 >= wx0 && y0 <= wy1 && y1 >= wy0;
    if (inside || (crossing && overlap)) r.push_back(e.id);
  }
  return r;
}

// Builds a selection set without duplicates, in the order of picking. Each round turns one input
// into `found`, filters it, and adds or removes it. An empty entry, a hit in single mode or
// end_selection closes the set.
std::vector<int> Engine::ask_selection(bool exclude_locked, bool single) {
  std::vector<int> set;
  bool remove = false;
  bool single_mode = single;
  auto contains = [&](int id) { return std::find(set.begin(), set.end(), id) != set.end(); };
  for (;;) {
    Input in = ask(Prompt{loc(remove ? "オブジェクトを除外: " : "オブジェクトを選択: "), InputKind::selection});
    std::vector<int> found;
    bool end_after = false;
    switch (in.type) {
      case Input::t_objects:
        for (int id : in.ids)
          if (model_.find_entity(id)) found.push_back(id);
        end_after = in.end_selection;
        break;
      case Input::t_count:
        // Takes the first entities in drawing order that are not yet in the set, so a second count
        // extends the selection.
        for (auto& e : model_.entities)
          if (static_cast<int>(found.size()) < in.count && !contains(e.id) && selectable(e, false))
            found.push_back(e.id);
        end_after = in.end_selection;
        break;
      case Input::t_all:
        for (auto& e : model_.entities)
          if (selectable(e, false)) found.push_back(e.id);
        end_after = in.end_selection;
        break;
      case Input::t_point:
        found = entities_at(in.point);
        break;
      case Input::t_text: {
        std::string t = upper_ascii(trim(in.text));
        while (!t.empty() && t[0] == '_') t.erase(0, 1);
        if (t.empty()) {
          // An empty set does not overwrite the previous selection, which stays available for P.
          if (!set.empty()) previous_ = set;
          picked_.clear();
          return set;
        }
        Point p;
        if (t == "L" || t == "LAST") {
          // The newest entity may be on a hidden layer, so the search goes back to the first
          // selectable one.
          for (auto it = model_.entities.rbegin(); it != model_.entities.rend(); ++it)
            if (selectable(*it, false)) {
              found.push_back(it->id);
              break;
            }
        } else if (t == "P" || t == "PREVIOUS") {
          // Entities of the previous set may have been erased since, so their ids are checked
          // again.
          for (int id : previous_)
            if (model_.find_entity(id)) found.push_back(id);
          if (found.empty()) {
            print("以前の選択セットはありません。");
            continue;
          }
        } else if (t == "ALL") {
          for (auto& e : model_.entities)
            if (selectable(e, false)) found.push_back(e.id);
        } else if (t == "W" || t == "WINDOW" || t == "C" || t == "CROSSING") {
          // Both corners are asked for here, inside the round; cancelling at either one leaves the
          // whole selection.
          Point a = ask_point_required("一方のコーナーを指定: ");
          Point b = ask_point_required("もう一方のコーナーを指定: ");
          for (int id : entities_in_window(a, b, t[0] == 'C'))
            if (selectable(*model_.find_entity(id), false)) found.push_back(id);
        } else if (t == "SI" || t == "SINGLE") {
          single_mode = true;
          continue;
        } else if (t == "R" || t == "REMOVE") {
          remove = true;
          continue;
        } else if (t == "A" || t == "ADD") {
          remove = false;
          continue;
        } else if (is_osnap(t)) {
          continue;
        } else if (parse_point(t, p)) {
          found = entities_at(p);
        } else {
          print("*無効な選択です*");
          print("点 または 窓(W)/最後(L)/交差(C)/すべて(ALL)/追加(A)/除外(R)/前回(P)/単一(SI) が必要です。");
          continue;
        }
        break;
      }
      default:
        continue;
    }
    int locked = 0;
    if (exclude_locked) {
      std::vector<int> keep;
      for (int id : found) {
        const Entity* e = model_.find_entity(id);
        if (e && selectable(*e, true)) keep.push_back(id);
        else ++locked;
      }
      // Reports the count before filtering: with 5 found and 2 on locked layers, both numbers are
      // printed and 3 go on.
      print("認識された数: " + std::to_string(found.size()));
      if (locked) print(std::to_string(locked) + " 個はロックされた画層上にあります。");
      found = keep;
    } else {
      print("認識された数: " + std::to_string(found.size()));
    }
    if (remove) {
      for (int id : found) set.erase(std::remove(set.begin(), set.end(), id), set.end());
    } else {
      for (int id : found)
        if (!contains(id)) set.push_back(id);
    }
    // Since `found` is already filtered, a single pick that misses or hits a locked entity asks
    // again. end_after closes the set even when nothing was found.
    if ((single_mode && !found.empty()) || end_after) {
      if (!set.empty()) previous_ = set;
      picked_.clear();
      return set;
    }
  }
}

// Fills in the current layer, colour, linetype and lineweight from the system variables. Geometry
// is left to the caller, and the entity is not added to the model.
Entity Engine::new_entity(EntityType t) const {
  Entity e;
  e.type = t;
  e.layer = model_.get("CLAYER");
  std::string c = model_.get("CECOLOR");
  e.color = c;
  e.linetype = model_.get("CELTYPE");
  e.lineweight = std::atoi(model_.get("CELWEIGHT").c_str());
  return e;
}

}  // namespace cadsim
