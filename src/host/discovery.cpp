/*
 * Sorts windows by title: matching uses the half-width form, the version class the title as read,
 * so a title matched only after conversion gives 2007 or 2004.
 */
#include "host/discovery.h"

#include "core/pattern.h"
#include "core/text.h"

namespace tav {

bool is_text_window_title(std::u16string_view title) {
    static const Pattern pattern(u"AutoCAD*ﾃｷｽﾄ*", Compare::Binary);
    return pattern.matches(to_half_width(title));
}

int32_t host_version_class(std::u16string_view title, bool unicode_window) {
    if (title.find(u"ﾃｷｽﾄ") != std::u16string_view::npos) return 2000;
    return unicode_window ? 2007 : 2004;
}

}  // namespace tav
