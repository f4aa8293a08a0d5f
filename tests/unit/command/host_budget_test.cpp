// Messages to a frozen or busy host: each is bounded by the time left of CommandTimeOut.
#include "command/host_budget.h"

#include "command_fixture.h"

namespace tav::testing {
namespace {

class HostBudgetTest : public CommandTest {
protected:
    uint32_t elapsed_since(uint32_t start) const { return platform.clock.now - start; }
};

TEST_F(HostBudgetTest, BoundsNestWithTheEarlierDeadlineWinning) {
    ThreadState& s = body.state();
    EXPECT_EQ(message_limit(s), kNoMessageLimit);
    {
        const HostBudget outer(s, 5000);
        EXPECT_EQ(message_limit(s), 5000u);
        platform.clock.now += 1500;
        {
            const HostBudget inner(s, 60000);
            EXPECT_EQ(message_limit(s), 3500u);
            const HostBudget unlimited(s, -1);
            EXPECT_EQ(message_limit(s), 3500u);
        }
        {
            const HostBudget tighter(s, 2000);
            EXPECT_EQ(message_limit(s), 2000u);
        }
        EXPECT_EQ(message_limit(s), 3500u);
        // A bound that has run out still lets a live host answer.
        platform.clock.now += 5000;
        EXPECT_EQ(message_limit(s), kMinimumMessageWait);
    }
    EXPECT_EQ(message_limit(s), kNoMessageLimit);
    const HostBudget none(s, -1);
    EXPECT_EQ(message_limit(s), kNoMessageLimit);
}

TEST_F(HostBudgetTest, FrozenHostEndsALimitedWaitAtItsTimeOut) {
    body.put_CommandTimeOut(5000);
    host.prompt = u"始点を指定: ";
    host.on_prompt_read = [&] {
        if (host.prompt_reads == 10) host.answer_delay = FakeHost::kFrozen;  // freezes at 450 ms
    };
    RefArg index;
    const uint32_t start = platform.clock.now;
    EXPECT_FALSE(body.acWaitPrompt(u"ｵﾌﾟｼｮﾝ*", index, false));
    EXPECT_EQ(error_line(), error_line(1003, u"acWaitPrompt->acGetPrompt"));
    EXPECT_EQ(elapsed_since(start), 5000u);
    EXPECT_EQ(host.limits.back(), 4550u);
    EXPECT_FALSE(index.written);
}

TEST_F(HostBudgetTest, FrozenHostEndsAReadAndAPostAfterCommandTimeOut) {
    body.put_CommandTimeOut(3000);
    host.answer_delay = FakeHost::kFrozen;
    RefArg prompt;
    uint32_t start = platform.clock.now;
    EXPECT_FALSE(body.acGetPrompt(prompt, false));
    EXPECT_EQ(error_line(), error_line(1003, u"acGetPrompt"));
    EXPECT_EQ(elapsed_since(start), 3000u) << "no retries after a time-out";

    body.ClearError();
    start = platform.clock.now;
    EXPECT_FALSE(body.acSendCommand(u"_LINE ", u"", prompt, true));
    EXPECT_EQ(error_line(), error_line(1003, u"acPostCommand"));
    EXPECT_EQ(elapsed_since(start), 3000u);

    body.ClearError();
    RefArg history, cancel;
    EXPECT_FALSE(body.acGetHistory(history, u"", cancel, false));
    EXPECT_EQ(error_line(), error_line(1003, u"acGetHistory"));
    EXPECT_TRUE(host.inputs.empty());
}

TEST_F(HostBudgetTest, PiecesOfOnePostShareOneCommandTimeOut) {
    body.put_CommandTimeOut(5000);
    host.answer_delay = 1500;  // every message takes 1.5 s
    const uint32_t start = platform.clock.now;
    EXPECT_FALSE(body.acPostCommand(u"_FIND abc"));
    // The piece and the prompt before the Enter take 4.5 s; the read after it gets the
    // minimum wait and fails, and a time-out is no reason to go on with the plain Enter.
    EXPECT_EQ(error_line(), error_line(1003, u"acPostCommand->acPostEnter->acGetPrompt"));
    EXPECT_EQ(elapsed_since(start), 4500u + kMinimumMessageWait);
    EXPECT_EQ(u8(host.typed()), u8({u"_FIND", u"<Enter>"}));
}

TEST_F(HostBudgetTest, BusyHostIsWaitedForWithinTheLimit) {
    // Longer than a system would take to call a window hung; well within CommandTimeOut.
    host.answer_delay = 8000;
    RefArg prompt;
    ASSERT_TRUE(body.acGetPrompt(prompt, false)) << error_line();
    EXPECT_EQ(prompt.out, Value::text(u"ｺﾏﾝﾄﾞ: "));
    EXPECT_EQ(host.limits, (std::vector<uint32_t>{60000, 52000}));

    // Without a limit the messages wait as long as the host takes.
    body.put_CommandTimeOut(-1);
    host.limits.clear();
    host.answer_delay = 100000;
    ASSERT_TRUE(body.acPostCommand(u"_LINE ")) << error_line();
    EXPECT_EQ(host.limits, std::vector<uint32_t>{kNoMessageLimit});
}

TEST_F(HostBudgetTest, ZeroTimeOutStillReadsTheLiveHostOnce) {
    body.put_CommandTimeOut(0);
    host.answer_delay = 300;
    host.prompt = u"始点を指定: ";
    RefArg index;
    EXPECT_FALSE(body.acWaitPrompt(u"ｵﾌﾟｼｮﾝ*", index, false));
    EXPECT_EQ(error_line(), error_line(1003, u"acWaitPrompt")) << "the wait's own time-out, after one poll";
    EXPECT_EQ(host.prompt_reads, 1);
    EXPECT_EQ(host.limits, (std::vector<uint32_t>{kMinimumMessageWait, kMinimumMessageWait}));
}

TEST_F(HostBudgetTest, WaitForTheUserGivesEveryReadAFullCommandTimeOut) {
    body.put_CommandTimeOut(2000);
    host.prompt = u"点を指定: ";
    host.on_prompt_read = [&] {
        if (host.prompt_reads == 1000) host.answer_delay = FakeHost::kFrozen;  // after 50 s of waiting
    };
    RefArg index;
    const uint32_t start = platform.clock.now;
    EXPECT_FALSE(body.acWaitPrompt(u"", index, true));
    EXPECT_EQ(error_line(), error_line(1003, u"acWaitPrompt->acGetPrompt"));
    EXPECT_EQ(elapsed_since(start), 999u * 50u + 2000u);
    for (uint32_t limit : host.limits) EXPECT_EQ(limit, 2000u);
}

}  // namespace
}  // namespace tav::testing
