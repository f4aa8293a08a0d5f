// libFuzzer entry for the drawing language.
#include <cstdlib>

#include "draw_fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!tav::dialogs::fuzz::fuzz_one(data, size).empty()) std::abort();
    return 0;
}
