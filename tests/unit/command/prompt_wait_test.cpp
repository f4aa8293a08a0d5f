/*
 * Runs acWaitPrompt, and the acSendCommand and acSkipPrompt calls that share its pattern lists,
 * against a scripted host and a clock that records sleeps. A test sets host.prompt, and often
 * installs a hook on prompt reads, inputs or message pumps that changes the prompt or the
 * connection while the call is still running. It then checks the index written, the error line
 * with its trail of calls, and the counts of reads, sleeps and inputs. Errors, sleeps and inputs
 * stay in the fixture between calls, so a test that makes several calls clears what it checks
 * again.
 */
#include "command_fixture.h"

namespace tav::testing {
namespace {

class WaitPrompt : public CommandTest {
protected:
    // Runs the wait; the result, the list index written and the number of prompt reads.
    bool wait(const std::u16string& list, bool wait_default) {
        // A fresh RefArg keeps `written` from a previous wait from passing as a result of this
        // one.
        index = RefArg{};
        // Counting restarts with each wait, so hooks that compare prompt_reads with a number mean
        // the reads of the current wait. Sleeps are not cleared here; tests that check them after
        // several waits do it themselves.
        host.prompt_reads = 0;
        return body.acWaitPrompt(list, index, wait_default);
    }
    RefArg index;
};

// --- which prompt ends the wait (pattern language under text comparison) -----------------------

struct MatchCase {
    // Passed to host.connect; it selects the rules by which the prompt is read and the idle prompt
    // recognised.
    int32_t version;
    std::u16string prompt;  // as the window shows it
    std::u16string list;
    Value index;            // Empty: no match, the wait goes on
};

class PromptMatch : public WaitPrompt, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(PromptMatch, EndsAtTheFirstMatchingPatternOrTheIdlePrompt) {
    const MatchCase& c = GetParam();
    host.connect(body, c.version);
    host.prompt = c.prompt;
    // A limit of 0 allows a single poll, so a prompt that does not match ends in error 1003 at
    // once instead of looping.
    body.put_CommandTimeOut(0);
    // Only the rows that expect -1 ask for the idle wait; the others pass false. The blank lists
    // need true, since a blank list with false is refused with 1004 before any prompt is read.
    const bool ok = wait(c.list, !c.index.is_empty() && c.index == Value::int16(-1));
    if (c.index.is_empty()) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1003);
        EXPECT_FALSE(index.written);
    } else {
        ASSERT_TRUE(ok) << error_line();
        EXPECT_EQ(index.out, c.index);
        // The kind is part of the contract: the idle prompt gives an Int16 -1, a matching pattern
        // an Int32 position counted from 0.
        EXPECT_EQ(index.out.kind(), c.index.kind());
    }
}

const Value kNone;
const Value kIdle = Value::int16(-1);
Value at(int32_t i) { return Value::int32(i); }

// Patterns are separated by | and the index tells which one matched. For "7" with "[!0-9]|#" the
// first pattern refuses a digit and # accepts it, so the result is 1. In "[[][*]]" the brackets
// make [ and * literal and the last ] stands for itself, which matches the prompt "[*]".
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptMatch,
    ::testing::Values(
        MatchCase{2004, u"オプションを入力 [?/作成(M)/設定(S)]: ", u"ｵﾌﾟｼｮﾝ*|現在層にする*", at(0)},
        MatchCase{2004, u"現在層にする画層名を入力: ", u"ｵﾌﾟｼｮﾝ*|現在層にする*", at(1)},
        MatchCase{2000, u"ｵﾌﾟｼｮﾝを入力 [ｵﾝ(ON)/ｵﾌ(OFF)]: ", u"ｵﾌﾟｼｮﾝを入力*", at(0)},
        MatchCase{2000, u"ｵﾌﾟｼｮﾝを入力 [ｵﾝ(ON)/ｵﾌ(OFF)]: ", u"* <*>: ", kNone},
        MatchCase{2004, u"半径を指定 <10.0000>: ", u"* <*>: ", at(0)},
        MatchCase{2004, u"半径を指定 <10.0000>: ", u"* <*>:", kNone},  // blanks count
        MatchCase{2004, u"オプションを入力: ", u"おぷしょん*", at(0)},  // kana type ignored
        MatchCase{2004, u"Select objects: ", u"SELECT*", at(0)},       // letter case ignored
        MatchCase{2004, u"X = 12.5", u"X = ##.#", at(0)},
        MatchCase{2004, u"X = 1a.5", u"X = ##.#", kNone},
        MatchCase{2004, u"Q", u"[!0-9]", at(0)},
        MatchCase{2004, u"7", u"[!0-9]|#", at(1)},
        MatchCase{2004, u"[*]", u"[[][*]]", at(0)},
        MatchCase{2004, u"コマンド: ", u"", kIdle},
        MatchCase{2004, u"コマンド: ", u"始点*", kIdle},
        MatchCase{2004, u"コマンド: ", u"*", at(0)},  // a pattern wins over the idle test
        MatchCase{2000, u"ｺﾏﾝﾄﾞ: ", u"", kIdle},
        MatchCase{2000, u"コマンド: ", u"x", kNone}));  // the 2000 class is read as it is

// --- time limits and the end of a wait ----------------------------------------------------------

TEST_F(WaitPrompt, BlankListWithoutIdleWaitFailsBeforeTouchingTheHost) {
    for (const std::u16string list : {u"", u"   "}) {
        body.ClearError();
        // Zeroed so that the check below proves the order: the arguments are refused before the
        // connection is even looked at.
        host.connection_checks = 0;
        EXPECT_FALSE(wait(list, false));
        EXPECT_EQ(error_line(),
                  error_line(1004, u"acWaitPrompt",
                             u"WaitDefaultPrompt引数をFalseにした場合、PromptList引数は空白に出来ません。"));
        EXPECT_EQ(host.connection_checks, 0);
        EXPECT_EQ(host.prompt_reads, 0);
    }
}

// The script host rejects such a pattern (error 93); a wait would never end on it.
constexpr const char16_t* kInvalidPatternDetail = u"[VbErrNo.93]パターン文字列が不正です。";

// The whole list is checked before the first read. In "*|[!" the first pattern would match
// whatever prompt is shown, yet the unclosed second one still fails the call. "[z-a]" is refused
// because its range runs backwards.
TEST_F(WaitPrompt, MalformedPatternFailsAtOnceAsAnUnexpectedFailure) {
    for (const std::u16string list : {u"[abc", u"ｵﾌﾟｼｮﾝ*|[z-a]", u"*|[!", u"a[b]c[d"}) {
        for (const bool wait_default : {true, false}) {
            body.ClearError();
            host.connection_checks = 0;
            // The wait helper leaves the sleeps alone, so they are emptied here for the check that
            // no poll took place.
            platform.clock.sleeps.clear();
            EXPECT_FALSE(wait(list, wait_default)) << u8(list);
            EXPECT_EQ(error_line(), error_line(1099, u"acWaitPrompt", kInvalidPatternDetail)) << u8(list);
            EXPECT_EQ(host.prompt_reads, 0);
            EXPECT_EQ(host.connection_checks, 0);
            EXPECT_TRUE(platform.clock.sleeps.empty());
            EXPECT_FALSE(index.written);
        }
    }
}

TEST_F(WaitPrompt, MalformedPatternInSendAndSkipPrompt) {
    RefArg idx;
    EXPECT_FALSE(body.acSendCommand(u"_LINE ", u"始点*|[", idx, true));
    // The text has already been typed when the list is refused, and the trail names acWaitPrompt
    // alone, without acSendCommand. acSkipPrompt below reports the same failure under its own
    // name.
    EXPECT_EQ(error_line(), error_line(1099, u"acWaitPrompt", kInvalidPatternDetail));
    EXPECT_EQ(u8(host.typed()), u8(std::vector<std::u16string>{u"_LINE "}));

    host.prompt = u"値を入力: ";
    // Drops the "_LINE " typed above, so that an empty list afterwards means acSkipPrompt sent
    // nothing.
    host.inputs.clear();
    body.ClearError();
    EXPECT_FALSE(body.acSkipPrompt(u"[9-0]", idx));
    EXPECT_EQ(error_line(), error_line(1099, u"acSkipPrompt", kInvalidPatternDetail));
    EXPECT_TRUE(host.inputs.empty()) << "no Enter for a pattern that cannot match";
    EXPECT_FALSE(idx.written);
}

TEST_F(WaitPrompt, VoicedHiraganaIsOneCharacterOfThePrompt) {
    // Hiragana has no half-width form, so the prompt keeps "が" as one character.
    host.prompt = u"がを入力: ";
    ASSERT_TRUE(wait(u"?を入力: ", false)) << error_line();
    EXPECT_EQ(index.out, Value::int32(0));
    ASSERT_TRUE(wait(u"??を入力: |[!ア]を入力: ", false)) << error_line();
    EXPECT_EQ(index.out, Value::int32(1));
}

// The prompt is tested before the first sleep, so a wait that is already satisfied costs one read
// and no delay.
TEST_F(WaitPrompt, ReturnsAtOnceAtTheIdlePrompt) {
    host.prompt = u"コマンド: ";
    ASSERT_TRUE(wait(u"", true)) << error_line();
    EXPECT_EQ(index.out, Value::int16(-1));
    EXPECT_EQ(host.prompt_reads, 1);
    EXPECT_TRUE(platform.clock.sleeps.empty());
}

// With a limit of 51 the polls at 0 and 50 are still below it and the one at 100 fails: three
// reads with two sleeps between them. With 50 the second poll already reaches the limit.
TEST_F(WaitPrompt, TimesOutAfterCommandTimeOutPollingEvery50ms) {
    host.prompt = u"始点を指定: ";
    struct Case {
        int32_t timeout;
        int reads;
    };
    // Polls at 0, 50, 100, ...; the one at or past the limit fails.
    const Case cases[] = {{0, 1}, {1, 2}, {50, 2}, {51, 3}, {1000, 21}};
    for (const Case& c : cases) {
        platform.clock.sleeps.clear();
        body.put_CommandTimeOut(c.timeout);
        body.ClearError();
        EXPECT_FALSE(wait(u"ｵﾌﾟｼｮﾝ*", false)) << c.timeout;
        EXPECT_EQ(error_line(), error_line(1003, u"acWaitPrompt")) << c.timeout;
        EXPECT_EQ(host.prompt_reads, c.reads) << c.timeout;
        // One sleep less than reads, because the poll that hits the limit returns without sleeping
        // again.
        EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(c.reads - 1, 50)) << c.timeout;
    }
}

TEST_F(WaitPrompt, NoLimitWithMinusOneOrWhenWaitingForTheIdlePrompt) {
    host.prompt = u"始点を指定: ";
    const int after = 20000;  // polls: far beyond any limit below
    // The hook changes the prompt during read number 20000 and that same read already delivers the
    // new text, which is why the count afterwards equals `after` exactly.
    host.on_prompt_read = [&] {
        if (host.prompt_reads == after) host.prompt = u"オプションを入力: ";
    };
    body.put_CommandTimeOut(-1);
    ASSERT_TRUE(wait(u"ｵﾌﾟｼｮﾝ*", false)) << error_line();
    EXPECT_EQ(index.out, Value::int32(0));
    EXPECT_EQ(host.prompt_reads, after);

    // The first hook left a prompt that matches the pattern, so the old one is put back before the
    // second wait.
    host.prompt = u"始点を指定: ";
    host.on_prompt_read = [&] {
        if (host.prompt_reads == after) host.prompt = u"コマンド: ";
    };
    // If this limit applied, the wait would fail at its third poll, at 100. Waiting for the idle
    // prompt switches it off.
    body.put_CommandTimeOut(100);
    ASSERT_TRUE(wait(u"ｵﾌﾟｼｮﾝ*", true)) << error_line();
    EXPECT_EQ(index.out, Value::int16(-1));
    EXPECT_EQ(host.prompt_reads, after);
}

TEST_F(WaitPrompt, TerminateFromAnEventHandlerEndsTheWaitWith1000) {
    host.prompt = u"始点を指定: ";
    int pumps = 0;
    // Messages are pumped while the wait sleeps. Terminate in the third pump is noticed before a
    // fourth read, hence three reads and three sleeps.
    platform.clock.on_messages = [&] {
        if (++pumps == 3) body.Terminate();
    };
    EXPECT_FALSE(wait(u"ｵﾌﾟｼｮﾝ*", true));
    EXPECT_EQ(error_line(), error_line(1000, u"acWaitPrompt"));
    EXPECT_EQ(host.prompt_reads, 3);
    EXPECT_EQ(platform.clock.sleeps, std::vector<uint32_t>(3, 50));

    // Destroying another object of the thread does the same.
    pumps = 0;
    // `other` lives only for the if statement, so its destructor runs inside the pump while the
    // wait of `body` is still going on.
    platform.clock.on_messages = [&] {
        if (++pumps == 2) Body other;
    };
    body.ClearError();
    EXPECT_FALSE(wait(u"", true));
    EXPECT_EQ(error_line(), error_line(1000, u"acWaitPrompt"));
}

// A request left over from before the call must not end it. If the flag survived the start, this
// wait would fail with 1000 instead of reaching the idle prompt at its third read.
TEST_F(WaitPrompt, ClearsAnEarlierTerminateWhenItStarts) {
    body.Terminate();
    host.prompt = u"始点を指定: ";
    host.on_prompt_read = [&] {
        if (host.prompt_reads == 3) host.prompt = u"コマンド: ";
    };
    ASSERT_TRUE(wait(u"", true)) << error_line();
    EXPECT_FALSE(body.state().TerminateRequested);
}

TEST_F(WaitPrompt, ReportsAPromptThatCannotBeReadAndAHostThatGoes) {
    // Five silent answers use up the attempts of one window read, so the failure comes from
    // acGetPrompt and the trail shows it below acWaitPrompt.
    host.silent_length_reads = 5;
    EXPECT_FALSE(wait(u"", true));
    EXPECT_EQ(error_line(), error_line(1002, u"acWaitPrompt->acGetPrompt"));

    body.ClearError();
    host.prompt = u"始点を指定: ";
    host.on_prompt_read = [&] {
        if (host.prompt_reads == 2) host.connected = false;
    };
    EXPECT_FALSE(wait(u"", true));
    // The first read saw the host; its check before the second read finds it gone.
    EXPECT_EQ(error_line(), error_line(1002, u"acWaitPrompt->acGetPrompt->Connect"));

    body.ClearError();
    // The host is still gone, so the wait's own connection check fails first and acGetPrompt does
    // not appear in the trail.
    EXPECT_FALSE(wait(u"", true));
    EXPECT_EQ(error_line(), error_line(1002, u"acWaitPrompt->Connect"));
}

// --- posting and waiting ------------------------------------------------------------------------

TEST_F(WaitPrompt, SendCommandPostsThenWaitsAndAddsNoTrailOfItsOwn) {
    // Only the exact text "_LINE " moves the prompt on, so the "x" sent later leaves it at 始点を指定.
    host.on_input = [&](const HostInput& in) {
        if (in.kind == HostInput::Kind::Text && in.text == u"_LINE ") host.prompt = u"始点を指定: ";
    };
    RefArg idx;
    ASSERT_TRUE(body.acSendCommand(u"_LINE ", u"始点*", idx, true)) << error_line();
    EXPECT_EQ(idx.out, Value::int32(0));
    EXPECT_EQ(u8(host.typed()), u8(std::vector<std::u16string>{u"_LINE "}));

    body.put_CommandTimeOut(0);
    EXPECT_FALSE(body.acSendCommand(u"x", u"終点*", idx, false));
    EXPECT_EQ(error_line(), error_line(1003, u"acWaitPrompt"));

    body.ClearError();
    // The refused post ends the call before the wait, so the error names acPostCommand. With the
    // host disconnected below, Connect fails earlier still.
    host.copy_data_answer = 0;
    EXPECT_FALSE(body.acSendCommand(u"x", u"", idx, true));
    EXPECT_EQ(error_line(), error_line(1002, u"acPostCommand"));

    body.ClearError();
    host.connected = false;
    EXPECT_FALSE(body.acSendCommand(u"x", u"", idx, true));
    EXPECT_EQ(error_line(), error_line(1002, u"Connect"));
}

// A failed call can still have changed the host: the command is typed although error 1004 reports
// a bad argument.
TEST_F(WaitPrompt, SendCommandChecksItsArgumentsOnlyAfterPosting) {
    EXPECT_FALSE(body.acSendCommand(u"_LINE ", u"", index, false));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1004);
    EXPECT_EQ(u8(host.typed()), u8(std::vector<std::u16string>{u"_LINE "}));
}

// --- skipping prompts ---------------------------------------------------------------------------

TEST_F(WaitPrompt, SkipPromptPressesEnterUntilAListedOrTheIdlePrompt) {
    // A command that walks through three prompts, one per Enter.
    const std::vector<std::u16string> prompts = {u"オプションを入力 [A/B]: ", u"値を入力: ", u"半径を指定 <10.0000>: ",
                                                 u"コマンド: "};
    size_t at = 0;
    host.prompt = prompts[0];
    host.on_input = [&](const HostInput& in) {
        // The bound keeps the index on the last prompt. This local `at` hides the helper function
        // of the same name, so the expected values below are built with Value::int32.
        if (in.kind == HostInput::Kind::Enter && at + 1 < prompts.size()) host.prompt = prompts[++at];
    };
    // Moves the clock on by 1 with each pump, so that the gap of at least 100 between two Enters
    // can pass.
    platform.clock.on_messages = [&] { platform.clock.now += 1; };
    RefArg idx;
    // Two Enters lead from the option prompt over the value prompt to the radius prompt, whose
    // <10.0000> matches. The second call needs one more to reach the idle prompt, three in total.
    ASSERT_TRUE(body.acSkipPrompt(u"* <*>: ", idx)) << error_line();
    EXPECT_EQ(idx.out, Value::int32(0));
    EXPECT_EQ(u8(host.typed()), u8({u"<Enter>", u"<Enter>"}));
    EXPECT_GE(host.inputs[1].at - host.inputs[0].at, 100u);

    ASSERT_TRUE(body.acSkipPrompt(u"終点*", idx)) << error_line();
    EXPECT_EQ(idx.out, Value::int16(-1));
    EXPECT_EQ(host.typed().size(), 3u);
}

TEST_F(WaitPrompt, SkipPromptWithABlankListDoesNothing) {
    host.prompt = u"値を入力: ";
    RefArg idx;
    // Gives the caller's variable a value, to show that success with a blank list leaves it as it
    // was.
    idx.in = Value::int32(5);
    ASSERT_TRUE(body.acSkipPrompt(u"  ", idx));
    EXPECT_FALSE(idx.written);
    EXPECT_EQ(host.prompt_reads, 0);
    EXPECT_TRUE(host.inputs.empty());
}

TEST_F(WaitPrompt, SkipPromptDoesNotGiveUpOnTimeButOnAFailedEnter) {
    host.prompt = u"値を入力: ";
    platform.clock.on_messages = [&] { platform.clock.now += 1; };
    host.on_input = [&](const HostInput&) {
        // The input is recorded before the hook runs, so the refusal hits the thirtieth Enter
        // itself and the count stops at 30.
        if (host.inputs.size() == 30) host.enter_accepted = false;
    };
    RefArg idx;
    EXPECT_FALSE(body.acSkipPrompt(u"終点*", idx));
    EXPECT_EQ(error_line(), error_line(1002, u"acSkipPrompt->acPostEnter"));
    EXPECT_EQ(host.inputs.size(), 30u) << "each unchanged prompt gets another Enter";
    EXPECT_FALSE(idx.written);
}

}  // namespace
}  // namespace tav::testing
