/*
 * Ends a path with one backslash unless it already has one.
 */
#include "automation/body.h"

namespace tav {

std::u16string Body::AddPathSeparator(const std::u16string& path) {
    if (!path.empty() && path.back() == u'\\') return path;
    return path + u"\\";
}

}  // namespace tav
