/*
 * Checks the error state, message boxes, version test, shared thread state and waiting of Body
 * without real time or real windows. The fixture installs a VirtualPlatform, so boxes and sleeps
 * are recorded there and the tests read them back. Errors are raised through SetError,
 * AddErrorSource or a lambda given to run_operation, then read through the get_Err methods. Body
 * objects on one thread share their state, and creating one resets it, so each test starts with a
 * new Body.
 */
#include <gtest/gtest.h>

#include "automation/body.h"
#include "core/value_convert.h"
#include "support/virtual_platform.h"

namespace tav {
namespace {

// The platform is a fixture member, so it outlives the Body objects local to a test and is new for
// each test.
class AutomationTest : public ::testing::Test {
protected:
    testing::VirtualPlatform platform;
};

struct CodeCase {
    int32_t code;
    int32_t number;
    const char16_t* description;
};

// The number is the code added to -2147221504, so 1000 gives -2147220504.
TEST_F(AutomationTest, SetErrorGivesNumberAndMessageOfEachCode) {
    const CodeCase cases[] = {
        {1000, -2147220504, u"ユーザーによりキャンセルされました。"},
        {1001, -2147220503, u"AutoCADを検索中にエラーが発生しました。"},
        {1002, -2147220502, u"AutoCADが起動していないか、応答がありません。"},
        {1003, -2147220501, u"待機時間内に指定した応答がありませんでした。"},
        {1004, -2147220500, u"コマンド実行エラーが発生しました。"},
        {1099, -2147220405, u"DLL未定義のエラーが発生しました。"},
    };
    Body body;
    for (const auto& c : cases) {
        body.SetError(c.code);
        EXPECT_EQ(body.get_ErrNumber(), c.number) << c.code;
        EXPECT_EQ(body.get_ErrDescription(), c.description) << c.code;
    }
    // A code outside the table sets the number and keeps the description.
    body.SetError(1234);
    EXPECT_EQ(body.get_ErrNumber(), -2147221504 + 1234);
    EXPECT_EQ(body.get_ErrDescription(), u"DLL未定義のエラーが発生しました。");
    // SetError alone adds nothing to the trail; that takes AddErrorSource.
    EXPECT_EQ(body.get_ErrSource(), u"");
}

TEST_F(AutomationTest, TrailPilesUpNewestFirstAndCollapsesPast100Characters) {
    Body body;
    body.AddErrorSource(u"acGetPrompt");
    body.AddErrorSource(u"acGetHistory");
    EXPECT_EQ(body.get_ErrSource(), u"acGetHistory->acGetPrompt");

    // Exactly 100 characters: no collapse yet.
    std::u16string trail(100 - 11, u'x');
    // 89 times x and the 12 characters of ">acGetPrompt" make 101; dropping the first leaves
    // exactly 100.
    trail += u">acGetPrompt";
    trail.erase(0, 1);
    ASSERT_EQ(trail.size(), 100u);
    body.error().ErrSource = trail;
    body.AddErrorSource(u"acWaitPrompt");
    // The limit applies to the trail as it was before the call, so the result may be longer: 14 +
    // 100 = 114 characters.
    EXPECT_EQ(body.get_ErrSource(), u"acWaitPrompt->" + trail);

    // 101 characters: cut to the oldest name, then the new one in front.
    body.error().ErrSource = u"y" + trail;
    body.AddErrorSource(u"acWaitPrompt");
    // The kept name begins after the ">", although no "-" stands before it in this trail.
    EXPECT_EQ(body.get_ErrSource(), u"acWaitPrompt->acGetPrompt");
}

TEST_F(AutomationTest, OperationShapeSetsCodeDetailAndTrail) {
    Body body;
    // run_operation returns false for a failure and adds the given name to the trail itself.
    EXPECT_FALSE(body.run_operation(u"acGetVar", [] { throw OperationFailure{1004, u"detail one"}; }));
    EXPECT_EQ(body.get_ErrNumber(), -2147220500);
    EXPECT_EQ(body.get_ErrDetail(), u"detail one");
    EXPECT_EQ(body.get_ErrSource(), u"acGetVar");

    // A failure without a detail leaves the earlier detail in place.
    EXPECT_FALSE(body.run_operation(u"acSetVar", [] { throw OperationFailure{1003, {}}; }));
    EXPECT_EQ(body.get_ErrNumber(), -2147220501);
    EXPECT_EQ(body.get_ErrDetail(), u"detail one");
    // The trail still holds acGetVar because a failed operation does not clear what earlier ones
    // left.
    EXPECT_EQ(body.get_ErrSource(), u"acSetVar->acGetVar");

    // An inner failure keeps the inner error state and adds the outer name.
    EXPECT_FALSE(body.run_operation(u"acGetPoint", [&] {
        // Plays the part of a nested method that has already recorded its own error. InnerFailure
        // carries no code, so 1000 must survive the outer call.
        body.SetError(1000);
        body.AddErrorSource(u"acWaitPrompt");
        throw InnerFailure{};
    }));
    EXPECT_EQ(body.get_ErrNumber(), -2147220504);
    EXPECT_EQ(body.get_ErrSource(), u"acGetPoint->acWaitPrompt->acSetVar->acGetVar");

    // Success empties all four fields.
    EXPECT_TRUE(body.run_operation(u"acGetPoint", [] {}));
    EXPECT_EQ(body.get_ErrNumber(), 0);
    EXPECT_EQ(body.get_ErrSource(), u"");
    EXPECT_EQ(body.get_ErrDescription(), u"");
    EXPECT_EQ(body.get_ErrDetail(), u"");
}

TEST_F(AutomationTest, UnexpectedFailureBecomes1099WithScriptErrorDetail) {
    Body body;
    // The text is not a number, so the conversion throws; its script error number 13 shows up only
    // in the detail, while the error number is that of code 1099.
    EXPECT_FALSE(body.run_operation(u"acGetHistory", [] { to_double(Value::text(u"abc")); }));
    EXPECT_EQ(body.get_ErrNumber(), -2147220405);
    EXPECT_EQ(body.get_ErrDetail(), u"[VbErrNo.13]型が一致しません。");
    EXPECT_EQ(body.get_ErrSource(), u"acGetHistory");

    // A standard C++ exception gets a script error number too, here 7, and replaces the earlier
    // detail.
    EXPECT_FALSE(body.run_operation(u"acGetHistory", [] { throw std::bad_alloc(); }));
    EXPECT_EQ(body.get_ErrDetail(), u"[VbErrNo.7]メモリが不足しています。");
}

TEST_F(AutomationTest, ShowErrorTextHasTwoOrThreeLines) {
    Body body;
    body.ShowError();
    EXPECT_TRUE(platform.boxes.shown.empty()) << "no box without an error";

    body.SetError(1002);
    body.AddErrorSource(u"Connect");
    body.AddErrorSource(u"acGetHistory");
    body.ShowError();
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    // The Source line shows the trail with the newest name first; a Detail line follows only when
    // ErrDetail is set, as in the second box.
    EXPECT_EQ(platform.boxes.shown[0].text,
              u"AutoCADが起動していないか、応答がありません。\r\n Source：acGetHistory->Connect");
    EXPECT_EQ(platform.boxes.shown[0].title, u"Tavolin");
    EXPECT_EQ(platform.boxes.shown[0].style, 48u);

    body.error().ErrDetail = u"細目";
    body.ShowError();
    ASSERT_EQ(platform.boxes.shown.size(), 2u);
    EXPECT_EQ(platform.boxes.shown[1].text,
              u"AutoCADが起動していないか、応答がありません。\r\n Source：acGetHistory->Connect\r\n Detail：細目");
    EXPECT_EQ(body.get_ErrNumber(), -2147220502) << "the error state is kept";
}

// Logs the calls in order, so a test can check that hiding comes before showing again.
class FakeBuilder final : public BuilderDialogHooks {
public:
    bool dialog_visible() override { return visible; }
    void hide() override { visible = false; log += "hide;"; }
    void show_again() override { visible = true; log += "show;"; }
    void unload() noexcept override { log += "unload;"; }
    bool visible = true;
    std::string log;
};

TEST_F(AutomationTest, ShowErrorHidesTheVisibleBuilderDialogAroundTheBox) {
    auto builder = std::make_shared<FakeBuilder>();
    {
        // The inner scope destroys the Body before the last checks, which look at what its
        // destructor did.
        Body body;
        body.state().builder = builder;
        body.SetError(1000);
        body.ShowError();
        EXPECT_EQ(builder->log, "hide;show;");
        EXPECT_TRUE(builder->visible);
        // Cleared here so that the true found after the scope can only come from the destructor.
        body.state().TerminateRequested = false;
    }
    EXPECT_EQ(builder->log, "hide;show;unload;") << "destruction unloads the dialog";
    EXPECT_TRUE(thread_state().TerminateRequested) << "destruction requests termination";
    // The thread's state outlives the Body and would otherwise hand this builder on to later
    // tests.
    thread_state().builder.reset();
}

struct VersionCase {
    Value required;
    bool expected;
    const char16_t* shown_as;  // nullptr: no box
};

TEST_F(AutomationTest, CheckVersionComparesTextAndWarnsWhenTooOld) {
    const VersionCase cases[] = {
        {Value::text(u"320"), true, nullptr},
        {Value::text(u"300"), true, nullptr},
        {Value::text(u"310"), true, nullptr},
        {Value::text(u"31"), true, nullptr},
        {Value::int32(310), true, nullptr},
        {Value::text(u"321"), false, u"321"},
        {Value::text(u"400"), false, u"400"},
        {Value::real(320.5), false, u"320.5"},
    };
    Body body;
    // An error is set beforehand so that the last check can show CheckVersion leaves it alone.
    body.SetError(1003);
    for (const auto& c : cases) {
        // Boxes pile up in the platform, so the list is emptied for each case and the count of 1
        // holds.
        platform.boxes.shown.clear();
        RefArg arg;
        arg.in = c.required;
        EXPECT_EQ(body.CheckVersion(arg), c.expected) << to_text(c.required).size();
        if (!c.shown_as) {
            EXPECT_TRUE(platform.boxes.shown.empty());
            continue;
        }
        ASSERT_EQ(platform.boxes.shown.size(), 1u);
        EXPECT_EQ(platform.boxes.shown[0].text,
                  u"Tavolin.DLLのバージョンが低いため、このコマンドを実行出来ません。\r\n"
                  u" このシステムに登録されているバージョン=320\r\n"
                  u" この外部コマンドが要求するバージョン=" + std::u16string(c.shown_as));
        EXPECT_EQ(platform.boxes.shown[0].style, 48u);
        EXPECT_EQ(platform.boxes.shown[0].title, u"Tavolin");
    }
    EXPECT_EQ(body.get_ErrNumber(), -2147220501) << "the error state is not touched";
}

TEST_F(AutomationTest, ObjectsOfAThreadShareStateAndCreationResetsIt) {
    Body first;
    EXPECT_EQ(first.get_CommandTimeOut(), 60000);
    EXPECT_EQ(first.get_Version(), u"320");
    EXPECT_EQ(first.state().DefaultPrompt, u"ｺﾏﾝﾄﾞ: ");
    Body second;
    first.put_CommandTimeOut(-5);
    // The other object sees the change, and a negative time-out is stored as -1 whatever its size;
    // 0 is kept as it is.
    EXPECT_EQ(second.get_CommandTimeOut(), -1);
    second.put_CommandTimeOut(0);
    EXPECT_EQ(first.get_CommandTimeOut(), 0);
    first.SetError(1002);
    EXPECT_EQ(second.get_ErrNumber(), -2147220502);
    first.state().TerminateRequested = true;
    // Creating a third object resets the state the first two share, so the checks below go through
    // first.
    Body third;
    EXPECT_EQ(first.get_CommandTimeOut(), 60000);
    EXPECT_EQ(first.get_ErrNumber(), 0);
    EXPECT_FALSE(first.state().TerminateRequested);
    EXPECT_EQ(third.DialogCommands,
              (std::vector<std::u16string>{u"FIND", u"FILTER", u"LEADER", u"MTEXT", u"QSELECT"}));
}

TEST_F(AutomationTest, WaitSleepsInSlicesAndKeepsMessagesFlowing) {
    Body body;
    body.Wait(25);
    // 25 ms are split into slices of at most 10, the last one taking the remaining 5.
    EXPECT_EQ(platform.clock.sleeps, (std::vector<uint32_t>{10, 10, 5}));
    // Messages are processed once more than there are sleeps: 4 against 3.
    EXPECT_EQ(platform.clock.pumps, 4);
}

}  // namespace
}  // namespace tav
