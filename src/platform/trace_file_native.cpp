// The trace file on the build machine (native tests).
#include <cstdio>

#include "core/text.h"
#include "platform/trace.h"

namespace tav::trace {

bool append_to_file(const std::u16string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(u16_to_utf8(path).c_str(), "ab");
    if (!f) return false;
    bool ok = true;
    if (std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == 0) ok = std::fwrite("\xEF\xBB\xBF", 1, 3, f) == 3;
    ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace tav::trace
