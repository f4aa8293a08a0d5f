/*
 * Turns the drawing model into ASCII DXF text and reads such text back into layers, text styles
 * and entities. write_dxf sends every group through one Writer, section by section: header,
 * tables, blocks, entities and, except for R12, objects. read_dxf walks the flat list of group
 * pairs, in which a code 0 opens the next object, and gathers the pairs of an object before it
 * interprets them. Both directions share the same conventions for colour signs, flag bits and
 * alignment codes, so a change on one side needs its counterpart on the other.
 */
#include "dxf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "layer_state.h"
#include "text.h"

namespace cadsim {

// Keywords are compared after trimming and upper-casing, so " r2000 " gives AC1015. The empty
// result is not an error for write_dxf, which then falls back to AC1015.
std::string dxf_version_code(const std::string& keyword) {
  std::string k = upper_ascii(trim(keyword));
  if (k == "R12" || k == "12") return "AC1009";
  if (k == "R14" || k == "14") return "AC1014";
  if (k == "2000" || k == "R2000") return "AC1015";
  if (k == "2004" || k == "R2004") return "AC1018";
  if (k == "2007" || k == "R2007") return "AC1021";
  return "";
}

namespace {

// Collects the output in memory as code and value lines and hands out handles from one running
// counter, so a single Writer has to serve the whole file if handles are to stay unique.
class Writer {
 public:
  explicit Writer(int precision) : precision_(precision) {}
  void pair(int code, const std::string& value) {
    char buf[8];
    // The code is right-aligned to three characters, so 0 becomes two blanks and a 0; code and
    // value each end in CR LF.
    std::snprintf(buf, sizeof buf, "%3d", code);
    out_ += buf;
    out_ += "\r\n";
    out_ += value;
    out_ += "\r\n";
  }
  // Writes a real with its trailing zeros removed but at least one decimal kept, so that it still
  // reads as a real. With precision 6, 2.5 goes from "2.500000" to "2.5" and 3 goes from
  // "3.000000" through "3." to "3.0".
  void num(int code, double v) {
    std::string s = format_fixed(v, precision_);
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s += "0";
    } else {
      // At precision 0 there is no decimal point, and stripping zeros would turn 100 into 1, so
      // this branch just appends the decimal.
      s += ".0";
    }
    // A tiny negative value rounds to minus zero; the sign is dropped so that equal coordinates
    // give equal text.
    if (s == "-0.0") s = "0.0";
    pair(code, s);
  }
  void integer(int code, long v) { pair(code, std::to_string(v)); }
  // DXF spaces the coordinates of a point ten codes apart: base 11 writes x as 11, y as 21 and z
  // as 31.
  void point(int base, const Point& p) {
    num(base, p.x);
    num(base + 10, p.y);
    num(base + 20, p.z);
  }
  // Handles are upper-case hexadecimal and start at 20. Each call uses one up, so call it once per
  // object.
  std::string handle() {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", next_handle_++);
    return buf;
  }
  const std::string& text() const { return out_; }

 private:
  std::string out_;
  int precision_;
  int next_handle_ = 0x20;
};

// Horizontal part of a justification, as stored in group 72. Left-aligned forms such as "L", "TL"
// and unknown names give 0, the DXF default that write_dxf leaves out.
int halign(const std::string& j) {
  if (j == "C" || j == "TC" || j == "MC" || j == "BC") return 1;
  if (j == "R" || j == "TR" || j == "MR" || j == "BR") return 2;
  if (j == "A") return 3;
  if (j == "M") return 4;
  if (j == "F") return 5;
  return 0;
}

// Vertical part for group 73. The length test keeps the one-letter "M", which is a horizontal mode
// of its own, apart from "MC" and its relatives.
int valign(const std::string& j) {
  if (j.size() == 2 && j[0] == 'B') return 1;
  if (j.size() == 2 && j[0] == 'M') return 2;
  if (j.size() == 2 && j[0] == 'T') return 3;
  return 0;
}

// Inverse of halign and valign: h 2 with v 3 gives "TR". Modes 3 to 5 have no vertical variant, so
// they are settled first, and a pair outside the table falls back to "L" before it can index the
// array.
std::string justify_of(int h, int v) {
  static const char* const rows[4][3] = {{"L", "C", "R"}, {"BL", "BC", "BR"}, {"ML", "MC", "MR"}, {"TL", "TC", "TR"}};
  if (h == 3) return "A";
  if (h == 4) return "M";
  if (h == 5) return "F";
  if (v < 0 || v > 3 || h < 0 || h > 2) return "L";
  return rows[v][h];
}

}  // namespace

// Entities keep their order in the model, whatever the order of the ids in `only`; ids without an
// entity are ignored. Lines must have two points, circles and texts at least one, because these
// are read without a check.
std::string write_dxf(const Model& m, const std::vector<int>* only, const std::string& version_keyword, int precision) {
  std::string code = dxf_version_code(version_keyword);
  if (code.empty()) code = "AC1015";
  bool r12 = code == "AC1009";
  Writer w(precision);
  std::vector<const Entity*> ents;
  for (auto& e : m.entities)
    if (!only || std::find(only->begin(), only->end(), e.id) != only->end()) ents.push_back(&e);
  // The extents cover the stored points, widened by the radius for circles; text contributes its
  // points but not its width. Without entities both corners stay at 0,0.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (auto* e : ents)
    for (auto& p : e->points) {
      double r = e->type == EntityType::circle ? e->radius : 0;
      // The first point seeds the box. Starting from the zeros instead would pull the origin into
      // every drawing's extents.
      if (!any) {
        x0 = p.x - r, x1 = p.x + r, y0 = p.y - r, y1 = p.y + r;
        any = true;
      }
      x0 = std::min(x0, p.x - r), x1 = std::max(x1, p.x + r), y0 = std::min(y0, p.y - r), y1 = std::max(y1, p.y + r);
    }

  w.pair(0, "SECTION");
  w.pair(2, "HEADER");
  w.pair(9, "$ACADVER");
  w.pair(1, code);
  w.pair(9, "$INSBASE");
  w.point(10, Point{});
  w.pair(9, "$EXTMIN");
  w.point(10, Point{x0, y0, 0});
  w.pair(9, "$EXTMAX");
  w.point(10, Point{x1, y1, 0});
  w.pair(9, "$LUPREC");
  w.integer(70, m.luprec());
  w.pair(9, "$CLAYER");
  w.pair(8, m.get("CLAYER"));
  w.pair(9, "$TEXTSTYLE");
  w.pair(7, m.get("TEXTSTYLE"));
  w.pair(0, "ENDSEC");

  w.pair(0, "SECTION");
  w.pair(2, "TABLES");
  // The set removes duplicates and sorts the names. It is complete before the table is written
  // because the table header carries the count.
  std::set<std::string> ltypes{"Continuous"};
  for (auto& l : m.layers) ltypes.insert(l.linetype);
  // By-layer and by-block are references and not linetypes, so they get no table entry.
  for (auto* e : ents)
    if (e->linetype != "ByLayer" && e->linetype != "BYLAYER" && e->linetype != "ByBlock") ltypes.insert(e->linetype);
  w.pair(0, "TABLE");
  w.pair(2, "LTYPE");
  w.integer(70, static_cast<long>(ltypes.size()));
  for (auto& lt : ltypes) {
    w.pair(0, "LTYPE");
    // Handles and the code 100 subclass markers of table records are left out for R12.
    if (!r12) {
      w.pair(5, w.handle());
      w.pair(100, "AcDbSymbolTableRecord");
      w.pair(100, "AcDbLinetypeTableRecord");
    }
    w.pair(2, lt);
    w.integer(70, 0);
    w.pair(3, lt == "Continuous" ? "Solid line" : lt);
    w.integer(72, 65);
    w.integer(73, 0);
    w.num(40, 0);
  }
  w.pair(0, "ENDTAB");
  w.pair(0, "TABLE");
  w.pair(2, "LAYER");
  w.integer(70, static_cast<long>(m.layers.size()));
  for (auto& l : m.layers) {
    w.pair(0, "LAYER");
    if (!r12) {
      w.pair(5, w.handle());
      w.pair(100, "AcDbSymbolTableRecord");
      w.pair(100, "AcDbLayerTableRecord");
    }
    w.pair(2, l.name);
    // Bit 1 means frozen and bit 4 locked, so a layer that is both gets 5.
    w.integer(70, (l.frozen ? 1 : 0) | (l.locked ? 4 : 0));
    // A layer that is off is stored as a negative colour: colour 7 switched off becomes -7, and
    // read_dxf splits it again.
    w.integer(62, l.on ? l.color : -l.color);
    w.pair(6, l.linetype);
    if (!r12) {
      w.integer(290, l.plot ? 1 : 0);
      w.integer(370, l.lineweight);
    }
  }
  w.pair(0, "ENDTAB");
  w.pair(0, "TABLE");
  w.pair(2, "STYLE");
  w.integer(70, static_cast<long>(m.styles.size()));
  for (auto& s : m.styles) {
    w.pair(0, "STYLE");
    if (!r12) {
      w.pair(5, w.handle());
      w.pair(100, "AcDbSymbolTableRecord");
      w.pair(100, "AcDbTextStyleTableRecord");
    }
    w.pair(2, s.name);
    w.integer(70, 0);
    w.num(40, s.height);
    w.num(41, s.width_factor);
    w.num(50, s.oblique);
    w.integer(71, 0);
    w.num(42, 2.5);
    w.pair(3, s.font);
    w.pair(4, "");
  }
  w.pair(0, "ENDTAB");
  w.pair(0, "ENDSEC");

  w.pair(0, "SECTION");
  w.pair(2, "BLOCKS");
  w.pair(0, "ENDSEC");

  w.pair(0, "SECTION");
  w.pair(2, "ENTITIES");
  for (auto* e : ents) {
    // Writes the groups that entities have in common. It has to run first in each case because it
    // emits the code 0 that opens the entity. By-layer values are omitted, and read_dxf restores
    // them through its defaults.
    auto common = [&](const char* type, const char* subclass) {
      w.pair(0, type);
      w.pair(5, w.handle());
      if (!r12) w.pair(100, "AcDbEntity");
      w.pair(8, e->layer);
      if (!iequals(e->linetype, "BYLAYER")) w.pair(6, e->linetype);
      // Colour 0 stands for by-block; other values are taken as a colour number in text form.
      if (e->color == "BYBLOCK") w.integer(62, 0);
      else if (e->color != "BYLAYER") w.integer(62, std::atoi(e->color.c_str()));
      if (!r12 && e->lineweight != -1) w.integer(370, e->lineweight);
      if (!r12 && subclass) w.pair(100, subclass);
    };
    switch (e->type) {
      case EntityType::line:
        common("LINE", "AcDbLine");
        w.point(10, e->points[0]);
        w.point(11, e->points[1]);
        break;
      case EntityType::circle:
        common("CIRCLE", "AcDbCircle");
        w.point(10, e->points[0]);
        w.num(40, e->radius);
        break;
      case EntityType::text: {
        common("TEXT", "AcDbText");
        w.point(10, e->points[0]);
        w.num(40, e->height);
        w.pair(1, e->text);
        if (e->rotation != 0) w.num(50, e->rotation);
        w.pair(7, e->style);
        int h = halign(e->justify), v = valign(e->justify);
        if (h) w.integer(72, h);
        // An aligned text is positioned by its second point. When the entity has just one, that
        // point is written again so that group 11 is present.
        if (h || v) w.point(11, e->points.size() > 1 ? e->points[1] : e->points[0]);
        // TEXT has a second subclass marker, and the vertical alignment in group 73 belongs after
        // it.
        if (!r12) w.pair(100, "AcDbText");
        if (v) w.integer(73, v);
        break;
      }
      case EntityType::polyline:
        // R12 has no LWPOLYLINE, so the vertices become separate VERTEX objects closed by SEQEND.
        // Group 66 announces them, and the point in the header is a dummy, not a vertex.
        if (r12) {
          common("POLYLINE", nullptr);
          w.integer(66, 1);
          w.point(10, Point{});
          w.integer(70, e->closed ? 1 : 0);
          for (auto& p : e->points) {
            w.pair(0, "VERTEX");
            w.pair(5, w.handle());
            w.pair(8, e->layer);
            w.point(10, p);
          }
          w.pair(0, "SEQEND");
          w.pair(5, w.handle());
          w.pair(8, e->layer);
        } else {
          common("LWPOLYLINE", "AcDbPolyline");
          w.integer(90, static_cast<long>(e->points.size()));
          w.integer(70, e->closed ? 1 : 0);
          for (auto& p : e->points) {
            w.num(10, p.x);
            w.num(20, p.y);
          }
        }
        break;
    }
  }
  w.pair(0, "ENDSEC");
  if (!r12) {
    w.pair(0, "SECTION");
    w.pair(2, "OBJECTS");
    w.pair(0, "DICTIONARY");
    // The fixed handle C lies below the counter's start of 20, so it cannot collide with a
    // generated one.
    w.pair(5, "C");
    w.pair(100, "AcDbDictionary");
    w.pair(0, "ENDSEC");
  }
  w.pair(0, "EOF");
  return w.text();
}

// Replaces the contents of `out` even when it fails. Objects of unsupported types are skipped, and
// codes are compared as text, so read_group_pairs has to deliver them without the writer's
// padding.
bool read_dxf(const std::string& text, DxfContent& out) {
  out = DxfContent{};
  std::vector<GroupPair> pairs = read_group_pairs(text);
  std::string section, table;
  bool saw_eof = false;
  size_t i = 0;
  auto dbl = [](const std::string& v) { return std::strtod(v.c_str(), nullptr); };
  while (i < pairs.size()) {
    const GroupPair& p = pairs[i];
    if (p.code != "0") {
      ++i;
      continue;
    }
    std::string type = trim(p.value);
    ++i;
    if (type == "EOF") {
      saw_eof = true;
      break;
    }
    if (type == "SECTION") {
      // The section name is consumed together with its header, leaving i at the first object of
      // the section.
      if (i < pairs.size() && pairs[i].code == "2") section = trim(pairs[i++].value);
      continue;
    }
    if (type == "ENDSEC") {
      section.clear();
      continue;
    }
    // Gather the object's pairs up to the next "0".
    std::vector<GroupPair> body;
    while (i < pairs.size() && pairs[i].code != "0") body.push_back(pairs[i++]);
    // The header of the layer table is an object of type TABLE that merely names LAYER in group 2,
    // so it is not mistaken for a layer here.
    if (section == "TABLES" && type == "LAYER") {
      Layer l;
      for (auto& b : body) {
        if (b.code == "2") l.name = b.value;
        else if (b.code == "62") {
          int c = std::atoi(b.value.c_str());
          // The sign carries the on state, so -7 reads as colour 7, off.
          l.on = c >= 0;
          l.color = std::abs(c);
        } else if (b.code == "70") {
          int f = std::atoi(b.value.c_str());
          l.frozen = (f & 1) != 0;
          l.locked = (f & 4) != 0;
        } else if (b.code == "6") l.linetype = b.value;
        else if (b.code == "290") l.plot = std::atoi(b.value.c_str()) != 0;
        else if (b.code == "370") l.lineweight = std::atoi(b.value.c_str());
      }
      if (!l.name.empty()) out.layers.push_back(l);
      continue;
    }
    if (section == "TABLES" && type == "STYLE") {
      TextStyle s;
      for (auto& b : body) {
        if (b.code == "2") s.name = b.value;
        else if (b.code == "40") s.height = dbl(b.value);
        else if (b.code == "41") s.width_factor = dbl(b.value);
        else if (b.code == "50") s.oblique = dbl(b.value);
        else if (b.code == "3") s.font = b.value;
      }
      if (!s.name.empty()) out.styles.push_back(s);
      continue;
    }
    // Table headers, end markers and objects of other sections end here, after their pairs have
    // been consumed.
    if (section != "ENTITIES") continue;
    Entity e;
    // These values apply when the file omits the group, which is how by-layer properties are
    // stored.
    e.layer = "0";
    e.color = "BYLAYER";
    e.linetype = "ByLayer";
    Point a, b2;
    int h = 0, v = 0;
    bool have11 = false;
    std::vector<Point> verts;
    for (auto& b : body) {
      const std::string& c = b.code;
      if (c == "8") e.layer = b.value;
      else if (c == "6") e.linetype = b.value;
      else if (c == "62") {
        int n = std::atoi(b.value.c_str());
        e.color = n == 0 ? "BYBLOCK" : n == 256 ? "BYLAYER" : std::to_string(n);
      } else if (c == "370") e.lineweight = std::atoi(b.value.c_str());
      else if (c == "10") {
        a.x = dbl(b.value);
        // In a LWPOLYLINE each group 10 starts a vertex and the following 20 completes it; the
        // other types keep the last value in `a`.
        if (type == "LWPOLYLINE") verts.push_back(Point{a.x, 0, 0});
      } else if (c == "20") {
        a.y = dbl(b.value);
        if (type == "LWPOLYLINE" && !verts.empty()) verts.back().y = a.y;
      } else if (c == "30") a.z = dbl(b.value);
      else if (c == "11") {
        b2.x = dbl(b.value);
        have11 = true;
      } else if (c == "21") b2.y = dbl(b.value);
      else if (c == "31") b2.z = dbl(b.value);
      else if (c == "40") {
        // Group 40 is the radius of a circle but the height of a text. It goes into both fields,
        // and the one that does not fit the type is cleared after the type is known.
        e.radius = dbl(b.value);
        e.height = e.radius;
      } else if (c == "1") e.text = b.value;
      else if (c == "50") e.rotation = dbl(b.value);
      else if (c == "7") e.style = b.value;
      else if (c == "72") h = std::atoi(b.value.c_str());
      else if (c == "73") v = std::atoi(b.value.c_str());
      else if (c == "70") e.closed = (std::atoi(b.value.c_str()) & 1) != 0;
    }
    if (type == "LINE") {
      e.type = EntityType::line;
      // A line without an end point collapses to zero length, so the two-point rule of write_dxf
      // still holds.
      e.points = {a, have11 ? b2 : a};
    } else if (type == "CIRCLE") {
      e.type = EntityType::circle;
      e.points = {a};
    } else if (type == "TEXT") {
      e.type = EntityType::text;
      e.justify = justify_of(h, v);
      e.points = {a};
      // The second point counts only for aligned text. With 72 missing and 73 set to 3 the result
      // is "TL", so the point is kept.
      if (have11 && e.justify != "L") e.points.push_back(b2);
    } else if (type == "LWPOLYLINE") {
      e.type = EntityType::polyline;
      e.points = verts;
    } else if (type == "POLYLINE") {
      e.type = EntityType::polyline;
      // Vertices follow as their own objects up to SEQEND.
      while (i < pairs.size()) {
        if (pairs[i].code != "0") {
          ++i;
          continue;
        }
        std::string t = trim(pairs[i].value);
        // Any other object ends a polyline that lacks SEQEND. It is not consumed, so the outer
        // loop still reads it.
        if (t != "VERTEX" && t != "SEQEND") break;
        ++i;
        Point vp;
        while (i < pairs.size() && pairs[i].code != "0") {
          if (pairs[i].code == "10") vp.x = dbl(pairs[i].value);
          if (pairs[i].code == "20") vp.y = dbl(pairs[i].value);
          if (pairs[i].code == "30") vp.z = dbl(pairs[i].value);
          ++i;
        }
        if (t == "SEQEND") break;
        e.points.push_back(vp);
      }
    } else {
      continue;
    }
    if (e.type == EntityType::text) e.radius = 0;
    else e.height = 0;
    out.entities.push_back(e);
  }
  // A text cut off before EOF is accepted if it yielded an entity or a layer; styles alone are not
  // enough.
  return saw_eof || !out.entities.empty() || !out.layers.empty();
}

}  // namespace cadsim
