// Commands that open dialogs: quick select, find and replace, selection filter.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dialog_data.h"
#include "engine.h"
#include "text.h"

namespace cadsim {

namespace {

// Object type of a dialog item (full-width or half-width katakana), or -1 for "any".
int type_index(const std::string& name) {
  std::string n = trim(name);
  for (size_t i = 0; i < kDialogObjectTypes.size(); ++i)
    if (n == kDialogObjectTypes[i] || n == narrow_katakana(kDialogObjectTypes[i])) return static_cast<int>(i);
  // A name that is not in the list gives 0, the same index as the first entry, and type_matches
  // accepts every entity for it.
  return 0;
}

// The case numbers are positions in kDialogObjectTypes, so the two must keep the same order. Index
// 0 and any number without a case accept every entity.
bool type_matches(int index, const Entity& e) {
  switch (index) {
    case 1: return e.type == EntityType::line;
    case 2: return e.type == EntityType::circle;
    case 3: return e.type == EntityType::text;
    case 4: return e.type == EntityType::polyline;
    default: return true;
  }
}

// Two-character operators are tested first because "<>" and "<=" also start with "<". The 1e-9
// margin absorbs rounding: 28.999999999999996 counts as equal to 29 and is not "<" 29. An empty or
// unknown operator means equality.
bool compare(const std::string& op_text, double a, double b) {
  std::string op = trim(op_text);
  if (starts_with(op, "<>") || starts_with(op, "!=")) return std::fabs(a - b) > 1e-9;
  if (starts_with(op, ">=")) return a >= b - 1e-9;
  if (starts_with(op, "<=")) return a <= b + 1e-9;
  if (starts_with(op, ">")) return a > b + 1e-9;
  if (starts_with(op, "<")) return a < b - 1e-9;
  if (starts_with(op, "*")) return true;
  return std::fabs(a - b) <= 1e-9;
}

bool compare_text(const std::string& op_text, const std::string& a, const std::string& b) {
  std::string op = trim(op_text);
  if (starts_with(op, "<>") || starts_with(op, "!=")) return !iequals(a, b);
  // The dialog value b is the pattern and the entity's text a is what gets matched, so swapping
  // them would look for wildcards in the drawing.
  if (starts_with(op, "*")) return wild_match(b, a);
  if (op.find("すべて") != std::string::npos) return true;
  return iequals(a, b);
}

}  // namespace

// dialog_ names the open dialog only while ask is waiting. Input of another type is dropped and
// the same prompt is asked again, so the caller gets a result only from dialog input.
DialogResult Engine::run_dialog(DialogKind kind) {
  dialog_ = kind;
  std::string shown = lines_.empty() ? idle_prompt() : lines_.back();
  Input in;
  do in = ask(Prompt{shown, InputKind::dialog});
  while (in.type != Input::t_dialog);
  dialog_ = DialogKind::none;
  return in.dialog_result;
}

void Engine::cmd_qselect() {
  const DialogResult r = run_dialog(DialogKind::qselect);
  if (!r.ok) return;
  std::vector<int> scope;
  if (r.scope_all) {
    for (auto& e : model_.entities) scope.push_back(e.id);
  } else {
    scope = picked_;
  }
  int t = type_index(r.object_type);
  std::string prop = trim(r.property);
  std::vector<int> hits, misses;
  for (int id : scope) {
    const Entity* e = model_.find_entity(id);
    // Objects of another type are left out of both lists. Excluding therefore yields objects of
    // the chosen type that fail the property test, not the rest of the drawing.
    if (!e || !type_matches(t, *e)) continue;
    bool m = true;
    if (prop == "色") {
      std::string c = e->color == "BYLAYER" ? "ByLayer" : e->color == "BYBLOCK" ? "ByBlock" : e->color;
      std::string v = trim(r.value);
      int n = parse_color(v);
      // A value that parse_color understands is compared as its number in text form. A result of 0
      // means it is no colour number, so the value itself is compared, as with ByLayer.
      m = n ? compare_text(r.op, c, std::to_string(n)) : compare_text(r.op, c, v);
    } else if (prop == "画層") {
      m = compare_text(r.op, e->layer, trim(r.value));
    } else if (prop == "線種") {
      m = compare_text(r.op, e->linetype, trim(r.value));
    } else if (prop == "線の太さ") {
      // The dialog value is in millimetres and the entity holds hundredths, so 0.25 is compared as
      // 25.
      m = compare(r.op, e->lineweight, std::atof(r.value.c_str()) * 100);
    } else if (prop == "文字列") {
      m = e->type == EntityType::text && compare_text(r.op, e->text, r.value);
    }
    (m ? hits : misses).push_back(id);
  }
  std::vector<int> result = r.exclude ? misses : hits;
  // Earlier picks go behind the new result, and the search keeps an id from being listed twice.
  if (r.append)
    for (int id : picked_)
      if (std::find(result.begin(), result.end(), id) == result.end()) result.push_back(id);
  picked_ = result;
  // An empty result clears the picks but leaves the previous selection usable.
  if (!result.empty()) previous_ = result;
  print(std::to_string(result.size()) + " 個を選択しました。");
}

int Engine::find_replace_all(const std::string& find, const std::string& replace) {
  // An empty search string is found at every position, so the loop below would never end.
  if (find.empty()) return 0;
  int count = 0;
  for (auto& e : model_.entities) {
    if (e.type != EntityType::text) continue;
    size_t p = 0;
    while ((p = e.text.find(find, p)) != std::string::npos) {
      e.text.replace(p, find.size(), replace);
      // The search goes on behind the inserted text. Replacing "a" with "aa" would otherwise find
      // its own output again without end.
      p += replace.size();
      ++count;
    }
  }
  ++change_serial_;
  return count;
}

void Engine::cmd_find() {
  run_dialog(DialogKind::find);
}

void Engine::cmd_filter() {
  const DialogResult r = run_dialog(DialogKind::filter);
  if (!r.ok) return;
  std::vector<int> hits;
  for (auto& e : model_.entities) {
    if (!selectable(e, false)) continue;
    // The value stays true when there is no usable filter line, so an empty list selects every
    // selectable entity.
    bool all = true;
    for (auto& line : r.filters) {
      auto f = split(line, '|');
      // A line needs seven fields: the type, then an operator and a value for each of x, y and z.
      // For example "|>=|5|*|0|*|0" accepts any type whose first point has x of at least 5.
      if (f.size() < 7) continue;
      bool m = f[0].empty() || type_matches(type_index(f[0]), e);
      const Point p = e.points.empty() ? Point{} : e.points.front();
      const double coord[3] = {p.x, p.y, p.z};
      // For axis 0, 1 and 2 the operator is in field 1, 3 and 5, with its value right behind it.
      // The first axis that fails ends the loop, and an empty operator puts no condition on its
      // axis.
      for (int axis = 0; axis < 3 && m; ++axis) {
        const std::string& op = f[1 + axis * 2];
        const std::string& value = f[2 + axis * 2];
        double v;
        if (!op.empty() && parse_real(value, v)) m = compare(op, coord[axis], v);
      }
      // Lines of the list are alternatives.
      if (m) {
        all = true;
        break;
      }
      all = false;
    }
    if (all) hits.push_back(e.id);
  }
  picked_ = hits;
  if (!hits.empty()) previous_ = hits;
  print(std::to_string(hits.size()) + " 個見つかりました。");
}

}  // namespace cadsim
