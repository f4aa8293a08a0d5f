// A bounded fuzz run in the test suite: mutated drawings through every operation.
// TAV_DXF_FUZZ_ITERATIONS sets the number of inputs for a longer run by hand.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dxf_fuzz_one.h"
#include "dxf_test_support.h"

namespace tav::dxf::test {
namespace {

// Feeds damaged drawings to fuzz_one and stops at the first input for which it returns a non-empty
// text. A generator with a fixed seed picks one of five seed drawings, mutate changes about seven
// in eight of them, and three random bytes go in front. The generator runs on from one scan form
// to the next, so the second form gets other inputs than the first, and one more draw anywhere
// changes the inputs after it. Its state must not start at zero, because shifts and XOR would keep
// it there.
class Random {
public:
    explicit Random(uint64_t seed) : s_(seed) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return static_cast<uint32_t>(s_);
    }
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }

private:
    uint64_t s_;
};

// Small changes of the kinds that break drawings: bytes, line ends, truncation, repeats.
std::string mutate(std::string s, Random& rnd) {
    static const std::string pieces[] = {"\r", "\n", "\r\n", std::string(1, '\0'), "  0", "0", " ",
                                         "SEQEND", "VERTEX", "ENDSEC", "ENDBLK", "EOF", "POLYLINE", "99999999999",
                                         "x", "\x95\x5c", "\xff"};
    const int changes = 1 + static_cast<int>(rnd.below(4));
    for (int k = 0; k < changes; ++k) {
        // An earlier change may have emptied the text; position 0 is then still valid for insert,
        // erase and resize.
        const size_t at = s.empty() ? 0 : rnd.below(static_cast<uint32_t>(s.size()));
        switch (rnd.below(6)) {
        case 0: if (!s.empty()) s[at] = static_cast<char>(rnd.below(256)); break;
        case 1: s.insert(at, pieces[rnd.below(sizeof pieces / sizeof *pieces)]); break;
        case 2: s.erase(at, rnd.below(12)); break;
        case 3: s.resize(at); break;
        case 4: s.insert(at, s.substr(at, rnd.below(64))); break;
        default: s.insert(at, std::string(rnd.below(300), static_cast<char>(" a\r"[rnd.below(3)]))); break;
        }
    }
    return s;
}

TEST(DxfFuzz, AnyBytesEndInAResultOrAKnownError) {
    const char* env = std::getenv("TAV_DXF_FUZZ_ITERATIONS");
    // The count holds for each scan form, so where scan_forms gives two, the default makes 40000
    // inputs.
    const long iterations = env ? std::atol(env) : 20000;
    const std::vector<std::string> seeds = {
        pairs_file(kDrawing),
        pairs_file(kDrawing, "\r"),
        pairs_file({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LWPOLYLINE"}, {"10", "1"}, {"20", "2"}, {"10", "3"},
                    {"20", "4"}, {"0", "ENDSEC"}, {"0", "EOF"}}),
        pairs_file({{"0", "SECTION"}, {"2", "BLOCKS"}, {"0", "BLOCK"}, {"2", "B"}, {"0", "LINE"}, {"8", "0"},
                    {"0", "ENDBLK"}, {"0", "ENDSEC"}}),
        "",
    };
    Random rnd(20261222);
    for (const bool avx2 : scan_forms()) {
        const ScanForm form(avx2);
        for (long n = 0; n < iterations; ++n) {
            std::string input = seeds[rnd.below(static_cast<uint32_t>(seeds.size()))];
            if (rnd.below(8)) input = mutate(input, rnd);
            std::string data(3, '\0');
            for (char& c : data) c = static_cast<char>(rnd.below(256));
            data += input;
            const std::string fault = fuzz::fuzz_one(reinterpret_cast<const uint8_t*>(data.data()), data.size());
            // The message holds all the bytes, so a failing input can be replayed without
            // repeating the run up to it.
            ASSERT_EQ(fault, "") << "input " << n << ": " << ::testing::PrintToString(data);
        }
    }
}

}  // namespace
}  // namespace tav::dxf::test
