// libFuzzer target: the pair scanner against the plain split of the lines.
#include <cstdio>
#include <cstdlib>

#include "scanner_fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = tav::dxf::fuzz::scanner_fuzz_one(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
