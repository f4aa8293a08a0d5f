// Double results are the same bits on every thread and in both builds: the x87 unit's
// precision, which each thread sets for itself, must not reach them.
#include <windows.h>

#include <float.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "util/geometry.h"

namespace {

uint64_t bits(double d) {
    uint64_t u = 0;
    std::memcpy(&u, &d, sizeof d);
    return u;
}

struct Case {
    double x1, y1, x2, y2, cx, cy, ra;
    uint64_t p1x, p1y, p2x, p2y;  // IEEE double arithmetic of the steps, computed independently
};

const Case kCases[] = {
    {0.1, 0.2, 3.7, 1.3, 1.1, 0.9, 1.7,
     0xBFD8008B74FE9904, 0x3FAC156C86FDBD30, 0x40065D2E975888F2, 0x3FF060C44B6C262E},
    {1e-3, 7.25, -13.1, 2.2, -4.4, 5.5, 6.6,
     0x3FFBD7BD8686A418, 0x401FAE7B65CCFED4, 0xC02526F959FB6209, 0x4009620A664DB0FB},
    {123456.789, -98765.4321, -0.3, 0.7, 1000.1, -2000.2, 150000.3,
     0x40FCFB9CD60BB6C7, 0xC0F72FB0666541CB, 0xC0FC3564EA0BC7C3, 0x40F6912BCB027481},
};

void check_all(const char* where) {
    for (const Case& c : kCases) {
        const auto p = tav::geometry::CalcCrossPointLineCircle(c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.ra,
                                                               tav::Value::real(1e-8));
        EXPECT_EQ(p.result, 2) << where;
        EXPECT_EQ(bits(p.p1x), c.p1x) << where << " x1=" << c.x1;
        EXPECT_EQ(bits(p.p1y), c.p1y) << where << " x1=" << c.x1;
        EXPECT_EQ(bits(p.p2x), c.p2x) << where << " x1=" << c.x1;
        EXPECT_EQ(bits(p.p2y), c.p2y) << where << " x1=" << c.x1;
    }
}

#if defined(__i386__) || defined(_M_IX86)
// Sets the x87 precision for the calling thread, as a host program may have done.
void set_x87_precision(unsigned int precision) {
    _controlfp(precision, _MCW_PC);
}
#else
void set_x87_precision(unsigned int) {}
#endif

TEST(SameBits, OnTheMainThreadWithExtendedPrecision) {
    set_x87_precision(_PC_64);
    check_all("main thread, 64-bit mantissa");
    set_x87_precision(_PC_53);
    check_all("main thread, 53-bit mantissa");
}

TEST(SameBits, OnAnotherThreadWithLowPrecision) {
    std::thread t([] {
        set_x87_precision(_PC_24);
        check_all("other thread, 24-bit mantissa");
    });
    t.join();
}

}  // namespace
