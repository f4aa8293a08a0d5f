// Posting, reading and waiting against cadsim in its own process, for each version class.
#include "cadsim_session.h"
#include "support/virtual_platform.h"

namespace tav::testing {
namespace {

// --- what cadsim receives ---------------------------------------------------------------------

struct PostCase {
    // Goes to acPostCommand unchanged. Carets are still plain text here, so turning ^C into a
    // control character is part of what is tested.
    std::u16string command;
    // Entries in the form that arrived() returns. "\\x03" is therefore four visible characters, a
    // backslash and x03, and not the control character itself.
    std::vector<std::string> arrived;
};

// The rows pin where an input is split. "_find abc" gives three entries: the name in capitals, an
// Enter key and the rest. "_FINDX abc" stays whole, so a longer name that merely begins like a
// dialog command does not match. ^C and ^^C both give character 3, ^M gives a carriage return, and
// ^1 loses its caret. The row with an embedded NUL needs the explicit length 9 (5 + 1 + 3), as a
// plain literal would end at the NUL. It splits there into two texts with an Enter between.
const PostCase kPostCases[] = {
    {u"_FIND abc", {"_FIND", "<Enter>", "abc"}},
    {u"_find abc", {"_FIND", "<Enter>", "abc"}},
    {u"_FINDX abc", {"_FINDX abc"}},
    {u"QSELECT ", {"QSELECT", "<Enter>"}},
    {u"", {}},
    {u"^c", {"\\x03"}},
    {u"^^C", {"\\x03"}},
    {u"^1", {"1"}},
    {u"^C^C_LINE 0,0 10,0 ^M", {"\\x03\\x03_LINE 0,0 10,0 \\r"}},
    {std::u16string(u"_LINE\0" u"0,0", 9), {"_LINE", "<Enter>", "0,0"}},
    {u"画層 名前", {"画層 名前"}},
};

using Posting = CadsimSession;

TEST_P(Posting, DeliversCaretsAndSplitsBeforeDialogCommands) {
    for (const PostCase& c : kPostCases) {
        ASSERT_TRUE(body.acPostCommand(c.command)) << error_line();
        // Waiting for the expected count covers the posted Enter, which is logged later than sent
        // text. For the empty command the count is 0, so the helper only pauses 30 ms and reads
        // again, which lets an unexpected input show up.
        EXPECT_EQ(arrived(cad, c.arrived.size()), c.arrived) << u8(c.command);
        // A fresh cadsim for the next case: a dialog left open makes cadsim slow to answer.
        cad.stop(300);
        // Connects the same body to the new process and clears its log, so the next row sees only
        // its own input.
        ASSERT_TRUE(start());
    }
}

TEST_P(Posting, CountsTheBytesOfEachEncoding) {
    const bool unicode = GetParam().unicode;
    // The ANSI size is the text plus one terminator: abc gives 3 + 1 = 4, two double-byte
    // characters give 4 + 1 = 5, and two half-width katakana give 2 + 1 = 3. The wide size is two
    // bytes per character plus three: 3 * 2 + 3 = 9 and 2 * 2 + 3 = 7.
    const struct {
        std::u16string text;
        unsigned long ansi, wide;
    } cases[] = {{u"abc", 4, 9}, {u"画層", 5, 7}, {u"ｱｲ", 3, 7}};
    for (const auto& c : cases) {
        // Removes the previous round's text and its ^C, so that log[0] is the text of this round.
        ASSERT_TRUE(cad.clear_log());
        ASSERT_TRUE(body.acPostCommand(c.text)) << error_line();
        const auto log = cad.log();
        // No waiting is needed: a data-copy message is sent, not posted, so cadsim has handled it
        // when acPostCommand returns.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].unicode, unicode);
        EXPECT_EQ(log[0].bytes, unicode ? c.wide : c.ansi) << u8(c.text);
        EXPECT_EQ(log[0].text, u8(c.text));
        body.PostCommandText(u"^C");
    }
}

TEST_P(Posting, EnterKeyCarriesTheScanCodeAndRunsTheCommand) {
    // There is no trailing space, so the name only stands on the command line until the Enter that
    // follows runs it.
    ASSERT_TRUE(body.acPostCommand(u"_LINE"));
    ASSERT_TRUE(body.acPostEnter(true, 2000, true)) << error_line();
    ASSERT_TRUE(body.acPostCommand(u"0,0 10,0 "));
    ASSERT_TRUE(body.acPostEnter(true, 2000, true)) << error_line();
    const auto log = cad.log();
    // Two texts and two Enter keys in turn, which puts the first key at index 1.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].kind, "key");
    EXPECT_EQ(log[1].key, 13u);
    // For a key, bytes holds the message's lParam: the scan code from bit 16 up, a repeat count of
    // 1 in the low word, and bit 25 set. With the usual scan code 0x1C this is 0x21C0001.
    EXPECT_EQ(log[1].bytes, MapVirtualKeyA(VK_RETURN, 0) * 65536ul + 0x2000001ul);
    // The drawing is examined only after the command has ended and cadsim is idle again.
    ASSERT_TRUE(cad.wait_idle());
    EXPECT_NE(cad.dump().find("LINE layer=0 color=BYLAYER ltype=ByLayer lw=-1 from=0,0,0 to=10,0,0"), std::string::npos)
        << cad.dump();
}

TEST_P(Posting, EscapeCancelsARunningCommandOnly) {
    // Having nothing to cancel counts as success, not as an error.
    ASSERT_TRUE(body.acEscapeCommand()) << error_line();
    EXPECT_TRUE(arrived(cad).empty()) << "nothing is posted at the idle prompt";

    ASSERT_TRUE(body.acPostCommand(u"_LINE "));
    ASSERT_TRUE(body.acEscapeCommand()) << error_line();
    // The whole log is compared, so this also proves that the first call left nothing behind. Both
    // cancel characters travel in one record.
    EXPECT_EQ(arrived(cad), (std::vector<std::string>{"_LINE ", "\\x03\\x03"}));
    EXPECT_TRUE(cad.wait_idle());
}

// --- reading ----------------------------------------------------------------------------------

using Reading = CadsimSession;

TEST_P(Reading, ThePromptInHalfWidthAndAsTheWindowHoldsIt) {
    RefArg prompt;
    // With false, full-width katakana is converted, so all version classes give the same text
    // although their windows differ.
    ASSERT_TRUE(body.acGetPrompt(prompt, false)) << error_line();
    EXPECT_EQ(u8(prompt.out.raw_text()), u8(u"ｺﾏﾝﾄﾞ: "));
    ASSERT_TRUE(body.acGetPrompt(prompt, true)) << error_line();
    EXPECT_EQ(u8(prompt.out.raw_text()), u8(idle_prompt()));

    ASSERT_TRUE(body.acPostCommand(u"_LINE "));
    ASSERT_TRUE(body.acGetPrompt(prompt, false)) << error_line();
    // Kanji and hiragana have no half-width form and come through unchanged.
    EXPECT_EQ(u8(prompt.out.raw_text()), u8(u"1 点目を指定: "));
}

TEST_P(Reading, HistoryWithoutTheIdlePromptCutAtDelimitersWithTheCancelMarker) {
    RefArg index, history, cancelled;
    // A cancelled inquiry, then one that the user answers.
    ASSERT_TRUE(body.acPostCommand(u"_ID "));
    // The empty list with true waits for the idle prompt, so the cancel is already in the history
    // when it is read next.
    ASSERT_TRUE(body.acSendCommand(u"^C", u"", index, true)) << error_line();
    ASSERT_TRUE(body.acGetHistory(history, u"_ID", cancelled, false)) << error_line();
    EXPECT_EQ(cancelled.out, Value::boolean(true)) << u8(history.out.raw_text());
    EXPECT_TRUE(body.InStrCancel(history.out.raw_text()));

    // Queued before sending, because acSendCommand returns only when the command has ended and the
    // test could not answer in between.
    ASSERT_TRUE(cad.queue("point 12.5,7"));
    ASSERT_TRUE(body.acSendCommand(u"_ID ", u"", index, true)) << error_line();
    EXPECT_EQ(index.out, Value::int16(-1));

    ASSERT_TRUE(body.acGetHistory(history, u"", cancelled, false)) << error_line();
    const std::u16string whole = history.out.raw_text();
    // The line break before the idle prompt stays when the prompt itself is cut off.
    EXPECT_TRUE(ends_with(whole, u"\r\n")) << u8(whole) << ": the idle prompt is dropped";
    EXPECT_EQ(whole.find(u"コマンド"), std::u16string::npos) << "half-width form";
    EXPECT_NE(whole.find(u"*ｷｬﾝｾﾙ*"), std::u16string::npos);
    EXPECT_EQ(cancelled.out, Value::boolean(true)) << "the whole history holds the earlier cancel";

    // Each piece is the text after its delimiter up to the next one, so four delimiters give four
    // pieces. Piece 0 lies between the echoed _ID and "X =". The cut starts at the last _ID, which
    // leaves the cancelled run out.
    ASSERT_TRUE(body.acGetHistory(history, u"_ID|X =|Y =|Z =", cancelled, false)) << error_line();
    ASSERT_TRUE(history.out.is_array());
    const auto& pieces = history.out.raw_array().items;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(u8(pieces[1].raw_text()), " 12.5000     ");
    EXPECT_EQ(u8(pieces[2].raw_text()), " 7.0000     ");
    EXPECT_EQ(u8(pieces[3].raw_text()), " 0.0000\r\n");
    EXPECT_EQ(cancelled.out, Value::boolean(false)) << "the cancel stands before the last echo";

    RefArg real;
    ASSERT_TRUE(body.acGetHistory(real, u"", cancelled, true)) << error_line();
    // From 2004 on the window holds full-width text, so the raw form differs from the converted
    // one. The 2000 window is half-width already and both forms agree.
    if (GetParam().acad_version >= 2004) {
        EXPECT_NE(real.out.raw_text().find(u"コマンド: _ID"), std::u16string::npos);
        EXPECT_NE(real.out.raw_text().find(u"*キャンセル*"), std::u16string::npos);
    } else {
        EXPECT_EQ(real.out.raw_text(), whole);
    }
    EXPECT_FALSE(ends_with(real.out.raw_text(), u"コマンド:"));
}

TEST_P(Reading, AMissingDelimiterNamesItself) {
    RefArg history, cancelled;
    // No command has run in this session. The expected error names the second delimiter, and its
    // trail shows that the splitting step failed, not the reading.
    EXPECT_FALSE(body.acGetHistory(history, u"_ID|X =", cancelled, false));
    EXPECT_EQ(error_line(), error_line(1004, u"acGetHistory->SplitByDelimiterList", u"デリミタ「X =」が発見出来ませんでした。"));
}

TEST_P(Reading, DefaultValuesOfPrompts) {
    RefArg value, index;
    // The pattern waits for a prompt with a value in angle brackets. With false the idle prompt
    // does not end the wait.
    ASSERT_TRUE(body.acSendCommand(u"_SETVAR LUPREC ", u"* <*>: ", index, false)) << error_line();
    ASSERT_TRUE(body.acGetDefaultValue(value)) << error_line();
    EXPECT_EQ(u8(value.out.raw_text()), "4");
    body.PostCommandText(u"^C");

    ASSERT_TRUE(body.acSendCommand(u"_CIRCLE 0,0 ", u"*半径*", index, false)) << error_line();
    ASSERT_TRUE(body.acGetDefaultValue(value)) << error_line();
    // Only the presence of a default is checked, not its value.
    EXPECT_FALSE(value.out.raw_text().empty());
    body.PostCommandText(u"^C");

    // The first prompt of LINE offers no default, so there are no brackets to read from.
    ASSERT_TRUE(body.acSendCommand(u"_LINE ", u"1 点目*", index, false)) << error_line();
    EXPECT_FALSE(body.acGetDefaultValue(value));
    EXPECT_EQ(error_line(),
              error_line(1004, u"acGetDefaultValue", u"既定値を囲む<>がプロンプト内に見つかりませんでした。"));
}

// --- waiting ----------------------------------------------------------------------------------

using Waiting = CadsimSession;

TEST_P(Waiting, SendCommandWaitsForAListedPromptOrTheIdlePrompt) {
    RefArg index;
    ASSERT_TRUE(body.acSendCommand(u"_LINE ", u"次の点*|1 点目*", index, true)) << error_line();
    // The index counts the listed patterns from 0, and the first prompt of LINE matches the second
    // pattern.
    EXPECT_EQ(index.out, Value::int32(1));
    ASSERT_TRUE(cad.queue("point 0,0"));
    ASSERT_TRUE(body.acWaitPrompt(u"次の点*", index, false)) << error_line();
    EXPECT_EQ(index.out, Value::int32(0));
    ASSERT_TRUE(cad.queue("point 5,5"));
    // The point leads to another prompt and the Enter then ends LINE, which brings the idle prompt
    // back.
    ASSERT_TRUE(cad.queue("enter"));
    ASSERT_TRUE(body.acWaitPrompt(u"", index, true)) << error_line();
    // The idle prompt is reported as a 16-bit -1, while a listed prompt gives a 32-bit index.
    EXPECT_EQ(index.out, Value::int16(-1));
}

TEST_P(Waiting, SkipPromptAnswersPromptsWithEnterUntilAListedOne) {
    RefArg index;
    // TEXT asks for the start point, then (no fixed height) the height with a default.
    ASSERT_TRUE(body.acPostCommand(u"_TEXT 0,0 ")) << error_line();
    ASSERT_TRUE(body.acSkipPrompt(u"文字列を入力*", index)) << error_line();
    EXPECT_EQ(index.out, Value::int32(0));
    RefArg prompt;
    ASSERT_TRUE(body.acGetPrompt(prompt, false));
    // The listed prompt is still open: skipping stops in front of it and does not answer it.
    EXPECT_EQ(u8(prompt.out.raw_text()), "文字列を入力: ");
    body.PostCommandText(u"^C");

    ASSERT_TRUE(body.acPostCommand(u"_CIRCLE 0,0 "));
    // No prompt matches this pattern, so skipping goes on until the idle prompt. That is a success
    // with -1.
    ASSERT_TRUE(body.acSkipPrompt(u"何も*", index)) << error_line();
    EXPECT_EQ(index.out, Value::int16(-1)) << "Enter accepted the radius and the command ended";
}

TEST_P(Waiting, PostEnterTimesOutAtAPromptThatDoesNotChange) {
    // The inquiry asks again for a point after an empty input: the prompt stays.
    VirtualPlatform platform;
    // Each pump of messages moves the virtual clock on by one, so the limit of 500 passes although
    // the prompt stays the same.
    platform.clock.on_messages = [&] { platform.clock.now += 1; };
    ASSERT_TRUE(body.acPostCommand(u"_ID "));
    EXPECT_FALSE(body.acPostEnter(true, 500, true));
    EXPECT_EQ(error_line(), error_line(1003, u"acPostEnter"));
    // With either flag false, the same unchanged prompt is no error.
    EXPECT_TRUE(body.acPostEnter(true, 500, false)) << error_line();
    EXPECT_TRUE(body.acPostEnter(false, 500, true)) << error_line();
    // Three Enters arrived, so the call that timed out had delivered its key too. The helper waits
    // in real time and is not affected by the virtual clock.
    EXPECT_EQ(arrived(cad, 4), (std::vector<std::string>{"_ID ", "<Enter>", "<Enter>", "<Enter>"}));
}

TEST_P(Waiting, TimeOutRulesOfTheWait) {
    VirtualPlatform platform;
    RefArg index;
    ASSERT_TRUE(body.acPostCommand(u"_LINE "));

    // Zero means one look at the prompt and no sleep before the time-out is reported.
    body.put_CommandTimeOut(0);
    EXPECT_FALSE(body.acWaitPrompt(u"次の点*", index, false));
    EXPECT_EQ(error_line(), error_line(1003, u"acWaitPrompt"));
    EXPECT_TRUE(platform.clock.sleeps.empty()) << "a single poll";

    body.put_CommandTimeOut(3000);
    EXPECT_FALSE(body.acWaitPrompt(u"次の点*", index, false));
    // 3000 ms in polls of 50 ms makes 60 sleeps.
    EXPECT_EQ(platform.clock.sleeps.size(), 60u);

    // No limit: the user answers long after any limit would have passed.
    body.put_CommandTimeOut(-1);
    int pumps = 0;
    platform.clock.on_messages = [&] {
        if (++pumps == 2000) cad.queue("point 1,1");  // 100 s of virtual time
    };
    ASSERT_TRUE(body.acWaitPrompt(u"次の点*", index, false)) << error_line();
    // More pumps than 2000 may pass, since cadsim needs some real time to take the queued answer.
    EXPECT_GE(pumps, 2000);

    // Waiting for the idle prompt as well: no limit either.
    body.put_CommandTimeOut(100);
    pumps = 0;
    platform.clock.on_messages = [&] {
        if (++pumps == 100) body.PostCommandText(u"^C");
    };
    ASSERT_TRUE(body.acWaitPrompt(u"終点*", index, true)) << error_line();
    EXPECT_EQ(index.out, Value::int16(-1));
}

TEST_P(Waiting, TerminateFromAnEventHandlerEndsTheWait) {
    VirtualPlatform platform;
    RefArg index;
    ASSERT_TRUE(body.acPostCommand(u"_LINE "));
    int pumps = 0;
    platform.clock.on_messages = [&] {
        // Terminate runs inside the wait, from its own message pump, as an event handler of the
        // caller would.
        if (++pumps == 10) body.Terminate();
    };
    EXPECT_FALSE(body.acWaitPrompt(u"", index, true));
    EXPECT_EQ(error_line(), error_line(1000, u"acWaitPrompt"));
    // The wait ends at the very pump that called Terminate, without another round.
    EXPECT_EQ(pumps, 10);
}

TEST_P(Waiting, TheApplicationClosingDuringTheWait) {
    VirtualPlatform platform;
    RefArg index;
    ASSERT_TRUE(body.acPostCommand(u"_LINE "));
    int pumps = 0;
    platform.clock.on_messages = [&] {
        if (++pumps == 3) cad.stop();
    };
    EXPECT_FALSE(body.acWaitPrompt(u"", index, true));
    // The trail shows the path: the poll reads the prompt, finds the window gone, and fails when
    // it tries to connect again.
    EXPECT_EQ(error_line(), error_line(1002, u"acWaitPrompt->acGetPrompt->Connect"));
}

// The three suites are aliases of one fixture, but googletest registers them by name, so each
// needs its own instantiation. The version class ends the test name, as in v2004.
INSTANTIATE_TEST_SUITE_P(Classes, Posting, ::testing::ValuesIn(kVersionClasses),
                         [](const auto& info) { return std::string("v") + info.param.name; });
INSTANTIATE_TEST_SUITE_P(Classes, Reading, ::testing::ValuesIn(kVersionClasses),
                         [](const auto& info) { return std::string("v") + info.param.name; });
INSTANTIATE_TEST_SUITE_P(Classes, Waiting, ::testing::ValuesIn(kVersionClasses),
                         [](const auto& info) { return std::string("v") + info.param.name; });

}  // namespace
}  // namespace tav::testing
