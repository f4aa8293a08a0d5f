// acGetVar, acSetVar, acGetEnv and acSetEnv: what they type, what they return, how they fail.
#include "scripted_cad.h"

namespace tav::testing {
namespace {

using Typed = std::vector<std::string>;

// Checks how a Body reads and writes system and environment variables by typing SETVAR, GETENV and
// SETENV into a scripted CAD application. The prompt and history that come back decide the next
// input, so a test sets both up before the call and then compares the typed list, the value and
// the error. Failures are compared as number, trail and detail, where the trail names the layers
// from the called operation down to the one that failed. Arguments that could break up the typed
// line must fail with nothing typed at all.
const std::u16string kIdle = u"コマンド: ";
const std::u16string kPoint = u"1 点目を指定: ";

// --- acGetVar ------------------------------------------------------------------------------------

struct GetVarCase {
    const char* name;
    std::u16string start_prompt;  // the command line before the call
    std::u16string var;
    // True types SETVAR with a leading apostrophe and sends no ^C^C first, so the running command
    // keeps its prompt.
    bool interrupt;
    std::vector<Step> dialogue;
    Typed typed;
    // Expected as text even for a number, without the enclosing quotes or the read-only marker.
    std::u16string value;
};

class GetVar : public OperationTest, public ::testing::WithParamInterface<GetVarCase> {};

TEST_P(GetVar, TypesSetvarAndReadsTheValue) {
    const GetVarCase& c = GetParam();
    cad.idle(c.start_prompt);
    cad.then(c.dialogue);
    RefArg value;
    ASSERT_TRUE(body.acGetVar(c.var, value, c.interrupt)) << error_line();
    EXPECT_EQ(cad.typed(), c.typed);
    EXPECT_EQ(value.out, Value::text(c.value));
    EXPECT_EQ(body.get_ErrNumber(), 0);
    // A step left over would mean that an expected input never came, such as the ^C that leaves
    // SETVAR.
    EXPECT_EQ(cad.pending(), 0u);
}

// A writable variable shows its value between the angle brackets of the new-value prompt: <4>
// gives 4, and ^C then leaves SETVAR without changing it. A read-only one returns to the idle
// prompt at once, so its value comes from the history line after the name and equals sign. That
// line carries the upper-case name even when dwgtitled was typed. Quotes are removed inside the
// value too, so "a"b"" becomes ab. At a prompt that is not the new-value prompt, Enter is pressed
// to move on.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetVar,
    ::testing::Values(
        GetVarCase{"Writable",
                   kIdle,
                   u"LUPREC",
                   false,
                   {{"_SETVAR LUPREC^M", u"LUPREC の新しい値を入力 <4>: ", u""}, {"^C", kIdle, u""}},
                   {"_SETVAR LUPREC^M", "^C"},
                   u"4"},
        GetVarCase{"CancelsARunningCommandFirst",
                   kPoint,
                   u"LUPREC",
                   false,
                   {{"^C^C", kIdle, u""},
                    {"_SETVAR LUPREC^M", u"LUPREC の新しい値を入力 <4>: ", u""},
                    {"^C", kIdle, u""}},
                   {"^C^C", "_SETVAR LUPREC^M", "^C"},
                   u"4"},
        GetVarCase{"InterruptReadsTransparently",
                   kPoint,
                   u"LUPREC",
                   true,
                   {{"'_SETVAR LUPREC^M", u">>LUPREC の新しい値を入力 <4>: ", u""}, {"^C", kPoint, u""}},
                   {"'_SETVAR LUPREC^M", "^C"},
                   u"4"},
        GetVarCase{"EnterAtOtherPrompts",
                   kIdle,
                   u"MODEMACRO",
                   false,
                   {{"_SETVAR MODEMACRO^M", u"オプションを入力 [はい(Y)/いいえ(N)]: ", u""},
                    {"<Enter>", u"MODEMACRO の新しい値を入力 または . (なし) <\"\">: ", u""},
                    {"^C", kIdle, u""}},
                   {"_SETVAR MODEMACRO^M", "<Enter>", "^C"},
                   u""},
        GetVarCase{"ReadOnlyWithQuotesAndMarker",
                   kIdle,
                   u"ACADVER",
                   false,
                   {{"_SETVAR ACADVER^M", kIdle, u"ACADVER = \"16.2s (LMS Tech)\" (読み込み専用)"}},
                   {"_SETVAR ACADVER^M"},
                   u"16.2s (LMS Tech)"},
        GetVarCase{"LowerCaseNameIsTypedAsGivenAndFoundUpperCased",
                   kIdle,
                   u"dwgtitled",
                   false,
                   {{"_SETVAR dwgtitled^M", kIdle, u"DWGTITLED = 0 (読み込み専用)"}},
                   {"_SETVAR dwgtitled^M"},
                   u"0"},
        GetVarCase{"QuotesInsideAValueGo",
                   kIdle,
                   u"DWGNAME",
                   false,
                   {{"_SETVAR DWGNAME^M", kIdle, u"DWGNAME = \"a\"b\"\" (読み込み専用)"}},
                   {"_SETVAR DWGNAME^M"},
                   u"ab"}),
    [](const auto& info) { return std::string(info.param.name); });

// The trail must read acGetVar alone: a source left by an earlier failure may not appear in front
// of it. The result argument stays unwritten.
TEST_F(OperationTest, GetVarOfANonexistentVariableRestartsTheTrail) {
    body.AddErrorSource(u"acGetPoint");  // an earlier failure's trail
    cad.then({{"_SETVAR NOSUCH^M", kIdle, u"変数名が不明です。"}});
    RefArg value;
    EXPECT_FALSE(body.acGetVar(u"NOSUCH", value, false));
    EXPECT_EQ(cad.typed(), (Typed{"_SETVAR NOSUCH^M"}));
    EXPECT_EQ(error_line(), error_line(1004, u"acGetVar", u"システム変数「NOSUCH」は存在しません。"));
    EXPECT_FALSE(value.written);
}

// The error is not cleared between passes, so this also shows that a repeated failure does not
// lengthen the trail.
TEST_F(OperationTest, GetVarWithABlankOrQuoteInTheNameTypesNothing) {
    for (const std::u16string name : {u"LU PREC", u"", u"LUPREC\r", u"A\"B"}) {
        RefArg value;
        EXPECT_FALSE(body.acGetVar(name, value, false));
        EXPECT_EQ(error_line(), error_line(1004, u"acGetVar", u"システム変数「" + name + u"」は存在しません。"));
    }
    EXPECT_TRUE(cad.typed().empty());
}

// Faults of the CAD application, applied before a call.
enum class Fault { PostRefused, HostGone, ClosedAfterFirstInput, PromptUnreadable };

// Must run before the call under test. ClosedAfterFirstInput differs from HostGone in that one
// input still arrives, which moves the failure to a later layer.
void apply(Fault f, FakeHost& host, ScriptedCad& cad) {
    switch (f) {
        case Fault::PostRefused: host.copy_data_answer = 0; break;
        case Fault::HostGone: host.connected = false; break;
        case Fault::ClosedAfterFirstInput: cad.close_after_inputs(1); break;
        case Fault::PromptUnreadable: host.silent_length_reads = 1 << 20; break;
    }
}

struct FaultCase {
    const char* name;
    Fault fault;
    std::u16string start_prompt;
    // Takes the Body as a parameter because the table is built before a fixture, and so a Body,
    // exists.
    std::function<bool(Body&)> call;
    std::u16string trail;  // code 1002 throughout
    Typed typed;
};

class Faults : public OperationTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, EndTheCallAndNameEveryLayer) {
    const FaultCase& c = GetParam();
    cad.idle(c.start_prompt);
    // Shared by the whole table. A row that types something else, such as _GETENV, leaves this
    // step unused, which is harmless as pending() is not checked here.
    cad.then({{"_SETVAR LUPREC^M", u"LUPREC の新しい値を入力 <4>: ", u""}});
    apply(c.fault, host, cad);
    EXPECT_FALSE(c.call(body));
    EXPECT_EQ(error_line(), error_line(1002, c.trail));
    EXPECT_EQ(cad.typed(), c.typed);
}

bool get_luprec(Body& b) {
    RefArg v;
    return b.acGetVar(u"LUPREC", v, false);
}
bool set_luprec(Body& b) { return b.acSetVar(u"LUPREC", u"2"); }
bool get_env(Body& b) {
    RefArg v;
    return b.acGetEnv(u"MaxArray", v);
}
bool set_env(Body& b) { return b.acSetEnv(u"MaxArray", u"5000"); }

// The trail depends on where the operation next touches the host. With a refused post, acGetVar at
// the idle prompt fails in its own acPostCommand, while acSetVar at the point prompt fails
// earlier, in the ^C^C of acEscapeCommand. Once the host closes after the first input, acGetVar
// notices in acSkipPrompt and acSetVar in acWaitPrompt, but acSetEnv notices in acPostCommand, as
// it posts the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, Faults,
    ::testing::Values(
        FaultCase{"GetVarPostRefused", Fault::PostRefused, kIdle, get_luprec, u"acGetVar->acPostCommand", {}},
        FaultCase{"GetVarHostGone", Fault::HostGone, kIdle, get_luprec, u"acGetVar->Connect", {}},
        FaultCase{"GetVarClosedAfterThePost", Fault::ClosedAfterFirstInput, kIdle, get_luprec,
                  u"acGetVar->acSkipPrompt->Connect", {"_SETVAR LUPREC^M"}},
        FaultCase{"GetVarPromptUnreadable", Fault::PromptUnreadable, kIdle, get_luprec,
                  u"acGetVar->acEscapeCommand->acGetPrompt", {}},
        FaultCase{"SetVarClosedAfterThePost", Fault::ClosedAfterFirstInput, kIdle, set_luprec,
                  u"acSetVar->acWaitPrompt->Connect", {"_SETVAR LUPREC^M"}},
        FaultCase{"SetVarPostRefused", Fault::PostRefused, kPoint, set_luprec,
                  u"acSetVar->acEscapeCommand->acPostCommand", {}},
        FaultCase{"GetEnvClosedAfterThePost", Fault::ClosedAfterFirstInput, kIdle, get_env,
                  u"acGetEnv->acWaitPrompt->Connect", {"_GETENV \"MaxArray\"^M"}},
        FaultCase{"SetEnvClosedAfterTheName", Fault::ClosedAfterFirstInput, kIdle, set_env,
                  u"acSetEnv->acPostCommand->Connect", {"_SETENV \"MaxArray\"^M"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- acSetVar ------------------------------------------------------------------------------------

TEST_F(OperationTest, SetVarTypesTheValueAtTheNewValuePromptAndWaitsForTheIdlePrompt) {
    // The value is a second input, sent after SETVAR has shown its new-value prompt; pending() at
    // 0 confirms that both were answered.
    cad.then({{"_SETVAR LUPREC^M", u"LUPREC の新しい値を入力 <4>: ", u""}, {"2^M", kIdle, u""}});
    ASSERT_TRUE(body.acSetVar(u"LUPREC", u"2")) << error_line();
    EXPECT_EQ(cad.typed(), (Typed{"_SETVAR LUPREC^M", "2^M"}));
    EXPECT_EQ(cad.pending(), 0u);
}

// Blanks and double quotes are legal in a value and must arrive as given, whereas a quote in a
// variable's name is refused.
TEST_F(OperationTest, SetVarCancelsARunningCommandAndTypesTheValueUnchanged) {
    cad.idle(kPoint);
    cad.then({{"^C^C", kIdle, u""},
              {"_SETVAR MODEMACRO^M", u"MODEMACRO の新しい値を入力 または . (なし) <\"\">: ", u""},
              {"作図 \"中\"^M", kIdle, u""}});
    ASSERT_TRUE(body.acSetVar(u"MODEMACRO", u"作図 \"中\"")) << error_line();
    EXPECT_EQ(cad.typed(), (Typed{"^C^C", "_SETVAR MODEMACRO^M", "作図 \"中\"^M"}));
}

// The idle prompt after SETVAR means that no value is being asked for. Typing 1^M there would
// enter it as a command, so the call stops.
TEST_F(OperationTest, SetVarOfAReadOnlyVariableTypesNothingAfterSetvar) {
    cad.then({{"_SETVAR DWGTITLED^M", kIdle, u"DWGTITLED = 0 (読み込み専用)"}});
    EXPECT_FALSE(body.acSetVar(u"DWGTITLED", u"1"));
    EXPECT_EQ(cad.typed(), (Typed{"_SETVAR DWGTITLED^M"}));
    EXPECT_EQ(error_line(), error_line(1004, u"acSetVar", u"読み取り専用か存在しない変数名です。"));
}

TEST_F(OperationTest, SetVarRejectsBadNamesAndValuesBeforeTyping) {
    EXPECT_FALSE(body.acSetVar(u"LU PREC", u"2"));
    EXPECT_EQ(error_line(), error_line(1004, u"acSetVar", u"読み取り専用か存在しない変数名です。"));
    // A line break would end the value early and let the rest run as a command, here _ERASE ALL.
    // The caret text ^M and a tab are refused as well, with code 1099 instead of the 1004 of a bad
    // name.
    for (const std::u16string value : {u"2\r\n_ERASE ALL ", u"2^M3", u"a\tb"}) {
        body.ClearError();
        EXPECT_FALSE(body.acSetVar(u"LUPREC", value));
        EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1099);
        EXPECT_EQ(body.get_ErrSource(), u"acSetVar");
        EXPECT_EQ(body.get_ErrDetail(), u"[VbErrNo.5]プロシージャの呼び出し、または引数が不正です。(VarValue)");
    }
    EXPECT_TRUE(cad.typed().empty());
}

// --- acGetEnv and acSetEnv -----------------------------------------------------------------------

TEST_F(OperationTest, GetEnvTypesTheQuotedNameAndReadsTheLineAfterIt) {
    // Puts an older answer for the same name in the history, so taking the first match would
    // return 99 instead of 100000.
    cad.add_lines(u"コマンド: _GETENV\r\n変数名を入力: \"MaxArray\"\r\n99");  // an earlier answer
    cad.then({{"_GETENV \"MaxArray\"^M", kIdle, u"100000"}});
    RefArg value;
    ASSERT_TRUE(body.acGetEnv(u"MaxArray", value)) << error_line();
    EXPECT_EQ(cad.typed(), (Typed{"_GETENV \"MaxArray\"^M"}));
    EXPECT_EQ(value.out, Value::text(u"100000"));
}

TEST_F(OperationTest, GetEnvWithoutTheNameInTheHistoryFailsWithTheSplitDetail) {
    cad.then({{"_GETENV \"Missing\"^M", kIdle, u""}});
    // Without the callback no step is applied, so the history set on the next line stays as
    // written. It holds _GETENV but not the name, and the name without its quotes is the delimiter
    // that the split looks for.
    host.on_input = nullptr;  // the application echoes nothing
    host.history = u"コマンド: _GETENV\r\nコマンド:";
    RefArg value;
    EXPECT_FALSE(body.acGetEnv(u"Missing", value));
    EXPECT_EQ(error_line(), error_line(1004, u"acGetEnv->acGetHistory->SplitByDelimiterList",
                                       u"デリミタ「Missing」が発見出来ませんでした。"));
}

TEST_F(OperationTest, SetEnvTypesNameAndValueInQuotes) {
    cad.idle(kPoint);
    // Name and value go out as separate inputs, each in its own quotes, once the running command
    // is cancelled.
    cad.then({{"^C^C", kIdle, u""},
              {"_SETENV \"MaxArray\"^M", u"\"MaxArray\" の値を入力 <100000>: ", u""},
              {"\"5000\"^M", kIdle, u""}});
    ASSERT_TRUE(body.acSetEnv(u"MaxArray", u"5000")) << error_line();
    EXPECT_EQ(cad.typed(), (Typed{"^C^C", "_SETENV \"MaxArray\"^M", "\"5000\"^M"}));
}

TEST_F(OperationTest, EnvironmentRejectsQuotesAndLineBreaksBeforeTyping) {
    RefArg value;
    struct Case {
        std::function<bool()> call;
        std::u16string argument;
    };
    // The detail ends with the name of the refused argument, so a row fails if the wrong one is
    // blamed. A quote inside the name or value would close the typed quotes early, and an empty
    // name is refused too.
    const Case cases[] = {
        {[&] { return body.acGetEnv(u"Max\"Array", value); }, u"EnvName"},
        {[&] { return body.acGetEnv(u"", value); }, u"EnvName"},
        {[&] { return body.acSetEnv(u"MaxArray", u"1\"^C^C_ERASE"); }, u"EnvValue"},
        {[&] { return body.acSetEnv(u"Max\nArray", u"1"); }, u"EnvName"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call());
        EXPECT_EQ(body.get_ErrNumber(), kErrorBase + 1099);
        EXPECT_EQ(body.get_ErrDetail(), u"[VbErrNo.5]プロシージャの呼び出し、または引数が不正です。(" + c.argument + u")");
    }
    EXPECT_TRUE(cad.typed().empty());
}

}  // namespace
}  // namespace tav::testing
