/*
 * Turns a LayerState into group-code text and back, and puts a saved state onto the layers of a
 * model. Writing lists the header pairs first and then one run of pairs per layer; reading hands
 * each property pair to the layer begun last, so the order of the pairs carries the structure.
 * Restoring matches layers by name and lets the mask choose which properties change.
 */
#include "layer_state.h"

#include <cstdlib>

#include "text.h"

namespace cadsim {

std::vector<GroupPair> read_group_pairs(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  std::vector<GroupPair> pairs;
  // An empty value line still counts as a line, which keeps later codes paired correctly; a
  // leftover odd line at the end is dropped.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) pairs.push_back(GroupPair{trim(lines[i]), lines[i + 1]});
  return pairs;
}

std::string format_layer_state(const LayerState& st) {
  std::vector<std::string> l = {"0", "LAYERSTATEDICT", "0", "LAYERSTATE", "1", st.name, "91", std::to_string(st.mask),
                                "301", ""};
  for (auto& layer : st.layers) {
    // Bit 1 means off, the reverse of the field, while 2, 4 and 8 mean frozen, locked and
    // plotting: a visible, locked, plotting layer gives 0 + 4 + 8 = 12.
    int flags = (layer.on ? 0 : 1) | (layer.frozen ? 2 : 0) | (layer.locked ? 4 : 0) | (layer.plot ? 8 : 0);
    l.insert(l.end(), {"8", layer.name, "90", std::to_string(flags), "62", std::to_string(layer.color), "6",
                       layer.linetype, "370", std::to_string(layer.lineweight), "2", layer.plot_style});
  }
  return join(l, "\r\n") + "\r\n";
}

bool parse_layer_state(const std::string& text, LayerState& st) {
  st = LayerState{};
  bool marker = false;
  for (auto& p : read_group_pairs(text)) {
    if (p.code == "0" && trim(p.value) == "LAYERSTATE") marker = true;
    else if (p.code == "1") st.name = p.value;
    else if (p.code == "91") st.mask = std::atoi(p.value.c_str());
    else if (p.code == "8") st.layers.push_back(Layer{p.value});
    else if (!st.layers.empty()) {
      Layer& l = st.layers.back();
      if (p.code == "90") {
        int f = std::atoi(p.value.c_str());
        l.on = !(f & 1);
        l.frozen = (f & 2) != 0;
        l.locked = (f & 4) != 0;
        l.plot = (f & 8) != 0;
      } else if (p.code == "62") l.color = std::abs(std::atoi(p.value.c_str()));
      else if (p.code == "6") l.linetype = p.value;
      else if (p.code == "370") l.lineweight = std::atoi(p.value.c_str());
      else if (p.code == "2") l.plot_style = p.value;
    }
  }
  return marker && !st.name.empty();
}

void restore_layer_state(Model& m, const LayerState& st) {
  for (auto& saved : st.layers) {
    Layer* l = m.find_layer(saved.name);
    if (!l) continue;
    if (st.mask & 1) l->on = saved.on;
    // The current layer ends up thawed even when the state saved it as frozen.
    if (st.mask & 2) l->frozen = saved.frozen && !iequals(l->name, m.get("CLAYER"));
    if (st.mask & 4) l->locked = saved.locked;
    if (st.mask & 8) l->plot = saved.plot;
    if (st.mask & 16) l->color = saved.color;
    if (st.mask & 32) l->linetype = saved.linetype;
    if (st.mask & 64) l->lineweight = saved.lineweight;
    if (st.mask & 128) l->plot_style = saved.plot_style;
  }
}

}  // namespace cadsim
