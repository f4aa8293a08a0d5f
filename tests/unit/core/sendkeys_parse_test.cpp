/*
 * Checks the two stages that turn a SendKeys string into keyboard input. parse_send_keys gives a
 * flat list of keystrokes, each carrying its own modifiers, or an error with a reason and a
 * position. to_key_inputs then turns that list into press and release events, using a layout
 * function to find the key for a character. The event tests run the parser first, so a parser
 * fault can fail them too.
 */
#include "core/sendkeys_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_text_util.h"

namespace tav {

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must sit directly in
// tav beside their types and not in the unnamed namespace below. The modifiers are cast to int
// because a uint8_t would be printed as a character.
void PrintTo(const KeyStroke& k, std::ostream* os) {
    *os << (k.kind == KeyStroke::Kind::Character ? "char " : "vk ") << std::hex << "0x" << uint32_t(k.code)
        << " mods " << int(k.modifiers);
}

void PrintTo(const KeyInput& k, std::ostream* os) {
    *os << (k.kind == KeyInput::Kind::Unicode ? "U+" : "vk ") << std::hex << k.code
        << (k.key_up ? " up" : " down");
}

namespace {

using test::u8;
using Strokes = std::vector<KeyStroke>;

KeyStroke ch(char32_t c, uint8_t mods = 0) { return {KeyStroke::Kind::Character, mods, c}; }
KeyStroke vk(char32_t v, uint8_t mods = 0) { return {KeyStroke::Kind::VirtualKey, mods, v}; }

// These are separate bits, joined with | when several modifiers apply to one key.
constexpr uint8_t S = kKeyShift, C = kKeyControl, A = kKeyAlt;

struct ParseCase {
    std::u16string keys;
    Strokes strokes;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << u8(c.keys); }

class ParseSendKeys : public ::testing::TestWithParam<ParseCase> {};

// The assertion comes first because a failed parse leaves no strokes to compare; its message reads
// the error, which is evaluated only on failure.
TEST_P(ParseSendKeys, GivesTheKeystrokes) {
    SendKeysParse r = parse_send_keys(GetParam().keys);
    ASSERT_TRUE(r.ok()) << u8(send_keys_reason_text(r.error->reason)) << " at " << r.error->position;
    EXPECT_EQ(r.strokes, GetParam().strokes);
}

// A modifier covers the next key or group only: in "+{TAB 2}a" both tabs have Shift and "a" has
// none. Groups nest by adding, so in "+(a%(b)c)d" the "b" has Shift and Alt, "c" is back to Shift
// and "d" is plain. An empty group uses up its modifier, and a count of 0 gives no stroke. A
// surrogate pair becomes one stroke with the full code point.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSendKeys,
    ::testing::Values(
        ParseCase{u"", {}},
        ParseCase{u"aB1", {ch('a'), ch('B'), ch('1')}},
        ParseCase{u"+a^c%f", {ch('a', S), ch('c', C), ch('f', A)}},
        ParseCase{u"+^%a", {ch('a', S | C | A)}},
        ParseCase{u"~", {vk(0x0D)}},
        ParseCase{u"{ENTER}{enter}{Tab}{ESC}{BS}{BKSP}{DEL}{LEFT}{UP}{PGDN}",
                  {vk(0x0D), vk(0x0D), vk(0x09), vk(0x1B), vk(0x08), vk(0x08), vk(0x2E), vk(0x25), vk(0x26),
                   vk(0x22)}},
        ParseCase{u"{F1}{F10}{F16}", {vk(0x70), vk(0x79), vk(0x7F)}},
        ParseCase{u"%{F4}", {vk(0x73, A)}},
        ParseCase{u"{x 3}", {ch('x'), ch('x'), ch('x')}},
        ParseCase{u"{LEFT  2}", {vk(0x25), vk(0x25)}},
        ParseCase{u"{x 0}y", {ch('y')}},
        ParseCase{u"+{TAB 2}a", {vk(0x09, S), vk(0x09, S), ch('a')}},
        // Special characters in braces stand for themselves.
        ParseCase{u"{{}{}}{+}{^}{%}{~}{(}{)}", {ch('{'), ch('}'), ch('+'), ch('^'), ch('%'), ch('~'), ch('('),
                                               ch(')')}},
        ParseCase{u"{} 2}", {ch('}'), ch('}')}},
        ParseCase{u"{ }", {ch(' ')}},
        ParseCase{u"[x]", {ch('['), ch('x'), ch(']')}},
        // Groups hold their modifiers for every key inside.
        ParseCase{u"+(ab)c", {ch('a', S), ch('b', S), ch('c')}},
        ParseCase{u"^(a+b)c", {ch('a', C), ch('b', C | S), ch('c')}},
        ParseCase{u"+(a%(b)c)d", {ch('a', S), ch('b', S | A), ch('c', S), ch('d')}},
        ParseCase{u"(ab)", {ch('a'), ch('b')}},
        ParseCase{u"+()a", {ch('a')}},
        ParseCase{u"ア\U00020B9F{\U00020B9F 2}", {ch(0x30A2), ch(0x20B9F), ch(0x20B9F), ch(0x20B9F)}}));

struct ErrorCase {
    std::u16string keys;
    SendKeysError::Reason reason;
    size_t position;
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << u8(c.keys); }

class ParseSendKeysError : public ::testing::TestWithParam<ErrorCase> {};

// Positions count from 1 in the string. A failure gives no strokes at all, so "ab{ENTER" does not
// leave "a" and "b" behind to be sent.
TEST_P(ParseSendKeysError, FailsWithoutKeystrokes) {
    SendKeysParse r = parse_send_keys(GetParam().keys);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(u8(send_keys_reason_text(r.error->reason)), u8(send_keys_reason_text(GetParam().reason)));
    EXPECT_EQ(r.error->position, GetParam().position);
    EXPECT_TRUE(r.strokes.empty());
}

using R = SendKeysError::Reason;

// An unclosed brace or group is reported where it opens, a bad count at the character that spoils
// it, and dangling modifiers at the first of them: "a^%" gives 2. The 23-digit count is beyond 64
// bits and must end as too many keys, not wrap to a small number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSendKeysError,
    ::testing::Values(
        ErrorCase{u"ab{ENTER", R::UnclosedBrace, 3},
        ErrorCase{u"{", R::UnclosedBrace, 1},
        ErrorCase{u"{}", R::UnclosedBrace, 1},
        ErrorCase{u"{x 3", R::UnclosedBrace, 1},
        ErrorCase{u"{x ", R::UnclosedBrace, 1},
        ErrorCase{u"a}", R::UnexpectedBrace, 2},
        ErrorCase{u"{FOO}", R::UnknownKeyName, 2},
        ErrorCase{u"{F17}", R::UnknownKeyName, 2},
        ErrorCase{u"{F0}", R::UnknownKeyName, 2},
        ErrorCase{u"{F01}", R::UnknownKeyName, 2},
        ErrorCase{u"{ab}", R::UnknownKeyName, 2},
        ErrorCase{u"{x y}", R::BadRepeatCount, 4},
        ErrorCase{u"{x -1}", R::BadRepeatCount, 4},
        ErrorCase{u"{x 3 }", R::BadRepeatCount, 5},
        ErrorCase{u"{x 3y}", R::BadRepeatCount, 5},
        ErrorCase{u"a+(bc", R::UnclosedGroup, 3},
        ErrorCase{u"ab)", R::UnexpectedParen, 3},
        ErrorCase{u"a+", R::ModifierWithoutKey, 2},
        ErrorCase{u"(a^)b", R::ModifierWithoutKey, 3},
        ErrorCase{u"a^%", R::ModifierWithoutKey, 2},
        ErrorCase{u"++a", R::RepeatedModifier, 2},
        ErrorCase{u"+^+a", R::RepeatedModifier, 3},
        ErrorCase{u"{x 99999999999999999999999}", R::TooManyKeys, 1},
        ErrorCase{u"a{x 65536}", R::TooManyKeys, 2}));

// The limit is inclusive: three keys pass a limit of 3, and the fourth is reported at its own
// position.
TEST(ParseSendKeys, LimitsTheNumberOfKeystrokes) {
    EXPECT_TRUE(parse_send_keys(u"abc", 3).ok());
    SendKeysParse r = parse_send_keys(u"abcd", 3);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->reason, R::TooManyKeys);
    EXPECT_EQ(r.error->position, 4u);
}

// Names ignore case but not width, and must match whole. Zero means that the name is unknown.
TEST(SendKeysVirtualKey, KnowsTheKeyNames) {
    EXPECT_EQ(send_keys_virtual_key(u"BREAK"), 0x03);
    EXPECT_EQ(send_keys_virtual_key(u"capslock"), 0x14);
    EXPECT_EQ(send_keys_virtual_key(u"SCROLLLOCK"), 0x91);
    EXPECT_EQ(send_keys_virtual_key(u"NumLock"), 0x90);
    EXPECT_EQ(send_keys_virtual_key(u"PRTSC"), 0x2C);
    EXPECT_EQ(send_keys_virtual_key(u"HOME"), 0x24);
    EXPECT_EQ(send_keys_virtual_key(u"INS"), 0x2D);
    EXPECT_EQ(send_keys_virtual_key(u"ADD"), 0x6B);
    EXPECT_EQ(send_keys_virtual_key(u"ＥＮＴＥＲ"), 0);
    EXPECT_EQ(send_keys_virtual_key(u"ENTERX"), 0);
    EXPECT_EQ(send_keys_virtual_key(u""), 0);
}

// --- input events ------------------------------------------------------------------------------

// A US layout for letters and digits; everything else has no key.
std::optional<CharKey> us_layout(char32_t c) {
    // Windows virtual-key codes for letters equal the capital's ASCII code, so 'a' and 'A' both
    // give 0x41 and differ only in Shift.
    if (c >= 'a' && c <= 'z') return CharKey{uint16_t(c - 'a' + 'A'), 0};
    if (c >= 'A' && c <= 'Z') return CharKey{uint16_t(c), kKeyShift};
    if (c >= '0' && c <= '9') return CharKey{uint16_t(c), 0};
    return std::nullopt;
}

// The helpers build single events; the last field is true for a release.
KeyInput down(uint16_t v) { return {KeyInput::Kind::VirtualKey, v, false}; }
KeyInput up(uint16_t v) { return {KeyInput::Kind::VirtualKey, v, true}; }
KeyInput udown(uint16_t u) { return {KeyInput::Kind::Unicode, u, false}; }
KeyInput uup(uint16_t u) { return {KeyInput::Kind::Unicode, u, true}; }

struct InputCase {
    std::u16string keys;
    std::vector<KeyInput> inputs;
};

std::ostream& operator<<(std::ostream& os, const InputCase& c) { return os << u8(c.keys); }

class KeyInputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(KeyInputs, PressesModifiersAroundTheKeys) {
    SendKeysParse r = parse_send_keys(GetParam().keys);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(to_key_inputs(r.strokes, us_layout), GetParam().inputs);
}

// Modifiers change only where neighbouring strokes differ: "+(ab)" holds Shift across both
// letters, while "A^a" releases Shift before pressing Control. They go down in the order Shift,
// Control, Alt, however they were written, and come up in reverse. A character without a key is
// sent as Unicode, one event per code unit, with both halves of a surrogate pair pressed before
// either is released.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyInputs,
    ::testing::Values(
        InputCase{u"", {}},
        InputCase{u"a~", {down('A'), up('A'), down(0x0D), up(0x0D)}},
        InputCase{u"aB", {down('A'), up('A'), down(0x10), down('B'), up('B'), up(0x10)}},
        InputCase{u"+(ab)", {down(0x10), down('A'), up('A'), down('B'), up('B'), up(0x10)}},
        InputCase{u"A^a",
                  {down(0x10), down('A'), up('A'), up(0x10), down(0x11), down('A'), up('A'), up(0x11)}},
        InputCase{u"^+%{DEL}",
                  {down(0x10), down(0x11), down(0x12), down(0x2E), up(0x2E), up(0x12), up(0x11), up(0x10)}},
        InputCase{u"ア", {udown(0x30A2), uup(0x30A2)}},
        InputCase{u"\U00020B9F", {udown(0xD842), udown(0xDF9F), uup(0xD842), uup(0xDF9F)}},
        InputCase{u"+ア", {down(0x10), udown(0x30A2), uup(0x30A2), up(0x10)}}));

// Only characters depend on the layout. "~" was already parsed to the virtual key 0x0D, so it
// remains a key event without one.
TEST(KeyInputs, SendsEverythingAsUnicodeWithoutALayout) {
    SendKeysParse r = parse_send_keys(u"a~");
    EXPECT_EQ(to_key_inputs(r.strokes, nullptr),
              (std::vector<KeyInput>{udown('a'), uup('a'), down(0x0D), up(0x0D)}));
}

}  // namespace
}  // namespace tav
