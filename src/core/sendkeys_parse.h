// The keystroke notation of vbSendKeys, parsed into keystrokes before anything is sent.
//
// Characters stand for themselves; "+" Shift, "^" Ctrl, "%" Alt apply to the next key
// or to a group in parentheses ("+(ab)"); "~" is Enter; braces name a key ("{ENTER}",
// "{F5}"), a character that is otherwise special ("{+}", "{{}", "{}}", "{~}", "{(}"),
// and an optional repeat count after a blank ("{LEFT 3}", "{x 10}"). "[" and "]" are
// plain characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// Modifier bits.
constexpr uint8_t kKeyShift = 1;
constexpr uint8_t kKeyControl = 2;
constexpr uint8_t kKeyAlt = 4;

// Virtual-key numbers of the modifiers and of Enter.
constexpr uint16_t kVkShift = 0x10;
constexpr uint16_t kVkControl = 0x11;
constexpr uint16_t kVkMenu = 0x12;
constexpr uint16_t kVkReturn = 0x0D;

// One key press: a character or a virtual key, with the modifiers held for it.
struct KeyStroke {
    enum class Kind : uint8_t { Character, VirtualKey };
    Kind kind = Kind::Character;
    uint8_t modifiers = 0;
    char32_t code = 0;  // code point (a lone surrogate stays as it is) or virtual-key number

    bool operator==(const KeyStroke& o) const {
        return kind == o.kind && modifiers == o.modifiers && code == o.code;
    }
};

struct SendKeysError {
    enum class Reason : uint8_t {
        UnclosedBrace,       // "{" without "}"
        UnexpectedBrace,     // "}" outside braces
        UnknownKeyName,      // "{NAME}" that names no key
        BadRepeatCount,      // "{x y}" whose count is no number
        UnclosedGroup,       // "(" without ")"
        UnexpectedParen,     // ")" without "("
        ModifierWithoutKey,  // "+", "^" or "%" at the end or before ")"
        RepeatedModifier,    // "++a"
        TooManyKeys,         // more keystrokes than the limit
    };
    Reason reason;
    size_t position;  // 1-based position of the offending character
};

// Short English description of a reason, for diagnostics.
std::u16string_view send_keys_reason_text(SendKeysError::Reason reason);

struct SendKeysParse {
    std::vector<KeyStroke> strokes;      // empty when error is set
    std::optional<SendKeysError> error;
    bool ok() const { return !error.has_value(); }
};

constexpr size_t kSendKeysMaxStrokes = 65536;

// Parses the whole string; any fault gives an error and no keystrokes.
SendKeysParse parse_send_keys(std::u16string_view keys, size_t max_strokes = kSendKeysMaxStrokes);

// The virtual-key number of a brace key name ("ENTER", "bs", "F12"; any letter case), or 0.
uint16_t send_keys_virtual_key(std::u16string_view name);

// One input event as the system's input function takes it.
struct KeyInput {
    enum class Kind : uint8_t { VirtualKey, Unicode };
    Kind kind = Kind::VirtualKey;
    uint16_t code = 0;  // virtual key, or one UTF-16 unit
    bool key_up = false;

    bool operator==(const KeyInput& o) const {
        return kind == o.kind && code == o.code && key_up == o.key_up;
    }
};

// A character's key on the active keyboard layout and the modifiers it needs.
struct CharKey {
    uint16_t virtual_key;
    uint8_t modifiers;
};
// Looks a character up on the keyboard layout; nothing when no key types it.
using CharKeyResolver = std::function<std::optional<CharKey>(char32_t)>;

// Turns keystrokes into key-down and key-up events. Modifiers are pressed as a stroke
// needs them and stay down while the following strokes need them too; all are released
// at the end. A character that no key types goes as Unicode input (both units of a
// surrogate pair), with the stroke's own modifiers held.
std::vector<KeyInput> to_key_inputs(const std::vector<KeyStroke>& strokes,
                                    const CharKeyResolver& resolve);

}  // namespace tav
