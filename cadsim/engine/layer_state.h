// Layer-state files: line pairs of group code and value, CR LF line ends.
#pragma once

#include <string>

#include "model.h"

namespace cadsim {

std::string format_layer_state(const LayerState& state);
bool parse_layer_state(const std::string& text, LayerState& state);
// Puts the saved properties back on the layers that still exist.
void restore_layer_state(Model& model, const LayerState& state);

// Group pairs of a DXF-like text; a line ends at CR LF, CR or LF.
struct GroupPair {
  std::string code;  // trimmed
  std::string value;
};
std::vector<GroupPair> read_group_pairs(const std::string& text);

}  // namespace cadsim
