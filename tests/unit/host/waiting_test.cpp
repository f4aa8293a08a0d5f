/*
 * Tests the waiting methods of Body against a virtual clock, on which a sleep moves time forward
 * at once and is recorded. Key states are computed from that clock, so a key held for a minute
 * costs no real time. The recorded sleeps and message pumps then show how often each method
 * polled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "automation/body.h"
#include "support/virtual_platform.h"

namespace tav {
namespace {

class HostWaitingTest : public ::testing::Test {
protected:
    testing::VirtualPlatform platform;
    Body body;
};

constexpr const char16_t* kHeldDetail = u"Enterキーかマウスボタンが押され続けています。";

struct HeldCase {
    int32_t key;
    uint32_t held_ms;   // how long the key stays down from the start
    bool released;      // WaitButtonsReleased's result
    size_t polls;       // 50 ms sleeps taken
};

// Keys are read first and the method sleeps 50 ms only while one is down. Held for 120 ms, the
// button is seen down at 0, 50 and 100 ms and up at 150, which makes three sleeps. The limit is
// tested after a read that finds a key down: at 5000 ms the wait still goes on, at 5050 it fails.
TEST_F(HostWaitingTest, WaitButtonsReleasedAllowsFiveSecondsOfHeldButtons) {
    const HeldCase cases[] = {
        {1, 0, true, 0},          // nothing down: no wait at all
        {1, 120, true, 3},        // left button let go after 120 ms
        {2, 4999, true, 100},     // right button
        {13, 5000, true, 100},    // Enter up exactly at the deadline: still in time
        {13, 5001, true, 101},    // let go before the poll past the deadline
        {13, 5051, false, 101},   // still down past the deadline
        {1, 60000, false, 101},
        {16, 60000, true, 0},     // Shift is not watched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << " held " << c.held_ms);
        platform.clock.sleeps.clear();
        // Without this, the error left by a failed row would still be there when the next
        // successful row expects 0.
        body.ClearError();
        const uint32_t start = platform.clock.now;
        platform.input.key_state = [&](int32_t vk) -> int16_t {
            // The cast makes the value negative, and that sign bit is what marks the key as down.
            return vk == c.key && platform.clock.now - start < c.held_ms ? static_cast<int16_t>(0x8001) : 0;
        };
        EXPECT_EQ(body.WaitButtonsReleased(), c.released);
        EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(c.polls, 50));
        if (c.released) {
            EXPECT_EQ(body.get_ErrNumber(), 0);
        } else {
            EXPECT_EQ(body.get_ErrNumber(), -2147220500);
            EXPECT_EQ(body.get_ErrDetail(), kHeldDetail);
            EXPECT_EQ(body.get_ErrSource(), u"");  // no trail entry of its own
        }
    }
}

// The button is down at 0, 50, 100 and 150 ms and up at 200, so four polls each process messages
// once.
TEST_F(HostWaitingTest, WaitButtonsReleasedProcessesMessagesBetweenPolls) {
    int pumps_seen = 0;
    platform.clock.on_messages = [&] { ++pumps_seen; };
    const uint32_t start = platform.clock.now;
    platform.input.key_state = [&](int32_t vk) -> int16_t {
        return vk == 1 && platform.clock.now - start < 200 ? static_cast<int16_t>(0x8000) : 0;
    };
    EXPECT_TRUE(body.WaitButtonsReleased());
    EXPECT_EQ(pumps_seen, 4);
}

TEST_F(HostWaitingTest, WaitButtonsReleasedSurvivesTheTickCounterWrap) {
    // The counter passes zero after 1001 ms, in the middle of the 3000 ms hold. Unsigned
    // subtraction still yields the true elapsed time, hence 3000 / 50 = 60 sleeps.
    platform.clock.now = 0xFFFFFFFFu - 1000;
    const uint32_t start = platform.clock.now;
    platform.input.key_state = [&](int32_t vk) -> int16_t {
        return vk == 2 && platform.clock.now - start < 3000 ? static_cast<int16_t>(0x8000) : 0;
    };
    EXPECT_TRUE(body.WaitButtonsReleased());
    EXPECT_EQ(platform.clock.sleeps.size(), 60u);
}

TEST_F(HostWaitingTest, ApiGetAsyncKeyStateReturnsTheStateOfTheKey) {
    platform.input.down[1] = true;
    EXPECT_LT(body.apiGetAsyncKeyState(1), 0);
    EXPECT_EQ(body.apiGetAsyncKeyState(2), 0);
    // An exception from the key query must not reach the caller; the key then reads as not
    // pressed.
    platform.input.key_state = [](int32_t) -> int16_t { throw 1; };
    EXPECT_EQ(body.apiGetAsyncKeyState(1), 0);
}

struct WaitCase {
    int32_t ms;
    std::vector<uint32_t> sleeps;
    int pumps;
};

// Messages are processed once more than there are slices, so even a zero or negative wait pumps
// once. For 25 ms the slices are 10, 10 and the remaining 5, with four pumps.
TEST_F(HostWaitingTest, WaitSleepsInSlicesAndProcessesMessages) {
    const WaitCase cases[] = {
        {0, {}, 1},
        {-5, {}, 1},
        {25, {10, 10, 5}, 4},
        {10, {10}, 2},
    };
    for (const auto& c : cases) {
        platform.clock.sleeps.clear();
        platform.clock.pumps = 0;
        body.Wait(c.ms);
        EXPECT_EQ(platform.clock.sleeps, c.sleeps) << c.ms;
        EXPECT_EQ(platform.clock.pumps, c.pumps) << c.ms;
    }
}

}  // namespace
}  // namespace tav
