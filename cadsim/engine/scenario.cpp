/*
 * Reads scenario lines, plays the scripted user against the engine, formats the input log, and
 * handles command-line options and control requests. A line becomes either a set-up item, which
 * acts on the engine at once, or an answer, which waits in the user's queue. Each tick compares
 * the front answer with the current prompt and sends it when it fits and the prompt has stood long
 * enough; answers keep their order, so one that does not fit holds back those behind it. Control
 * requests go through the same line parser, so both ways of input share one syntax.
 */
#include "scenario.h"

#include <cstdio>

#include "text.h"

namespace cadsim {

namespace {

// Takes two or three numbers parted by commas; "10,20" gives z = 0. On failure p may already hold
// the parts read so far.
bool parse_xyz(const std::string& s, Point& p) {
  auto parts = split(trim(s), ',');
  if (parts.size() < 2 || parts.size() > 3) return false;
  if (!parse_real(parts[0], p.x) || !parse_real(parts[1], p.y)) return false;
  p.z = 0;
  return parts.size() < 3 || parse_real(parts[2], p.z);
}

// Blanks and commas both part the numbers, and empty parts are skipped, so "1,2 3" and "1, 2,3"
// give the same list. No numbers at all is a success with nothing added; on failure the numbers
// before the bad one are already in ids.
bool parse_ids(const std::vector<std::string>& words, size_t from, std::vector<int>& ids) {
  for (size_t i = from; i < words.size(); ++i)
    for (auto& part : split(words[i], ',')) {
      if (trim(part).empty()) continue;
      long n;
      if (!parse_int(part, n)) return false;
      ids.push_back(static_cast<int>(n));
    }
  return true;
}

// The names map to Windows virtual-key codes, and a plain number from 1 to 255 passes through. 0
// means failure, which leaves key 0 free for the hang answer.
int key_code(const std::string& name) {
  std::string u = upper_ascii(name);
  if (u == "LEFT" || u == "LBUTTON") return 1;
  if (u == "RIGHT" || u == "RBUTTON") return 2;
  if (u == "MIDDLE" || u == "MBUTTON") return 4;
  if (u == "ENTER" || u == "RETURN") return 13;
  if (u == "SHIFT") return 16;
  if (u == "CTRL" || u == "CONTROL") return 17;
  if (u == "ESC" || u == "ESCAPE") return 27;
  long n;
  if (parse_int(u, n) && n > 0 && n < 256) return static_cast<int>(n);
  return 0;
}

// The text after the first word and one blank; trailing blanks are kept (they end inputs).
std::string rest_after_word(const std::string& line) {
  // Leading blanks are skipped, then exactly one blank after the word is dropped; further ones
  // belong to the text. "text  A " therefore gives " A " with both outer blanks kept.
  size_t b = line.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t sp = line.find(' ', b);
  if (sp == std::string::npos) return std::string();
  std::string r = line.substr(sp + 1);
  while (!r.empty() && (r.back() == '\r' || r.back() == '\n')) r.pop_back();
  return r;
}

}  // namespace

// Reads one line into an item. A blank line or a comment is a success that leaves the item at its
// defaults. On failure the kind may already be set, so callers must look at the return value
// before using the item.
bool parse_scenario_line(const std::string& whole, ScenarioItem& item, std::string& error) {
  item = ScenarioItem{};
  std::string line = trim(whole);
  if (line.empty() || line[0] == '#') return true;
  // "[ID,DIST] point 1,2": the answer is given only at prompts of these commands.
  std::vector<std::string> only;
  // The untrimmed text is carried along beside the trimmed line, because a blank at the end of
  // typed text is input in its own right.
  std::string raw = whole;
  if (line[0] == '[') {
    size_t close = line.find(']');
    // The comma operator stores the message and then makes the whole expression false; the error
    // returns below use the same form.
    if (close == std::string::npos) return error = "[ needs a closing ]", false;
    for (auto& c : split(line.substr(1, close - 1), ',')) {
      // Names are brought to the form that running_command() reports, in capitals and without the
      // leading marks, so "_.id" becomes "ID" and a plain comparison is enough later.
      std::string name = upper_ascii(trim(c));
      while (!name.empty() && (name[0] == '_' || name[0] == '.')) name.erase(0, 1);
      if (!name.empty()) only.push_back(name);
    }
    if (only.empty()) return error = "[] needs command names", false;
    // The bracket is looked up again in the untrimmed text, since positions in the trimmed line
    // are shifted by any leading blanks. "  [ID] text A " leaves "text A " in raw.
    size_t at = whole.find(']');
    raw = whole.substr(at + 1);
    size_t b = raw.find_first_not_of(" \t");
    raw = b == std::string::npos ? std::string() : raw.substr(b);
    line = trim(raw);
    if (line.empty()) return error = "[...] needs an answer after it", false;
  }
  std::vector<std::string> words;
  // Runs of blanks produce empty parts, which are dropped. The line is not empty at this point, so
  // there is a first word to use as the verb.
  for (auto& w : split(line, ' '))
    if (!w.empty()) words.push_back(w);
  std::string verb = upper_ascii(words[0]);
  Answer a;
  // Most verbs are answers, so that kind is set beforehand; the set-up verbs and the later error
  // branches replace it.
  item.kind = ScenarioItem::s_answer;
  if (verb == "POINT" || verb == "CORNER") {
    if (words.size() != 2 || !parse_xyz(words[1], a.p)) return error = "point needs x,y[,z]", false;
    a.kind = Answer::a_point;
  } else if (verb == "DISTANCE") {
    if (words.size() != 2 || !parse_real(words[1], a.value)) return error = "distance needs a number", false;
    a.kind = Answer::a_distance;
  } else if (verb == "SELECT" || verb == "SELECT+") {
    // The flag is turned round when the answer is sent: "select" passes true for end_selection and
    // "select+" passes false.
    a.keep_open = verb == "SELECT+";
    // The order of the tests settles what the second word means: ALL, then ID followed by numbers,
    // then a count. A bare "select id" has two words, reaches the count branch and is refused
    // because ID is not a number.
    if (words.size() >= 2 && upper_ascii(words[1]) == "ALL" && words.size() == 2) {
      a.kind = Answer::a_select_all;
    } else if (words.size() >= 3 && upper_ascii(words[1]) == "ID") {
      a.kind = Answer::a_select_ids;
      if (!parse_ids(words, 2, a.ids)) return error = "select id needs entity numbers", false;
    } else if (words.size() == 2) {
      long n;
      if (!parse_int(words[1], n) || n < 0) return error = "select needs a count, ALL or ID n...", false;
      a.kind = Answer::a_select_count;
      a.count = static_cast<int>(n);
    } else {
      return error = "select needs a count, ALL or ID n...", false;
    }
  } else if (verb == "ESCAPE" || verb == "ESC") {
    a.kind = Answer::a_escape;
  } else if (verb == "ENTER") {
    a.kind = Answer::a_enter;
  } else if (verb == "TEXT") {
    a.kind = Answer::a_text;
    // Cut from the raw line and not rebuilt from the words, which would lose repeated and trailing
    // blanks. The carets are expanded last, so a control character they produce cannot affect the
    // cutting.
    a.text = expand_carets(rest_after_word(raw));
  } else if (verb == "HOLD") {
    long ms;
    // The key is assigned inside the condition, so an unknown key name, which gives 0, fails
    // together with a bad duration.
    if (words.size() != 3 || !(a.key = key_code(words[1])) || !parse_int(words[2], ms) || ms < 0)
      return error = "hold needs a key (left, right, enter or a number) and milliseconds", false;
    a.kind = Answer::a_hold;
    a.ms = static_cast<int>(ms);
  } else if (verb == "HANG") {
    long ms;
    if (words.size() != 2 || !parse_int(words[1], ms) || ms < 0) return error = "hang needs milliseconds", false;
    a.kind = Answer::a_hold;  // key 0: the application itself stops answering
    a.key = 0;
    a.ms = static_cast<int>(ms);
  } else if (verb == "WAIT") {
    long ms;
    if (words.size() != 2 || !parse_int(words[1], ms) || ms < 0) return error = "wait needs milliseconds", false;
    a.kind = Answer::a_wait;
    a.ms = static_cast<int>(ms);
  } else if (!only.empty()) {
    // This test has to stay behind the answer verbs and ahead of the set-up verbs: "[ID] setvar
    // ..." is refused here and never reaches the branch that would accept it.
    item.kind = ScenarioItem::s_none;
    return error = "[...] applies to answers only", false;
  } else if (verb == "SETVAR" || verb == "SETENV") {
    if (words.size() < 2) return error = verb + " needs a name", false;
    item.kind = verb == "SETVAR" ? ScenarioItem::s_setvar : ScenarioItem::s_setenv;
    item.name = words[1];
    // The first call removes the verb and the second the variable name: "setvar TEXTSIZE 3.5"
    // becomes "TEXTSIZE 3.5" and then "3.5". Blanks inside the value survive, and a missing value
    // becomes empty text.
    std::string rest = rest_after_word(rest_after_word(raw));
    item.value = trim(rest);
    return true;
  } else if (verb == "TYPE") {
    item.kind = ScenarioItem::s_type;
    item.value = expand_carets(rest_after_word(raw));
    return true;
  } else if (verb == "PICK") {
    item.kind = ScenarioItem::s_pick;
    if (!parse_ids(words, 1, item.ids)) return error = "pick needs entity numbers", false;
    return true;
  } else {
    item.kind = ScenarioItem::s_none;
    return error = "unknown scenario line: " + words[0], false;
  }
  // Hold, hang and wait act without looking at the prompt, so a list of commands could have no
  // effect on them.
  if (!only.empty() && (a.kind == Answer::a_hold || a.kind == Answer::a_wait)) {
    item.kind = ScenarioItem::s_none;
    return error = "[...] applies to answers at a prompt only", false;
  }
  a.commands = only;
  // Keeps the line as written, brackets included, for the report that goes out when the answer is
  // given.
  a.line = trim(whole);
  item.answer = a;
  return true;
}

// Runs a set-up item directly on the engine, with no regard to the answer queue or the think time.
// Items of other kinds do nothing.
void apply_directive(Engine& engine, const ScenarioItem& item) {
  switch (item.kind) {
    case ScenarioItem::s_setvar: {
      SysVar* v = engine.model().var(item.name);
      // Writing the value straight into the model passes by the read-only mark and the range
      // check; the type of the variable stays as it was.
      if (v) v->value = item.value;
      else {
        SysVar s;
        // An unknown name creates a text variable. Its key must be in capitals, because the model
        // looks names up that way.
        s.type = VarType::text;
        s.value = item.value;
        engine.model().vars[upper_ascii(item.name)] = s;
      }
      break;
    }
    case ScenarioItem::s_setenv: engine.env()[upper_ascii(item.name)] = item.value; break;
    case ScenarioItem::s_type: engine.type(item.value); break;
    case ScenarioItem::s_pick: engine.picked() = item.ids; break;
    default: break;
  }
}

// Tells whether the answer may go to the prompt now showing. A false result means wait, not
// discard: the answer stays at the front of the queue.
static bool fits(const Answer& a, const Engine& e) {
  InputKind k = e.prompt().kind;
  // While a dialog is open no queued answer is delivered, not even escape.
  if (e.dialog() != DialogKind::none || k == InputKind::dialog) return false;
  if (!a.commands.empty()) {
    std::string running = e.running_command();
    bool listed = false;
    // Only the innermost running command is compared, so when commands are nested the name of the
    // outer one does not match.
    for (auto& c : a.commands) listed = listed || c == running;
    if (!listed) return false;
  }
  switch (a.kind) {
    // A distance can be shown by picking a point, and a selection prompt takes points too, hence
    // three kinds of prompt fit.
    case Answer::a_point: return k == InputKind::point || k == InputKind::distance || k == InputKind::selection;
    case Answer::a_distance: return k == InputKind::distance;
    case Answer::a_select_ids:
    case Answer::a_select_count:
    case Answer::a_select_all: return k == InputKind::selection;
    case Answer::a_escape:
    case Answer::a_enter:
    // At the idle prompt these are held back, so that a queued text or Enter does not start a
    // command by itself.
    case Answer::a_text: return !e.idle();
    default: return true;
  }
}

// Meant to be called again and again with a clock that does not run backwards. One call can send
// several answers, and it returns as soon as the front one has to wait.
void ScriptedUser::tick(Engine& engine, uint64_t now_ms, int think_ms,
                        const std::function<void(int key, int ms)>& hold) {
  // A new serial means a new prompt, so the think time starts again from now.
  if (engine.prompt_serial() != seen_serial_) {
    seen_serial_ = engine.prompt_serial();
    since_ms_ = now_ms;
  }
  while (!queue_.empty()) {
    // Tested before the front item is even looked at, so a wait delays everything behind it, holds
    // included. A wait of 200 taken at 1000 blocks the queue until 1200.
    if (now_ms < wait_until_) return;
    Answer a = queue_.front();
    if (a.kind == Answer::a_wait) {
      queue_.pop_front();
      wait_until_ = now_ms + static_cast<uint64_t>(a.ms);
      continue;
    }
    // Handled before the prompt is checked, so a hold at the front runs whatever the engine is
    // asking for. It is removed from the queue even when no callback is given.
    if (a.kind == Answer::a_hold) {
      queue_.pop_front();
      if (hold) hold(a.key, a.ms);
      continue;
    }
    // Text already typed but not yet ended would run together with the answer, so the user waits
    // until the line is empty.
    if (!engine.typed().empty() || !fits(a, engine)) return;
    // With a prompt first seen at 1000 and a think time of 50, a tick at 1049 returns and one at
    // 1050 answers. The subtraction is unsigned, so now_ms must not be below since_ms_.
    if (now_ms - since_ms_ < static_cast<uint64_t>(think_ms)) return;
    queue_.pop_front();
    // Reported before the engine is touched, because the calls below move it on and the prompt
    // text would then be that of the next question.
    if (on_answer) on_answer(a.line, engine.prompt().text);
    switch (a.kind) {
      case Answer::a_point: engine.pick_point(a.p); break;
      // The carriage return ends the input, so a distance of 25 arrives as "25" and Enter.
      case Answer::a_distance: engine.type(format_general(a.value) + "\r"); break;
      case Answer::a_select_ids: engine.pick_objects(a.ids, !a.keep_open); break;
      case Answer::a_select_count: engine.pick_count(a.count, !a.keep_open); break;
      case Answer::a_select_all: engine.pick_all(!a.keep_open); break;
      case Answer::a_escape: engine.escape(); break;
      case Answer::a_enter: engine.enter(); break;
      case Answer::a_text:
        engine.type(a.text);
        // Enter follows whatever the text contains, so "text 5^M" ends the input once through its
        // own ^M and then presses Enter again.
        engine.enter();
        break;
      default: break;
    }
    // The engine may already show its next prompt. Restarting the clock here makes the following
    // answer wait its full think time; with a think time of 0 the loop can go on within this same
    // tick.
    seen_serial_ = engine.prompt_serial();
    since_ms_ = now_ms;
  }
}

std::string InputLog::format(const LogEntry& e) {
  // Holds only the short head with its numbers. The text, which can be any length, is joined on as
  // a string.
  char buf[64];
  switch (e.kind) {
    case LogEntry::copydata:
      std::snprintf(buf, sizeof buf, "text %s %lu ", e.unicode ? "W" : "A", e.bytes);
      return buf + escape_text(e.text);
    case LogEntry::key:
      // For a key entry the bytes field carries the message parameter and is printed as eight hex
      // digits: key 13 with 0x1C0001 gives "key 13 001C0001".
      std::snprintf(buf, sizeof buf, "key %lu %08lX", e.param, e.bytes);
      return buf;
    case LogEntry::chars: return "chars " + escape_text(e.text);
    case LogEntry::answer: return "answer " + escape_text(e.text) + " at " + escape_text(e.prompt);
  }
  return "";
}

std::string InputLog::format_all() const {
  std::string r;
  for (auto& e : entries_) r += format(e) + "\n";
  return r;
}

// Works through the arguments from left to right and stops at the first error. Options read before
// that are already stored in o, and a repeated option with a single value keeps the last one
// given.
bool parse_options(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
  // Takes the index by reference and moves it onto the value, so the loop does not read that value
  // as an option. The next argument is taken as it is, even when it starts with dashes.
  auto need = [&](size_t& i, std::string& out) {
    if (i + 1 >= args.size()) {
      error = args[i] + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i], v;
    if (a == "--help" || a == "-h" || a == "/?") {
      o.help = true;
    } else if (a == "--version-class") {
      if (!need(i, v)) return false;
      if (v == "2000") o.engine.version = VersionClass::v2000;
      else if (v == "2004") o.engine.version = VersionClass::v2004;
      else if (v == "2007") o.engine.version = VersionClass::v2007;
      else return error = "--version-class takes 2000, 2004 or 2007", false;
    } else if (a == "--edition") {
      if (!need(i, v)) return false;
      if (iequals(v, "full")) o.engine.edition = Edition::full;
      else if (iequals(v, "lt")) o.engine.edition = Edition::lt;
      else return error = "--edition takes full or lt", false;
    } else if (a == "--acadver") {
      if (!need(i, o.engine.acadver)) return false;
    } else if (a == "--lt-version") {
      if (!need(i, o.engine.lt_version)) return false;
    } else if (a == "--read-only") {
      if (!need(i, v)) return false;
      // Collected in a list, so the option can be given several times, as with --file below.
      o.engine.read_only.push_back(v);
    } else if (a == "--text-height") {
      double h;
      if (!need(i, v)) return false;
      // Zero is accepted and stored; only negative numbers and text that is not a number are
      // refused.
      if (!parse_real(v, h) || h < 0) return error = "--text-height takes a number", false;
      o.engine.fixed_text_height = h;
    } else if (a == "--scenario") {
      if (!need(i, o.scenario_path)) return false;
    } else if (a == "--input-delay") {
      long n;
      if (!need(i, v)) return false;
      if (!parse_int(v, n) || n < 0) return error = "--input-delay takes milliseconds", false;
      o.input_delay_ms = static_cast<int>(n);
    } else if (a == "--think") {
      long n;
      if (!need(i, v)) return false;
      if (!parse_int(v, n) || n < 0) return error = "--think takes milliseconds", false;
      o.think_ms = static_cast<int>(n);
    } else if (a == "--log") {
      if (!need(i, o.log_path)) return false;
    } else if (a == "--dump") {
      if (!need(i, o.dump_path)) return false;
    } else if (a == "--file") {
      if (!need(i, v)) return false;
      o.touch.push_back(v);
    } else if (a == "--drawing-dir") {
      if (!need(i, o.engine.drawing_dir)) return false;
    } else if (a == "--history-lines") {
      long n;
      if (!need(i, v)) return false;
      if (!parse_int(v, n) || n < 1) return error = "--history-lines takes a number of lines", false;
      o.engine.history_lines = static_cast<size_t>(n);
    } else if (a == "--list") {
      // Shorthand for "--query dump". Both write the same field, so the later of the two on the
      // command line counts.
      o.query = "dump";
    } else if (a == "--query") {
      if (!need(i, o.query)) return false;
    } else if (a == "--pid") {
      long n;
      if (!need(i, v)) return false;
      if (!parse_int(v, n) || n <= 0) return error = "--pid takes a process id", false;
      o.query_pid = static_cast<unsigned long>(n);
    } else if (a == "--hidden") {
      o.show = false;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

std::string help_text() {
  // In a raw string the backslashes are printed as they stand, which the notes on \r and \xNN
  // need. The text repeats option names, defaults and scenario verbs by hand, so a change to the
  // parsers above has to be made here as well.
  return R"(cadsim: a stand-in CAD application for trying and testing command-line automation.

Usage: cadsim [options]

Options:
  --version-class 2000|2004|2007  window and prompt forms (default 2004): 2000 half-width
                                  katakana and ANSI text window, 2004 full-width and ANSI,
                                  2007 full-width and Unicode text window
  --edition full|lt               LT has the read-only variable VERSION (default full)
  --acadver TEXT                  ACADVER text (default 15.0h, 16.0s or 16.3s by class)
  --lt-version TEXT               VERSION text of the LT edition (default the class year)
  --read-only NAME                make a system variable read-only (repeatable)
  --text-height H                 the Standard text style has the fixed height H
  --scenario FILE                 scenario file (below), read at start
  --input-delay MS                every input is taken MS milliseconds after it arrived,
                                  so prompts change late, as on a slow host
  --think MS                      the scripted user waits MS milliseconds at a prompt
                                  before answering (default 50)
  --log FILE                      append every input received to FILE as it arrives
  --dump FILE                     keep FILE holding the model dump (the "dump" request),
                                  rewritten after every change
  --file PATH                     create PATH (empty) at start if it does not exist
  --drawing-dir DIR               folder of untitled drawings (default the current folder)
  --history-lines N               lines the history keeps (default 2000)
  --hidden                        do not show the windows
  --list, --query REQUEST, --pid N  ask a running cadsim (below)
  --help                          this text

Windows: the main window (class CadsimMain, an MDIClient inside) takes command text as
WM_COPYDATA with dwData 1 (ANSI code page 932 text, UTF-16 for the 2007 class); the text
window "AutoCAD テキスト - cadsim" ("AutoCAD ﾃｷｽﾄ - cadsim" in the 2000 class) holds the
command line (caption "Headlands") and the history (caption "MountTam"); WM_GETTEXT on them
returns the current prompt and the whole history. Enter is WM_KEYDOWN 13 to the command line.

Scenario file: one item per line, "#" starts a comment. Answers are given in order, each
when the application asks for a fitting input and the prompt has stood for --think ms:
  point X,Y[,Z]        pick a point (also a corner or the second point of a distance)
  corner X,Y           the same as point
  distance D           type a distance at a distance prompt
  select N             at a selection prompt, pick the first N selectable objects, end
  select all           pick every selectable object, end
  select id A B ...    pick the objects with these entity numbers, end
  select+ ...          as select, but stay at the selection prompt
  escape               press Escape (cancel) at any prompt
  enter                press Enter at any prompt but the idle one
  text T               type T (caret notation: ^M Enter, ^C cancel) and press Enter
  hang MS              stop answering window messages for MS milliseconds, at once
  hold KEY MS          hold KEY (left, right, middle, enter or a virtual key number)
                       down for MS milliseconds, at once, through the system input queue
  wait MS              give the next answer no sooner than MS milliseconds from now
An answer written after command names in brackets is given only at a prompt of one of
those commands, so a script's own commands are left to the script:
  [ID] point 10,20     answers the point prompt of ID only, never a prompt of LINE
  [SELECT,DXFOUT] select 2
Set-up lines, run when read:
  setvar NAME VALUE    set a system variable directly (read-only ones too)
  setenv NAME VALUE    set an environment setting
  type TEXT            type TEXT on the command line (caret notation, not logged)
  pick ID ...          objects already picked in the drawing (the pick-first set)

Control channel: a message-only window of class "CadsimControl" titled
"cadsim-control <process id>". Send it WM_COPYDATA with dwData 0x4353494D and a UTF-8
request, wParam the window that receives the reply: cadsim answers during the call with a
WM_COPYDATA (same dwData) to that window whose text begins with "ok" or "error: ...",
then a line feed and the payload. Requests:
  ping | state | prompt | history | log | clear-log | dump | clear-queue | quit
  queue LINE           append a scenario answer (the lines above)
  list                 the same as dump
  setvar / setenv / type / pick ...   the set-up lines above, run at once
  log lines: "text A|W <cbData> <text>" per WM_COPYDATA, "key <vk> <lParam>" per
  WM_KEYDOWN to the command line, "chars <text>" for keys typed into the command line;
  "answer <scenario line> at <prompt>" for each answer the scripted user gave;
  control characters are written \r, \n, \t, \\ and \xNN.

Asking a running cadsim from a shell (prints the reply's payload and exits):
  cadsim --list                   the objects, layers and variables of the drawing (dump)
  cadsim --query REQUEST          any request above, e.g. --query log, --query state
  --pid N                         the cadsim of process N (default: the first one found)
)";
}

// Returns false only for a verb it does not know, and leaves reply untouched then, so the caller
// can try requests of its own. A known verb with bad content returns true with a reply that starts
// with "error: ".
bool handle_request(const std::string& request, Engine& engine, ScriptedUser& user, InputLog& log,
                    std::string& reply) {
  std::string t = trim(request);
  std::string verb = upper_ascii(split(t, ' ')[0]);
  // Taken from the untrimmed request, so that a queued "text A " keeps its last blank.
  std::string rest = rest_after_word(request);
  if (verb == "PING") {
    reply = "ok\n";
  } else if (verb == "STATE") {
    // Indexed by the value of DialogKind, so the order must follow that enum and a new kind needs
    // an entry here.
    const char* dialogs[] = {"none", "qselect", "find", "filter"};
    // The prompt is escaped to keep each fact on one line; the separate prompt request returns it
    // unescaped.
    reply = "ok\nidle=" + std::string(engine.idle() ? "1" : "0") + "\nprompt=" + escape_text(engine.prompt_line()) +
            "\nqueue=" + std::to_string(user.pending()) + "\ndialog=" + dialogs[static_cast<int>(engine.dialog())] +
            "\n";
  } else if (verb == "PROMPT") {
    reply = "ok\n" + engine.prompt_line();
  } else if (verb == "HISTORY") {
    reply = "ok\n" + engine.history();
  } else if (verb == "LOG") {
    reply = "ok\n" + log.format_all();
  } else if (verb == "CLEAR-LOG") {
    log.clear();
    reply = "ok\n";
  } else if (verb == "DUMP" || verb == "LIST") {
    reply = "ok\n" + engine.dump();
  } else if (verb == "CLEAR-QUEUE") {
    user.clear();
    reply = "ok\n";
  } else if (verb == "QUEUE") {
    ScenarioItem item;
    std::string error;
    // A comment or a set-up line parses without an error but is no answer. The message is empty in
    // that case, so a general one is used.
    if (!parse_scenario_line(rest, item, error) || item.kind != ScenarioItem::s_answer) {
      reply = "error: " + (error.empty() ? std::string("queue needs an answer") : error) + "\n";
    } else {
      user.add(item.answer);
      reply = "ok\n";
    }
  } else if (verb == "SETVAR" || verb == "SETENV" || verb == "TYPE" || verb == "PICK") {
    ScenarioItem item;
    std::string error;
    // Here the whole request is parsed, since its verb is also the first word of the scenario
    // line, whereas the queue request passes on only what follows its own verb.
    if (!parse_scenario_line(request, item, error)) {
      reply = "error: " + error + "\n";
    } else {
      apply_directive(engine, item);
      reply = "ok\n";
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace cadsim
