// The command-line layer command and its layer states.
#include "engine.h"
#include "text.h"

namespace cadsim {

void Engine::cmd_layer() {}
void Engine::layer_states() {}

}  // namespace cadsim
