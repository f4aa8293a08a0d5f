// Drawing files, scripts, DXF output and insertion.
#include "engine.h"
#include "text.h"

namespace cadsim {

std::string Engine::with_extension(const std::string& path, const std::string& ext) const { return path + ext; }
bool Engine::write_drawing(const std::string&) { return false; }
void Engine::new_drawing() {}
void Engine::save_to_name(const std::string&) {}
void Engine::cmd_new() {}
void Engine::cmd_open() {}
void Engine::cmd_save() {}
void Engine::cmd_saveas() {}
void Engine::cmd_script() {}
void Engine::cmd_dxfout() {}
void Engine::cmd_insert() {}

}  // namespace cadsim
