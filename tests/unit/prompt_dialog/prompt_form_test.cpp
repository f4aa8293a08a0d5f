// The form's behaviour and the four members, against a scripted window edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "automation/body.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "dialogs/prompt_dialog.h"
#include "support/virtual_platform.h"

namespace tav {
namespace {

// Three different values, so that the recorded calls show which window was activated or made the
// owner.
constexpr uintptr_t kMain = 501;
constexpr uintptr_t kForm = 777;
constexpr uintptr_t kFirstOwner = 42;

// The window edge as a test sees it: what the rules asked of it, and a scripted user.
class FakeWindow final : public PromptWindow {
public:
    // What the user does while the form runs; the default presses OK.
    std::function<void(PromptEvents&, FakeWindow&)> user = [](PromptEvents& e, FakeWindow&) { e.ok(); };

    // Off by default: a form then opens without an owner and tries to be topmost. connect_host()
    // turns it on.
    bool alive = false;
    // Number of attempts that still fail; make_topmost_once() counts it down.
    int topmost_failures = 0;
    std::map<std::u16string, double> settings;  // section "System"
    TwipSize screen{19200, 15360};
    // What the frame adds to the client area: a client of 3900 x 1455 gives a form of 3990 x 1875.
    TwipSize frame{90, 420};

    // Recorded.
    std::vector<std::string> calls;
    // A copy of what create() received, which the checks can read after the prompt has ended.
    Content content;
    bool created = false;
    bool closed = false;
    bool shown = false;
    // Starts with a value of its own, so that a test can tell an owner that was put back from one
    // that was cleared.
    uintptr_t current_owner = kFirstOwner;
    TwipPoint at;
    std::map<std::u16string, std::u16string> written;
    std::vector<std::pair<uintptr_t, int32_t>> activations;
    // The last interval and state of each timer. An entry stays when its timer is switched off, so
    // a test can check that it was stopped.
    std::map<PromptTimer, std::pair<uint32_t, bool>> timers;
    bool topmost = false;
    int topmost_calls = 0;
    std::u16string entry;
    // Index into the items, with -1 for no selection.
    int32_t selection = -1;
    int select_alls = 0;
    int focuses = 0;

    TwipSize screen_size() override { return screen; }
    TwipSize usable_size() override { return screen; }
    std::vector<TwipRect> screens() override { return {{0, 0, screen.width, screen.height}}; }
    TwipSize frame_size() override { return frame; }
    TwipSize measure_label(const std::u16string& message, int32_t max_width) override {
        // One line per line break, 120 twips per character, 180 twips per line.
        int32_t lines = 1, width = 0, line = 0;
        for (char16_t c : message) {
            if (c == u'\n') {
                ++lines;
                line = 0;
                continue;
            }
            line += 120;
            width = std::max(width, line);
        }
        // A width limit of 0 means none. With a limit, the widest line is divided by it and
        // rounded up to whole lines: 1000 twips at a limit of 400 give 1000 / 400 + 1 = 3 lines,
        // 540 high.
        if (max_width) return {max_width, (width / max_width + 1) * 180};
        return {width, lines * 180};
    }
    bool host_alive() override { return alive; }
    bool activate(uintptr_t window, int32_t timeout) override {
        activations.push_back({window, timeout});
        calls.push_back("activate " + std::to_string(window) + " " + std::to_string(timeout));
        return true;
    }
    // A value that was never stored reads as 0, which is why the nothing_stored case below opens
    // at 0,0.
    double read_setting(const std::u16string& key) override {
        calls.push_back("read " + u16_to_utf8(key));
        auto it = settings.find(key);
        return it == settings.end() ? 0 : it->second;
    }
    void write_setting(const std::u16string& key, const std::u16string& value) override {
        calls.push_back("write " + u16_to_utf8(key) + "=" + u16_to_utf8(value));
        written[key] = value;
    }
    PromptEvents* events = nullptr;
    void create(const Content& c, PromptEvents& e) override {
        // The events object belongs to the caller and is only pointed to; it must live until
        // run_modal() has returned.
        events = &e;
        content = c;
        created = true;
        // The entry and the selection start with the defaults, so the default user, who just
        // presses OK, accepts them.
        entry = c.text;
        selection = c.selected;
        calls.push_back("create");
    }
    uintptr_t handle() override { return kForm; }
    TwipPoint position() override { return at; }
    // Only moves made by the form are recorded. A scripted user sets the position directly, which
    // leaves no "move" entry.
    void move_to(TwipPoint p) override {
        at = p;
        calls.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    TwipSize outer_size() override {
        return {content.layout.client.width + frame.width, content.layout.client.height + frame.height};
    }
    uintptr_t owner() override { return current_owner; }
    void set_owner(uintptr_t o) override {
        current_owner = o;
        calls.push_back("owner " + std::to_string(o));
    }
    // A single attempt; waiting and trying again are left to the caller, and the tests count both.
    bool make_topmost_once() override {
        ++topmost_calls;
        if (topmost_failures > 0) {
            --topmost_failures;
            return false;
        }
        topmost = true;
        return true;
    }
    void show() override {
        shown = true;
        calls.push_back("show");
    }
    // No timer fires by itself. A test calls check_timer() or focus_timer() at the moment it
    // wants, so nothing depends on real time.
    void set_timer(PromptTimer t, uint32_t interval, bool enabled) override {
        timers[t] = {interval, enabled};
        calls.push_back(std::string(t == PromptTimer::CheckAcad ? "check" : "focus") + (enabled ? " on " : " off ") +
                        std::to_string(interval));
    }
    void focus_entry() override { ++focuses; }
    void select_all_entry() override { ++select_alls; }
    std::u16string entry_text() override { return entry; }
    int32_t selected_item() override { return selection; }
    // at() throws for the index -1, so reading the item without a selection fails the test instead
    // of passing unnoticed.
    std::u16string item_text(int32_t index) override { return content.items.at(static_cast<size_t>(index)); }
    void run_modal() override {
        calls.push_back("modal");
        // The user's actions run within this call, so everything the form does in answer to them
        // is recorded after "modal".
        user(*events, *this);
        // Nothing else would end the prompt here, so every script has to finish with an accepted
        // OK or a cancel.
        EXPECT_TRUE(closed) << "the scripted user left the form open";
    }
    void close() override {
        closed = true;
        calls.push_back("close");
    }
};

// The factory below takes no window, so the fixture passes its own through this pointer.
FakeWindow* g_window = nullptr;

}  // namespace

// It stands outside the unnamed namespace because the members under test must link to it as the
// factory of their windows.
std::unique_ptr<PromptWindow> create_prompt_window(Body&) {
    // The test keeps the window; the members get a forwarding owner of it.
    struct Forward final : PromptWindow {
        // A reference only: destroying the forwarder at the end of a prompt leaves the fake and
        // its records intact for the checks.
        FakeWindow& w;
        explicit Forward(FakeWindow& w) : w(w) {}
        TwipSize screen_size() override { return w.screen_size(); }
        TwipSize usable_size() override { return w.usable_size(); }
        std::vector<TwipRect> screens() override { return w.screens(); }
        TwipSize frame_size() override { return w.frame_size(); }
        TwipSize measure_label(const std::u16string& m, int32_t x) override { return w.measure_label(m, x); }
        bool host_alive() override { return w.host_alive(); }
        bool activate(uintptr_t a, int32_t t) override { return w.activate(a, t); }
        double read_setting(const std::u16string& k) override { return w.read_setting(k); }
        void write_setting(const std::u16string& k, const std::u16string& v) override { w.write_setting(k, v); }
        void create(const Content& c, PromptEvents& e) override { w.create(c, e); }
        uintptr_t handle() override { return w.handle(); }
        TwipPoint position() override { return w.position(); }
        void move_to(TwipPoint p) override { w.move_to(p); }
        TwipSize outer_size() override { return w.outer_size(); }
        uintptr_t owner() override { return w.owner(); }
        void set_owner(uintptr_t o) override { w.set_owner(o); }
        bool make_topmost_once() override { return w.make_topmost_once(); }
        void show() override { w.show(); }
        void set_timer(PromptTimer t, uint32_t i, bool e) override { w.set_timer(t, i, e); }
        void focus_entry() override { w.focus_entry(); }
        void select_all_entry() override { w.select_all_entry(); }
        std::u16string entry_text() override { return w.entry_text(); }
        int32_t selected_item() override { return w.selected_item(); }
        std::u16string item_text(int32_t i) override { return w.item_text(i); }
        void run_modal() override { w.run_modal(); }
        void close() override { w.close(); }
    };
    // The fixture must exist at this point, since the pointer is null outside its lifetime.
    return std::make_unique<Forward>(*g_window);
}

namespace {

// The cancel test expects this number and the text below from each of the four members.
constexpr int32_t kCancelledNumber = -2147220504;
constexpr const char16_t* kCancelledText = u"ユーザーによりキャンセルされました。";

class PromptForm : public ::testing::Test {
protected:
    PromptForm() { g_window = &window; }
    ~PromptForm() override { g_window = nullptr; }

    // Both settings are needed: the first makes the host count as running, and the handle names
    // the window that is to own the form.
    void connect_host() {
        window.alive = true;
        body.state().windows.Main.Handle = kMain;
    }
    // The user types a text and presses OK.
    static std::function<void(PromptEvents&, FakeWindow&)> type_and_ok(std::u16string text) {
        // The text is captured by value, because the function is called long after this one has
        // returned.
        return [text](PromptEvents& e, FakeWindow& w) {
            w.entry = text;
            e.ok();
        };
    }

    // Members are built in this order and destroyed in reverse, so the platform is there before
    // the body and outlives it.
    tav::testing::VirtualPlatform platform;
    FakeWindow window;
    Body body;
};

TEST_F(PromptForm, WithoutTheApplicationTheFormIsTopmostAndUnowned) {
    // Three failures mean four attempts with a pause of 100 after each failed one.
    window.topmost_failures = 3;
    RefArg v;
    ASSERT_TRUE(body.GetString(u"名前", v, u"既定", 0, 0));
    EXPECT_EQ(v.out, Value::text(u"既定"));
    EXPECT_TRUE(window.topmost);
    EXPECT_EQ(window.topmost_calls, 4);
    EXPECT_EQ(platform.clock.sleeps, (std::vector<uint32_t>{100, 100, 100}));
    EXPECT_EQ(window.current_owner, kFirstOwner);
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "check on 1000"), 0) << "the host watch never runs";
    // Only the form itself is activated, as there is no host window to bring forward.
    EXPECT_EQ(window.activations, (std::vector<std::pair<uintptr_t, int32_t>>{{kForm, 0}}));
}

// More failures than attempts: the loop gives up after ten, having paused after the last one too,
// and the prompt still works without being topmost.
TEST_F(PromptForm, TopmostIsTriedTenTimesAtMost) {
    window.topmost_failures = 50;
    RefArg v;
    ASSERT_TRUE(body.GetString(u"x", v, u"a", 0, 0));
    EXPECT_EQ(window.topmost_calls, 10);
    EXPECT_EQ(platform.clock.sleeps.size(), 10u);
}

TEST_F(PromptForm, WithTheApplicationTheFormIsOwnedByItsMainWindowUntilItCloses) {
    connect_host();
    RefArg v;
    ASSERT_TRUE(body.GetString(u"x", v, u"a", 0, 0));
    // The order is the point of this test. The owner is set before the form is shown; after OK
    // both timers stop, the first owner comes back and the host is activated, all before the
    // close. The centre is (19200 - 3990) / 2 = 7605 and (15360 - 1875) / 2 = 6742, rounded down.
    const std::vector<std::string> expected = {
        "create", "move 7605,6742" /* centred */, "owner 501", "activate 501 0", "check on 1000", "show",
        "activate 777 0", "focus on 10", "modal", "check off 1000", "focus off 10", "owner 42", "activate 501 1000",
        "close"};
    EXPECT_EQ(window.calls, expected);
    EXPECT_FALSE(window.topmost);
}

TEST_F(PromptForm, WhenTheApplicationGoesTheFormGetsItsOwnerBackAndStaysUsable) {
    connect_host();
    window.user = [](PromptEvents& e, FakeWindow& w) {
        // The first tick finds the host alive and must leave the owner alone; the second comes
        // after it has gone.
        e.check_timer();  // still there: nothing changes
        EXPECT_EQ(w.current_owner, kMain);
        w.alive = false;
        // Cleared by hand, so that the check after the tick proves the form was shown again.
        w.shown = false;
        e.check_timer();
        EXPECT_EQ(w.current_owner, kFirstOwner);
        EXPECT_TRUE(w.shown);
        EXPECT_FALSE(w.timers[PromptTimer::CheckAcad].second);
        w.entry = u"12";
        // The entry is still checked and returned, although the host has gone.
        e.ok();
    };
    RefArg v;
    ASSERT_TRUE(body.GetInteger(u"x", v, u"", u"", u"", 0));
    EXPECT_EQ(v.out, Value::int32(12));
    // The owner is forgotten: closing activates nothing.
    EXPECT_EQ(window.activations, (std::vector<std::pair<uintptr_t, int32_t>>{{kMain, 0}, {kForm, 0}}));
}

TEST_F(PromptForm, TheFocusTimerFocusesTheEntryOnceAndFocusSelectsIt) {
    window.user = [](PromptEvents& e, FakeWindow& w) {
        // The timer works once: it gives the entry the focus and switches itself off. Selecting
        // the text is a separate step that follows the focus event.
        e.focus_timer();
        EXPECT_EQ(w.focuses, 1);
        EXPECT_FALSE(w.timers[PromptTimer::SetFocus].second);
        e.entry_focused();
        EXPECT_EQ(w.select_alls, 1);
        e.ok();
    };
    RefArg v;
    ASSERT_TRUE(body.GetReal(u"x", v, u"1.5", u"", u"", 0));
    EXPECT_EQ(v.out, Value::real(1.5));
}

TEST_F(PromptForm, ARejectedEntryShowsTheMessageAndKeepsTheFormOpen) {
    window.user = [](PromptEvents& e, FakeWindow& w) {
        // The bounds are "=1", at least 1, and "<10", below 10. So 0 and 10 each fail with the
        // message of their bound, abc gives the overflow message, and 9 passes.
        for (const char16_t* entry : {u"0", u"10", u"abc"}) {
            w.entry = entry;
            e.ok();
            EXPECT_FALSE(w.closed);
        }
        w.entry = u"9";
        e.ok();
    };
    RefArg v;
    ASSERT_TRUE(body.GetInteger(u"x", v, u"", u"=1", u"<10", 0));
    EXPECT_EQ(v.out, Value::int32(9));
    ASSERT_EQ(platform.boxes.shown.size(), 3u);
    const char16_t* messages[] = {u"1以上の数値を入力して下さい。", u"10未満の数値を入力して下さい。",
                                  u"オーバーフローしました。"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(platform.boxes.shown[i].text, messages[i]);
        EXPECT_EQ(platform.boxes.shown[i].title, u"Tavolin");
        EXPECT_EQ(platform.boxes.shown[i].style, 0x30u);
        // The box is owned by the form and not by the host, so it belongs to the window the user
        // is working in.
        EXPECT_EQ(platform.boxes.shown[i].owner, kForm);
    }
    // Each of the three refusals focuses the entry and selects its text, so the next typing
    // replaces it.
    EXPECT_EQ(window.select_alls, 3);
    EXPECT_EQ(window.focuses, 3);
}

TEST_F(PromptForm, NumberModesSwitchTheInputMethodTheTextModeDoesNot) {
    RefArg v;
    ASSERT_TRUE(body.GetReal(u"x", v, u"1", u"", u"", 0));
    // The checks look at what the form hands to the window: the mode, the default as text even for
    // a number, and no list items.
    EXPECT_EQ(window.content.mode, PromptMode::Real);
    EXPECT_EQ(window.content.text, u"1");
    EXPECT_TRUE(window.content.items.empty());
}

TEST_F(PromptForm, CancelLeavesTheOutputAndSetsTheCancelState) {
    struct Case {
        const char* name;
        std::function<bool(Body&, RefArg&)> call;
        const char16_t* trail;
    };
    const Case cases[] = {
        {"GetReal", [](Body& b, RefArg& v) { return b.GetReal(u"x", v, u"1", u"", u"", 0); }, u"GetReal"},
        {"GetInteger", [](Body& b, RefArg& v) { return b.GetInteger(u"x", v, u"1", u"", u"", 0); }, u"GetInteger"},
        {"GetString", [](Body& b, RefArg& v) { return b.GetString(u"x", v, u"1", 0, 0); }, u"GetString"},
        {"GetCombo",
         [](Body& b, RefArg& v) {
             // This member has a second output; a local one serves, because only the text output
             // is checked here.
             RefArg index;
             return b.GetCombo(u"x", u"A|B", v, index, 0, 0);
         },
         u"GetCombo"},
    };
    for (const Case& c : cases) {
        // Assigned in place, so the address held by g_window stays valid while all records and
        // settings start anew.
        window = FakeWindow();
        window.user = [](PromptEvents& e, FakeWindow&) { e.cancel(); };
        // A cancel does not wipe the trail: the member's own name goes in front, giving for
        // example GetReal->acGetPoint.
        body.state().error.ErrSource = u"acGetPoint";  // an earlier failure's trail
        RefArg v;
        v.in = Value::text(u"before");
        EXPECT_FALSE(c.call(body, v)) << c.name;
        EXPECT_FALSE(v.written) << c.name;
        EXPECT_EQ(body.get_ErrNumber(), kCancelledNumber) << c.name;
        EXPECT_EQ(body.get_ErrDescription(), kCancelledText) << c.name;
        EXPECT_EQ(body.get_ErrSource(), std::u16string(c.trail) + u"->acGetPoint") << c.name;
        EXPECT_TRUE(window.closed) << c.name;
    }
}

TEST_F(PromptForm, AcceptingClearsAnEarlierFailure) {
    // The number, the trail and the detail are all filled first, so that each has something to
    // clear.
    body.SetError(1002);
    body.AddErrorSource(u"Connect");
    body.state().error.ErrDetail = u"old";
    // Two blanks are not an empty text: they pass although empty texts are not permitted, and they
    // come back untrimmed.
    window.user = type_and_ok(u"  ");
    RefArg v;
    ASSERT_TRUE(body.GetString(u"x", v, u"", 0, 0));
    EXPECT_EQ(v.out, Value::text(u"  "));
    EXPECT_EQ(body.get_ErrNumber(), 0);
    EXPECT_EQ(body.get_ErrSource(), u"");
    EXPECT_EQ(body.get_ErrDetail(), u"");
}

TEST_F(PromptForm, AnEmptyTextIsRefusedUnlessPermitted) {
    // The refused OK leaves the form open, so the script must cancel, which makes the member
    // return false.
    window.user = [](PromptEvents& e, FakeWindow& w) {
        w.entry = u"";
        e.ok();
        EXPECT_FALSE(w.closed);
        e.cancel();
    };
    RefArg v;
    EXPECT_FALSE(body.GetString(u"x", v, u"", 0, 0));
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(platform.boxes.shown[0].text, u"空白文字は許可されていません。");

    window = FakeWindow();
    window.user = type_and_ok(u"");
    ASSERT_TRUE(body.GetString(u"x", v, u"", 7, 0));  // any non-zero value permits
    EXPECT_EQ(v.out, Value::text(u""));
}

TEST_F(PromptForm, TheComboPreselectsTheDefaultAndReturnsTextAndIndex) {
    RefArg text, index;
    // The default is an index counted from 0: 1 preselects B, and the same index comes back as a
    // 32-bit number.
    ASSERT_TRUE(body.GetCombo(u"x", u"A|B|C", text, index, 1, 0));
    EXPECT_EQ(window.content.items, (std::vector<std::u16string>{u"A", u"B", u"C"}));
    EXPECT_EQ(window.content.selected, 1);
    EXPECT_EQ(text.out, Value::text(u"B"));
    EXPECT_EQ(index.out, Value::int32(1));
}

TEST_F(PromptForm, WithoutASelectionOKDoesNothingUntilTheUserPicks) {
    // The default 3 lies past the last index of A|B|C, which is 2, so the form opens with nothing
    // selected. OK is then ignored without a message until an item is picked.
    window.user = [](PromptEvents& e, FakeWindow& w) {
        EXPECT_EQ(w.selection, -1);
        e.ok();
        EXPECT_FALSE(w.closed);
        w.selection = 2;
        e.ok();
    };
    RefArg text;
    RefArg index;  // omitted by the script
    // An omitted output must not be written, while the text is still returned.
    index.in = Value::missing();
    ASSERT_TRUE(body.GetCombo(u"x", u"A|B|C", text, index, 3, 0));
    EXPECT_EQ(text.out, Value::text(u"C"));
    EXPECT_FALSE(index.written);
    EXPECT_TRUE(platform.boxes.shown.empty());
}

TEST_F(PromptForm, EmptyAndSingleItemLists) {
    // An empty list text gives no items rather than one empty item, so OK has nothing to accept
    // and the user can only cancel.
    window.user = [](PromptEvents& e, FakeWindow& w) {
        e.ok();
        EXPECT_FALSE(w.closed);
        e.cancel();
    };
    RefArg text, index;
    EXPECT_FALSE(body.GetCombo(u"x", u"", text, index, 0, 0));
    EXPECT_TRUE(window.content.items.empty());
    EXPECT_EQ(body.get_ErrNumber(), kCancelledNumber);

    window = FakeWindow();
    // A text without a separator is a list of one item, and the default user accepts it as index
    // 0.
    ASSERT_TRUE(body.GetCombo(u"x", u"唯一", text, index, 0, 0));
    EXPECT_EQ(text.out, Value::text(u"唯一"));
    EXPECT_EQ(index.out, Value::int32(0));
}

struct PositionCase {
    const char* name;
    int32_t restore;
    std::map<std::u16string, double> stored;
    // Where the form first appears, before the user moves it.
    TwipPoint opened_at;
    bool reads;
    bool writes;
};

TEST_F(PromptForm, PositionMemoryFollowsRestorePos) {
    // The form of a one-line message: 3900 x 1455 client plus the 90 x 420 frame.
    const TwipPoint centre{(19200 - 3990) / 2, (15360 - 1875) / 2};
    // 0 neither reads nor stores the position, 1 only stores it, and the larger values tried here
    // do both. A stored place is kept on the screen: left 40000 becomes 19200 - 3990 = 15210, and
    // top -9000 becomes 0. With nothing stored the form opens at 0,0 and not in the centre.
    const PositionCase cases[] = {
        {"none", 0, {{u"DialogLeft", 3000}, {u"DialogTop", 2250}}, centre, false, false},
        {"save_only", 1, {{u"DialogLeft", 3000}, {u"DialogTop", 2250}}, centre, false, true},
        {"restore", 2, {{u"DialogLeft", 3000}, {u"DialogTop", 2250}}, {3000, 2250}, true, true},
        {"restore_any_above_one", 5, {{u"DialogLeft", 3000}, {u"DialogTop", 2250}}, {3000, 2250}, true, true},
        {"nothing_stored", 2, {}, {0, 0}, true, true},
        {"gone_monitor", 2, {{u"DialogLeft", 40000}, {u"DialogTop", -9000}}, {19200 - 3990, 0}, true, true},
    };
    for (const PositionCase& c : cases) {
        window = FakeWindow();
        // The values are stored in each case, also where they must be ignored, except in the one
        // that tests their absence.
        window.settings = c.stored;
        window.user = [](PromptEvents& e, FakeWindow& w) {
            // Set directly and before OK, so the position that is saved must be read when the form
            // closes and not when it opens.
            w.at = {4500, 3015};  // the user moved the form
            e.ok();
        };
        RefArg v;
        ASSERT_TRUE(body.GetString(u"x", v, u"a", 0, c.restore)) << c.name;
        // The first recorded move is the opening position. Its iterator is tested before use,
        // since a form that never moved would give the end.
        const auto move = std::find_if(window.calls.begin(), window.calls.end(),
                                       [](const std::string& s) { return s.rfind("move ", 0) == 0; });
        ASSERT_NE(move, window.calls.end());
        EXPECT_EQ(*move, "move " + std::to_string(c.opened_at.x) + "," + std::to_string(c.opened_at.y)) << c.name;
        const bool read = std::count(window.calls.begin(), window.calls.end(), "read DialogLeft") == 1 &&
                          std::count(window.calls.begin(), window.calls.end(), "read DialogTop") == 1;
        EXPECT_EQ(read, c.reads) << c.name;
        if (c.writes) {
            EXPECT_EQ(window.written, (std::map<std::u16string, std::u16string>{{u"DialogLeft", u"4500"},
                                                                               {u"DialogTop", u"3015"}}))
                << c.name;
        } else {
            EXPECT_TRUE(window.written.empty()) << c.name;
        }
    }
}

TEST_F(PromptForm, ALongMessageNeverMakesTheFormLargerThanTheScreen) {
    window.screen = {19200, 15360};
    RefArg v;
    // At 120 twips a character the message is 1,200,000 wide on a single line, so both wrapping
    // and a limit on the form's size are needed.
    ASSERT_TRUE(body.GetString(std::u16string(10000, u'長'), v, u"a", 0, 0));
    EXPECT_TRUE(window.content.layout.label_wraps);
    EXPECT_LE(window.outer_size().width, 19200);
    EXPECT_LE(window.outer_size().height, 15360);
    // Together with the size limits this keeps the upper left corner of the form on the screen.
    EXPECT_GE(window.at.x, 0);
    EXPECT_GE(window.at.y, 0);
}

TEST_F(PromptForm, BoundsNoEntryCanPassAreRefusedBeforeTheFormOpens) {
    RefArg v;
    // Caught by hand instead of with EXPECT_THROW, because the error number is checked too.
    try {
        // At least 10 and at most 1 leaves no number, so the user could never get past the form.
        // This is raised as a script error and not returned as false.
        body.GetInteger(u"x", v, u"", u"=10", u"=1", 0);
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    EXPECT_FALSE(window.created);
    // Both bounds exclude 1, so equal limits can be impossible as well.
    EXPECT_THROW(body.GetReal(u"x", v, u"", u">1", u"<1", 0), ScriptError);
    EXPECT_FALSE(window.created);
}

TEST_F(PromptForm, ASecondPromptWhileOneIsShownIsRefused) {
    // The inner call is made while the outer form is in its modal loop, as a script could do from
    // an event.
    window.user = [this](PromptEvents& e, FakeWindow&) {
        RefArg inner;
        try {
            body.GetString(u"inner", inner, u"", 0, 0);
            // FAIL() would return from this function before the OK below and leave the outer form
            // open.
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& err) {
            EXPECT_EQ(err.number(), 400);
        }
        e.ok();
    };
    RefArg v;
    ASSERT_TRUE(body.GetString(u"outer", v, u"a", 0, 0));
    // The content is still that of the outer prompt, so the refused one never created a window.
    EXPECT_EQ(window.content.message, u"outer");
    // Once closed, the next prompt opens normally.
    window = FakeWindow();
    // The mark that a prompt is shown must be taken back on closing, or this call would be refused
    // as well.
    ASSERT_TRUE(body.GetString(u"again", v, u"b", 0, 0));
    EXPECT_EQ(v.out, Value::text(u"b"));
}

}  // namespace
}  // namespace tav
