/*
 * Holds the lookups and defaults of the drawing and the text forms of its values. System variables
 * are kept as text under upper-case names, and the typed getters convert that text at each call,
 * so a changed variable takes effect at the next read. The current layer and style are found
 * through variables too, by name. The parsers report bad input by a reserved number, and the dump
 * writes the model out as lines of text.
 */
#include "model.h"

#include <cmath>
#include <cstdlib>

#include "text.h"

namespace cadsim {

// Names match without regard to case. The pointer leads into the vector, so adding or removing
// layers can make it invalid.
Layer* Model::find_layer(const std::string& name) {
  for (auto& l : layers)
    if (iequals(l.name, name)) return &l;
  return nullptr;
}

const Layer* Model::find_layer(const std::string& name) const {
  for (auto& l : layers)
    if (iequals(l.name, name)) return &l;
  return nullptr;
}

TextStyle* Model::find_style(const std::string& name) {
  for (auto& s : styles)
    if (iequals(s.name, name)) return &s;
  return nullptr;
}

Entity* Model::find_entity(int id) {
  for (auto& e : entities)
    if (e.id == id) return &e;
  return nullptr;
}

SysVar* Model::var(const std::string& name) {
  auto it = vars.find(upper_ascii(name));
  return it == vars.end() ? nullptr : &it->second;
}

const SysVar* Model::var(const std::string& name) const {
  auto it = vars.find(upper_ascii(name));
  return it == vars.end() ? nullptr : &it->second;
}

std::string Model::get(const std::string& name) const {
  const SysVar* v = var(name);
  return v ? v->value : std::string();
}

double Model::get_real(const std::string& name) const {
  // A missing variable, or one whose text does not start with a number, gives 0, because strtod
  // finds nothing to convert.
  return std::strtod(get(name).c_str(), nullptr);
}

// Stores the text without looking at type, range or the read-only mark, and does nothing for an
// unknown name; such checks belong to the caller.
void Model::set_raw(const std::string& name, const std::string& value) {
  SysVar* v = var(name);
  if (v) v->value = value;
}

Layer& Model::current_layer() {
  Layer* l = find_layer(get("CLAYER"));
  // When CLAYER names no existing layer the first one stands in, so the list must hold at least
  // one layer.
  return l ? *l : layers.front();
}

TextStyle& Model::current_style() {
  TextStyle* s = find_style(get("TEXTSTYLE"));
  return s ? *s : styles.front();
}

int Model::luprec() const { return std::atoi(get("LUPREC").c_str()); }
int Model::auprec() const { return std::atoi(get("AUPREC").c_str()); }

Entity& Model::add(Entity e) {
  // An id set by the caller is overwritten. The counter is part of the model, so a restored copy
  // goes on numbering from its own next_id.
  e.id = next_id++;
  entities.push_back(std::move(e));
  return entities.back();
}

Model make_default_model() {
  Model m;
  m.layers.push_back(Layer{"0"});
  m.styles.push_back(TextStyle{});
  // The four helpers each build a whole SysVar and assign it, so a second call with the same name
  // replaces the first. Only this one sets a range; the others leave min and max equal, which
  // means no limit.
  auto iv = [&](const char* n, long v, long lo, long hi, bool ro = false) {
    SysVar s;
    s.type = VarType::integer;
    s.value = std::to_string(v);
    s.min = lo;
    s.max = hi;
    s.read_only = ro;
    m.vars[n] = s;
  };
  auto tv = [&](const char* n, const char* v, bool ro = false) {
    SysVar s;
    s.type = VarType::text;
    s.value = v;
    s.read_only = ro;
    m.vars[n] = s;
  };
  auto rv = [&](const char* n, double v, bool ro = false) {
    SysVar s;
    s.type = VarType::real;
    s.value = format_general(v);
    s.read_only = ro;
    m.vars[n] = s;
  };
  auto pv = [&](const char* n, const char* v, bool ro = false) {
    SysVar s;
    s.type = VarType::point;
    s.value = v;
    s.read_only = ro;
    m.vars[n] = s;
  };
  iv("LUPREC", 4, 0, 8);
  iv("AUPREC", 0, 0, 8);
  iv("LUNITS", 2, 1, 5);
  iv("AUNITS", 0, 0, 4);
  iv("FILEDIA", 1, 0, 1);
  iv("PROXYNOTICE", 1, 0, 1);
  iv("CMDECHO", 1, 0, 1);
  iv("PICKFIRST", 1, 0, 1);
  iv("OSMODE", 0, 0, 16383);
  iv("CELWEIGHT", -1, -3, 211);
  iv("DWGTITLED", 0, 0, 1, true);
  tv("CECOLOR", "BYLAYER");
  tv("CELTYPE", "ByLayer");
  // CLAYER and TEXTSTYLE must name the layer and style created above, or the lookups of the
  // current ones fall back on the first entry.
  tv("CLAYER", "0");
  tv("TEXTSTYLE", "Standard");
  tv("MODEMACRO", "");
  tv("ACADVER", "16.0s", true);
  tv("DWGNAME", "Drawing1.dwg", true);
  tv("DWGPREFIX", "", true);
  rv("TEXTSIZE", 2.5);
  rv("VIEWSIZE", 297, true);
  pv("VIEWCTR", "210,148.5,0", true);
  pv("LASTPOINT", "0,0,0");
  return m;
}

namespace {
struct NamedColor {
  int number;
  const char* english;
  const char* japanese;
};
const NamedColor kColors[] = {{1, "RED", "レッド"},   {2, "YELLOW", "イエロー"}, {3, "GREEN", "グリーン"},
                              {4, "CYAN", "シアン"},  {5, "BLUE", "ブルー"},     {6, "MAGENTA", "マゼンタ"},
                              {7, "WHITE", "ホワイト"}};
const int kLineweights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
}  // namespace

int parse_color(const std::string& s) {
  std::string t = upper_ascii(trim(s));
  long n;
  // A number outside 1 to 255 gives the same 0 as an unknown name, so "256" is refused like any
  // other word that is no colour.
  if (parse_int(t, n)) return (n >= 1 && n <= 255) ? static_cast<int>(n) : 0;
  for (auto& c : kColors)
    if (t == c.english || t == c.japanese) return c.number;
  return 0;
}

std::string color_name(int c) {
  for (auto& k : kColors)
    if (k.number == c) return std::to_string(c) + " (" + k.japanese + ")";
  return std::to_string(c);
}

int parse_lineweight_mm(const std::string& s) {
  std::string t = upper_ascii(trim(s));
  if (t == "DEFAULT" || t == "既定" || t == "_DEFAULT") return -3;
  if (ends_with(t, "MM")) t = t.substr(0, t.size() - 2);
  double mm;
  if (!parse_real(t, mm)) return -100;
  int h = static_cast<int>(std::lround(mm * 100));
  // The value must be a whole number of hundredths, give or take rounding noise, and also be in
  // the table: "0.25" gives 25, "0.255" fails because 25.5 is not whole, and "0.26" fails because
  // 26 is not listed.
  if (std::fabs(mm * 100 - h) > 1e-6 || !valid_lineweight(h)) return -100;
  return h;
}

bool valid_lineweight(int h) {
  for (int w : kLineweights)
    if (w == h) return true;
  return false;
}

std::string entity_type_name(EntityType t) {
  switch (t) {
    case EntityType::line: return "LINE";
    case EntityType::circle: return "CIRCLE";
    case EntityType::text: return "TEXT";
    case EntityType::polyline: return "LWPOLYLINE";
  }
  return "?";
}

static std::string pt(const Point& p) {
  return format_general(p.x) + "," + format_general(p.y) + "," + format_general(p.z);
}

std::string dump_model(const Model& m) {
  std::string r;
  // Free text is escaped here and for text entities, so that a line end inside a value does not
  // break the rule of one line per fact.
  for (auto& [name, v] : m.vars) r += "var " + name + "=" + escape_text(v.value) + (v.read_only ? " ro" : "") + "\n";
  for (auto& l : m.layers) {
    r += "layer " + l.name + " color=" + std::to_string(l.color) + " ltype=" + l.linetype +
         " lw=" + std::to_string(l.lineweight) + " plot=" + (l.plot ? "1" : "0") + " on=" + (l.on ? "1" : "0") +
         " frozen=" + (l.frozen ? "1" : "0") + " locked=" + (l.locked ? "1" : "0") + "\n";
  }
  for (auto& s : m.styles)
    r += "style " + s.name + " font=" + s.font + " height=" + format_general(s.height) + "\n";
  for (auto& st : m.layer_states) r += "layerstate " + st.name + " layers=" + std::to_string(st.layers.size()) + "\n";
  for (auto& e : m.entities) {
    r += "entity " + std::to_string(e.id) + " " + entity_type_name(e.type) + " layer=" + e.layer + " color=" + e.color +
         " ltype=" + e.linetype + " lw=" + std::to_string(e.lineweight);
    switch (e.type) {
      // The fixed indexes rely on the point counts of each type: two for a line, at least one for
      // a circle or a text.
      case EntityType::line: r += " from=" + pt(e.points[0]) + " to=" + pt(e.points[1]); break;
      case EntityType::circle: r += " center=" + pt(e.points[0]) + " radius=" + format_general(e.radius); break;
      case EntityType::text:
        r += " at=" + pt(e.points[0]) + " height=" + format_general(e.height) + " rotation=" +
             format_general(e.rotation) + " justify=" + e.justify + " style=" + e.style + " text=" + escape_text(e.text);
        break;
      case EntityType::polyline: {
        r += std::string(" closed=") + (e.closed ? "1" : "0") + " points=";
        for (size_t i = 0; i < e.points.size(); ++i) r += (i ? ";" : "") + pt(e.points[i]);
        break;
      }
    }
    r += "\n";
  }
  return r;
}

}  // namespace cadsim
