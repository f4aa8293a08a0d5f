// System variables, environment, inquiries, drawing and editing commands.
#include <algorithm>
#include <cmath>

#include "engine.h"
#include "text.h"

namespace cadsim {

namespace {
constexpr double kPi = 3.14159265358979323846;

// These spellings are what gets stored and shown; canonical_linetype compares them without regard
// to case.
const char* const kLinetypes[] = {"Continuous", "DASHED", "HIDDEN", "CENTER", "PHANTOM",
                                  "DOT",        "DASHDOT", "BORDER", "DIVIDE"};

// Removes every double quote, including those inside the text, not just an enclosing pair.
std::string strip_quotes(const std::string& s) { return replace_all(trim(s), "\"", ""); }

// Normalises an option for comparison: " _be " becomes "BE". All leading underscores go, so "__BE"
// gives the same result.
std::string upper_key(const std::string& s) {
  std::string t = upper_ascii(trim(s));
  while (!t.empty() && t[0] == '_') t.erase(0, 1);
  return t;
}
}  // namespace

// Canonical linetype name, or "" when the linetype is unknown.
std::string canonical_linetype(const std::string& name) {
  // Both sides are compared in upper case but the table's spelling is returned, so " continuous "
  // gives "Continuous". Callers treat the empty result as a refusal and must not store it.
  std::string u = upper_ascii(trim(name));
  if (u == "BYLAYER") return "ByLayer";
  if (u == "BYBLOCK") return "ByBlock";
  for (const char* l : kLinetypes)
    if (upper_ascii(l) == u) return l;
  return "";
}

// ---------------------------------------------------------------- system variables

std::string Engine::var_display(const std::string& name) const {
  // Values are kept as strings whatever their type; this turns them into the form shown in prompts
  // and lists. An unknown name gives an empty string.
  const SysVar* v = model_.var(name);
  if (!v) return "";
  switch (v->type) {
    case VarType::integer: return v->value;
    case VarType::real: return fmt_len(std::strtod(v->value.c_str(), nullptr));
    case VarType::text: return "\"" + v->value + "\"";
    case VarType::point: {
      std::vector<std::string> parts;
      // Each coordinate is formatted separately, so the display follows the same length format as
      // single reals while the stored value keeps its own digits.
      for (auto& c : split(v->value, ',')) parts.push_back(fmt_len(std::strtod(c.c_str(), nullptr)));
      return join(parts, ",");
    }
  }
  return v->value;
}

// Checks a value against the variable's type and its special rules, then stores it in normalised
// form. On failure it fills error, returns false and leaves the old value in place, because
// v->value is assigned only after the checks. It does not look at read_only; setvar_value_prompt
// tests that before calling.
bool Engine::set_var_checked(const std::string& name_in, const std::string& value, std::string& error) {
  std::string name = upper_ascii(name_in);
  SysVar* v = model_.var(name);
  if (!v) {
    error = "変数名が不明です。";
    return false;
  }
  switch (v->type) {
    case VarType::integer: {
      long n;
      if (!parse_int(value, n)) {
        error = "整数を入力してください。";
        return false;
      }
      // CELWEIGHT accepts the negative codes -1, -2 and -3 besides the valid weights, a set with
      // gaps that a minimum and maximum cannot express. It therefore bypasses the range test
      // below.
      if (name == "CELWEIGHT") {
        if (!(n == -1 || n == -2 || n == -3 || valid_lineweight(static_cast<int>(n)))) {
          error = "線の太さが無効です。";
          return false;
        }
      } else if (v->min < v->max && (n < v->min || n > v->max)) {
        error = "値は " + std::to_string(v->min) + " から " + std::to_string(v->max) + " の間で指定してください。";
        return false;
      }
      // Storing the parsed number drops the user's own spelling, such as leading zeros or
      // surrounding signs that do not change the value.
      v->value = std::to_string(n);
      return true;
    }
    case VarType::real: {
      double d;
      if (!parse_real(value, d) || (name == "TEXTSIZE" && d <= 0)) {
        error = "実数値を入力してください。";
        return false;
      }
      v->value = format_general(d);
      return true;
    }
    case VarType::point: {
      auto parts = split(trim(value), ',');
      // c starts at 0 so that a two-part point gets a Z: "1,2" is stored as 1,2,0. One part, or
      // more than three, is refused.
      double a, b, c = 0;
      if (parts.size() < 2 || parts.size() > 3 || !parse_real(parts[0], a) || !parse_real(parts[1], b) ||
          (parts.size() == 3 && !parse_real(parts[2], c))) {
        error = "点を指定してください。";
        return false;
      }
      v->value = format_general(a) + "," + format_general(b) + "," + format_general(c);
      return true;
    }
    case VarType::text: break;
  }
  // Text variables alone get past the switch. A single "." stands for the empty string, since an
  // empty answer at the prompt already means "keep the value".
  std::string t = value == "." ? std::string() : value;
  if (name == "CECOLOR") {
    std::string u = upper_ascii(trim(t));
    // The two symbolic colours are stored in upper case and any other colour as its number. A zero
    // from parse_color means that the text was not a colour.
    if (u == "BYLAYER" || u == "BYBLOCK") t = u;
    else if (int c = parse_color(t)) t = std::to_string(c);
    else {
      error = "色が無効です。";
      return false;
    }
  } else if (name == "CELTYPE") {
    std::string c = canonical_linetype(t);
    if (c.empty()) {
      error = "線種 " + trim(t) + " は見つかりません。";
      return false;
    }
    t = c;
  } else if (name == "CLAYER") {
    // The lookup result supplies the stored name, so CLAYER carries the layer's own spelling and
    // not the one typed. A frozen layer is refused even though it exists.
    Layer* l = model_.find_layer(trim(t));
    if (!l) {
      error = "画層 \"" + trim(t) + "\" が見つかりません。";
      return false;
    }
    if (l->frozen) {
      error = "フリーズされた画層は現在層にできません。";
      return false;
    }
    t = l->name;
  } else if (name == "TEXTSTYLE") {
    TextStyle* s = model_.find_style(trim(t));
    if (!s) {
      error = "文字スタイル \"" + trim(t) + "\" が見つかりません。";
      return false;
    }
    t = s->name;
  }
  v->value = t;
  return true;
}

// Asks for a new value until set_var_checked accepts one or the user keeps the current value. Each
// refusal prints the reason and repeats the prompt.
void Engine::setvar_value_prompt(const std::string& name_in) {
  std::string name = upper_ascii(name_in);
  SysVar* v = model_.var(name);
  if (!v) {
    print("変数名が不明です。");
    return;
  }
  // Set before the read-only test, so a variable that was merely displayed also becomes the
  // default name of the next cmd_setvar.
  last_setvar_ = name;
  if (v->read_only) {
    print(name + " = " + var_display(name) + " (読み込み専用)");
    return;
  }
  bool text = v->type == VarType::text;
  for (;;) {
    std::string prompt = name + " の新しい値を入力" + std::string(text ? " または . (なし)" : "") + " <" +
                         var_display(name) + ">: ";
    std::string in = ask_text(prompt, InputKind::value, text);
    // For text variables blanks are a real value, so just a completely empty answer keeps the old
    // one. For the other types an answer of blanks counts as empty too.
    if ((text && in.empty()) || (!text && trim(in).empty())) return;
    std::string error;
    if (set_var_checked(name, in, error)) return;
    print(error);
  }
}

void Engine::cmd_setvar() {
  for (;;) {
    std::string name = trim(ask_text("変数名を入力 または [?] <" + last_setvar_ + ">: "));
    // Enter repeats the variable used last, which setvar_value_prompt records in last_setvar_.
    if (name.empty()) name = last_setvar_;
    if (name == "?") {
      std::string pattern = trim(ask_text("一覧表示する変数を入力 <*>: "));
      if (pattern.empty()) pattern = "*";
      for (auto& [n, v] : model_.vars)
        if (wild_match(pattern, n)) print(n + "  " + var_display(n) + (v.read_only ? "  (読み込み専用)" : ""));
      return;
    }
    setvar_value_prompt(name);
    return;
  }
}

void Engine::cmd_getenv() {
  std::string name = strip_quotes(ask_text("変数名を入力: ", InputKind::value, true));
  // Keys of env_ are in upper case, as cmd_setenv writes them, so the lookup ignores case. An
  // unknown name prints nothing.
  auto it = env_.find(upper_ascii(name));
  if (it != env_.end()) print(it->second);
}

void Engine::cmd_setenv() {
  std::string name = strip_quotes(ask_text("変数名を入力: ", InputKind::value, true));
  if (name.empty()) return;
  auto it = env_.find(upper_ascii(name));
  std::string old = it == env_.end() ? std::string() : it->second;
  std::string value = ask_text("\"" + name + "\" の値を入力 <" + old + ">: ", InputKind::value, true);
  std::string t = trim(value);
  // Strips one enclosing pair of quotes. That is how an empty value can be set: typing two quotes
  // stores an empty string, while plain Enter leaves the variable as it was.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  else if (t.empty()) return;
  env_[upper_ascii(name)] = t;
}

// ---------------------------------------------------------------- inquiries

void Engine::cmd_id() {
  Point p = ask_point_required("点を指定: ");
  print("X = " + fmt_len(p.x) + "     Y = " + fmt_len(p.y) + "     Z = " + fmt_len(p.z));
}

void Engine::cmd_dist() {
  Point a = ask_point_required("1 点目を指定: ");
  Point b = ask_point_required("2 点目を指定: ");
  double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  // atan2 gives -180 to 180 degrees, and negative angles are moved up a full turn. From 0,0 to
  // 0,-1 it yields -90, shown as 270. The angle from the XY plane below keeps its sign, so a
  // descending line reads negative.
  double axy = std::atan2(dy, dx) * 180 / kPi;
  if (axy < 0) axy += 360;
  double afrom = std::atan2(dz, std::hypot(dx, dy)) * 180 / kPi;
  print("長さ = " + fmt_len(len) + ",  XY平面の角度 = " + fmt_ang(axy) + ",  XY平面からの角度 = " + fmt_ang(afrom));
  print("デルタ X = " + fmt_len(dx) + ",  デルタ Y = " + fmt_len(dy) + ",  デルタ Z = " + fmt_len(dz));
}

static void polygon_measure(const std::vector<Point>& pts, bool closed, double& area, double& perimeter) {
  // Shoelace formula in XY; Z is ignored. The modulo joins the last point to the first, so the
  // area is that of the closed outline even for an open polyline, whereas the closing edge counts
  // in the perimeter just when closed is set. The corners 0,0 4,0 4,3 0,3 give area 12 and
  // perimeter 14 closed or 11 open.
  area = 0;
  perimeter = 0;
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const Point& a = pts[i];
    const Point& b = pts[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
    if (i + 1 < n || closed) perimeter += std::hypot(b.x - a.x, b.y - a.y);
  }
  // The signed sum depends on the drawing direction; fabs makes clockwise and counterclockwise
  // outlines equal.
  area = std::fabs(area) / 2;
}

void Engine::cmd_area() {
  // In plain mode one successful measurement ends the command. After A or S the loop goes on,
  // adding to or taking from total, until Enter at the corner prompt; the mode can be switched
  // between measurements.
  enum { plain, add, subtract } mode = plain;
  double total = 0;
  for (;;) {
    std::string prefix = mode == add ? "(加算モード) " : mode == subtract ? "(減算モード) " : "";
    std::string first = mode == plain
                            ? "最初のコーナーの点を指定 または [オブジェクト(O)/面積を加える(A)/面積を除く(S)] <オブジェクト(O)>: "
                            : prefix + "最初のコーナーの点を指定 または [オブジェクト(O)/面積を加える(A)/面積を除く(S)]: ";
    PointAnswer a = ask_point(first, {"O", "A", "S"}, true);
    double area = 0, perimeter = 0;
    if (a.kind == PointAnswer::k_none && mode != plain) return;
    if (a.kind == PointAnswer::k_keyword && a.keyword == "A") {
      mode = add;
      continue;
    }
    if (a.kind == PointAnswer::k_keyword && a.keyword == "S") {
      mode = subtract;
      continue;
    }
    // Enter in plain mode takes the default, object selection. In the other two modes Enter has
    // already returned above.
    if (a.kind == PointAnswer::k_none || a.keyword == "O") {
      std::vector<int> picked;
      for (;;) {
        // Whatever form the answer takes, it is reduced to entity ids in picked, and only the
        // first one is measured. Typed text is also tried as a point.
        Input in = ask(Prompt{loc(prefix + "オブジェクトを選択: "), InputKind::selection});
        if (in.type == Input::t_objects && !in.ids.empty()) picked = {in.ids.front()};
        else if (in.type == Input::t_point) picked = entities_at(in.point);
        else if (in.type == Input::t_count && !model_.entities.empty()) picked = {model_.entities.front().id};
        else if (in.type == Input::t_text && trim(in.text).empty()) {
          // Enter without an object ends plain mode. In add or subtract mode picked stays empty,
          // which leads back to the corner prompt with mode and total kept.
          if (mode == plain) return;
          break;
        } else if (in.type == Input::t_text) {
          Point p;
          if (parse_point(in.text, p)) picked = entities_at(p);
        }
        if (!picked.empty()) break;
        print("オブジェクトが見つかりません。");
      }
      if (picked.empty()) continue;
      const Entity* e = model_.find_entity(picked.front());
      if (e->type == EntityType::circle) {
        area = kPi * e->radius * e->radius;
        perimeter = 2 * kPi * e->radius;
        print("面積 = " + fmt_len(area) + "、円周 = " + fmt_len(perimeter));
      } else if (e->type == EntityType::polyline) {
        polygon_measure(e->points, e->closed, area, perimeter);
        print("面積 = " + fmt_len(area) + "、" + std::string(e->closed ? "周長" : "長さ") + " = " + fmt_len(perimeter));
      } else {
        print("選択したオブジェクトには面積がありません。");
        // Goes back to the corner prompt without touching total, so an unsuitable object does not
        // end the command in any mode.
        continue;
      }
    } else {
      std::vector<Point> pts{a.p};
      for (;;) {
        std::string next = pts.size() >= 2
                               ? prefix + "次の点を指定 または [円弧(A)/長さ(L)/元に戻す(U)/合計(T)] <合計>: "
                               : prefix + "次の点を指定 または [円弧(A)/長さ(L)/元に戻す(U)]: ";
        PointAnswer b = ask_point(next, {"A", "L", "U", "T"}, true);
        if (b.kind == PointAnswer::k_none || b.keyword == "T") break;
        if (b.keyword == "U") {
          // The first corner cannot be undone, so pts keeps at least one point.
          if (pts.size() > 1) pts.pop_back();
          continue;
        }
        if (b.kind == PointAnswer::k_point) pts.push_back(b.p);
      }
      // The outline is measured as closed, so the way back to the first corner counts: two points
      // 5 apart give area 0 and perimeter 10.
      polygon_measure(pts, true, area, perimeter);
      print("面積 = " + fmt_len(area) + "、周長 = " + fmt_len(perimeter));
    }
    if (mode == plain) return;
    // Adding an area of 12 and then subtracting one of 3 leaves a total of 9. A total below zero
    // is possible and is shown as it is.
    total += mode == add ? area : -area;
    print("総面積 = " + fmt_len(total));
  }
}

// ---------------------------------------------------------------- drawing

void Engine::cmd_line() {
  PointAnswer first = ask_point("1 点目を指定: ", {}, true);
  if (first.kind != PointAnswer::k_point) return;
  // pts holds one point more than made holds ids: each segment joins the last point to a new one.
  // Segments enter the model at once, so leaving with Enter keeps what has been drawn.
  std::vector<Point> pts{first.p};
  std::vector<int> made;
  for (;;) {
    std::string prompt = pts.size() >= 3 ? "次の点を指定 または [閉じる(C)/元に戻す(U)]: "
                                         : "次の点を指定 または [元に戻す(U)]: ";
    PointAnswer a = ask_point(prompt, {"C", "U"}, true);
    if (a.kind == PointAnswer::k_none) return;
    if (a.keyword == "U") {
      if (made.empty()) {
        print("これ以上元に戻せません。");
        continue;
      }
      // Undo takes the newest segment from all three places, made, pts and the model, so the next
      // segment starts where the removed one began.
      int id = made.back();
      made.pop_back();
      pts.pop_back();
      model_.entities.erase(std::remove_if(model_.entities.begin(), model_.entities.end(),
                                           [id](const Entity& e) { return e.id == id; }),
                            model_.entities.end());
      continue;
    }
    Point to = a.keyword == "C" ? pts.front() : a.p;
    Entity e = new_entity(EntityType::line);
    e.points = {pts.back(), to};
    // The id is read from the entity that add returns, because undo later finds the segment by
    // that id.
    made.push_back(model_.add(e).id);
    if (a.keyword == "C") return;
    pts.push_back(to);
  }
}

void Engine::cmd_circle() {
  PointAnswer c = ask_point("円の中心点を指定 または [3点(3P)/2点(2P)/接、接、半(T)]: ", {"3P", "2P", "T"});
  Entity e = new_entity(EntityType::circle);
  if (c.keyword == "2P") {
    Point a = ask_point_required("円の直径の 1 点目を指定: ");
    Point b = ask_point_required("円の直径の 2 点目を指定: ");
    // The centre is the midpoint of the diameter at the first point's Z. The ends 0,0 and 6,8 give
    // centre 3,4 and radius 5.
    e.points = {Point{(a.x + b.x) / 2, (a.y + b.y) / 2, a.z}};
    e.radius = std::hypot(b.x - a.x, b.y - a.y) / 2;
  } else if (c.keyword == "3P") {
    Point a = ask_point_required("円周上の 1 点目を指定: ");
    Point b = ask_point_required("円周上の 2 点目を指定: ");
    Point d = ask_point_required("円周上の 3 点目を指定: ");
    // Determinant of the circumcentre equations, zero when the three points lie on one line or
    // coincide. The tolerance catches near-zero values before they are used as a divisor. For 0,0
    // 4,0 0,4 it is 32 and the centre comes out at 2,2.
    double den = 2 * (a.x * (b.y - d.y) + b.x * (d.y - a.y) + d.x * (a.y - b.y));
    if (std::fabs(den) < 1e-12) {
      print("円を作成できません。");
      return;
    }
    double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, d2 = d.x * d.x + d.y * d.y;
    Point ctr{(a2 * (b.y - d.y) + b2 * (d.y - a.y) + d2 * (a.y - b.y)) / den,
              (a2 * (d.x - b.x) + b2 * (a.x - d.x) + d2 * (b.x - a.x)) / den, a.z};
    e.points = {ctr};
    e.radius = std::hypot(a.x - ctr.x, a.y - ctr.y);
  } else if (c.keyword == "T") {
    print("接、接、半径による作図はできません。");
    return;
  } else {
    e.points = {c.p};
    DistAnswer r = ask_distance("円の半径を指定 または [直径(D)] <" + fmt_len(last_radius_) + ">: ", c.p, {"D"}, true);
    // Enter at the radius prompt, or at the diameter prompt after D, keeps the last radius; the
    // diameter prompt shows twice that value as its default. A typed diameter is halved.
    double radius = last_radius_;
    if (r.kind == DistAnswer::k_keyword) {
      DistAnswer d = ask_distance("円の直径を指定 <" + fmt_len(last_radius_ * 2) + ">: ", c.p, {}, true);
      if (d.kind == DistAnswer::k_value) radius = d.value / 2;
    } else if (r.kind == DistAnswer::k_value) {
      radius = r.value;
    }
    // Refused before anything is stored, so last_radius_ and the model stay unchanged.
    if (radius <= 0) {
      print("値は正で 0 以外でなければなりません。");
      return;
    }
    e.radius = radius;
  }
  // Circles made by two or three points also set the default radius of the next circle.
  last_radius_ = e.radius;
  model_.add(e);
}

void Engine::cmd_rectangle() {
  PointAnswer a;
  for (;;) {
    a = ask_point("一方のコーナーを指定 または [面取り(C)/高度(E)/フィレット(F)/厚さ(T)/幅(W)]: ",
                  {"C", "E", "F", "T", "W"});
    if (a.kind == PointAnswer::k_point) break;
    ask_distance("値を指定 <0.0000>: ", std::nullopt, {}, true);
  }
  Point b;
  for (;;) {
    PointAnswer o = ask_point("もう一方のコーナーを指定 または [面積(A)/寸法(D)/回転(R)]: ", {"A", "D", "R"});
    if (o.kind == PointAnswer::k_point) {
      b = o.p;
      break;
    }
    if (o.keyword == "D") {
      DistAnswer l = ask_distance("長方形の長さを指定 <10.0000>: ", std::nullopt, {}, true);
      DistAnswer w = ask_distance("長方形の幅を指定 <10.0000>: ", std::nullopt, {}, true);
      // A missing length or width counts as 10: from corner 5,5 a length of 20 and Enter for the
      // width put the opposite corner at 25,15.
      b = Point{a.p.x + (l.kind == DistAnswer::k_value ? l.value : 10), a.p.y + (w.kind == DistAnswer::k_value ? w.value : 10),
                a.p.z};
      // This corner was computed, not returned by a point prompt, so it is recorded as the last
      // point here.
      set_last_point(b);
      break;
    }
  }
  Entity e = new_entity(EntityType::polyline);
  e.closed = true;
  // Corners run around the outline, not across it, and all take the first corner's Z, so the
  // rectangle is flat. closed supplies the fourth side without repeating the first point.
  e.points = {a.p, Point{b.x, a.p.y, a.p.z}, Point{b.x, b.y, a.p.z}, Point{a.p.x, b.y, a.p.z}};
  model_.add(e);
}

void Engine::cmd_text() { text_command(false); }
void Engine::cmd_text_dash() { text_command(true); }

void Engine::text_command(bool single_line) {
  // The second string completes the insertion point prompt. It is empty for A and F, which ask for
  // two baseline ends, and for L, which returns to the start point prompt.
  static const std::vector<std::pair<std::string, std::string>> kJustify = {
      {"C", "中心"},     {"M", "中央"},     {"R", "基準線の右端"}, {"TL", "左上"},   {"TC", "上中心"},
      {"TR", "右上"},    {"ML", "左中央"},  {"MC", "中央"},       {"MR", "右中央"}, {"BL", "左下"},
      {"BC", "下中心"},  {"BR", "右下"},    {"A", ""},           {"F", ""},       {"L", ""}};
  std::vector<std::string> keywords{"J", "S"};
  for (auto& j : kJustify) keywords.push_back(j.first);
  TextStyle* style = &model_.current_style();
  // A style height above 0 is fixed and takes precedence over TEXTSIZE. With 0 the height is
  // decided further down.
  double shown = style->height > 0 ? style->height : model_.get_real("TEXTSIZE");
  print("現在の文字スタイル: \"" + style->name + "\"  文字の高さ: " + fmt_len(shown));
  std::string justify = "L";
  Point at, second;
  bool have_second = false;
  for (;;) {
    PointAnswer a = ask_point("文字列の始点を指定 または [位置合わせオプション(J)/文字スタイル(S)]: ", keywords, true);
    if (a.kind == PointAnswer::k_none) continue;
    if (a.kind == PointAnswer::k_point) {
      at = a.p;
      break;
    }
    if (a.keyword == "S") {
      std::string name = trim(ask_text("文字スタイル名を入力 または [?] <" + style->name + ">: "));
      if (!name.empty()) {
        if (TextStyle* s = model_.find_style(name)) {
          // The choice becomes the current style at once, and style is moved along with it so that
          // the later height and style name come from the same entry.
          model_.set_raw("TEXTSTYLE", s->name);
          style = s;
        } else {
          print("文字スタイル \"" + name + "\" が見つかりません。");
        }
      }
      continue;
    }
    // A justification such as TL can be typed directly at the first prompt. J merely leads to a
    // second prompt that repeats until a keyword from the table is matched.
    std::string kw = a.keyword;
    if (kw == "J") {
      std::vector<std::string> jk;
      for (auto& j : kJustify) jk.push_back(j.first);
      for (;;) {
        kw = match_keyword(ask_text("オプションを入力 [位置合わせ(A)/フィット(F)/中心(C)/中央(M)/右寄せ(R)/左上(TL)/上中心(TC)/"
                                    "右上(TR)/左中央(ML)/中央(MC)/右中央(MR)/左下(BL)/下中心(BC)/右下(BR)]: ",
                                    InputKind::keyword),
                           jk);
        if (!kw.empty()) break;
      }
    }
    justify = kw;
    // Left justification uses the ordinary start point, so the first prompt is shown again.
    if (kw == "L") continue;
    if (kw == "A" || kw == "F") {
      at = ask_point_required("文字列の基準線の最初の端点を指定: ");
      second = ask_point_required("文字列の基準線の 2 番目の端点を指定: ");
      have_second = true;
    } else {
      std::string where;
      for (auto& j : kJustify)
        if (j.first == kw) where = j.second;
      at = ask_point_required("文字列の" + where + "点を指定: ");
    }
    break;
  }
  double height = style->height;
  if (height <= 0) {
    // Aligned text takes TEXTSIZE without asking. In the other cases the answer is written back to
    // TEXTSIZE and is the default next time; zero or a negative height falls back to the present
    // value.
    if (justify == "A") {
      height = model_.get_real("TEXTSIZE");
    } else {
      DistAnswer h = ask_distance("高さを指定 <" + fmt_len(model_.get_real("TEXTSIZE")) + ">: ", at, {}, true);
      height = h.kind == DistAnswer::k_value && h.value > 0 ? h.value : model_.get_real("TEXTSIZE");
      model_.set_raw("TEXTSIZE", format_general(height));
    }
  }
  double angle = last_text_angle_;
  // With two baseline ends the direction is already known, so no angle is asked and
  // last_text_angle_ keeps its value for later texts.
  if (have_second) {
    angle = std::atan2(second.y - at.y, second.x - at.x) * 180 / kPi;
  } else {
    for (;;) {
      Input in = ask(Prompt{loc("文字列の角度を指定 <" + fmt_ang(last_text_angle_) + ">: "), InputKind::distance});
      if (in.type == Input::t_point) {
        angle = std::atan2(in.point.y - at.y, in.point.x - at.x) * 180 / kPi;
        break;
      }
      if (in.type != Input::t_text) continue;
      std::string t = trim(in.text);
      double d;
      Point p;
      if (t.empty()) break;
      // A plain number is tried first and taken as degrees. A point means the direction from the
      // insertion point to it, and Enter keeps the last angle.
      if (parse_real(t, d)) {
        angle = d;
        break;
      }
      if (parse_point(t, p)) {
        angle = std::atan2(p.y - at.y, p.x - at.x) * 180 / kPi;
        break;
      }
      print("角度を指定してください。");
    }
    last_text_angle_ = angle;
  }
  // Line spacing is 5/3 of the text height, so a height of 3 moves the next line by 5.
  double step = height * 5 / 3;
  for (;;) {
    std::string s = ask_text("文字列を入力: ", InputKind::text, true);
    if (s.empty()) return;
    Entity e = new_entity(EntityType::text);
    e.points = {at};
    if (have_second) e.points.push_back(second);
    e.text = s;
    e.height = height;
    e.rotation = angle;
    e.justify = justify;
    e.style = style->name;
    model_.add(e);
    if (single_line) return;
    // Moves one line down at right angles to the text. With a step of 5, angle 0 lowers y by 5 and
    // angle 90 raises x by 5.
    at.x += step * std::sin(angle * kPi / 180);
    at.y -= step * std::cos(angle * kPi / 180);
    // The second baseline end belongs to the first string; it would no longer match the moved
    // start point.
    have_second = false;
  }
}

void Engine::cmd_style() {
  std::string current = model_.current_style().name;
  std::string name;
  for (;;) {
    name = trim(ask_text("文字スタイル名を入力 または [?] <" + current + ">: "));
    if (name.empty()) name = current;
    if (name != "?") break;
    for (auto& s : model_.styles) print("スタイル名: \"" + s.name + "\"  フォント: " + s.font + "  高さ: " + fmt_len(s.height));
  }
  TextStyle* s = model_.find_style(name);
  // Answers are collected in a copy and reach the model after the last question. A new name starts
  // from the defaults of TextStyle.
  TextStyle edited = s ? *s : TextStyle{};
  if (s) {
    print("既存の文字スタイルです。");
  } else {
    edited.name = name;
    print("新しい文字スタイルです。");
  }
  std::string font = trim(ask_text("フォント ファイル名を指定 または [ビッグフォント(B)] <" + edited.font + ">: ",
                                   InputKind::value, true));
  if (!font.empty()) edited.font = replace_all(font, "\"", "");
  DistAnswer h = ask_distance("文字の高さを指定 <" + fmt_len(edited.height) + ">: ", std::nullopt, {}, true);
  // A height of 0 is allowed and means that the style fixes no height, so text_command asks for
  // one.
  if (h.kind == DistAnswer::k_value && h.value >= 0) edited.height = h.value;
  for (;;) {
    std::string w = trim(ask_text("幅係数を指定 <" + fmt_len(edited.width_factor) + ">: "));
    double d;
    if (w.empty()) break;
    if (parse_real(w, d) && d > 0) {
      edited.width_factor = d;
      break;
    }
    print("値は正で 0 以外でなければなりません。");
  }
  for (;;) {
    std::string o = trim(ask_text("傾斜角度を指定 <" + fmt_ang(edited.oblique) + ">: "));
    double d;
    if (o.empty()) break;
    if (parse_real(o, d) && std::fabs(d) <= 85) {
      edited.oblique = d;
      break;
    }
    print("値は -85 から 85 の間で指定してください。");
  }
  ask_yes_no("文字列を逆方向に表示しますか? [はい(Y)/いいえ(N)] <N>: ");
  ask_yes_no("文字列を上下反転しますか? [はい(Y)/いいえ(N)] <N>: ");
  ask_yes_no("文字列を縦書きにしますか? [はい(Y)/いいえ(N)] <N>: ");
  // s still points at the stored style because nothing in this command adds or removes styles
  // before this point.
  if (s) *s = edited;
  else model_.styles.push_back(edited);
  model_.set_raw("TEXTSTYLE", edited.name);
  print("\"" + edited.name + "\" は現在の文字スタイルです。");
}

// ---------------------------------------------------------------- editing and selection

static std::vector<int> take_picked(Engine& e, std::vector<int>& picked, bool exclude_locked) {
  // Turns the objects picked beforehand into a selection. Ids whose entity no longer exists are
  // dropped, and so are those on locked layers if exclude_locked is set. The order of picking is
  // kept.
  std::vector<int> r;
  for (int id : picked) {
    const Entity* ent = e.model().find_entity(id);
    if (!ent) continue;
    const Layer* l = e.model().find_layer(ent->layer);
    if (exclude_locked && l && l->locked) continue;
    r.push_back(id);
  }
  // The picks are used up, so the next command does not act on them again.
  picked.clear();
  return r;
}

void Engine::cmd_erase() {
  std::vector<int> sel = picked_.empty() ? ask_selection(true) : take_picked(*this, picked_, true);
  // An empty result leaves the previous selection as it was. The ids are recorded before the
  // entities are erased, so they may refer to objects that no longer exist.
  if (!sel.empty()) previous_ = sel;
  auto& ents = model_.entities;
  ents.erase(std::remove_if(ents.begin(), ents.end(),
                            [&](const Entity& e) { return std::find(sel.begin(), sel.end(), e.id) != sel.end(); }),
             ents.end());
}

void Engine::cmd_select() {
  // Objects picked beforehand count here if PICKFIRST is 1. Locked layers are not filtered out,
  // since selecting changes nothing.
  if (!picked_.empty() && model_.get("PICKFIRST") == "1") {
    std::vector<int> sel = take_picked(*this, picked_, false);
    print("認識された数: " + std::to_string(sel.size()));
    if (!sel.empty()) previous_ = sel;
    return;
  }
  ask_selection(false);
}

void Engine::cmd_change() {
  std::vector<int> sel = picked_.empty() ? ask_selection(true) : take_picked(*this, picked_, true);
  if (sel.empty()) return;
  previous_ = sel;
  for (;;) {
    PointAnswer a = ask_point("変更点を指定 または [プロパティ(P)]: ", {"P"}, true);
    if (a.kind == PointAnswer::k_none) return;
    if (a.kind == PointAnswer::k_point) {
      for (int id : sel) {
        Entity* e = model_.find_entity(id);
        if (!e) continue;
        if (e->type == EntityType::line) {
          Point& near = std::hypot(e->points[0].x - a.p.x, e->points[0].y - a.p.y) <
                                std::hypot(e->points[1].x - a.p.x, e->points[1].y - a.p.y)
                            ? e->points[0]
                            : e->points[1];
          near = a.p;
        } else if (e->type == EntityType::circle) {
          // The centre stays and the circle is resized to pass through the point.
          e->radius = std::hypot(a.p.x - e->points[0].x, a.p.y - e->points[0].y);
        } else if (e->type == EntityType::text) {
          e->points[0] = a.p;
        }
      }
      return;
    }
    // Several properties can be changed in turn; an answer that matches no keyword, Enter
    // included, ends the command.
    for (;;) {
      std::string kw = match_keyword(
          ask_text("変更するプロパティを入力 [色(C)/高度(E)/画層(LA)/線種(LT)/線種尺度(S)/線の太さ(LW)/厚さ(T)]: ",
                   InputKind::keyword),
          {"C", "E", "LA", "LT", "S", "LW", "T"});
      if (kw.empty()) return;
      std::string first_value;
      // The default shown is the value of the first selected object. Enter at a value prompt skips
      // the property and does not spread that value to the other objects.
      if (Entity* e = model_.find_entity(sel.front())) {
        if (kw == "C") first_value = e->color;
        if (kw == "LA") first_value = e->layer;
        if (kw == "LT") first_value = e->linetype;
        if (kw == "LW") first_value = std::to_string(e->lineweight);
      }
      if (kw == "C") {
        std::string v = upper_ascii(trim(ask_text("新しい色を入力 [トゥルーカラー(T)/カラーブック(CO)] <" + first_value + ">: ")));
        if (v.empty()) continue;
        // Colours are held as text, either BYLAYER, BYBLOCK or a number. An empty c marks a
        // refusal, because parse_color returns 0 for what it cannot read.
        std::string c = (v == "BYLAYER" || v == "BYBLOCK") ? v : (parse_color(v) ? std::to_string(parse_color(v)) : "");
        if (c.empty()) {
          print("色が無効です。");
          continue;
        }
        for (int id : sel) model_.find_entity(id)->color = c;
      } else if (kw == "LA") {
        std::string v = trim(ask_text("新しい画層名を入力 <" + first_value + ">: "));
        if (v.empty()) continue;
        Layer* l = model_.find_layer(v);
        if (!l) {
          print("画層 \"" + v + "\" が見つかりません。");
          continue;
        }
        for (int id : sel) model_.find_entity(id)->layer = l->name;
      } else if (kw == "LT") {
        std::string v = trim(ask_text("新しい線種名を入力 <" + first_value + ">: "));
        if (v.empty()) continue;
        std::string c = canonical_linetype(v);
        if (c.empty()) {
          print("線種 " + v + " が見つかりません。");
          continue;
        }
        for (int id : sel) model_.find_entity(id)->linetype = c;
      } else if (kw == "LW") {
        std::string v = upper_ascii(trim(ask_text("新しい線の太さを入力 <" + first_value + ">: ")));
        if (v.empty()) continue;
        // -1 and -2 stand for BYLAYER and BYBLOCK. -100 is the failure result of
        // parse_lineweight_mm and must not reach an entity.
        int w = v == "BYLAYER" ? -1 : v == "BYBLOCK" ? -2 : parse_lineweight_mm(v);
        if (w == -100) {
          print("線の太さが無効です。");
          continue;
        }
        for (int id : sel) model_.find_entity(id)->lineweight = w;
      } else {
        ask_text("新しい値を指定 <0.0000>: ");
      }
    }
  }
}

void Engine::cmd_copy() {
  std::vector<int> sel = picked_.empty() ? ask_selection(false) : take_picked(*this, picked_, false);
  if (sel.empty()) return;
  previous_ = sel;
  PointAnswer base = ask_point("基点を指定 または [変位(D)] <変位>: ", {"D"}, true);
  // Without a base point the base is 0,0,0, so the next point acts directly as the displacement:
  // 3,2 moves the copies by 3,2.
  Point b = base.kind == PointAnswer::k_point ? base.p : Point{};
  bool first = true;
  for (;;) {
    PointAnswer to = ask_point(first ? "2 点目を指定 または <1 点目を変位として使用>: "
                                     : "2 点目を指定 または [終了(E)/元に戻す(U)] <終了>: ",
                               {"E", "U"}, true);
    if (to.kind != PointAnswer::k_point) {
      // Enter after a base point uses that point as the displacement. Doubling it makes the
      // subtraction below return it: base 3,2 gives 6,4, and 6,4 minus 3,2 is 3,2.
      if (first && base.kind == PointAnswer::k_point) to.p = Point{b.x * 2, b.y * 2, b.z * 2};
      else return;
    }
    double dx = to.p.x - b.x, dy = to.p.y - b.y, dz = to.p.z - b.z;
    for (int id : sel) {
      Entity* e = model_.find_entity(id);
      if (!e) continue;
      // A copy by value, because add grows the entity list and could move the entry that e points
      // to. The loop runs over the selected ids, so new copies are not copied again.
      Entity c = *e;
      for (auto& p : c.points) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
      }
      model_.add(c);
    }
    // Only the displacement case gets here without a point, and it makes one set of copies. With
    // points the loop goes on, and each new set is placed relative to the same base.
    if (to.kind != PointAnswer::k_point) return;
    first = false;
  }
}

void Engine::cmd_graphscr() {}

void Engine::cmd_undo() {
  for (;;) {
    // undo_ is a stack with the newest step at the end. Each step stores a name and the whole
    // model as it was before, so going back means restoring one snapshot.
    std::string t = upper_key(ask_text(
        "元に戻す操作の数を入力 または [自動(A)/コントロール(C)/開始(BE)/終了(E)/マーク(M)/後退(B)] <1>: ",
        InputKind::keyword));
    if (t == "BE" || t == "BEGIN") {
      // One snapshot is taken when a group opens. A further BEGIN inside an open group changes
      // nothing, so groups do not nest.
      if (!undo_group_open_) {
        undo_.push_back(UndoStep{"GROUP", model_});
        undo_group_open_ = true;
      }
      return;
    }
    if (t == "E" || t == "END") {
      undo_group_open_ = false;
      return;
    }
    if (t == "A" || t == "AUTO" || t == "C" || t == "CONTROL") {
      ask_text("オプションを入力 [オン(ON)/オフ(OFF)] <オン>: ", InputKind::keyword);
      return;
    }
    if (t == "M" || t == "MARK") {
      undo_.push_back(UndoStep{"MARK", model_});
      return;
    }
    long n = 1;
    if (t == "B" || t == "BACK") {
      // Counts from the newest step down to and including the nearest MARK. With LINE, MARK,
      // CIRCLE, ERASE on the stack n becomes 3. If there is no mark, all steps are counted.
      n = 0;
      for (size_t i = undo_.size(); i > 0; --i) {
        ++n;
        if (undo_[i - 1].name == "MARK") break;
      }
    } else if (!t.empty() && !parse_int(t, n)) {
      print("整数を入力してください。");
      continue;
    }
    if (n <= 0) {
      print("値は正で 0 以外でなければなりません。");
      continue;
    }
    // The snapshot that opened the group may be among the steps removed below, so the group is
    // closed first.
    undo_group_open_ = false;
    if (undo_.empty()) {
      print("元に戻す操作はありません。");
      return;
    }
    // Asking for more steps than exist undoes all of them. The names are then gathered from the
    // newest step back.
    size_t k = std::min(static_cast<size_t>(n), undo_.size());
    std::vector<std::string> names;
    for (size_t i = 0; i < k; ++i) names.push_back(undo_[undo_.size() - 1 - i].name);
    // The oldest of the undone steps holds the wanted state, and it must be copied before resize
    // destroys it. With 5 steps and n = 2 the model comes from index 3 and 3 steps remain.
    model_ = undo_[undo_.size() - k].before;
    undo_.resize(undo_.size() - k);
    // Variables are part of the model and went back with it, so the read-only ones are brought up
    // to date again.
    refresh_read_only_vars();
    print(join(names, " "));
    return;
  }
}

}  // namespace cadsim
