// Quick select, find and replace and the selection filter against scripted dialogs of the
// CAD application, in virtual time.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "fake_dialogs.h"
#include "operations/host_dialog_link.h"

namespace tav::testing {
namespace {

namespace link = dialog_link;

// The prompt carries a blank after the colon; command_prints ends the history with the same prompt
// without that blank.
const std::u16string kIdle = u"ｺﾏﾝﾄﾞ: ";

// Joins the fake command line of the CAD application to the scripted dialogs. Typed text is kept,
// the Enter after it calls on_command_enter, where a derived class opens its dialog, and messages
// sent to that dialog come back through on_message, where button clicks close it and write the
// command's output. Both hooks are plain members, so a test can replace one after serve or SetUp
// has filled it and keep the other.
class DialogOperationTest : public CommandTest {
protected:
    DialogOperationTest() {
        // The waits under test poll the clock, so a pass has to cost time; a wait that finds
        // nothing would otherwise not reach its limit.
        platform.clock.on_messages = [this] { platform.clock.now += 1; };
        // The dialog opens when Enter follows the command name.
        host.on_input = [this](const HostInput& in) {
            if (in.kind == HostInput::Kind::Text) {
                last_text = in.text;
                return;
            }
            // Input of another kind than text counts as the Enter. last_text is not cleared, so a
            // second Enter without new text would run the hook with the same command again.
            if (on_command_enter) on_command_enter(last_text);
        };
        // The member is looked up when a message arrives, not now, so a test may assign on_message
        // at a later point. An empty hook is passed over.
        dialogs.on_message = [this](const Traffic& t) {
            if (on_message) on_message(t);
        };
    }

    int32_t error_code() { return body.get_ErrNumber() - kErrorBase; }
    // A closed window stays recorded with exists false, so a test can ask after the close. The
    // pointer is not checked: d must be a handle that add_window returned.
    bool open(uintptr_t d) { return dialogs.window(d)->exists; }
    // Works on a closed dialog as well, which is how tests read what was filled in before OK
    // closed it. The value is -1 while nothing was selected.
    int32_t selected(uintptr_t d, int32_t id) { return dialogs.control(d, id).selected; }
    int32_t checked(uintptr_t d, int32_t id) { return dialogs.control(d, id).check; }
    std::u16string text(uintptr_t d, int32_t id) { return dialogs.control(d, id).text; }
    // Compares control handles, not identifiers, because identifiers such as 1 and 2 come back in
    // each new dialog. A click counts by being sent, whatever the control did with it.
    bool clicked(uintptr_t d, int32_t id) {
        for (const Traffic& t : dialogs.traffic)
            if (t.window == dialogs.control(d, id).handle && t.message == link::kButtonClick) return true;
        return false;
    }
    // The comparison adds 1 for a matching click and 0 otherwise. The count runs over the whole
    // traffic, so several calls on one open dialog add up.
    int clicks(uintptr_t d, int32_t id) {
        int n = 0;
        for (const Traffic& t : dialogs.traffic)
            n += t.window == dialogs.control(d, id).handle && t.message == link::kButtonClick;
        return n;
    }
    // The command ends: the history shows what it printed and the command line is idle.
    void command_prints(const std::u16string& command, const std::u16string& output) {
        // Appends, so output of earlier commands stays in front. The selection count comes from
        // this text: a line saying 3 個を選択しました。 makes the quick select test expect 3.0.
        host.history += kIdle + command + u"\r\n" + output + u"\r\n" + u"ｺﾏﾝﾄﾞ:";
        host.prompt = kIdle;
    }

    FakeDialogs dialogs;
    std::u16string last_text;
    std::function<void(const std::u16string&)> on_command_enter;
    std::function<void(const Traffic&)> on_message;
};

// ============================================================================ quick select

struct QuickSelectDialog {
    int version = 2004;
    // Gives the scope list a second item, 現在の選択 at index 1, after 図面全体 at index 0.
    bool has_selection = false;
    bool other_ids = false;  // 1003 and 1011 are the visible ones
    std::vector<std::u16string> scopes{};  // empty: by has_selection
};

// Plays the quick select dialog: serve installs the hooks, build creates the controls when the
// command arrives, and show_value_control swaps the visible value control when a property is
// chosen. A test that assigns on_message after serve therefore also loses the swap and the closing
// on OK and Cancel.
class QuickSelectTest : public DialogOperationTest {
protected:
    // Opens the dialog when QSELECT's Enter arrives.
    void serve(const QuickSelectDialog& q) {
        // The connected version and the version used by build must agree, since 2000 gets
        // half-width item names and the others full-width ones.
        host.connect(body, q.version);
        // The lambda keeps a copy of q, because callers pass temporaries such as serve({2004})
        // that end before the command is typed.
        on_command_enter = [this, q](const std::u16string& command) {
            if (command == u"_QSELECT") dialog = build(q);
        };
        on_message = [this](const Traffic& t) {
            if (!dialog || !dialogs.window(dialog)->exists) return;
            FakeControl* c = dialogs.control_by_handle(t.window);
            // The selection change goes to the dialog window and not to a control, so it has to be
            // handled before the test for a control below. The low word is the list's identifier
            // and the high word is 1, for example 1009 + 0x10000.
            if (t.window == dialog && t.message == link::kCommand && t.posted &&
                (t.wparam == 1009 + 0x10000u || t.wparam == 1011 + 0x10000u))
                show_value_control(static_cast<int32_t>(t.wparam & 0xFFFF));
            if (!c || t.message != link::kButtonClick) return;
            if (c->id == 1) {
                // OK closes the dialog first and then prints the result that the count is read
                // from; Cancel below closes it without printing.
                dialogs.close(dialog);
                command_prints(u"_QSELECT", u"3 個を選択しました。");
            }
            if (c->id == 2) dialogs.close(dialog);
        };
    }

    // Creates the dialog with one visible control in each pair, 1002 or 1003 for the object type
    // and 1009 or 1011 for the property. Nothing is selected except the scope, so an index of -1
    // afterwards shows that a control was left alone.
    uintptr_t build(const QuickSelectDialog& q) {
        const bool c2000 = q.version == 2000;
        const uintptr_t d = dialogs.add_window(c2000 ? u"ｸｲｯｸ選択" : u"クイック選択");
        std::vector<std::u16string> scopes = q.scopes;
        if (scopes.empty()) {
            scopes = {u"図面全体"};
            if (q.has_selection) scopes.push_back(u"現在の選択");
        }
        // Both spellings keep the same order, so the expected indexes hold for each version: the
        // polyline is item 3 in either list.
        const std::vector<std::u16string> types =
            c2000 ? std::vector<std::u16string>{u"複数", u"線分", u"円", u"ﾎﾟﾘﾗｲﾝ", u"ﾃｷｽﾄ"}
                  : std::vector<std::u16string>{u"複数", u"線分", u"円", u"ポリライン", u"テキスト"};
        const std::vector<std::u16string> properties = {u"色", u"画層", u"線種", u"文字列"};
        dialogs.add(d, 1001, ControlKind::DropList, scopes).selected = 0;
        dialogs.add(d, 1002, ControlKind::DropList, types).visible = !q.other_ids;
        dialogs.add(d, 1003, ControlKind::DropList, types).visible = q.other_ids;
        dialogs.add(d, 1009, ControlKind::List, properties).visible = !q.other_ids;
        dialogs.add(d, 1011, ControlKind::List, properties).visible = q.other_ids;
        // Items begin with the operator sign and go on with a description, so a sign such as <>
        // has to be found as a prefix.
        dialogs.add(d, 1010, ControlKind::DropList, {u"= 等しい", u"<> 等しくない", u"> より大きい", u"* ワイルドカード一致"});
        for (int32_t id = 1019; id <= 1028; ++id) {
            // 1024 is the text box, 1020 the layer list, and the rest share one list. 壁 and 壁芯
            // stand together so that a prefix match and an exact match can be told apart.
            FakeControl& c = id == 1024 ? dialogs.add(d, id, ControlKind::Edit)
                                        : dialogs.add(d, id, ControlKind::DropList,
                                                      id == 1020 ? std::vector<std::u16string>{u"0", u"壁", u"壁芯"}
                                                                 : std::vector<std::u16string>{u"ByLayer", u"1", u"2"});
            // Colour is the first property, and its control is the one shown before a property is
            // chosen.
            c.visible = id == 1019;
        }
        dialogs.add(d, 1013, ControlKind::Radio).check = 1;
        dialogs.add(d, 1014, ControlKind::Radio);
        dialogs.add(d, 1036, ControlKind::Check);
        dialogs.add(d, 1, ControlKind::Button);
        dialogs.add(d, 2, ControlKind::Button);
        return d;
    }

    // The property list chooses the value control: colour 1019, layer 1020, text 1024.
    void show_value_control(int32_t list_id) {
        // Indexed by the selected property and so in the order of the properties in build: 0 gives
        // 1019, 1 gives 1020, 2 gives 1021 and 3 gives 1024. A property added there needs an entry
        // here.
        const int32_t want[] = {1019, 1020, 1021, 1024};
        const int32_t sel = dialogs.control(dialog, list_id).selected;
        // With no property selected, sel is -1 and the colour control is shown. All ten value
        // controls are set, so the one shown before disappears.
        for (int32_t id = 1019; id <= 1028; ++id) dialogs.control(dialog, id).visible = id == want[sel < 0 ? 0 : sel];
    }

    uintptr_t dialog = 0;
    RefArg count;
};

// Follows one call from typed command to count. The type ﾎﾟﾘ is widened to ポリ, a prefix of item 3;
// the property 画層 is item 1 and makes 1020 visible; there 壁 is item 1. OK then prints the three
// objects.
TEST_F(QuickSelectTest, FillsTheDialogAppliesItAndReadsTheCount) {
    serve({2004});
    ASSERT_TRUE(body.acQSelect(count, true, u"ﾎﾟﾘ", u"画層", u"=", u"壁", 0, false, false)) << error_line();
    EXPECT_EQ(u8(host.typed()), (std::vector<std::string>{"_QSELECT", "<Enter>"}));
    EXPECT_EQ(dialogs.activated, std::vector<uintptr_t>{dialog});
    // A counted selection arrives as a Double, whereas the cancelled dialog further down gives an
    // Int16 zero. Callers see the difference, so the kind is checked along with the number.
    EXPECT_EQ(count.out.kind(), Value::Kind::Double);
    EXPECT_EQ(count.out.raw_double(), 3.0);
    EXPECT_FALSE(open(dialog));
    EXPECT_EQ(checked(dialog, 1036), 0);
    EXPECT_EQ(checked(dialog, 1013), 1);
    EXPECT_EQ(checked(dialog, 1014), 0);
    EXPECT_EQ(selected(dialog, 1001), 0);
    EXPECT_EQ(selected(dialog, 1002), 3);  // the half-width name widened to ポリライン
    EXPECT_EQ(selected(dialog, 1009), 1);
    EXPECT_EQ(selected(dialog, 1010), 0);
    EXPECT_EQ(selected(dialog, 1020), 1);  // exactly 壁, not 壁芯
    EXPECT_EQ(body.get_ErrNumber(), 0);
}

// The list of this version holds ﾎﾟﾘﾗｲﾝ, so the half-width prefix must reach it without being
// widened. The empty property, operator and value show that these steps can be left out.
TEST_F(QuickSelectTest, TheTwoThousandClassLooksUpHalfWidthNamesAsGiven) {
    serve({2000});
    ASSERT_TRUE(body.acQSelect(count, true, u"ﾎﾟﾘ", u"", u"", u"", 0, false, false)) << error_line();
    EXPECT_EQ(selected(dialog, 1002), 3);
}

// Uses the second control of each pair and expects -1 on the hidden one, so writing to both would
// fail. The 1 after the value picks radio button 1014 instead of 1013.
TEST_F(QuickSelectTest, TheVisibleControlOfEachPairIsUsed) {
    serve({2007, true, true});
    ASSERT_TRUE(body.acQSelect(count, false, u"円", u"色", u"<>", u"1", 1, true, false)) << error_line();
    EXPECT_EQ(selected(dialog, 1002), -1);
    EXPECT_EQ(selected(dialog, 1003), 2);
    EXPECT_EQ(selected(dialog, 1009), -1);
    EXPECT_EQ(selected(dialog, 1011), 0);
    EXPECT_EQ(selected(dialog, 1019), 1);
    EXPECT_EQ(checked(dialog, 1014), 1);
    EXPECT_EQ(checked(dialog, 1036), 1);
    // With the append box checked the scope is left alone.
    EXPECT_EQ(selected(dialog, 1001), 0);
}

// The property 文字列 is item 3, which brings up edit box 1024, so the value is written as text and
// not looked up in a list. With a current selection present, a scope argument of false selects
// item 1.
TEST_F(QuickSelectTest, ATypedValueGoesToTheEditBox) {
    serve({2004, true});
    ASSERT_TRUE(body.acQSelect(count, false, u"", u"文字列", u"*", u"ab*", 0, false, false)) << error_line();
    EXPECT_EQ(selected(dialog, 1001), 1);
    EXPECT_EQ(u8(text(dialog, 1024)), "ab*");
    EXPECT_EQ(selected(dialog, 1010), 3);
}

// The scope list holds 図面全体 alone, so the current selection asked for cannot be chosen. That
// counts as an empty result and not as an error: the call succeeds with zero and no error number.
TEST_F(QuickSelectTest, WithoutACurrentSelectionTheDialogIsCancelled) {
    serve({2004, false});
    ASSERT_TRUE(body.acQSelect(count, false, u"円", u"", u"", u"", 0, false, false)) << error_line();
    EXPECT_EQ(count.out.kind(), Value::Kind::Int16);
    EXPECT_EQ(count.out.raw_int(), 0);
    EXPECT_TRUE(clicked(dialog, 2));
    EXPECT_FALSE(clicked(dialog, 1));
    EXPECT_FALSE(open(dialog));
    EXPECT_EQ(body.get_ErrNumber(), 0);
}

// The last argument stops the call after filling and before OK. The call reports a failure
// although each step worked, and the count argument must stay unwritten.
TEST_F(QuickSelectTest, DebugModeLeavesTheFilledDialogOpen) {
    serve({2004});
    EXPECT_FALSE(body.acQSelect(count, true, u"円", u"画層", u"=", u"0", 0, false, true));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acQSelect", u"DebugMode引数にTrueが指定されています。"));
    EXPECT_TRUE(open(dialog));
    EXPECT_FALSE(clicked(dialog, 1));
    EXPECT_EQ(selected(dialog, 1002), 2);
    EXPECT_EQ(selected(dialog, 1020), 0);
    EXPECT_FALSE(count.written);
}

// One row of the failure table. arrange runs after serve and the resets, so it can override what
// they set; the strings go to acQSelect unchanged, and detail is the text expected in the error
// line.
struct QuickSelectFailure {
    const char* name;
    std::function<void()> arrange;
    bool scope_all;
    std::u16string object_type, property, eval, value;
    std::u16string detail;
    bool dialog_open;  // the dialog was found and is left as it was
    bool append = false;
};

// The rows follow the dialog's steps from search to value, and each row breaks one of them.
// Neither OK nor Cancel may be clicked afterwards, so the user finds the dialog as the failing
// step left it.
TEST_F(QuickSelectTest, EachFailingStepReportsItsDetailAndLeavesTheDialog) {
    const QuickSelectFailure cases[] = {
        {"no dialog", [this] { on_command_enter = nullptr; body.state().CommandTimeOut = 300; },
         true, u"", u"", u"", u"", u"QSELECTダイアログの検索に失敗しました。", false},
        {"not activated", [this] { dialogs.activation_succeeds = false; }, true, u"", u"", u"", u"",
         u"QSELECTダイアログのアクティブ化に失敗しました。", true},
        {"append box", [this] { dialogs.check_sticks = true; }, true, u"", u"", u"", u"",
         u"「現在の選択セットに追加」チェックボックスの設定に失敗しました。", true, true},
        {"scope", [] {}, true, u"", u"", u"", u"", u"「適用先」に該当する項目がありませんでした。", true},
        {"object type", [] {}, true, u"楕円", u"", u"", u"",
         u"「オブジェクトタイプ」に該当する項目がありませんでした。", true},
        {"property", [] {}, true, u"", u"太さ", u"", u"", u"「プロパティ」に該当する項目がありませんでした。",
         true},
        {"operator", [] {}, true, u"", u"", u"!", u"", u"「演算子」に該当する項目がありませんでした。", true},
        {"value not exact", [] {}, true, u"", u"画層", u"", u"壁の", u"「値」に該当する項目がありませんでした。",
         true},
    };
    for (const QuickSelectFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the check for a nonzero handle below proves that this row opened a
        // dialog of its own.
        dialog = 0;
        QuickSelectDialog q{2004};
        // Leaves out 図面全体, so a scope argument of true finds no matching item.
        if (std::string(c.name) == "scope") q.scopes = {u"現在の選択"};
        serve(q);
        // Undoes what the previous row changed, such as its 300 ms time-out; serve above has
        // already put back the command hook. The row's own change must come after this.
        body.state().CommandTimeOut = 60000;
        dialogs.activation_succeeds = true;
        dialogs.check_sticks = false;
        c.arrange();
        EXPECT_FALSE(body.acQSelect(count, c.scope_all, c.object_type, c.property, c.eval, c.value, 0, c.append, false));
        EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acQSelect", c.detail));
        if (c.dialog_open) {
            ASSERT_NE(dialog, 0u);
            EXPECT_TRUE(open(dialog));
            EXPECT_FALSE(clicked(dialog, 1));
            EXPECT_FALSE(clicked(dialog, 2));
            // Without this the next row's search could find the old dialog, which has the same
            // title.
            dialogs.close(dialog);
        }
    }
}

// Expects the detail for writing the value, which differs from the one for a value missing from
// the list, because there is no control to look in.
TEST_F(QuickSelectTest, AValueWithoutAVisibleControlFailsWithTheValueDetail) {
    serve({2004});
    on_message = [this](const Traffic& t) {
        // The dialog hides every value control once the property is chosen.
        if (dialog && t.posted && t.wparam == 1009 + 0x10000u)
            for (int32_t id = 1019; id <= 1028; ++id) dialogs.control(dialog, id).visible = false;
    };
    EXPECT_FALSE(body.acQSelect(count, true, u"", u"色", u"", u"1", 0, false, false));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acQSelect", u"「値」の記入に失敗しました。"));
}

// Replaces the command hook so that OK is disabled from the start. The empty arguments skip the
// optional steps, and the elapsed time is then nearly all spent waiting for the button.
TEST_F(QuickSelectTest, AnOkButtonThatStaysDisabledFailsAfterTenSeconds) {
    serve({2004});
    on_command_enter = [this](const std::u16string&) {
        dialog = build({2004});
        dialogs.control(dialog, 1).enabled = false;
    };
    const uint32_t start = platform.clock.now;
    EXPECT_FALSE(body.acQSelect(count, true, u"", u"", u"", u"", 0, false, false));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acQSelect", u"「OK」ボタンクリック失敗"));
    EXPECT_GT(platform.clock.now - start, 10000u);
    EXPECT_TRUE(open(dialog));
}

// Sending starts to throw once the property change is posted, so the next sent message, in the
// value step, fails. acQSelect turns this into its error line; acFind and acFilter let the same
// exception out.
TEST_F(QuickSelectTest, AnUnexpectedFailureIsCode1004WithTheStepsDetail) {
    serve({2004});
    on_message = [this](const Traffic& t) {
        if (t.posted && t.wparam == 1009 + 0x10000u) dialogs.throw_on_send = true;
    };
    EXPECT_FALSE(body.acQSelect(count, true, u"", u"文字列", u"", u"x", 0, false, false));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acQSelect", u"「値」の記入に失敗しました。"));
}

TEST_F(QuickSelectTest, AFailedConnectionKeepsItsOwnCode) {
    serve({2004});
    // Set after serve, which connects the host. The call must stop before typing, so the error
    // names Connect in its trail and no input is recorded.
    host.connected = false;
    EXPECT_FALSE(body.acQSelect(count, true, u"", u"", u"", u"", 0, false, false));
    EXPECT_EQ(error_line(), error_line(kErrNoHost, u"acQSelect->Connect"));
    EXPECT_TRUE(host.inputs.empty());
}

// ============================================================================ find and replace

class FindTest : public DialogOperationTest {
protected:
    // Opens a find dialog under the given title and shows the status status_after milliseconds
    // after the click on replace-all. A click at 1000 with a delay of 300 sets replaced_at to
    // 1300, and the first pass at or after that writes the text.
    void serve(const std::u16string& title, std::u16string status, uint32_t status_after = 0) {
        on_command_enter = [this, title](const std::u16string& command) {
            if (command != u"_FIND") return;
            dialog = dialogs.add_window(title);
            dialogs.add(dialog, 1001, ControlKind::DropDown);
            dialogs.add(dialog, 1002, ControlKind::DropDown);
            dialogs.add(dialog, 1007, ControlKind::Button);
            dialogs.add(dialog, 1028, ControlKind::Static);
            dialogs.add(dialog, 1, ControlKind::Button);
        };
        on_message = [this, status, status_after](const Traffic& t) {
            FakeControl* c = dialogs.control_by_handle(t.window);
            if (!c || t.message != link::kButtonClick) return;
            if (c->id == 1007) replaced_at = platform.clock.now + status_after;
            if (c->id == 1) dialogs.close(dialog);
        };
        // Takes the place of the base class's clock hook, so it has to keep the millisecond step
        // itself. A replaced_at of 0 means that replace-all has not been clicked.
        platform.clock.on_messages = [this, status] {
            platform.clock.now += 1;
            if (replaced_at && platform.clock.now >= replaced_at) dialogs.control(dialog, 1028).text = status;
        };
    }
    uintptr_t dialog = 0;
    uint32_t replaced_at = 0;
    RefArg count;
};

// Runs the same call against both titles. The status appears after 300 ms, so the call has to wait
// for it instead of reading the still empty text.
TEST_F(FindTest, ReplacesAllReadsTheCountAndCloses) {
    for (const std::u16string title : {u"文字の検索/置換", u"検索と置換"}) {
        SCOPED_TRACE(u8(title));
        serve(title, u"文字列の置換を終了、12 個のオブジェクトを置換しました。", 300);
        ASSERT_TRUE(body.acFind(count, u"ab", u"Z")) << error_line();
        EXPECT_EQ(count.out.kind(), Value::Kind::Int32);
        EXPECT_EQ(count.out.raw_int(), 12);
        EXPECT_EQ(u8(text(dialog, 1001)), "ab");
        EXPECT_EQ(u8(text(dialog, 1002)), "Z");
        EXPECT_TRUE(clicked(dialog, 1007));
        EXPECT_FALSE(open(dialog));
        // Otherwise the clock hook would write the status into the second dialog before its button
        // is clicked, and the delay would go untested.
        replaced_at = 0;
    }
    // The host is shared by both rounds, so the typed input of both is listed.
    EXPECT_EQ(u8(host.typed()), (std::vector<std::string>{"_FIND", "<Enter>", "_FIND", "<Enter>"}));
}

// Zero replacements is a success: the count is written as 0 and the dialog is closed, unlike a
// status from which no count can be read.
TEST_F(FindTest, NoReplacementStillReadsZeroAndCloses) {
    serve(u"検索と置換", u"文字列の置換を終了、0 個のオブジェクトを置換しました。");
    ASSERT_TRUE(body.acFind(count, u"none", u"x")) << error_line();
    EXPECT_EQ(count.out.raw_int(), 0);
    EXPECT_FALSE(open(dialog));
}

// The status has text but neither a number nor the unit 個, so waiting longer would not help and
// the call fails with the count unwritten.
TEST_F(FindTest, AStatusWithoutTheCountFailsAndLeavesTheDialogOpen) {
    serve(u"検索と置換", u"文字列の置換を終了しました。");
    EXPECT_FALSE(body.acFind(count, u"a", u"b"));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acFind", u"置換数の取得に失敗しました。"));
    EXPECT_TRUE(open(dialog));
    EXPECT_FALSE(count.written);
}

TEST_F(FindTest, AnEmptyStatusIsAwaitedForCommandTimeOut) {
    // With no delay replaced_at is the moment of the click, which makes it the start for measuring
    // the wait below.
    serve(u"検索と置換", u"", 0);
    body.state().CommandTimeOut = 2000;
    EXPECT_FALSE(body.acFind(count, u"a", u"b"));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acFind", u"置換数の取得に失敗しました。"));
    // From the click on replace-all.
    EXPECT_GE(platform.clock.now - replaced_at, 2000u);
    EXPECT_LT(platform.clock.now - replaced_at, 2060u);
}

// The first half runs without serve, so no dialog opens and the search ends after 200 ms. In the
// second half the search text is accepted, but 1002 is a list without an edit field and refuses
// the replacement text.
TEST_F(FindTest, NoDialogAndAReplaceTextTheDialogRefuses) {
    body.state().CommandTimeOut = 200;
    EXPECT_FALSE(body.acFind(count, u"a", u"b"));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acFind", u"FINDダイアログの検索に失敗しました。"));

    serve(u"検索と置換", u"x");
    on_command_enter = [this](const std::u16string&) {
        dialog = dialogs.add_window(u"検索と置換");
        dialogs.add(dialog, 1001, ControlKind::DropDown);
        dialogs.add(dialog, 1002, ControlKind::DropList);
    };
    EXPECT_FALSE(body.acFind(count, u"a", u"b"));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acFind", u"置換文字列の記入に失敗しました。"));
    EXPECT_TRUE(open(dialog));
}

// The dialog opens and stops answering at once, so the first text message is the one that waits.
// The bounds of 2800 and 3100 around 3000 leave room for the time spent before and after that
// message.
TEST_F(FindTest, AFrozenDialogEndsTheCallAfterCommandTimeOut) {
    serve(u"検索と置換", u"x");
    body.state().CommandTimeOut = 3000;
    on_command_enter = [this](const std::u16string&) {
        dialog = dialogs.add_window(u"検索と置換");
        dialogs.add(dialog, 1001, ControlKind::DropDown);
        dialogs.frozen = true;
    };
    uint32_t found_at = 0;
    platform.clock.on_messages = [&] {
        platform.clock.now += 1;
        if (!found_at && dialog) found_at = platform.clock.now;
    };
    EXPECT_FALSE(body.acFind(count, u"a", u"b"));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acFind", u"検索文字列の記入に失敗しました。"));
    // The text waited what was left of the time-out after the dialog was found.
    EXPECT_LE(platform.clock.now - found_at, 3100u);
    EXPECT_GE(platform.clock.now - found_at, 2800u);
}

TEST_F(FindTest, AnUnexpectedFailureReachesTheCaller) {
    serve(u"検索と置換", u"x");
    dialogs.throw_on_send = true;
    EXPECT_THROW(body.acFind(count, u"a", u"b"), std::runtime_error);
}

// ============================================================================ selection filter

struct FilterIds {
    // Control identifiers and title of the filter dialog for one version. The rows below fill the
    // fields by position, so the order here must match theirs.
    int version;
    const char16_t* title;
    int32_t list, type, xop, x, yop, y, zop, z, add, clear, apply;
};
const FilterIds kFilterClasses[] = {
    {2000, u"ｵﾌﾞｼﾞｪｸﾄ選択ﾌｨﾙﾀ", 101, 104, 108, 110, 113, 115, 118, 120, 121, 126, 134},
    {2004, u"オブジェクト選択フィルタ", 1017, 1003, 1026, 1005, 1009, 1006, 1010, 1007, 1012, 1014, 1022},
    {2007, u"オブジェクト選択フィルタ", 1017, 1003, 1026, 1005, 1009, 1006, 1010, 1007, 1012, 1014, 1022},
};

// Plays the filter dialog for each row of kFilterClasses. The dialog may stay open over several
// calls: add appends a line, clear empties the list, and apply closes the dialog and prints the
// command's result.
class FilterTest : public DialogOperationTest, public ::testing::WithParamInterface<FilterIds> {
protected:
    void SetUp() override {
        ids = GetParam();
        host.connect(body, ids.version);
        on_command_enter = [this](const std::u16string& command) {
            if (command == u"'_FILTER") build();
        };
        on_message = [this](const Traffic& t) {
            FakeControl* c = dialogs.control_by_handle(t.window);
            if (!c || t.message != link::kButtonClick) return;
            FakeControl& list = dialogs.control(dialog, ids.list);
            if (c->id == ids.add) {
                // A line is represented by its X value alone, so tests tell the lines of
                // successive calls apart by that value.
                list.items.push_back(dialogs.control(dialog, ids.x).text);
                dialogs.control(dialog, ids.clear).enabled = true;
            }
            // A successful clear also disables the button, as build does for an empty list. With
            // stubborn_list the click is recorded but changes nothing.
            if (c->id == ids.clear && !stubborn_list) {
                list.items.clear();
                c->enabled = false;
            }
            if (c->id == ids.apply) {
                dialogs.close(dialog);
                command_prints(u"'_FILTER", u"2 個見つかりました。");
            }
        };
    }
    void build() {
        dialog = dialogs.add_window(ids.title);
        const bool c2000 = ids.version == 2000;
        dialogs.add(dialog, ids.list, ControlKind::List, previous_lines);
        // 2000 lists the text type in half-width form at the same index, 3, so one expectation
        // serves all versions.
        dialogs.add(dialog, ids.type, ControlKind::DropList,
                    {u"複数", u"線分", u"円", c2000 ? u"ﾃｷｽﾄ" : u"テキスト"});
        for (int32_t id : {ids.xop, ids.yop, ids.zop})
            dialogs.add(dialog, id, ControlKind::DropList, {u"=", u"!=", u"<", u"<=", u">", u">=", u"*"});
        for (int32_t id : {ids.x, ids.y, ids.z}) dialogs.add(dialog, id, ControlKind::Edit);
        dialogs.add(dialog, ids.add, ControlKind::Button);
        dialogs.add(dialog, ids.clear, ControlKind::Button).enabled = !previous_lines.empty();
        dialogs.add(dialog, ids.apply, ControlKind::Button);
        dialogs.add(dialog, 2, ControlKind::Button);
    }
    std::vector<std::u16string> list_items() { return dialogs.control(dialog, ids.list).items; }

    FilterIds ids{};
    uintptr_t dialog = 0;
    std::vector<std::u16string> previous_lines;
    bool stubborn_list = false;
};

// Covers opening, adding and applying. The first call clears the old lines once and leaves the
// dialog open, the second finds it open and adds to it, and the third passes true and applies. The
// list grows from 10 to 10, -5 and then 10, -5, 0.
TEST_P(FilterTest, SeveralCallsBuildOneFilter) {
    previous_lines = {u"old 1", u"old 2", u"old 3"};
    ASSERT_TRUE(body.acFilter(u"ﾃｷｽﾄ", u"<", u"10", u"", u"", u"", u"", false)) << error_line();
    EXPECT_EQ(clicks(dialog, ids.clear), 1);
    EXPECT_EQ(u8(list_items()), (std::vector<std::string>{"10"}));
    EXPECT_EQ(selected(dialog, ids.type), 3);
    EXPECT_EQ(selected(dialog, ids.xop), 2);
    EXPECT_EQ(u8(text(dialog, ids.x)), "10");
    EXPECT_TRUE(open(dialog));

    ASSERT_TRUE(body.acFilter(u"円", u">=", u"-5", u"!", u"2", u"", u"", false)) << error_line();
    EXPECT_EQ(u8(list_items()), (std::vector<std::string>{"10", "-5"}));
    EXPECT_EQ(clicks(dialog, ids.clear), 1);  // an open dialog keeps its list
    EXPECT_EQ(selected(dialog, ids.xop), 5);
    // A lone ! is enough for !=, item 1, so operators are matched by prefix. For < above, item 2
    // comes before <= at item 3.
    EXPECT_EQ(selected(dialog, ids.yop), 1);
    EXPECT_EQ(u8(text(dialog, ids.y)), "2");

    ASSERT_TRUE(body.acFilter(u"", u"*", u"0", u"", u"", u"=", u"3", true)) << error_line();
    EXPECT_EQ(u8(list_items()), (std::vector<std::string>{"10", "-5", "0"}));
    EXPECT_EQ(selected(dialog, ids.zop), 0);
    EXPECT_EQ(u8(text(dialog, ids.z)), "3");
    EXPECT_TRUE(clicked(dialog, ids.apply));
    EXPECT_FALSE(open(dialog));
    // The command was sent once, transparently.
    EXPECT_EQ(u8(host.typed()), (std::vector<std::string>{"'_FILTER", "<Enter>"}));
}

// build disables the clear button for an empty list, so clicking it would have no purpose; the
// call goes on to add and apply.
TEST_P(FilterTest, AnEmptyListIsNotCleared) {
    ASSERT_TRUE(body.acFilter(u"", u"=", u"1", u"", u"", u"", u"", true)) << error_line();
    EXPECT_EQ(clicks(dialog, ids.clear), 0);
    EXPECT_TRUE(clicked(dialog, ids.apply));
}

// The clicks are limited, so a list that keeps its lines ends in a failure instead of an endless
// loop. The dialog stays open and is not applied.
TEST_P(FilterTest, AListThatWillNotEmptyFailsAfterTenClicks) {
    previous_lines = {u"a", u"b"};
    stubborn_list = true;
    EXPECT_FALSE(body.acFilter(u"", u"=", u"1", u"", u"", u"", u"", true));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acFilter", u"「リスト解除」ボタンのクリックに失敗しました。"));
    EXPECT_EQ(clicks(dialog, ids.clear), 10);
    EXPECT_TRUE(open(dialog));
}

// Before typing, acFilter looks for a dialog that is already open. Under a limit of -1 an ordinary
// search would wait on without end, so one search must have been made when Enter arrives, and the
// setting must read -1 again afterwards.
TEST_P(FilterTest, WithoutATimeLimitTheFirstLookIsStillASingleSearch) {
    body.state().CommandTimeOut = -1;
    int searches_before_command = -1;
    on_command_enter = [&](const std::u16string& command) {
        searches_before_command = dialogs.searches;
        if (command == u"'_FILTER") build();
    };
    ASSERT_TRUE(body.acFilter(u"", u"=", u"1", u"", u"", u"", u"", true)) << error_line();
    EXPECT_EQ(searches_before_command, 1);
    EXPECT_EQ(body.get_CommandTimeOut(), -1);
}

struct FilterFailure {
    const char* name;
    std::u16string type, xop, x, yop;
    std::u16string detail;
};

// テキ is a prefix of テキスト and is still refused, so the type needs the whole name, unlike the
// operators. Each row closes its dialog at the end, so the next one sends the command anew.
TEST_P(FilterTest, EachFailingStepReportsItsDetailAndLeavesTheDialog) {
    const FilterFailure cases[] = {
        {"type must match exactly", u"テキ", u"", u"", u"", u"オブジェクトタイプの選択に失敗しました。"},
        {"x operator", u"", u"~", u"", u"", u"X評価式の選択に失敗しました。"},
        {"y operator", u"", u"=", u"1", u"?", u"Y評価式の選択に失敗しました。"},
    };
    for (const FilterFailure& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(body.acFilter(c.type, c.xop, c.x, c.yop, u"", u"", u"", true));
        EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acFilter", c.detail));
        EXPECT_TRUE(open(dialog));
        EXPECT_FALSE(clicked(dialog, ids.add));
        dialogs.close(dialog);
    }
    body.state().CommandTimeOut = 100;
    on_command_enter = nullptr;
    EXPECT_FALSE(body.acFilter(u"", u"", u"", u"", u"", u"", u"", true));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acFilter", u"FILTERダイアログの検索に失敗しました。"));
    // Checked after a failure, so the caller's time-out must be kept on that path too.
    EXPECT_EQ(body.get_CommandTimeOut(), 100);
    // An open dialog that cannot be brought to the front: 1004 without a detail, the last
    // failure's detail not left behind (its trail is, as every trail that no success cleared).
    build();
    // build above opened the dialog without a command, so the first look finds it and the call
    // fails on bringing it to the front.
    dialogs.activation_succeeds = false;
    EXPECT_FALSE(body.acFilter(u"", u"", u"", u"", u"", u"", u"", true));
    EXPECT_EQ(error_line(), error_line(kErrCommandFailed, u"acFilter->acFilter", u""));
}

// Besides the exception itself, the time-out is checked: it must read 60000 even when the call is
// left by a throw.
TEST_P(FilterTest, AnUnexpectedFailureReachesTheCaller) {
    dialogs.throw_on_send = true;
    EXPECT_THROW(body.acFilter(u"", u"=", u"1", u"", u"", u"", u"", true), std::runtime_error);
    EXPECT_EQ(body.get_CommandTimeOut(), 60000);
}

// The version becomes the name of the instance, so versions in the table must differ from one
// another.
INSTANTIATE_TEST_SUITE_P(Classes, FilterTest, ::testing::ValuesIn(kFilterClasses),
                         [](const auto& info) { return std::to_string(info.param.version); });

}  // namespace
}  // namespace tav::testing
