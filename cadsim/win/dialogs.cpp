// Dialogs of the quick-select, find-and-replace and selection-filter commands.
#include "app.h"

namespace cadsim::win {

HWND create_command_dialog(DialogKind) { return nullptr; }
void destroy_command_dialog() {}

}  // namespace cadsim::win
