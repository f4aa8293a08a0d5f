// A stand-in application driven by steps written like scenario lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scenario.h"
#include "engine/text.h"

namespace cadsim::test {

// Builds an engine over in-memory files and feeds it scenario lines, so a test can drive it as a
// user would and then query its history or dump. Each step is parsed, then applied as a directive
// or turned into engine input calls. The steps share one engine, so later steps see the state that
// earlier ones left, and a line that does not parse throws with the steps before it already
// applied.
struct Session {
  explicit Session(VersionClass v = VersionClass::v2004, EngineOptions o = EngineOptions()) {
    o.version = v;
    if (o.drawing_dir.empty()) o.drawing_dir = "C:\\work\\";
    engine = std::make_unique<Engine>(o, files);
  }
  // "type TEXT" (caret notation), "point X,Y", "select N|all|id ...", "escape", "enter", "text T".
  void run(const std::vector<std::string>& steps) {
    for (auto& s : steps) {
      ScenarioItem item;
      std::string error;
      if (!parse_scenario_line(s, item, error)) throw std::runtime_error(error);
      if (item.kind != ScenarioItem::s_answer) {
        apply_directive(*engine, item);
        continue;
      }
      const Answer& a = item.answer;
      switch (a.kind) {
        case Answer::a_point: engine->pick_point(a.p); break;
        case Answer::a_select_count: engine->pick_count(a.count, !a.keep_open); break;
        case Answer::a_select_all: engine->pick_all(!a.keep_open); break;
        case Answer::a_select_ids: engine->pick_objects(a.ids, !a.keep_open); break;
        case Answer::a_escape: engine->escape(); break;
        case Answer::a_enter: engine->enter(); break;
        case Answer::a_text:
          engine->type(a.text);
          engine->enter();
          break;
        // The number goes in as typed characters with its closing carriage return in the same
        // string, unlike a_text, which calls enter() separately.
        case Answer::a_distance: engine->type(format_general(a.value) + "\r"); break;
        default: break;
      }
    }
  }
  void type(const std::string& caret_text) { engine->type(expand_carets(caret_text)); }
  // The history after the last line that starts with the given echo.
  std::string history_after(const std::string& echo) const {
    std::string h = engine->history();
    size_t p = h.rfind(echo);
    // A missing echo yields a marker text, so a failed comparison shows which echo was sought;
    // otherwise the result begins with the echo itself.
    return p == std::string::npos ? "<no " + echo + ">" : h.substr(p);
  }
  bool dump_has(const std::string& fact) const { return engine->dump().find(fact) != std::string::npos; }

  MemoryFiles files;
  std::unique_ptr<Engine> engine;
};

}  // namespace cadsim::test
