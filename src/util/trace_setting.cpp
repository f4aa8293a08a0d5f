/*
 * Picks the trace file name: the trimmed environment value, or the trimmed settings value when
 * that is empty.
 */
#include "util/trace_setting.h"

#include "core/text.h"

namespace tav::files {

std::u16string trace_file_from(const std::u16string& environment_value, const std::u16string& settings_value) {
    const std::u16string e = trim(environment_value);
    return e.empty() ? trim(settings_value) : e;
}

}  // namespace tav::files
