// The drawing model behind the commands: entities, layers, text styles, system variables.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cadsim {

struct Point {
  double x = 0, y = 0, z = 0;
};

enum class EntityType { line, circle, text, polyline };

struct Entity {
  int id = 0;  // handle, unique in the drawing
  EntityType type = EntityType::line;
  std::string layer = "0";
  std::string color = "BYLAYER";     // "BYLAYER", "BYBLOCK" or a colour number
  std::string linetype = "BYLAYER";  // name, "BYLAYER" or "BYBLOCK"
  int lineweight = -1;               // hundredths of mm; -1 bylayer, -2 byblock, -3 default
  std::vector<Point> points;         // line: 2; circle: centre; text: insertion (+ alignment point); polyline: vertices
  double radius = 0;
  bool closed = false;
  std::string text;
  double height = 0;
  double rotation = 0;  // degrees
  std::string justify = "L";
  std::string style = "Standard";
};

struct Layer {
  std::string name;
  int color = 7;
  std::string linetype = "Continuous";
  int lineweight = -3;  // default
  bool plot = true;
  bool on = true;
  bool frozen = false;
  bool locked = false;
  std::string plot_style = "Color_7";
};

struct TextStyle {
  std::string name = "Standard";
  std::string font = "txt";
  double height = 0;  // 0: not fixed
  double width_factor = 1;
  double oblique = 0;
};

enum class VarType { integer, real, text, point };

struct SysVar {
  VarType type = VarType::integer;
  std::string value;  // canonical text: integer digits, real in general form, text, "x,y,z"
  bool read_only = false;
  long min = 0, max = 0;  // integer range when min < max
};

struct LayerState {
  std::string name;
  std::vector<Layer> layers;
  int mask = 511;
};

// Everything that UNDO restores.
struct Model {
  std::vector<Entity> entities;
  std::vector<Layer> layers;
  std::vector<TextStyle> styles;
  std::map<std::string, SysVar> vars;  // upper-case names
  std::vector<LayerState> layer_states;
  int next_id = 1;

  Layer* find_layer(const std::string& name);
  const Layer* find_layer(const std::string& name) const;
  TextStyle* find_style(const std::string& name);
  Entity* find_entity(int id);
  SysVar* var(const std::string& name);
  const SysVar* var(const std::string& name) const;
  std::string get(const std::string& name) const;  // "" when missing
  double get_real(const std::string& name) const;
  void set_raw(const std::string& name, const std::string& value);
  Layer& current_layer();
  TextStyle& current_style();
  int luprec() const;
  int auprec() const;
  Entity& add(Entity e);  // assigns the id, current layer and properties are the caller's choice
};

// A fresh drawing: layer 0, style Standard, the variables with their defaults.
Model make_default_model();

// Colour name or number ("red", "1") to a number 1..255, or 0 when not a colour.
int parse_color(const std::string& s);
std::string color_name(int c);  // "1 (レッド)" style display for 1..7, the number otherwise
// Lineweight given in millimetres ("0.25") to hundredths; -3 for "DEFAULT"/"既定"; -100 when invalid.
int parse_lineweight_mm(const std::string& s);
bool valid_lineweight(int hundredths);

std::string entity_type_name(EntityType t);
// The dump of the model: one line per fact, for tests.
std::string dump_model(const Model& m);

}  // namespace cadsim
