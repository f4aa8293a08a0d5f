// Pending stub: the restore post belongs to the point-input operations and replaces this
// file when they land. Until then a restore text is not posted.
#include "automation/body.h"

namespace tav {

void Body::PostRestoreCommand(const std::u16string&) noexcept {}

}  // namespace tav
