/*
 * Checks the whole way a command takes to the host: caret expansion, the split into pieces with
 * Enter keys between, byte counts, the timing around each Enter, and cancelling. A test sets the
 * fields and hooks of the fake host, calls Body and compares what arrived in inputs or taken. Time
 * is virtual: it advances by sleeps, by the hooks or by a test's own change, so waits can be
 * checked to the millisecond. Failures in a row add to one error trail until it is cleared, and
 * some tests rely on that.
 */
#include "command/command_text.h"
#include "command_fixture.h"

namespace tav::testing {
namespace {

// --- caret notation -------------------------------------------------------------------------

struct CaretCase {
    std::u16string text;
    std::u16string expanded;
};

class Carets : public ::testing::TestWithParam<CaretCase> {};

TEST_P(Carets, ExpandToControlCharactersAndLoseTheRest) {
    Body body;
    EXPECT_EQ(u8(body.ExpandCarets(GetParam().text)), u8(GetParam().expanded)) << u8(GetParam().text);
}

// A letter after a caret becomes its place in the alphabet: ^C gives 3, ^Z gives 26. Before
// anything else only the caret is lost and the next character is read afresh, so in "^^C" the
// second caret still joins with the C.
INSTANTIATE_TEST_SUITE_P(
    Cases, Carets,
    ::testing::Values(CaretCase{u"^C^C", u"\x03\x03"},
                      CaretCase{u"^c", u"\x03"},
                      CaretCase{u"^A^Z^a^z", u"\x01\x1a\x01\x1a"},
                      CaretCase{u"LUPREC 8^M", u"LUPREC 8\r"},
                      CaretCase{u"^^C", u"\x03"},           // the first caret meets a caret
                      CaretCase{u"^1", u"1"},               // a digit is kept, the caret dropped
                      CaretCase{u"^[x]", u"[x]"},
                      CaretCase{u"^あ", u"あ"},
                      CaretCase{u"^ａ", u"ａ"},             // a full-width letter is not a letter here
                      CaretCase{u"^@", u"@"},               // the code just below A
                      CaretCase{u"x^", u"x"},               // a caret at the end of a longer text
                      CaretCase{u"^", u"^"},                // a lone caret stays
                      CaretCase{u"^^", u""},
                      CaretCase{u"", u""},
                      CaretCase{u"abc", u"abc"}));

// --- posting and the dialog-command split ---------------------------------------------------

struct PostCase {
    std::u16string command;
    std::vector<std::u16string> typed;
};

class PostCommand : public CommandTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(PostCommand, DeliversPiecesWithEnterBetween) {
    ASSERT_TRUE(body.acPostCommand(GetParam().command)) << error_line();
    EXPECT_EQ(u8(host.typed()), u8(GetParam().typed)) << u8(GetParam().command);
    EXPECT_EQ(body.get_ErrNumber(), 0);
}

const std::u16string kEnter = u"<Enter>";

// The blank after a listed command word turns into an Enter, and so does a Chr(0) after a piece
// with text; other blanks stay, as in "1,2 ". Texts with a zero character carry an explicit
// length, because a string built from the bare literal would end at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostCommand,
    ::testing::Values(
        PostCase{u"_FIND abc", {u"_FIND", kEnter, u"abc"}},
        PostCase{u"_find abc", {u"_FIND", kEnter, u"abc"}},  // the listed name replaces the letters
        PostCase{u"_FINDX abc", {u"_FINDX abc"}},              // a longer word is not split
        PostCase{u"QSELECT ", {u"QSELECT", kEnter}},           // nothing after the last Enter
        PostCase{u"QLEADER 1,2 ", {u"QLEADER", kEnter, u"1,2 "}},
        PostCase{u"ＦＩＮＤ　x", {u"FIND", kEnter, u"x"}},     // text comparison ignores width
        PostCase{u"MTEXT FIND a", {u"MTEXT", kEnter, u"FIND", kEnter, u"a"}},
        PostCase{u"FIND a FIND b", {u"FIND", kEnter, u"a FIND", kEnter, u"b"}},
        PostCase{u"^C^C_FIND ^C", {u"\x03\x03_FIND", kEnter, u"\x03"}},
        PostCase{u"^C^C_LINE 0,0 1,1 ^M", {u"\x03\x03_LINE 0,0 1,1 \r"}},
        PostCase{std::u16string(u"a\0b", 3), {u"a", kEnter, u"b"}},
        PostCase{std::u16string(u"\0\0a\0", 4), {u"a", kEnter}},  // empty pieces post nothing
        PostCase{u"", {}}));

// A text with its own Chr(0) goes through with the button down, while "FIND b", which Body splits
// itself, is refused at the Enter.
TEST_F(PostCommand, ChecksButtonsOnlyWhenTheCallerDidNotSplit) {
    platform.input.down[1] = true;  // the left button stays down
    EXPECT_TRUE(body.acPostCommand(std::u16string(u"a\0b", 3))) << error_line();
    EXPECT_EQ(slept(), 100u) << "only the Enter spacing";

    EXPECT_FALSE(body.acPostCommand(u"FIND b"));
    EXPECT_EQ(error_line(), error_line(1004, u"acPostCommand->acPostEnter", u"Enterキーかマウスボタンが押され続けています。"));
    // The piece before the failed Enter stays delivered.
    EXPECT_EQ(u8(host.typed()), u8({u"a", kEnter, u"b", u"FIND"}));
}

TEST_F(PostCommand, SendsTheNextPieceOnlyAfterTheHostTookTheEnter) {
    // The posted Enter waits for the third prompt read, so a piece sent at once would overtake it.
    // Comparing taken instead of typed() shows the order in which the host acted.
    host.enter_delay_reads = 3;
    ASSERT_TRUE(body.acPostCommand(u"_FIND abc")) << error_line();
    EXPECT_EQ(u8(host.taken), u8({u"_FIND", kEnter, u"abc"}));

    // A command line that shows no change: the next piece follows after 500 ms.
    host.taken.clear();
    host.enter_delay_reads = 0;
    // The wait for a change does not sleep, so reads must move the clock or the 500 ms would never
    // pass.
    host.on_prompt_read = [&] { platform.clock.now += 1; };
    // The blank has already ended the input, so taking the Enter alters nothing on the command
    // line and Body waits out its limit.
    ASSERT_TRUE(body.acPostCommand(std::u16string(u"abc \0x", 6))) << error_line();
    EXPECT_EQ(u8(host.taken), u8({u"abc ", kEnter, u"x"}));
    const auto& in = host.inputs;
    EXPECT_GT(in[in.size() - 1].at - in[in.size() - 2].at, 500u);
    EXPECT_EQ(body.get_ErrNumber(), 0);

    // Nothing follows the last Enter: no reason to wait.
    const uint32_t before = platform.clock.now;
    // Counting from zero shows that a trailing Enter is posted without reading the prompt before
    // or after it.
    host.prompt_reads = 0;
    ASSERT_TRUE(body.acPostCommand(u"QSELECT ")) << error_line();
    EXPECT_EQ(host.prompt_reads, 0);
    EXPECT_LE(platform.clock.now - before, 100u);
}

TEST_F(PostCommand, UnreadableCommandLineGetsThePlainEnterBetweenPieces) {
    // Before the Enter: five silent reads make the prompt unreadable.
    host.silent_length_reads = 5;
    ASSERT_TRUE(body.acPostCommand(u"_FIND abc")) << error_line();
    EXPECT_EQ(u8(host.typed()), u8({u"_FIND", kEnter, u"abc"}));
    EXPECT_EQ(body.get_ErrNumber(), 0);

    // After the Enter, while watching for the change: the wait ends, the rest follows.
    host.inputs.clear();
    // Arming the silence on each Enter makes the reads after it fail, while the read before the
    // first Enter still works.
    host.on_input = [&](const HostInput& in) {
        if (in.kind == HostInput::Kind::Enter) host.silent_length_reads = 5;
    };
    ASSERT_TRUE(body.acPostCommand(u"MTEXT FIND a")) << error_line();
    EXPECT_EQ(u8(host.typed()), u8({u"MTEXT", kEnter, u"FIND", kEnter, u"a"}));
    EXPECT_EQ(body.get_ErrNumber(), 0);

    // The public acPostEnter still reports the unreadable prompt.
    host.on_input = nullptr;
    host.silent_length_reads = 5;
    EXPECT_FALSE(body.acPostEnter(true, 500, false));
    EXPECT_EQ(error_line(), error_line(1002, u"acPostEnter->acGetPrompt"));
}

TEST_F(PostCommand, CountsBytesPerEncoding) {
    ASSERT_TRUE(body.acPostCommand(u"abc"));
    // Connecting again switches the same Body and host to the Unicode form: 3 units are 6 bytes,
    // plus 3 gives 9, against 3 + 1 = 4 for ANSI.
    host.connect(body, 2007, true);
    ASSERT_TRUE(body.acPostCommand(u"abc"));
    ASSERT_EQ(host.inputs.size(), 2u);
    EXPECT_FALSE(host.inputs[0].unicode);
    EXPECT_EQ(host.inputs[0].count, 4u);
    EXPECT_TRUE(host.inputs[1].unicode);
    EXPECT_EQ(host.inputs[1].count, 9u);
}

// The count leaves out the last zero byte of the data: 4 of 5 bytes for ANSI, 7 of 8 for Unicode,
// where あ is stored low byte first.
TEST(CommandTextBuffer, EndsInTwoZeroBytesWithTheLastCountedOneZero) {
    const CommandTextBuffer a = ansi_command_buffer("abc");
    EXPECT_EQ(a.count, 4u);
    EXPECT_EQ(a.data, (std::vector<unsigned char>{'a', 'b', 'c', 0, 0}));
    const CommandTextBuffer u = unicode_command_buffer(u"aあ");
    EXPECT_EQ(u.count, 7u);
    EXPECT_EQ(u.data, (std::vector<unsigned char>{'a', 0, 0x42, 0x30, 0, 0, 0, 0}));
}

TEST_F(PostCommand, PostsNullAfterEachPieceAndRecordsTheTime) {
    platform.clock.now = 5000;
    ASSERT_TRUE(body.acPostCommand(u"LINE "));
    EXPECT_EQ(host.null_posts, 1);
    EXPECT_EQ(body.LastPostTime, 5000u);
}

TEST_F(PostCommand, FailsWhenTheMainWindowRefuses) {
    host.copy_data_answer = 0;
    EXPECT_FALSE(body.acPostCommand(u"FIND x"));
    EXPECT_EQ(error_line(), error_line(1002, u"acPostCommand"));
    EXPECT_TRUE(host.inputs.empty());
}

TEST_F(PostCommand, FailsWhenTheHostIsGone) {
    host.connected = false;
    EXPECT_FALSE(body.acPostCommand(u"LINE "));
    EXPECT_EQ(error_line(), error_line(1002, u"acPostCommand->Connect"));
    EXPECT_FALSE(body.acPostEnter(false, 500, false));
    // The error was not cleared, so the names of this call stand in front of those from the first.
    EXPECT_EQ(error_line(), error_line(1002, u"acPostEnter->Connect->acPostCommand->Connect"));
}

// Carets are expanded, but "FIND x" stays one piece and LastPostTime keeps its 7. A refused text
// changes neither the error number nor null_posts.
TEST_F(PostCommand, PostCommandTextSendsWithoutSplitOrTrace) {
    body.LastPostTime = 7;
    body.PostCommandText(u"^C^CEscapeByButton^C");
    body.PostCommandText(u"FIND x");
    EXPECT_EQ(u8(host.typed()), u8({u"\x03\x03" u"EscapeByButton\x03", u"FIND x"}));
    EXPECT_EQ(body.LastPostTime, 7u);
    EXPECT_EQ(host.null_posts, 2);

    host.copy_data_answer = 0;
    body.error().ErrNumber = 12345;
    body.PostCommandText(u"x");
    EXPECT_EQ(host.null_posts, 2);
    EXPECT_EQ(body.get_ErrNumber(), 12345);

    body.ClearHostWindows();
    host.copy_data_answer = 1;
    body.PostCommandText(u"y");
    EXPECT_EQ(host.inputs.size(), 2u);
}

// --- Enter key spacing and prompt-change wait -------------------------------------------------

class PostEnter : public CommandTest {
protected:
    // A test that replaces this hook has to advance the clock itself, as the wait for a prompt
    // change polls without sleeping.
    PostEnter() {
        // Every prompt read costs a millisecond of virtual time.
        host.on_prompt_read = [this] { platform.clock.now += 1; };
        host.prompt = u"始点を指定: ";
    }
    uint32_t enter_time(size_t nth = 0) {
        size_t seen = 0;
        for (const HostInput& in : host.inputs)
            if (in.kind == HostInput::Kind::Enter && seen++ == nth) return in.at;
        ADD_FAILURE() << "no Enter " << nth;
        return 0;
    }
};

TEST_F(PostEnter, ComesAtLeast100msAfterTheLastPostButWaitsAtMost100) {
    struct Case {
        int32_t since_post;  // virtual ms between the last post and the spacing check
        uint32_t waited;     // ms of waiting before the Enter
    };
    // The wait is 100 less the time since the last post, held between 0 and 100: 30 gives 70, 250
    // gives none. The -5000 case puts the last post after the present, and the cap keeps that from
    // becoming a wait of 5100 ms.
    const Case cases[] = {{0, 100}, {30, 70}, {99, 1}, {100, 0}, {250, 0}, {-5000, 100}};
    for (const Case& c : cases) {
        host.inputs.clear();
        platform.clock.sleeps.clear();
        // The check comes after one prompt read (1 ms).
        const uint32_t called = platform.clock.now;
        // Unsigned arithmetic wraps, so the difference to the present stays right even when
        // since_post is larger than the clock.
        body.LastPostTime = called + 1 - static_cast<uint32_t>(c.since_post);
        ASSERT_TRUE(body.acPostEnter(false, 500, false)) << error_line();
        EXPECT_EQ(slept(), c.waited) << c.since_post;
        EXPECT_EQ(enter_time() - called, 1 + c.waited) << c.since_post;
        EXPECT_EQ(host.inputs[0].lparam, 0x1C * 65536 + 0x2000001);
    }
}

TEST_F(PostEnter, SpacesTheEnterAfterATextPieceAndConsecutiveEnters) {
    ASSERT_TRUE(body.acPostCommand(u"FIND x"));
    ASSERT_TRUE(body.acPostEnter(false, 500, false));
    ASSERT_TRUE(body.acPostEnter(false, 500, false));
    // The inputs in order are FIND, Enter, x, Enter, Enter. Only the Enter keys are spaced; the
    // texts do not wait.
    ASSERT_EQ(host.inputs.size(), 5u);
    EXPECT_GE(host.inputs[1].at - host.inputs[0].at, 100u);  // FIND, Enter
    EXPECT_LE(host.inputs[2].at - host.inputs[1].at, 5u);     // the next text goes at once
    EXPECT_GE(host.inputs[3].at - host.inputs[2].at, 100u);
    EXPECT_GE(host.inputs[4].at - host.inputs[3].at, 100u);
}

TEST_F(PostEnter, TimesOutOnAnUnchangedPromptOnlyWhenAsked) {
    // An old post time leaves no spacing to wait for, so a sleep counted below could come only
    // from the wait for a change.
    body.LastPostTime = 0;
    ASSERT_FALSE(body.acPostEnter(true, 500, true));
    EXPECT_EQ(error_line(), error_line(1003, u"acPostEnter"));
    const uint32_t failed_after = platform.clock.now - enter_time();
    EXPECT_GT(failed_after, 500u);
    EXPECT_LE(failed_after, 503u);
    EXPECT_EQ(slept(), 0u) << "the wait for a change does not sleep";

    host.inputs.clear();
    ASSERT_TRUE(body.acPostEnter(true, 500, false)) << error_line();
    EXPECT_GT(platform.clock.now - enter_time(), 500u);
    EXPECT_EQ(body.get_ErrNumber(), 0);

    // Without WaitPromptChange the prompt is still watched for 10 ms, never failing on time.
    host.inputs.clear();
    ASSERT_TRUE(body.acPostEnter(false, 500, true)) << error_line();
    const uint32_t watched = platform.clock.now - enter_time();
    EXPECT_GT(watched, 10u);
    EXPECT_LE(watched, 13u);
}

TEST_F(PostEnter, EndsAsSoonAsThePromptChanges) {
    int reads = 0;
    host.on_prompt_read = [&] {
        platform.clock.now += 1;
        // The hook runs before the text is built, so the fourth read already returns the new
        // prompt.
        if (++reads == 4) host.prompt = u"次の点を指定: ";
    };
    ASSERT_TRUE(body.acPostEnter(true, 500, true)) << error_line();
    EXPECT_EQ(reads, 4);  // the prompt before, then three reads after the Enter
}

TEST_F(PostEnter, ReportsARefusedPostAndAnUnreadablePrompt) {
    host.enter_accepted = false;
    EXPECT_FALSE(body.acPostEnter(false, 500, false));
    EXPECT_EQ(error_line(), error_line(1002, u"acPostEnter"));

    host.enter_accepted = true;
    host.silent_length_reads = 5;
    EXPECT_FALSE(body.acPostEnter(true, 500, true));
    EXPECT_EQ(error_line(), error_line(1002, u"acPostEnter->acGetPrompt->acPostEnter"));
    // The prompt is read before the key is posted, so an unreadable one leaves nothing sent.
    EXPECT_TRUE(host.inputs.empty());

    // A held Enter key, like a held button, blocks the post. No ClearError came between the three
    // failures, so the trail holds all of them, newest first.
    platform.input.down[13] = true;
    EXPECT_FALSE(body.acPostEnter(false, 500, false));
    EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1004);
    EXPECT_EQ(u8(body.get_ErrSource()), "acPostEnter->acPostEnter->acGetPrompt->acPostEnter");
}

// --- cancelling -----------------------------------------------------------------------------

TEST_F(PostCommand, EscapeCancelsUnlessIdle) {
    struct Case {
        int32_t version;
        std::u16string prompt;
        bool posts;
    };
    // The 2004 and 2007 classes turn the prompt to half-width before comparing, so the full-width
    // form counts as idle there. The comparison is exact otherwise: a missing final blank is
    // enough to make the prompt count as busy.
    const Case cases[] = {
        {2000, u"ｺﾏﾝﾄﾞ: ", false},
        {2004, u"コマンド: ", false},  // read in half-width form
        {2007, u"コマンド: ", false},
        {2000, u"コマンド: ", true},   // the 2000 class reads it as it is
        {2004, u"ｺﾏﾝﾄﾞ:", true},
        {2004, u"始点を指定: ", true},
    };
    for (const Case& c : cases) {
        host.inputs.clear();
        host.connect(body, c.version);
        host.prompt = c.prompt;
        ASSERT_TRUE(body.acEscapeCommand()) << error_line();
        EXPECT_EQ(u8(host.typed()), u8(c.posts ? std::vector<std::u16string>{u"\x03\x03"}
                                               : std::vector<std::u16string>{}))
            << c.version << " " << u8(c.prompt);
    }
    // The idle prompt is whatever DefaultPrompt says.
    host.inputs.clear();
    host.prompt = u"Command: ";
    body.put_DefaultPrompt(u"Command: ");
    ASSERT_TRUE(body.acEscapeCommand());
    EXPECT_TRUE(host.inputs.empty());
}

TEST_F(PostCommand, EscapeReportsItsInnerFailures) {
    host.prompt = u"始点を指定: ";
    host.copy_data_answer = 0;
    EXPECT_FALSE(body.acEscapeCommand());
    EXPECT_EQ(error_line(), error_line(1002, u"acEscapeCommand->acPostCommand"));

    // Clearing keeps the first trail out of the second check. The read comes before the post, so
    // the failure now names acGetPrompt though the host still refuses text.
    body.ClearError();
    host.silent_length_reads = 5;
    EXPECT_FALSE(body.acEscapeCommand());
    EXPECT_EQ(error_line(), error_line(1002, u"acEscapeCommand->acGetPrompt"));
}

}  // namespace
}  // namespace tav::testing
