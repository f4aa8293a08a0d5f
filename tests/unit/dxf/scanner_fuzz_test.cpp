// A bounded fuzz run of the pair scanner in the test suite: generated line soups read with
// small buffers and reads. TAV_DXF_FUZZ_ITERATIONS sets the number for a longer run by hand.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dxf_test_support.h"
#include "scanner_fuzz_one.h"

namespace tav::dxf::test {
namespace {

TEST(PairScannerFuzz, EveryLineAsThePlainSplitGivesIt) {
    const char* env = std::getenv("TAV_DXF_FUZZ_ITERATIONS");
    const long iterations = env ? std::atol(env) : 20000;
    uint64_t s = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s);
    };
    // Pieces that matter to the scanner: line ends split across reads, blanks around
    // codes, lines near 64-byte blocks and longer than the buffer, whole "0" pairs.
    const std::string pieces[] = {"\r", "\n", "\r\n", "\n\r", " ", "  0", "0", " 10 ", "abc", std::string(1, '\0'),
                                  "\xff", std::string(63, 'x'), std::string(64, ' '), std::string(700, 'y'),
                                  std::string(2000, ' ') + "0", "abcdefgh", "  0\r\nA\r\n", "  0\r\nLINE\r\n",
                                  " 0 \r\n0\r"};
    for (const bool avx2 : scan_forms()) {
        const ScanForm form(avx2);
        for (long n = 0; n < iterations; ++n) {
            std::string data(5, '\0');
            for (char& c : data) c = static_cast<char>(next());
            const int count = static_cast<int>(next() % 60);
            for (int k = 0; k < count; ++k) data += pieces[next() % (sizeof pieces / sizeof *pieces)];
            const std::string fault =
                fuzz::scanner_fuzz_one(reinterpret_cast<const uint8_t*>(data.data()), data.size());
            ASSERT_EQ(fault, "") << "input " << n << ": " << ::testing::PrintToString(data);
        }
    }
}

}  // namespace
}  // namespace tav::dxf::test
