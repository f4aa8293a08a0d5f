// acGetPoint (output capture) and acGetLastPoint, and PostRestoreCommand.
#include "scripted_cad.h"

namespace tav::testing {
namespace {

using Typed = std::vector<std::string>;
using Then = Step::Then;

// Drives acGetPoint, acGetLastPoint and PostRestoreCommand against a scripted CAD application and
// checks the inputs typed, the coordinates returned and the error state left behind. A test queues
// its dialogue before the call, because the answers come from host callbacks while the call runs.
// Afterwards it compares cad.typed() with a list, so a missing or extra restore shows up even when
// the call fails. An input without a matching step is recorded but leaves the prompt as it was.
const std::u16string kIdle = u"コマンド: ";
const std::u16string kPick = u"点を指定: ";
const std::u16string kIdOutput = u"X = 10.50000000     Y = -3.25000000     Z = 0.00000000";


// One row of the acGetPoint table. The dialogue and the typed list need not match one to one,
// since inputs such as LUPREC 8^M have no step.
struct PointCase {
    const char* name;
    std::u16string message;
    // Typed straight after the blank of _ID, so END^M gives the single input _ID END^M.
    std::u16string option;
    bool no_control_prec;
    std::u16string start_prompt;
    std::vector<Step> dialogue;
    Typed typed;
    bool ok;
    std::string error;  // when not ok
    // Expected on success and failure alike; a command that ends without the cancel marker gives
    // false.
    bool cancel_marker;
};

class GetPoint : public OperationTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(GetPoint, TypesTheCaptureAndReadsTheCoordinates) {
    const PointCase& c = GetParam();
    cad.idle(c.start_prompt);
    cad.then(c.dialogue);
    RefArg x, y, z, cancel;
    const bool ok = body.acGetPoint(c.message, c.option, x, y, z, cancel, c.no_control_prec);
    EXPECT_EQ(cad.typed(), c.typed);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
        // error_line adds kErrorBase to its code, so -kErrorBase yields number 0 with empty source
        // and detail.
        EXPECT_EQ(error_line(), error_line(-kErrorBase, u""));  // cleared
        EXPECT_EQ(x.out, Value::real(10.5));
        EXPECT_EQ(y.out, Value::real(-3.25));
        EXPECT_EQ(z.out, Value::real(0));
    } else {
        EXPECT_EQ(error_line(), c.error);
    }
    EXPECT_EQ(cancel.out, Value::boolean(c.cancel_marker));
}

// The second step has no input, so it plays the user: it fires at the next prompt read, adds the
// coordinates to the history and brings back the idle prompt.
const std::vector<Step> kPicked = {{"_ID ", kPick, u""}, {"", kIdle, kIdOutput}};
const std::vector<Step> kEscaped = {{"_ID ", kPick, u""}, {"", kIdle, u"点を指定: *キャンセル*"}};

// Code 1000 reports a capture without its label. A user's escape and a command that ends at once
// both give it; the cancel argument tells them apart.
std::string cancelled(const std::u16string& trail, const std::u16string& label = u"Z =") {
    return std::to_string(kErrorBase + 1000) + " " + u16_to_utf8(trail) + " [" +
           u16_to_utf8(u"デリミタ「" + label + u"」が発見出来ませんでした。") + "]";
}
std::string failed(int32_t code, const std::u16string& trail, const std::u16string& detail = u"") {
    return std::to_string(kErrorBase + code) + " " + u16_to_utf8(trail) + " [" + u16_to_utf8(detail) + "]";
}

// After a pick the old precision goes back as plain LUPREC 4^M; after a failure the restore starts
// with ^C^C, which cancels a command still open. A reading of 8 or " 8.0" needs no change, so
// success types no restore, yet an escape still sends ^C^CLUPREC 8^M. The MODEMACRO reset is sent
// even when the failed precision read kept the message from being typed. In PostFailsAfterThePick
// the refused restore itself fails the call and leaves no entry in typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetPoint,
    ::testing::Values(
        PointCase{"MessageAndPrecision", u"点を指示", u"", false, kIdle,
                  reading("LUPREC", u"4") + kPicked,
                  {"_SETVAR LUPREC^M", "^C", "LUPREC 8^M", "MODEMACRO 点を指示^M", "_ID ", "LUPREC 4^M",
                   "MODEMACRO .^M"},
                  true, "", false},
        PointCase{"PrecisionAlreadyEight", u"", u"", false, kIdle,
                  reading("LUPREC", u"8") + kPicked,
                  {"_SETVAR LUPREC^M", "^C", "_ID "}, true, "", false},
        PointCase{"EightWithDecimalsCountsAsEight", u"", u"", false, kIdle,
                  reading("LUPREC", u" 8.0") + kPicked,
                  {"_SETVAR LUPREC^M", "^C", "_ID "}, true, "", false},
        PointCase{"NoControlPrecCancelsARunningCommandOnly", u"", u"END^M", true, u"1 点目を指定: ",
                  std::vector<Step>{{"^C^C", kIdle, u""}, {"_ID END^M", kPick, u""}, {"", kIdle, kIdOutput}},
                  {"^C^C", "_ID END^M"}, true, "", false},
        PointCase{"UserEscapes", u"点を指示", u"", false, kIdle,
                  reading("LUPREC", u"4") + kEscaped,
                  {"_SETVAR LUPREC^M", "^C", "LUPREC 8^M", "MODEMACRO 点を指示^M", "_ID ", "^C^CLUPREC 4^M",
                   "^C^CMODEMACRO .^M"},
                  false, cancelled(u"acGetPoint->SplitByDelimiterList"), true},
        PointCase{"EscapeAtEightStillRestoresEight", u"", u"", false, kIdle,
                  reading("LUPREC", u"8") + kEscaped,
                  {"_SETVAR LUPREC^M", "^C", "_ID ", "^C^CLUPREC 8^M"},
                  false, cancelled(u"acGetPoint->SplitByDelimiterList"), true},
        PointCase{"CommandEndsAtOnce", u"", u"", false, kIdle,
                  reading("LUPREC", u"4") + std::vector<Step>{{"_ID ", kIdle, u"** 無効な入力です **"}},
                  {"_SETVAR LUPREC^M", "^C", "LUPREC 8^M", "_ID ", "^C^CLUPREC 4^M"},
                  false, cancelled(u"acGetPoint->SplitByDelimiterList"), false},
        PointCase{"MessageRestoredWhenThePrecisionReadFails", u"点を指示", u"", false, kIdle,
                  std::vector<Step>{{"_SETVAR LUPREC^M", kIdle, u"変数名が不明です。"}},
                  {"_SETVAR LUPREC^M", "^C^CMODEMACRO .^M"},
                  false, failed(1004, u"acGetPoint->acGetVar", u"システム変数「LUPREC」は存在しません。"), false},
        PointCase{"PostFailsAfterThePick", u"", u"", false, kIdle,
                  reading("LUPREC", u"4") +
                      std::vector<Step>{{"_ID ", kPick, u""}, {"", kIdle, kIdOutput, Then::refuse_texts}},
                  {"_SETVAR LUPREC^M", "^C", "LUPREC 8^M", "_ID "},
                  false, failed(1002, u"acGetPoint->acPostCommand"), false},
        PointCase{"HistoryUnreadable", u"", u"", false, kIdle,
                  reading("LUPREC", u"4") +
                      std::vector<Step>{{"_ID ", kPick, u""}, {"", kIdle, kIdOutput, Then::blank_history}},
                  {"_SETVAR LUPREC^M", "^C", "LUPREC 8^M", "_ID ", "^C^CLUPREC 4^M"},
                  false, failed(1002, u"acGetPoint->acGetHistory"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two complete answers, starting with X = 1 and X = 4, are in the history before the call. Taking
// the first match would return 1, 2, 3 instead of 7.25, 8, -9.
TEST_F(OperationTest, GetPointReadsOnlyAfterTheLastIdEcho) {
    for (const char16_t* earlier : {u"X = 1.00000000     Y = 2.00000000     Z = 3.00000000",
                                    u"X = 4.00000000     Y = 5.00000000     Z = 6.00000000"})
        cad.add_lines(u"コマンド: _ID\r\n点を指定:\r\n" + std::u16string(earlier));
    cad.then({{"_ID ", kPick, u""}, {"", kIdle, u"X = 7.25000000     Y = 8.00000000     Z = -9.00000000"}});
    RefArg x, y, z, cancel = omitted();
    ASSERT_TRUE(body.acGetPoint(u"", u"", x, y, z, cancel, true)) << error_line();
    EXPECT_EQ(x.out, Value::real(7.25));
    EXPECT_EQ(y.out, Value::real(8));
    EXPECT_EQ(z.out, Value::real(-9));
}

// The older output still holds a Z = label, so a search of the whole history would succeed with
// 10.5.
TEST_F(OperationTest, GetPointCancelledAfterEarlierOutputsDoesNotReturnThem) {
    cad.add_lines(u"コマンド: _ID\r\n点を指定:\r\n" + kIdOutput);
    cad.then(kEscaped);
    RefArg x = omitted(), y = omitted(), z = omitted(), cancel;
    EXPECT_FALSE(body.acGetPoint(u"", u"", x, y, z, cancel, true));
    EXPECT_EQ(error_line(), cancelled(u"acGetPoint->SplitByDelimiterList"));
    EXPECT_EQ(cancel.out, Value::boolean(true));
}

// The message is checked before the precision is read: no_control_prec is false, yet not even
// _SETVAR LUPREC^M is typed.
TEST_F(OperationTest, GetPointWithABadMessageTypesNothing) {
    for (const std::u16string message : {u"一行目\r\n二行目", u"\"引用\"", u"a^Mb"}) {
        RefArg x, y, z, cancel;
        EXPECT_FALSE(body.acGetPoint(message, u"", x, y, z, cancel, false));
        EXPECT_EQ(error_line(),
                  failed(1099, u"acGetPoint", u"[VbErrNo.5]プロシージャの呼び出し、または引数が不正です。(Message)"));
        body.ClearError();
    }
    EXPECT_TRUE(cad.typed().empty());
}

TEST_F(OperationTest, GetPointEndsWhenTheApplicationCloses) {
    cad.then(reading("LUPREC", u"4") + std::vector<Step>{{"_ID ", kPick, u""}});
    // The fifth input is _ID, after the two of the precision read, LUPREC 8^M and MODEMACRO. The
    // wait for the pick then fails its connection check, and no restore arrives.
    cad.close_after_inputs(5);  // gone while the user should pick
    RefArg x, y, z, cancel;
    EXPECT_FALSE(body.acGetPoint(u"点を指示", u"", x, y, z, cancel, false));
    EXPECT_EQ(error_line(), failed(1002, u"acGetPoint->acWaitPrompt->Connect"));
    EXPECT_EQ(cad.typed(), (Typed{"_SETVAR LUPREC^M", "^C", "LUPREC 8^M", "MODEMACRO 点を指示^M", "_ID "}));
}

// --- PostRestoreCommand --------------------------------------------------------------------------

TEST_F(OperationTest, PostRestoreCommandKeepsTheWholeErrorState) {
    const auto fail_with = [&] {
        body.SetError(1003);
        body.AddErrorSource(u"acWaitPrompt");
        body.error().ErrDetail = u"前の詳細";
    };
    const std::string before = failed(1003, u"acWaitPrompt", u"前の詳細");
    struct Case {
        const char* name;
        std::function<void()> fault;
    } cases[] = {
        {"PostSucceeds", [] {}},
        {"PostRefused", [&] { host.copy_data_answer = 0; }},
        {"HostGone", [&] { host.connected = false; }},
    };
    // Faults stay in force between passes, so HostGone runs with copy_data_answer still 0.
    // PostSucceeds therefore has to come first, and it alone adds to typed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fail_with();
        c.fault();
        body.PostRestoreCommand(u"^C^CLUPREC 4^M");
        EXPECT_EQ(error_line(), before);
        EXPECT_EQ(body.get_ErrDescription(), u"待機時間内に指定した応答がありませんでした。");
        body.ClearError();
    }
    EXPECT_EQ(cad.typed(), (Typed{"^C^CLUPREC 4^M"}));
}

// --- acGetLastPoint ------------------------------------------------------------------------------

TEST_F(OperationTest, GetLastPointAnswersIdWithTheLastPointAndSetsThePrecisionBack) {
    // The restore opens SETVAR and sends 4^M as a second input at the new-value prompt, so both
    // need a step, unlike the single LUPREC 4^M of acGetPoint.
    cad.then(reading("LUPREC", u"4") +
             std::vector<Step>{{"LUPREC 8^M", kIdle, u""},
                               {"_ID @ ", kIdle, kIdOutput},
                               {"_SETVAR LUPREC^M", u"LUPREC の新しい値を入力 <8>: ", u""},
                               {"4^M", kIdle, u""}});
    RefArg x, y = omitted(), z;
    ASSERT_TRUE(body.acGetLastPoint(x, y, z)) << error_line();
    EXPECT_EQ(cad.typed(), (Typed{"_SETVAR LUPREC^M", "^C", "LUPREC 8^M", "_ID @ ", "_SETVAR LUPREC^M", "4^M"}));
    EXPECT_EQ(x.out, Value::real(10.5));
    EXPECT_EQ(y.out, Value::real(-3.25));
    EXPECT_EQ(z.out, Value::real(0));
}

TEST_F(OperationTest, GetLastPointSucceedsWhenTheRestoreFails) {
    // SETVAR ends by itself at the restore: acSetVar fails, the point stands.
    cad.then(reading("LUPREC", u"2") + std::vector<Step>{{"_ID @ ", kIdle, kIdOutput},
                                                         {"_SETVAR LUPREC^M", kIdle, u"変数名が不明です。"}});
    RefArg x, y, z;
    ASSERT_TRUE(body.acGetLastPoint(x, y, z)) << error_line();
    EXPECT_EQ(body.get_ErrNumber(), 0);
    // No 2^M follows the last SETVAR: the idle prompt is back, where the value would be taken as a
    // command.
    EXPECT_EQ(cad.typed(), (Typed{"_SETVAR LUPREC^M", "^C", "LUPREC 8^M", "_ID @ ", "_SETVAR LUPREC^M"}));
}

// acGetPoint turns a missing Z = into code 1000; here the split's own code 1004 stays.
TEST_F(OperationTest, GetLastPointWithoutLabelsFailsWithTheSplitCode) {
    cad.then(reading("LUPREC", u"8") + std::vector<Step>{{"_ID @ ", kIdle, u"点を指定: *キャンセル*"}});
    RefArg x, y, z;
    EXPECT_FALSE(body.acGetLastPoint(x, y, z));
    EXPECT_EQ(error_line(), failed(1004, u"acGetLastPoint->acGetHistory->SplitByDelimiterList",
                                   u"デリミタ「Z =」が発見出来ませんでした。"));
    // At 8 no LUPREC 8^M is needed, but the failure still posts a restore, with SETVAR and its
    // answer in one text.
    EXPECT_EQ(cad.typed(), (Typed{"_SETVAR LUPREC^M", "^C", "_ID @ ", "_SETVAR LUPREC^M8^M"}));
}

}  // namespace
}  // namespace tav::testing
