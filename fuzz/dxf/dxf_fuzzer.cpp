// libFuzzer target: the pair reader, the extractions and the update on any bytes.
#include <cstdio>
#include <cstdlib>

#include "dxf_fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = tav::dxf::fuzz::fuzz_one(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
