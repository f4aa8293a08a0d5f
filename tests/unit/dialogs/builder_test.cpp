// The builder against an in-memory window: placement, lookup, properties, events, buffer,
// waiting, keys and display.
#include <gtest/gtest.h>

#include "dialogs/builder.h"
#include "dialogs/event_buffer.h"
#include "fake_window.h"
#include "support/virtual_platform.h"

namespace tav::dialogs {
namespace {

using testing::FakeBuilderHost;
using testing::FakeWindow;

// Runs a real Builder on a fake window and a fake host. Tests add controls through the builder,
// play the user through w->user_type, user_choose and user_click, and then read the window's
// controls or the events left in state. The window ids 1 and 2 are the standard OK and Cancel
// buttons, which the builder indexes as -1 and -2; id 10 is panel 0, where controls go until
// NewGroup is called.
class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override { make(); }
    // Called again by a test that needs a second dialog. FakeWindow::last has to be read after the
    // builder exists, or w would point to an earlier window. The event functions are given only
    // state, so the builder must be registered there as well.
    void make() {
        b = std::make_shared<Builder>(state, std::make_unique<FakeBuilderHost>(host));
        state.builder = b;
        w = FakeWindow::last;
    }
    // Goes from the name to the builder's index and then to the window id. With duplicate names it
    // yields the first control, so tests that repeat a name go by index instead.
    int id(const std::u16string& name) { return b->entry(b->GetCtrlIndex(name)).id; }
    // The lookup by at() throws for an id the window does not have, so a control that was never
    // created fails the test at once.
    const testing::FakeControl& ctl(const std::u16string& name) { return w->controls.at(id(name)); }
    void text(const std::u16string& name, const std::u16string& t = u"", int32_t width = 16, int32_t after = 4) {
        b->AddText(name, t, width, after, false);
    }
    // The default value is an empty text. Check boxes and option buttons are given a number or a
    // boolean instead, and an index of -1 selects no item.
    void add(Kind k, const std::u16string& name, const std::u16string& t = u"", const std::u16string& list = u"",
             int32_t index = -1, Value v = Value::text(u""), int32_t width = 16, int32_t height = -1,
             int32_t after = 4, const std::u16string& data = u"") {
        b->AddControl(k, name, t, list, index, v, width, height, after, data);
    }
    // The buffer, newest first.
    std::vector<DialogEvent> drain() {
        // Empties the buffer as it reads, so a second call returns only what was recorded since
        // the first. Element 0 is the latest event and the last element the earliest.
        std::vector<DialogEvent> out;
        DialogEvent e;
        while (take_buffered_event(state, e)) out.push_back(e);
        return out;
    }

    tav::testing::VirtualPlatform platform;
    ThreadState state;
    // Tests change this after the builder is made, for example to let the host application appear
    // or go away.
    FakeBuilderHost::State host;
    std::shared_ptr<Builder> b;
    // Not owned here; make() points it to the newest window.
    FakeWindow* w = nullptr;
};

// The kind is checked separately from the value, so a number or text of the wrong type is reported
// as such. Controls without a list, and typed text in a combo box, are expected to have index -1.
void expect_event(const DialogEvent& e, const std::u16string& name, const Value& value, int16_t index) {
    EXPECT_EQ(e.CtrlName, Value::text(name));
    EXPECT_EQ(e.CtrlValue.kind(), value.kind());
    EXPECT_EQ(e.CtrlValue, value);
    EXPECT_EQ(e.CtrlListIndex, Value::int16(index));
}

// Layout through the builder, in pixels (15 twips each, a 7 x 13 "W", combo boxes 20 high).

TEST_F(BuilderTest, UnitsAndTheDefaultTextBox) {
    // One width unit is 9 pixels (135 / 15) and one height unit 15 (225 / 15), each two more than
    // the measured letter. The default text box of 16 units is therefore 16 * 9 = 144 pixels wide.
    EXPECT_EQ(b->layout().unit_width, 135);
    EXPECT_EQ(b->layout().unit_height, 225);
    EXPECT_TRUE(state.BuilderDialogLoaded);
    text(u"a");
    text(u"b");
    EXPECT_EQ(ctl(u"a").width, 144);
    EXPECT_EQ(ctl(u"a").height, 20);
    EXPECT_EQ(ctl(u"b").top, 20 + 15);  // one row unit of gap
}

TEST_F(BuilderTest, SameRowWithNegativeSpaceAfter) {
    // Both values must give the same result: a negative space keeps the next control on the row,
    // touching the label, however large the number is.
    for (int32_t after : {-1, -20}) {
        b->NewGroup(u"");
        b->AddLabel(u"l", u"Name", 10, after, false);
        text(u"t");
        // Both rounds use the same names, and a lookup by name would return the controls of the
        // first round. Counting back from the end reaches the new pair.
        const auto& l = w->controls.at(b->entry(b->count() - 2).id);
        const auto& t = w->controls.at(b->entry(b->count() - 1).id);
        EXPECT_EQ(t.left, l.left + l.width) << after;
        EXPECT_EQ(t.top, l.top) << after;
    }
}

TEST_F(BuilderTest, HiddenWidthStillAdvancesAndKeepsItsValue) {
    // Width 0 hides a text box, but its row is still used up: 20 pixels of box and 15 of gap put
    // the next one at 35.
    text(u"hidden", u"secret", 0);
    text(u"next");
    EXPECT_FALSE(ctl(u"hidden").visible);
    EXPECT_EQ(ctl(u"next").top, 35);
    EXPECT_EQ(b->GetValue(u"hidden"), Value::text(u"secret"));
    // A check box is not hidden by width 0. It shrinks to its smallest size instead.
    add(Kind::Check, u"box", u"x", u"", -1, Value::int32(0), 0);
    EXPECT_TRUE(ctl(u"box").visible);
    EXPECT_EQ(ctl(u"box").width, 17);
    EXPECT_EQ(ctl(u"box").height, 17);  // 15 rows of 15 twips are below 17 pixels
}

TEST_F(BuilderTest, LabelCentredOnATextRow) {
    b->AddLabel(u"l", u"x", 5, -1, true);
    text(u"t");
    EXPECT_EQ(ctl(u"l").height, 13);
    EXPECT_EQ(ctl(u"l").top, 3);  // (300 - 195) / 2 = 52.5 twips, half to even: 52 twips
    // The row is as high as the text box, not the label: 300 twips plus a gap of 225.
    EXPECT_EQ(b->layout().max_bottom, 525);
}

TEST_F(BuilderTest, LinesAndGroups) {
    b->NewGroup(u"g1");  // before any control: panel 0 keeps height 0
    EXPECT_EQ(w->controls.at(10).height, 0);
    // The new panel starts at the top margin of 180 twips, which is 12 pixels, because panel 0
    // takes no height.
    EXPECT_EQ(w->controls.at(id(u"g1")).top, 12);
    text(u"t");
    b->AddLine(-3);
    text(u"u");
    // Positions count from the top of the panel. The text box and its gap end at 35, and the two
    // strokes of the line, at 35 and 36, push the next control down by 2.
    EXPECT_EQ(ctl(u"u").top, 35 + 2);
    ASSERT_EQ(w->lines.size(), 2u);
    EXPECT_EQ(w->lines[0].y, 35);
    EXPECT_EQ(w->lines[1].y, 36);
    EXPECT_TRUE(w->lines[1].light);
    b->Show(0, 0, true);
    // The right end of a line depends on the widest control, so it is checked only after Show. The
    // text box, 144 pixels wide, sets it, and the empty panel 0 is given the same width.
    EXPECT_EQ(w->lines[0].x2, 144);
    EXPECT_EQ(w->controls.at(10).width, 144);
}

TEST_F(BuilderTest, ItemsAndItemData) {
    add(Kind::List, u"l", u"", u"a||b", -1, Value::text(u""), 16, 8, 4, u"5|x|7|9");
    const auto& l = ctl(u"l");
    ASSERT_EQ(l.items.size(), 3u);
    EXPECT_EQ(l.items[1], u"");
    // The item data is matched to the items by position: x is not a number and counts as 0, and
    // the 9 is dropped because there is no fourth item.
    EXPECT_EQ(l.data, (std::vector<int32_t>{5, 0, 7}));
    EXPECT_EQ(l.height, 8 * 15);
    add(Kind::Drop, u"d", u"", u"p|q|r", 2);
    EXPECT_EQ(ctl(u"d").height, 20);  // the font decides
    EXPECT_EQ(b->GetValue(u"d"), Value::text(u"r"));
    EXPECT_EQ(b->GetListIndex(u"d"), Value::int16(2));
}

TEST_F(BuilderTest, LookupFirstMatchIgnoringCase) {
    text(u"Name");
    text(u"NAME");
    text(u"cmdOK");
    EXPECT_EQ(b->GetCtrlIndex(u"name"), 0);
    // The standard buttons come before added controls, so the text box with the same name, at
    // index 2, cannot be reached yet.
    EXPECT_EQ(b->GetCtrlIndex(u"cmdok"), -1);
    EXPECT_EQ(b->GetCtrlIndex(u"cmdCancel"), -2);
    EXPECT_EQ(b->GetCtrlIndex(u"none"), Builder::kNotFound);
    b->Load(u"t", false, true);  // the standard buttons lose their tags
    // Both buttons now have an empty tag, and the answer is Cancel (-2), not OK (-1). With the tag
    // gone, cmdOK reaches the text box.
    EXPECT_EQ(b->GetCtrlIndex(u""), -2);
    EXPECT_EQ(b->GetCtrlIndex(u"cmdOK"), 2);
}

TEST_F(BuilderTest, TenThousandControlsAndARefusal) {
    // The names repeat 26 letters, so the name looked up afterwards stays unique. It gets index
    // 10000 because indexes start at 0.
    for (int i = 0; i < 10000; ++i) b->AddText(u"t" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)), u"",
                                               1, 0, false);
    text(u"last", u"x");
    EXPECT_EQ(b->GetCtrlIndex(u"last"), 10000);
    EXPECT_EQ(b->GetValue(u"last"), Value::text(u"x"));
    // Sets the window's limit to the number it already holds, so the next creation fails. The
    // builder must not keep an entry for it: the count stays at 10001 and the name remains
    // unknown.
    w->max_controls = static_cast<int>(w->controls.size());
    EXPECT_THROW(text(u"refused"), std::exception);
    EXPECT_EQ(b->count(), 10001);
    EXPECT_EQ(b->GetCtrlIndex(u"refused"), Builder::kNotFound);
}

// Properties and methods.

TEST_F(BuilderTest, UnknownNamesAndDefaults) {
    // Reading from an unknown name gives a default that depends on the getter: an empty text, -1
    // or Empty. Writing to it or calling a method on it does nothing.
    EXPECT_EQ(b->GetValue(u"nope"), Value::text(u""));
    EXPECT_EQ(b->GetListIndex(u"nope"), Value::int16(-1));
    EXPECT_TRUE(b->GetProperty(u"nope", u"VALUE", Value()).is_empty());
    EXPECT_TRUE(b->GetProperty(u"", u"TEXT", Value()).is_empty());
    b->SetProperty(u"nope", u"TEXT", Value::text(u"x"), Value::missing());
    b->CallMethod(u"nope", u"SETFOCUS", Value::missing(), Value::missing());
    // A known control without a list still answers list properties, each with a default of the
    // matching type.
    text(u"t");
    EXPECT_EQ(b->GetProperty(u"t", u"LISTINDEX", Value()), Value::int16(-1));
    EXPECT_EQ(b->GetProperty(u"t", u"VALUE", Value()).kind(), Value::Kind::Empty);
    EXPECT_EQ(b->GetProperty(u"t", u"LIST", Value::int32(0)), Value::text(u""));
    EXPECT_EQ(b->GetProperty(u"t", u"ITEMDATA", Value::int32(0)), Value::int32(0));
    EXPECT_EQ(b->GetProperty(u"t", u"LISTCOUNT", Value()), Value::int16(0));
    // These calls have no expectation of their own; an exception from one of them would fail the
    // test.
    b->SetProperty(u"t", u"NOSUCH", Value::int32(1), Value::missing());
    b->SetProperty(u"t", u"VALUE", Value::int32(1), Value::missing());  // a text box has none
    b->SetProperty(u"t", u"LISTINDEX", Value::text(u"abc"), Value::missing());
}

TEST_F(BuilderTest, NamesInAnyCase) {
    add(Kind::Label, u"l", u"old");
    for (const char16_t* name : {u"text", u"Text", u"TEXT"}) {
        // The text written differs in each round, so a value left from the round before cannot
        // pass for a successful write.
        b->SetProperty(u"l", name, Value::text(name), Value::missing());
        EXPECT_EQ(b->GetValue(u"l"), Value::text(name));
    }
}

// Rotation is the remainder after whole turns of 360 and keeps its sign: 725 gives 5 and -725
// gives -5. Fractions are cut off. Text counts by its leading number, so 370x gives 10 and abc
// gives 0.
TEST_F(BuilderTest, RotationAndAspect) {
    add(Kind::Picture, u"p", u"", u"", -1, Value::text(u""), 16, 8);
    const struct {
        Value in;
        int32_t rotation;
    } cases[] = {{Value::int32(725), 5}, {Value::int32(-30), -30}, {Value::real(12.5), 12},
                 {Value::text(u"abc"), 0}, {Value::text(u" 370x"), 10}, {Value::int32(-725), -5}};
    for (const auto& c : cases) {
        b->SetProperty(u"p", u"rotation", c.in, Value::missing());
        EXPECT_EQ(b->entry(b->GetCtrlIndex(u"p")).rotation, c.rotation);
    }
    b->SetProperty(u"p", u"ASPECT", Value::text(u"2.5"), Value::missing());
    EXPECT_EQ(b->entry(b->GetCtrlIndex(u"p")).aspect, 2.5);
    b->NewGroup(u"g");
    b->SetProperty(u"g", u"ASPECT", Value::int32(3), Value::missing());
    EXPECT_EQ(b->entry(b->GetCtrlIndex(u"g")).aspect, 1);  // lost on a panel
}

TEST_F(BuilderTest, EnablingAPanel) {
    add(Kind::Label, u"outside");
    text(u"t0");
    b->NewGroup(u"g");
    add(Kind::Label, u"l");
    text(u"t");
    add(Kind::List, u"lst", u"", u"a", -1, Value::text(u""), 16, 4);
    add(Kind::Check, u"c", u"", u"", -1, Value::int32(0));
    add(Kind::Button, u"btn");
    add(Kind::Picture, u"p", u"", u"", -1, Value::text(u""), 4, 4);
    // Switching off the panel reaches the controls placed on it and no others. Text boxes and
    // lists also change their back colour, check boxes and buttons are only disabled, and labels
    // and pictures are left alone.
    b->SetProperty(u"G", u"ENABLED", Value::boolean(false), Value::missing());
    for (const char16_t* n : {u"t", u"lst"}) {
        EXPECT_FALSE(ctl(n).enabled) << n;
        EXPECT_EQ(ctl(n).back, 0x8000000Fu) << n;
    }
    EXPECT_FALSE(ctl(u"c").enabled);
    EXPECT_FALSE(ctl(u"btn").enabled);
    EXPECT_TRUE(ctl(u"l").enabled);
    EXPECT_TRUE(ctl(u"p").enabled);
    EXPECT_TRUE(ctl(u"t0").enabled);
    EXPECT_TRUE(w->controls.at(1).enabled);  // OK
    // Enabling sets the standard back colour again, so a colour given beforehand is lost. A caller
    // who wants its own colour has to set it after enabling.
    b->SetProperty(u"t", u"BACKCOLOR", Value::int32(0xFF), Value::missing());
    b->SetProperty(u"t", u"ENABLED", Value::boolean(true), Value::missing());
    EXPECT_TRUE(ctl(u"t").enabled);
    EXPECT_EQ(ctl(u"t").back, 0x80000005u);
}

TEST_F(BuilderTest, ItemMethodsAndTheirFailures) {
    add(Kind::List, u"l", u"", u"a|b", -1, Value::text(u""), 16, 4);
    // With an index the item is inserted there, without one it goes to the end.
    b->CallMethod(u"l", u"ADDITEM", Value::text(u"top"), Value::int32(0));
    b->CallMethod(u"l", u"AddItem", Value::text(u"end"), Value::missing());
    EXPECT_EQ(ctl(u"l").items, (std::vector<std::u16string>{u"top", u"a", u"b", u"end"}));
    // The four items have indexes 0 to 3, so 4 is refused with an exception. Setting LIST beyond
    // the end, further down, is ignored instead.
    EXPECT_THROW(b->CallMethod(u"l", u"REMOVEITEM", Value::int32(4), Value::missing()), std::exception);
    b->CallMethod(u"l", u"REMOVEITEM", Value::int32(0), Value::missing());
    b->SetProperty(u"l", u"LIST", Value::text(u"z"), Value::int32(9));  // beyond the last item: nothing
    b->SetProperty(u"l", u"LIST", Value::text(u"A"), Value::int32(0));
    b->SetProperty(u"l", u"ITEMDATA", Value::int32(42), Value::int32(1));
    EXPECT_EQ(ctl(u"l").items, (std::vector<std::u16string>{u"A", u"b", u"end"}));
    EXPECT_EQ(b->GetProperty(u"l", u"ITEMDATA", Value::int32(1)), Value::int32(42));
    EXPECT_EQ(b->GetProperty(u"l", u"LIST", Value::int32(2)), Value::text(u"end"));
    EXPECT_EQ(b->GetProperty(u"l", u"LISTCOUNT", Value()), Value::int16(3));
    b->CallMethod(u"l", u"CLEAR", Value::missing(), Value::missing());
    EXPECT_TRUE(ctl(u"l").items.empty());
    text(u"t");
    // A known method on a control that cannot carry it out throws, as does giving the focus to a
    // disabled control. An unknown method name does nothing.
    EXPECT_THROW(b->CallMethod(u"t", u"CLEAR", Value::missing(), Value::missing()), std::exception);
    b->SetProperty(u"t", u"ENABLED", Value::boolean(false), Value::missing());
    EXPECT_THROW(b->CallMethod(u"t", u"SETFOCUS", Value::missing(), Value::missing()), std::exception);
    b->CallMethod(u"t", u"unknown", Value::missing(), Value::missing());
}

// Events.

TEST_F(BuilderTest, EventsOfEachKind) {
    state.EventBufferOn = true;
    text(u"t");
    add(Kind::MText, u"m", u"", u"", -1, Value::text(u""), 16, 3);
    add(Kind::Combo, u"cb", u"", u"x|y", -1);
    add(Kind::Drop, u"d", u"", u"p|q|r", -1);
    add(Kind::List, u"l", u"", u"a|b", -1, Value::text(u""), 16, 4);
    add(Kind::Radio, u"r", u"", u"", -1, Value::boolean(false));
    add(Kind::Check, u"c", u"", u"", -1, Value::int32(0));
    add(Kind::Button, u"btn");
    add(Kind::Label, u"lab");
    add(Kind::Picture, u"pic", u"", u"", -1, Value::text(u""), 4, 4);
    // Adding controls with their default values records nothing, so the events counted later come
    // from the user actions alone.
    ASSERT_EQ(state.EventCount, 0);

    w->user_type(id(u"t"), u"a");
    w->user_type(id(u"m"), u"x\r\ny");
    w->user_type(id(u"cb"), u"z");
    w->user_choose(id(u"cb"), 1);
    w->user_choose(id(u"d"), 2);
    w->user_choose(id(u"l"), 0);
    w->user_click(id(u"r"));
    w->user_click(id(u"c"));
    w->user_click(id(u"btn"));
    w->user_click(1);
    w->user_click(2);
    w->user_click(id(u"lab"));
    w->user_click(id(u"pic"));
    const auto e = drain();
    // Thirteen actions leave eleven events, because clicks on the label and the picture are not
    // reported. The newest is first, so e[10] belongs to the first action.
    ASSERT_EQ(e.size(), 11u);
    expect_event(e[10], u"t", Value::text(u"a"), -1);
    expect_event(e[9], u"m", Value::text(u"x\r\ny"), -1);
    // The same combo box reports index -1 for typed text and the item's index for a choice from
    // the list.
    expect_event(e[8], u"cb", Value::text(u"z"), -1);
    expect_event(e[7], u"cb", Value::text(u"y"), 1);
    expect_event(e[6], u"d", Value::text(u"r"), 2);
    expect_event(e[5], u"l", Value::text(u"a"), 0);
    expect_event(e[4], u"r", Value::boolean(true), -1);
    expect_event(e[3], u"c", Value::int16(1), -1);
    expect_event(e[2], u"btn", Value::text(u""), -1);
    expect_event(e[1], u"cmdOK", Value::text(u""), -1);
    expect_event(e[0], u"cmdCancel", Value::text(u""), -1);
}

TEST_F(BuilderTest, TypingTwoCharactersNewestFirst) {
    text(u"t");
    state.EventBufferOn = true;
    w->user_type(id(u"t"), u"a");
    w->user_type(id(u"t"), u"ab");
    DialogEvent e;
    ASSERT_TRUE(take_buffered_event(state, e));
    expect_event(e, u"t", Value::text(u"ab"), -1);
    ASSERT_TRUE(take_buffered_event(state, e));
    expect_event(e, u"t", Value::text(u"a"), -1);
    EXPECT_FALSE(take_buffered_event(state, e));
    // When the buffer is empty, the call returns false and does not touch the caller's event.
    expect_event(e, u"t", Value::text(u"a"), -1);  // left as it was
}

TEST_F(BuilderTest, LibraryChangesRecordToo) {
    state.EventBufferOn = true;
    // Created checked: the value comes before the tag, so the event has the template's empty name.
    add(Kind::Check, u"c", u"", u"", -1, Value::int32(1));
    add(Kind::Drop, u"d", u"", u"p|q", 1);
    text(u"t", u"init");
    text(u"t2");  // nothing to change, nothing recorded
    add(Kind::Button, u"btn");
    auto e = drain();
    // The oldest event comes from the check box, followed by the drop-down list and the text box
    // with its initial text.
    ASSERT_EQ(e.size(), 3u);
    expect_event(e[2], u"", Value::int16(1), -1);
    expect_event(e[1], u"d", Value::text(u"q"), 1);
    expect_event(e[0], u"t", Value::text(u"init"), -1);

    b->SetProperty(u"t", u"TEXT", Value::text(u"new"), Value::missing());
    b->SetProperty(u"t", u"TEXT", Value::text(u"new"), Value::missing());  // unchanged
    b->SetProperty(u"c", u"VALUE", Value::int32(2), Value::missing());
    b->SetProperty(u"c", u"VALUE", Value::int32(3), Value::missing());  // rejected
    b->SetProperty(u"d", u"LISTINDEX", Value::int32(0), Value::missing());
    b->SetProperty(u"d", u"LISTINDEX", Value::int32(5), Value::missing());  // rejected
    b->SetProperty(u"btn", u"VALUE", Value::boolean(true), Value::missing());
    e = drain();
    // Seven assignments leave four events: one sets the same text again and two carry values that
    // are refused. Setting VALUE on a button counts as a click.
    ASSERT_EQ(e.size(), 4u);
    expect_event(e[3], u"t", Value::text(u"new"), -1);
    expect_event(e[2], u"c", Value::int16(2), -1);
    expect_event(e[1], u"d", Value::text(u"p"), 0);
    expect_event(e[0], u"btn", Value::text(u""), -1);
}

TEST_F(BuilderTest, OptionButtonsExclusivePerPanel) {
    add(Kind::Radio, u"a", u"", u"", -1, Value::boolean(true));
    add(Kind::Radio, u"b", u"", u"", -1, Value::boolean(false));
    b->NewGroup(u"");
    add(Kind::Radio, u"c", u"", u"", -1, Value::boolean(true));
    // Switched on only after the controls exist, so their initial values are not in the buffer.
    state.EventBufferOn = true;
    b->SetProperty(u"b", u"VALUE", Value::boolean(true), Value::missing());
    // Setting b clears a, which is on the same panel, but not c on the other one. The clearing of
    // a leaves no event, so the buffer holds just the one for b.
    EXPECT_EQ(b->GetValue(u"a"), Value::boolean(false));
    EXPECT_EQ(b->GetValue(u"b"), Value::boolean(true));
    EXPECT_EQ(b->GetValue(u"c"), Value::boolean(true));
    b->SetProperty(u"b", u"VALUE", Value::boolean(false), Value::missing());  // cleared: nothing recorded
    const auto e = drain();
    ASSERT_EQ(e.size(), 1u);
    expect_event(e[0], u"b", Value::boolean(true), -1);
}

TEST_F(BuilderTest, ButtonExtras) {
    add(Kind::Button, u"btn");
    text(u"t");
    state.TerminateByButton = true;
    w->user_type(id(u"t"), u"x");
    // Typing raises an event as well, but only a button may ask for termination.
    EXPECT_FALSE(state.TerminateRequested);
    w->user_click(id(u"btn"));
    EXPECT_TRUE(state.TerminateRequested);
    // Nothing is posted to the host until EscapeByButton is set too; the next click, on OK, then
    // posts one text.
    EXPECT_TRUE(host.posts.empty());
    state.EscapeByButton = true;
    w->user_click(1);
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(host.posts[0], u"^C^CEscapeByButton^C");
    b->on_close_box();  // the close box has no extras
    EXPECT_EQ(host.posts.size(), 1u);
}

TEST_F(BuilderTest, CloseBoxIsRefusedAndNotBuffered) {
    state.EventBufferOn = true;
    b->on_close_box();
    // The event reaches LastEvent and counts as pending even though buffering is on, while the
    // buffer itself stays empty.
    EXPECT_EQ(state.EventPending, 1);
    expect_event(state.LastEvent, u"cmdCancel", Value::text(u""), -1);
    EXPECT_EQ(state.EventCount, 0);
}

TEST_F(BuilderTest, BufferHolds999ThenOverflowsOnce) {
    text(u"t");
    state.EventBufferOn = true;
    // Consecutive texts differ, so none of the 999 is a repeat of the text before it.
    for (int i = 0; i < 999; ++i) w->user_type(id(u"t"), std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    EXPECT_EQ(state.EventCount, 999);
    EXPECT_TRUE(platform.boxes.shown.empty());
    // Event 1000 does not fit. It shows the message, switches buffering off and empties the
    // buffer.
    w->user_type(id(u"t"), u"x");
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(platform.boxes.shown[0].text,
              u"イベントバッファ数が999を超えました。\r\nプログラムを見直す必要があります。");
    EXPECT_EQ(platform.boxes.shown[0].title, u"Tavolin");
    EXPECT_EQ(platform.boxes.shown[0].style, 16u);
    EXPECT_FALSE(state.EventBufferOn);
    EXPECT_EQ(state.EventCount, 0);
    w->user_type(id(u"t"), u"y");
    EXPECT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(state.EventCount, 0);
    // Later events still reach LastEvent, but with buffering off they cause neither a second
    // message nor a new entry.
    expect_event(state.LastEvent, u"t", Value::text(u"y"), -1);
}

TEST_F(BuilderTest, BufferingSwitchAcrossDialogs) {
    text(u"t");
    state.EventBufferOn = true;
    w->user_type(id(u"t"), u"a");
    state.EventBufferOn = false;  // off keeps what is there
    w->user_type(id(u"t"), u"b");
    EXPECT_EQ(drain().size(), 1u);
    b->Unload();
    EXPECT_FALSE(state.BuilderDialogLoaded);
    EXPECT_EQ(state.builder, nullptr);
    state.EventBufferOn = true;
    // The new builder resets the switch that was set just before it, so a program has to turn
    // buffering on after each dialog is created.
    make();  // a new dialog switches buffering off
    EXPECT_FALSE(state.EventBufferOn);
}

TEST_F(BuilderTest, WaitPollsInVirtualTime) {
    text(u"t");
    b->Show(1, 1, true);
    w->user_type(id(u"t"), u"before");  // earlier events do not end the wait
    int pumps = 0;
    // Show may have slept as well; only the pauses of the wait are to be counted.
    platform.clock.sleeps.clear();
    // The virtual clock calls this whenever messages are processed, so the user can act while
    // wait_event is blocking. The event arrives in the fourth round.
    platform.clock.on_messages = [&] {
        if (++pumps == 4) w->user_type(id(u"t"), u"now");
    };
    DialogEvent e;
    ASSERT_TRUE(wait_event(state, e));
    expect_event(e, u"t", Value::text(u"now"), -1);
    // Four rounds give four pauses, so each round sleeps before it looks for the event. The time
    // is virtual and the test does not really wait.
    EXPECT_EQ(platform.clock.sleeps, (std::vector<uint32_t>{10, 10, 10, 10}));
}

TEST_F(BuilderTest, WaitEndsWhenNothingCanArrive) {
    DialogEvent e;
    EXPECT_FALSE(wait_event(state, e));  // never shown
    b->Show(1, 1, true);
    // The dialog is hidden from inside the wait. With no window left to produce an event, the wait
    // must return false instead of running on.
    platform.clock.on_messages = [&] { b->Hide(); };
    EXPECT_FALSE(wait_event(state, e));
    // The close box does end the wait with an event, named as if Cancel had been clicked.
    platform.clock.on_messages = [&] { b->on_close_box(); };
    b->Show(1, 1, true);
    ASSERT_TRUE(wait_event(state, e));
    expect_event(e, u"cmdCancel", Value::text(u""), -1);
}

// Keys.

TEST_F(BuilderTest, EnterMovesThroughTextBoxesWithTabByEnter) {
    b->Load(u"t", true, false);
    text(u"a");
    text(u"b");
    text(u"c");
    b->SetProperty(u"b", u"ENABLED", Value::boolean(false), Value::missing());
    // The disabled box b is skipped and the focus lands on c. From the last text box it moves on
    // to OK.
    EXPECT_TRUE(b->on_key(id(u"a"), Key::Enter));
    EXPECT_EQ(w->focus, id(u"c"));
    EXPECT_TRUE(b->on_key(id(u"c"), Key::Enter));
    EXPECT_EQ(w->focus, 1);
    // Moving the focus is not an event. Only Enter on the button itself clicks it.
    EXPECT_EQ(state.EventPending, 0);
    EXPECT_TRUE(b->on_key(1, Key::Enter));
    expect_event(state.LastEvent, u"cmdOK", Value::text(u""), -1);
}

TEST_F(BuilderTest, EnterClicksTheDefaultUnlessAMultiLineBoxExists) {
    text(u"a");
    EXPECT_EQ(b->default_button(), -1);
    EXPECT_TRUE(b->on_key(id(u"a"), Key::Enter));
    expect_event(state.LastEvent, u"cmdOK", Value::text(u""), -1);
    // Nothing in this test takes the event, so the flag is cleared by hand before the next key is
    // tried.
    state.EventPending = 0;
    b->AddMText(u"m", u"", 16, 3, 4, false);
    // Adding the multi-line box takes the default from OK. Enter in another text box is still
    // handled, but clicks nothing.
    EXPECT_FALSE(w->controls.at(1).default_look);
    EXPECT_TRUE(b->on_key(id(u"a"), Key::Enter));
    EXPECT_EQ(state.EventPending, 0);
    EXPECT_FALSE(b->on_key(id(u"m"), Key::Enter));  // a new line in the box
    // Setting DEFAULT explicitly brings the click back although the multi-line box is still there.
    b->SetProperty(u"cmdOK", u"DEFAULT", Value::boolean(true), Value::missing());
    EXPECT_TRUE(b->on_key(id(u"a"), Key::Enter));
    EXPECT_EQ(state.EventPending, 1);
    state.EventPending = 0;
    // Escape works with id 0, when no control is given, and clicks Cancel.
    EXPECT_TRUE(b->on_key(0, Key::Escape));
    expect_event(state.LastEvent, u"cmdCancel", Value::text(u""), -1);
}

// Display.

TEST_F(BuilderTest, ShowAttachedToTheHost) {
    host.alive = true;
    text(u"t");
    // Stands for the owner that the window had before it was attached. The builder has to save it,
    // since it is put back when the host goes away.
    w->owner = 0x123;
    b->Show(0, 0, false);
    EXPECT_EQ(host.checks, 1);
    EXPECT_TRUE(state.DialogVisible);
    EXPECT_EQ(w->owner, host.main);
    EXPECT_EQ(b->saved_owner(), 0x123u);
    EXPECT_TRUE(w->watching);
    // The order matters: the host comes to the front first and the dialog after it, so that the
    // dialog ends up above it.
    ASSERT_EQ(host.fronts.size(), 2u);
    EXPECT_EQ(host.fronts[0], std::make_pair(host.main, 0));
    EXPECT_EQ(host.fronts[1], std::make_pair(uintptr_t{0x5000}, 0));
    // Client: 144 + 36 + 97 pixels wide (1455 twips), the text box row 35 high plus margins.
    EXPECT_EQ(w->win_width, 144 + 36 + 97 + 6);
    EXPECT_EQ(w->win_left, 0);
    EXPECT_EQ(w->win_top, 0);

    // The CAD application goes away: the dialog stays, on its own.
    b->on_host_watch();
    EXPECT_EQ(w->owner, host.main);  // still there
    host.alive = false;
    b->on_host_watch();
    EXPECT_EQ(w->owner, 0x123u);
    EXPECT_FALSE(w->watching);
    b->Hide();
    b->Show(2, 2, false);  // shown before: not moved
    EXPECT_EQ(w->win_left, 0);
    EXPECT_TRUE(w->shown);
}

TEST_F(BuilderTest, ShowTopmostWithoutTheHost) {
    // The first three attempts fail, so success needs four calls, with a pause of 100 ms after
    // each failure. The host is not looked up at all in this mode.
    w->topmost_failures = 3;
    b->Show(1, 1, true);
    EXPECT_EQ(host.checks, 0);
    EXPECT_TRUE(w->topmost);
    EXPECT_EQ(w->topmost_calls, 4);
    EXPECT_EQ(platform.clock.sleeps, (std::vector<uint32_t>{100, 100, 100}));
    EXPECT_FALSE(w->watching);
    // A message box takes the dialog out of the topmost band while it is open.
    platform.boxes.answers = {6};
    EXPECT_EQ(b->ShowMessage(u"m", 4, u"T"), 6);
    EXPECT_EQ(platform.boxes.shown.back().owner, 0x5000u);
    EXPECT_TRUE(w->topmost);
}

TEST_F(BuilderTest, UnloadGivesTheOwnerBack) {
    host.alive = true;
    b->Show(1, 1, false);
    // Showing has already brought windows to the front; clearing the list leaves only what Unload
    // does.
    host.fronts.clear();
    b->Unload();
    EXPECT_EQ(state.builder, nullptr);
    EXPECT_FALSE(state.DialogVisible);
    ASSERT_EQ(host.fronts.size(), 1u);
    EXPECT_EQ(host.fronts[0], std::make_pair(host.main, 1000));
}

TEST_F(BuilderTest, FinalGeometryStretchesShortPanels) {
    // A label 4 units wide and one row high is far too small for the two buttons, so they decide
    // the height of the panel.
    add(Kind::Label, u"l", u"x", u"", -1, Value::text(u""), 4, -1, 0);
    b->Show(1, 1, true);
    // OK at the top of panel 0, Cancel below it by half a row; the panel reaches Cancel's bottom.
    EXPECT_EQ(w->controls.at(1).top, 12);
    // The label row is 195 twips; OK would start at 75 - 300 - 112.5 twips, so everything moves
    // down by 518: Cancel at 593 twips, the panel 713 twips high.
    EXPECT_EQ(w->controls.at(2).top, 40);
    // Cancel ends at 593 + 300 = 893 twips. Less the 180 above the panel, that leaves 713, or 48
    // pixels.
    EXPECT_EQ(w->controls.at(10).height, 48);
    EXPECT_EQ(w->controls.at(2).left, 60);  // 180 + 540 + 180 twips
    EXPECT_EQ(w->controls.at(1).left, 60);
}

}  // namespace
}  // namespace tav::dialogs
