// The dialog primitives: searches and waits in virtual time, and the messages each one sends.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "command/host_budget.h"
#include "fake_dialogs.h"
#include "operations/host_dialog.h"
#include "operations/host_dialog_link.h"

namespace tav::testing {
namespace {

namespace link = dialog_link;

// Runs each dialog primitive directly on body against scripted dialogs. Tests measure waits with
// mark and elapsed in virtual milliseconds and use on_pass to change the dialog in the middle of a
// wait.
class DialogTest : public CommandTest {
protected:
    DialogTest() {
        // Every pass of a polling loop costs a millisecond, so that waits without sleeps end.
        platform.clock.on_messages = [this] {
            platform.clock.now += 1;
            // Called after the clock has moved, so elapsed inside the hook already includes this
            // pass.
            if (on_pass) on_pass();
        };
    }
    uint32_t elapsed() const { return platform.clock.now - start_; }
    void mark() { start_ = platform.clock.now; }

    FakeDialogs dialogs;
    std::function<void()> on_pass;
    uint32_t start_ = platform.clock.now;
};

// Builds an expected record. bound and at keep their zero defaults, which does no harm because the
// comparison of Traffic leaves both out.
Traffic sent(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam, std::u16string text = u"") {
    Traffic t;
    t.window = window;
    t.message = message;
    t.wparam = wparam;
    t.lparam = lparam;
    t.text = std::move(text);
    return t;
}

// Same as sent with the flag set; the comparison includes it, so a notification posted instead of
// sent is a mismatch.
Traffic posted(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    Traffic t = sent(window, message, wparam, lparam);
    t.posted = true;
    return t;
}

// Makes the failure output readable. The buffer takes the numbers alone; the text is appended
// outside it because its length has no limit.
std::string show(const std::vector<Traffic>& list) {
    std::string out;
    for (const Traffic& t : list) {
        char line[160];
        std::snprintf(line, sizeof line, "%s %#zx msg %#x wp %#zx lp %#zx ", t.posted ? "post" : "send",
                      static_cast<size_t>(t.window), t.message, static_cast<size_t>(t.wparam),
                      static_cast<size_t>(t.lparam));
        out += line + u8(t.text) + "\n";
    }
    return out;
}

// ---------------------------------------------------------------------------- katakana

struct WidenCase {
    std::u16string in, out;
};

// Voicing marks join the kana before them: ﾎ and ﾟ become the single ポ, so the six characters of
// ﾎﾟﾘﾗｲﾝ become five. A mark that cannot join, as after ｰ or at the start, becomes a full-width
// mark of its own.
TEST(WidenKatakana, HalfWidthRunsBecomeFullWidthWithTheirMarksMerged) {
    const WidenCase cases[] = {
        {u"ﾎﾟﾘﾗｲﾝ", u"ポリライン"},
        {u"ｵﾌﾞｼﾞｪｸﾄ", u"オブジェクト"},
        {u"ｶﾞｽ管ABC12", u"ガス管ABC12"},   // kanji, Latin letters and digits stay
        {u"線ｺﾞ 円ﾍﾞ", u"線ゴ 円ベ"},        // each run ends at another character
        {u"｡｢｣､･", u"｡｢｣､･"},               // half-width punctuation 161 to 165 stays
        {u"ｦｰﾟ", u"ヲー゜"},                 // 166 and 223 are the ends of the range
        {u"ﾞｱ", u"゛ア"},                    // a mark with no kana before it
        {u"テキスト", u"テキスト"},
        {u"", u""},
    };
    for (const WidenCase& c : cases) EXPECT_EQ(u8(Body::WidenKatakana(c.in)), u8(c.out)) << u8(c.in);
}

// ---------------------------------------------------------------------------- replace count

struct CountCase {
    // count is compared only where ok is true.
    std::u16string status;
    bool ok;
    int32_t count;
};

// The lead 文字列の置換を終了 has nine characters, and a comma in tenth place is skipped. In the row
// 123456789 42 個 the tenth character is a blank, so reading starts there and gives 42. The unit 個
// must follow the number, while a missing number counts as 0.
TEST(ReplaceCount, NumberBetweenTheLeadAndTheUnit) {
    const CountCase cases[] = {
        {u"文字列の置換を終了、12 個のオブジェクトを置換しました。", true, 12},
        {u"文字列の置換を終了,3個", true, 3},
        {u"文字列の置換を終了、0 個のオブジェクトを置換しました。", true, 0},
        {u"置換を完了しました 7 個", true, 7},        // tenth character no comma: the number starts there
        {u"123456789 42 個", true, 42},
        {u"文字列の置換を終了、 個", true, 0},          // no number
        {u"文字列の置換を終了、2.5 個", true, 2},       // rounded to even
        {u"文字列の置換を終了、12 件", false, 0},       // no unit
        {u"個数を数えました、12 個", false, 0},         // the unit before the number
        {u"", false, 0},
    };
    for (const CountCase& c : cases) {
        // No row expects -99, so a function that answers true without writing the count is caught.
        int32_t count = -99;
        EXPECT_EQ(detail::replace_count_of(c.status, count), c.ok) << u8(c.status);
        if (c.ok) {
            EXPECT_EQ(count, c.count) << u8(c.status);
        }
    }
}

// ---------------------------------------------------------------------------- searches

TEST_F(DialogTest, FindDialogWindowTakesTheTitlesInListOrder) {
    // The windows are opened in the opposite order to the first title list, so the result shows
    // that the list decides and not the age of the windows.
    const uintptr_t b = dialogs.add_window(u"検索と置換");
    const uintptr_t a = dialogs.add_window(u"文字の検索/置換");
    EXPECT_EQ(body.FindDialogWindow(u"文字の検索/置換|検索と置換"), a);
    EXPECT_EQ(body.FindDialogWindow(u"検索と置換|文字の検索/置換"), b);
    dialogs.close(a);
    EXPECT_EQ(body.FindDialogWindow(u"文字の検索/置換|検索と置換"), b);
}

TEST_F(DialogTest, FindDialogWindowPassesOverAnotherProgramsWindowOfTheSameTitle) {
    // The window of process 99 has the right title but the wrong owner, so the search goes on
    // until the 500 ms are over. The window of process 7 added later is found although the other
    // one is still open.
    body.state().windows.Main.ProcessID = 7;
    dialogs.add_window(u"クイック選択", 99);
    body.state().CommandTimeOut = 500;
    mark();
    EXPECT_EQ(body.FindDialogWindow(u"クイック選択"), 0u);
    EXPECT_GE(elapsed(), 500u);
    EXPECT_LT(elapsed(), 520u);
    const uintptr_t own = dialogs.add_window(u"クイック選択", 7);
    EXPECT_EQ(body.FindDialogWindow(u"クイック選択"), own);
}

TEST_F(DialogTest, FindDialogWindowWithoutLimitWaitsUntilTheDialogOpens) {
    body.state().CommandTimeOut = -1;
    uintptr_t opened = 0;
    on_pass = [&] {
        // Seventy seconds is longer than the 60000 ms time-out used in other tests, so a hidden
        // limit of that size would show here.
        if (elapsed() >= 70000 && !opened) opened = dialogs.add_window(u"クイック選択");
    };
    EXPECT_EQ(body.FindDialogWindow(u"クイック選択"), opened);
    // Without this check the test would also pass if the search gave up with 0 before the dialog
    // opened.
    EXPECT_NE(opened, 0u);
}

TEST_F(DialogTest, FindDialogWindowWithoutLimitEndsWhenTheApplicationHasGone) {
    body.state().CommandTimeOut = -1;
    on_pass = [&] {
        // Without a time limit and without a dialog, the disappearance of the host's main window
        // is what ends this wait.
        if (elapsed() >= 3000) dialogs.host_gone = true;
    };
    EXPECT_EQ(body.FindDialogWindow(u"クイック選択"), 0u);
    EXPECT_LT(elapsed(), 3100u);
}

TEST_F(DialogTest, FindDialogWindowWithZeroTimeOutSearchesOnce) {
    body.state().CommandTimeOut = 0;
    EXPECT_EQ(body.FindDialogWindow(u"a|b"), 0u);
    // One search for each of the two titles, and no second round.
    EXPECT_EQ(dialogs.searches, 2);
}

// Ten seconds for a control, whatever CommandTimeOut says.
TEST_F(DialogTest, GetDialogItemWaitsTenSecondsWhateverTheTimeOut) {
    const uintptr_t d = dialogs.add_window(u"クイック選択");
    // The four settings stand for no limit, no wait, a shorter and a longer time than ten seconds;
    // the measured wait must be the same for all.
    for (int32_t timeout : {-1, 0, 500, 60000}) {
        body.state().CommandTimeOut = timeout;
        mark();
        EXPECT_EQ(body.GetDialogItem(d, 1234), 0u) << timeout;
        EXPECT_GE(elapsed(), 10000u) << timeout;
        EXPECT_LT(elapsed(), 10010u) << timeout;
    }
    uintptr_t late = 0;
    mark();
    on_pass = [&] {
        // Adds the control once, three seconds into the wait. The upper bound below shows that it
        // is noticed within a few passes.
        if (elapsed() >= 3000 && !late) late = dialogs.add(d, 1234, ControlKind::Button).handle;
    };
    EXPECT_EQ(body.GetDialogItem(d, 1234), late);
    EXPECT_LT(elapsed(), 3010u);
}

TEST_F(DialogTest, GetDialogItemStopsWhenTheDialogCloses) {
    const uintptr_t d = dialogs.add_window(u"クイック選択");
    on_pass = [&] {
        if (elapsed() >= 200) dialogs.close(d);
    };
    EXPECT_EQ(body.GetDialogItem(d, 1001), 0u);
    EXPECT_LT(elapsed(), 300u);
    // Every primitive on the closed dialog answers at once.
    mark();
    // Starts at 0 so that the -1 checked below must have been written by the failing call.
    int32_t count = 0;
    EXPECT_FALSE(body.ClickDialogButton(d, 1, true));
    EXPECT_FALSE(body.SetDialogText(d, 1001, u"x", false));
    EXPECT_FALSE(body.SelectDialogItem(false, d, 1001, u"x", true, count));
    EXPECT_EQ(count, -1);
    EXPECT_EQ(body.GetListCount(d, 101), -1);
    // Covers all the calls since mark together, so none of them may start its ten-second wait for
    // a control.
    EXPECT_LT(elapsed(), 10u);
}

// ---------------------------------------------------------------------------- buttons

TEST_F(DialogTest, ClickDialogButtonWaitsUpToTenSecondsForTheButtonToBeEnabled) {
    const uintptr_t d = dialogs.add_window(u"検索と置換");
    FakeControl& button = dialogs.add(d, 1007, ControlKind::Button);
    button.enabled = false;
    const uintptr_t h = button.handle;
    mark();
    EXPECT_FALSE(body.ClickDialogButton(d, 1007, true));
    EXPECT_GT(elapsed(), 10000u);
    EXPECT_LT(elapsed(), 10010u);
    // The time ran out before the button was enabled, so not even an attempt at a click may have
    // been sent.
    EXPECT_TRUE(dialogs.traffic.empty()) << show(dialogs.traffic);

    mark();
    on_pass = [&] {
        if (elapsed() >= 4000) dialogs.control(d, 1007).enabled = true;
    };
    EXPECT_TRUE(body.ClickDialogButton(d, 1007, true));
    ASSERT_EQ(dialogs.traffic.size(), 1u);
    EXPECT_EQ(dialogs.traffic[0], sent(h, link::kButtonClick, 0, 0));
    // The record's own time shows that the click came after the button was enabled, not merely
    // that the call returned late.
    EXPECT_GE(dialogs.traffic[0].at - start_, 4000u);

    // Without the wait a disabled button is clicked at once.
    on_pass = nullptr;
    dialogs.control(d, 1007).enabled = false;
    dialogs.traffic.clear();
    mark();
    EXPECT_TRUE(body.ClickDialogButton(d, 1007, false));
    EXPECT_EQ(dialogs.traffic.size(), 1u);
    EXPECT_LT(elapsed(), 5u);
}

TEST_F(DialogTest, SetDialogCheckSetsReadsBackAndNotifiesAsAClick) {
    const uintptr_t d = dialogs.add_window(u"クイック選択");
    const uintptr_t h = dialogs.add(d, 1036, ControlKind::Check).handle;
    for (int32_t state : {1, 0}) {
        dialogs.traffic.clear();
        EXPECT_TRUE(body.SetDialogCheck(d, 1036, state));
        EXPECT_EQ(dialogs.control(d, 1036).check, state);
        // The state is set, read back for confirmation, and then reported to the dialog as a
        // click: the identifier in the low word, a zero high word and the control's handle.
        const std::vector<Traffic> want = {sent(h, link::kButtonSetCheck, static_cast<uintptr_t>(state), 0),
                                           sent(h, link::kButtonGetCheck, 0, 0),
                                           sent(d, link::kCommand, 1036, static_cast<intptr_t>(h))};
        EXPECT_EQ(dialogs.traffic, want) << show(dialogs.traffic);
    }
    // A check box that does not take the state is reported, and the dialog is not told.
    dialogs.check_sticks = true;
    dialogs.traffic.clear();
    EXPECT_FALSE(body.SetDialogCheck(d, 1036, 1));
    EXPECT_EQ(dialogs.traffic.size(), 2u) << show(dialogs.traffic);
}

// ---------------------------------------------------------------------------- texts and items

TEST_F(DialogTest, SetDialogTextSendsTheTextAndTheChangeNotification) {
    const uintptr_t d = dialogs.add_window(u"検索と置換");
    const uintptr_t combo = dialogs.add(d, 1001, ControlKind::DropDown).handle;
    const uintptr_t edit = dialogs.add(d, 1005, ControlKind::Edit).handle;
    EXPECT_TRUE(body.SetDialogText(d, 1001, u"ｱｲｳ abc", false));
    EXPECT_TRUE(body.SetDialogText(d, 1005, u"12.5", true));
    // The notification carries its code in the high word: 5 for a changed combo-box text and 0x300
    // for a changed edit box. The last argument of SetDialogText chooses between them.
    const std::vector<Traffic> want = {
        sent(combo, link::kSetText, 0, 0, u"ｱｲｳ abc"), sent(d, link::kCommand, 1001 + 0x50000, static_cast<intptr_t>(combo)),
        sent(edit, link::kSetText, 0, 0, u"12.5"), sent(d, link::kCommand, 1005 + 0x3000000, static_cast<intptr_t>(edit))};
    EXPECT_EQ(dialogs.traffic, want) << show(dialogs.traffic);
    EXPECT_EQ(u8(dialogs.control(d, 1001).text), "ｱｲｳ abc");

    // A drop-down list without an edit field refuses the text: no notification follows.
    dialogs.add(d, 1010, ControlKind::DropList, {u"="});
    dialogs.traffic.clear();
    EXPECT_FALSE(body.SetDialogText(d, 1010, u"x", false));
    // The single message is the refused text itself.
    EXPECT_EQ(dialogs.traffic.size(), 1u) << show(dialogs.traffic);
}

// selected is the index expected afterwards, -1 where nothing may have been chosen.
struct SelectCase {
    const char* name;
    bool is_list;
    bool exact;
    std::u16string text;
    bool ok;
    int32_t selected;  // item selected afterwards
};

// A prefix search finds and selects with one message; an exact search needs one message to find
// and another to select. Case is ignored in both: line stops at Line, item 4, and LINETYPE reaches
// item 5. The item count is returned even when nothing matches.
TEST_F(DialogTest, SelectDialogItemFindsSelectsAndPostsTheSelectionChange) {
    const std::vector<std::u16string> items = {u"複数", u"線分", u"円", u"文字", u"Line", u"LineType"};
    const SelectCase cases[] = {
        {"combo prefix", false, false, u"文", true, 3},
        {"combo prefix any case", false, false, u"line", true, 4},
        {"combo exact", false, true, u"LINETYPE", true, 5},
        {"combo exact needs the whole item", false, true, u"線", false, -1},
        {"list prefix", true, false, u"円", true, 2},
        {"list exact", true, true, u"Line", true, 4},
        {"list no item", true, false, u"楕円", false, -1},
    };
    for (const SelectCase& c : cases) {
        const uintptr_t d = dialogs.add_window(u"クイック選択");
        const uintptr_t h = dialogs.add(d, 1002, c.is_list ? ControlKind::List : ControlKind::DropList, items).handle;
        dialogs.traffic.clear();
        int32_t count = 0;
        EXPECT_EQ(body.SelectDialogItem(c.is_list, d, 1002, c.text, c.exact, count), c.ok) << c.name;
        EXPECT_EQ(count, 6) << c.name;
        EXPECT_EQ(dialogs.control(d, 1002).selected, c.selected) << c.name;
        const uint32_t get_count = c.is_list ? link::kListGetCount : link::kComboGetCount;
        std::vector<Traffic> want = {sent(h, get_count, 0, 0)};
        if (c.exact) {
            // A start index of -1 makes the control search from its first item.
            want.push_back(sent(h, c.is_list ? link::kListFindStringExact : link::kComboFindStringExact,
                                static_cast<uintptr_t>(-1), 0, c.text));
            if (c.ok)
                want.push_back(sent(h, c.is_list ? link::kListSetCurSel : link::kComboSetCurSel,
                                    static_cast<uintptr_t>(c.selected), 0));
        } else {
            want.push_back(sent(h, c.is_list ? link::kListSelectString : link::kComboSelectString,
                                static_cast<uintptr_t>(-1), 0, c.text));
        }
        // The change is posted and follows a successful selection only, so the dialog is not told
        // about a selection that did not happen.
        if (c.ok) want.push_back(posted(d, link::kCommand, 1002 + 0x10000, static_cast<intptr_t>(h)));
        EXPECT_EQ(dialogs.traffic, want) << c.name << "\n" << show(dialogs.traffic);
        dialogs.close(d);
    }
}

TEST_F(DialogTest, GetListCountCountsTheListOrAnswersMinusOne) {
    const uintptr_t d = dialogs.add_window(u"オブジェクト選択フィルタ");
    dialogs.add(d, 1017, ControlKind::List, {u"a", u"b", u"c"});
    EXPECT_EQ(body.GetListCount(d, 1017), 3);
    mark();
    // No control has this identifier, so the answer comes after the full wait for a control. An
    // empty list would give 0, which keeps the two cases apart.
    EXPECT_EQ(body.GetListCount(d, 1018), -1);
    EXPECT_GE(elapsed(), 10000u);
}

// ---------------------------------------------------------------------------- message bounds

TEST_F(DialogTest, MessagesWaitForAnswersAtMostTheTimeLeftOfTheOperation) {
    const uintptr_t d = dialogs.add_window(u"検索と置換");
    dialogs.add(d, 1001, ControlKind::DropDown);
    // Without a running operation's bound a message waits until the dialog answers.
    EXPECT_TRUE(body.SetDialogText(d, 1001, u"a", false));
    EXPECT_EQ(dialogs.traffic.at(0).bound, -1);
    {
        // The bound holds for the life of this object, hence the block around it.
        const HostBudget budget(body.state(), 5000);
        platform.clock.now += 1500;
        dialogs.traffic.clear();
        EXPECT_TRUE(body.SetDialogText(d, 1001, u"a", false));
        // 1500 of the 5000 ms have passed, which leaves 3500 for the answer.
        EXPECT_EQ(dialogs.traffic.at(0).bound, 3500);
        // Near the end of the time every answer still gets a second.
        platform.clock.now += 3300;
        dialogs.traffic.clear();
        EXPECT_TRUE(body.SetDialogText(d, 1001, u"a", false));
        // By now 4800 ms are used and 200 remain, which is raised to the minimum of 1000.
        EXPECT_EQ(dialogs.traffic.at(0).bound, 1000);
    }
}

}  // namespace
}  // namespace tav::testing
