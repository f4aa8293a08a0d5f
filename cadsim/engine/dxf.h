// ASCII DXF output of the drawing model and input of the parts of a DXF file the model can hold.
#pragma once

#include <string>
#include <vector>

#include "model.h"

namespace cadsim {

// Version keyword ("R12", "2000", "2004", "2007") to the $ACADVER code, "" when unknown.
std::string dxf_version_code(const std::string& keyword);

// The whole drawing, or only the entities listed in `only` when it is not null.
std::string write_dxf(const Model& m, const std::vector<int>* only, const std::string& version_keyword, int precision);

// Layers, styles and entities of a DXF text; entity handles are not kept.
struct DxfContent {
  std::vector<Layer> layers;
  std::vector<TextStyle> styles;
  std::vector<Entity> entities;
};
bool read_dxf(const std::string& text, DxfContent& out);

}  // namespace cadsim
