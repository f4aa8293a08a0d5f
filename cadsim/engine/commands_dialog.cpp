// Commands that open dialogs.
#include "engine.h"
#include "text.h"

namespace cadsim {

void Engine::cmd_qselect() {}
void Engine::cmd_find() {}
void Engine::cmd_filter() {}
int Engine::find_replace_all(const std::string&, const std::string&) { return 0; }

}  // namespace cadsim
