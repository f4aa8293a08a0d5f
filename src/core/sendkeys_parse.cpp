/*
 * Turns a keystroke string into a list of strokes, and a list of strokes into key-down and key-up
 * events; nothing is sent here. A one-shot Parser scans the string from left to right and passes
 * each key through emit, which stamps it with the modifiers of the open groups and those written
 * just before it. The first fault ends the scan, and the strokes gathered so far are dropped. In
 * the second stage an InputWriter remembers which modifiers are down, so only changes between
 * neighbouring strokes produce modifier events.
 */
#include "sendkeys_parse.h"

#include <cstring>
#include <iterator>

namespace tav {

namespace {

// Names are stored in upper case because the lookup upper-cases its input before an exact strcmp.
struct KeyName {
    const char* name;
    uint16_t vk;
};

constexpr KeyName kKeyNames[] = {
    {"BACKSPACE", 0x08}, {"BS", 0x08},       {"BKSP", 0x08},     {"BREAK", 0x03},
    {"CAPSLOCK", 0x14},  {"CLEAR", 0x0C},    {"DELETE", 0x2E},   {"DEL", 0x2E},
    {"DOWN", 0x28},      {"END", 0x23},      {"ENTER", 0x0D},    {"ESC", 0x1B},
    {"ESCAPE", 0x1B},    {"HELP", 0x2F},     {"HOME", 0x24},     {"INSERT", 0x2D},
    {"INS", 0x2D},       {"LEFT", 0x25},     {"NUMLOCK", 0x90},  {"PGDN", 0x22},
    {"PGUP", 0x21},      {"PRTSC", 0x2C},    {"RIGHT", 0x27},    {"SCROLLLOCK", 0x91},
    {"TAB", 0x09},       {"UP", 0x26},       {"ADD", 0x6B},      {"SUBTRACT", 0x6D},
    {"MULTIPLY", 0x6A},  {"DIVIDE", 0x6F},
};

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Length of the character at s[i]: 2 for a surrogate pair, else 1.
size_t char_length(std::u16string_view s, size_t i) {
    // A high surrogate at the end or before an ordinary unit counts as one character. The caller
    // must pass i inside s.
    return (is_high_surrogate(s[i]) && i + 1 < s.size() && is_low_surrogate(s[i + 1])) ? 2 : 1;
}

char32_t code_point(std::u16string_view s, size_t i, size_t len) {
    if (len == 1) return s[i];
    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t(s[i]) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
}

// Good for one run: the strokes are moved out at the end and the modifier state is not reset.
class Parser {
public:
    Parser(std::u16string_view s, size_t max) : s_(s), max_(max) {}

    SendKeysParse run() {
        SendKeysParse r;
        if (!parse()) {
            r.error = error_;
            return r;
        }
        r.strokes = std::move(strokes_);
        return r;
    }

private:
    // Turns the 0-based index into the 1-based position callers see, and returns false so that a
    // fault can be reported and returned in one statement.
    bool fail(SendKeysError::Reason reason, size_t index) {
        error_ = SendKeysError{reason, index + 1};
        return false;
    }

    bool emit(KeyStroke::Kind kind, char32_t code, size_t count, size_t at) {
        // Subtracting cannot wrap, since strokes_ never grows beyond max_, whereas adding a large
        // count to the size could.
        if (count > max_ - strokes_.size()) return fail(SendKeysError::Reason::TooManyKeys, at);
        uint8_t mods = held_ | pending_;
        // The waiting modifiers are used up even when count is 0, so "+{a 0}b" yields a plain b.
        pending_ = 0;
        strokes_.insert(strokes_.end(), count, KeyStroke{kind, mods, code});
        return true;
    }

    bool parse() {
        // Grows and shrinks together with open_at, one entry per open group.
        std::vector<uint8_t> outer;       // held modifiers outside each open group
        std::vector<size_t> open_at;      // position of each open "("
        size_t pending_at = 0;
        for (size_t i = 0; i < s_.size();) {
            const char16_t c = s_[i];
            switch (c) {
            case u'+':
            case u'^':
            case u'%': {
                uint8_t bit = c == u'+' ? kKeyShift : c == u'^' ? kKeyControl : kKeyAlt;
                // Only waiting modifiers are checked, so "+(+a)" is accepted: the parenthesis has
                // already moved the first Shift to held_.
                if (pending_ & bit) return fail(SendKeysError::Reason::RepeatedModifier, i);
                // Remembers the first modifier of a run, so "a+^" is reported at position 2.
                if (pending_ == 0) pending_at = i;
                pending_ |= bit;
                ++i;
                break;
            }
            case u'(':
                outer.push_back(held_);
                open_at.push_back(i);
                // From here the modifiers apply to the whole group: in "^(a+b)c", a gets Ctrl, b
                // gets Ctrl and Shift, and c gets none.
                held_ |= pending_;
                pending_ = 0;
                ++i;
                break;
            case u')':
                if (outer.empty()) return fail(SendKeysError::Reason::UnexpectedParen, i);
                if (pending_) return fail(SendKeysError::Reason::ModifierWithoutKey, pending_at);
                held_ = outer.back();
                outer.pop_back();
                open_at.pop_back();
                ++i;
                break;
            case u'~':
                if (!emit(KeyStroke::Kind::VirtualKey, kVkReturn, 1, i)) return false;
                ++i;
                break;
            case u'{':
                if (!parse_braces(i)) return false;
                break;
            // parse_braces consumes the closing brace of its own construct, so one met here was
            // never opened.
            case u'}':
                return fail(SendKeysError::Reason::UnexpectedBrace, i);
            default: {
                size_t len = char_length(s_, i);
                if (!emit(KeyStroke::Kind::Character, code_point(s_, i, len), 1, i)) return false;
                i += len;
                break;
            }
            }
        }
        // Checked before the open groups, so "(a+" is reported as a modifier without a key.
        if (pending_) return fail(SendKeysError::Reason::ModifierWithoutKey, pending_at);
        // The innermost open group is reported: position 3 for "(a(b".
        if (!open_at.empty()) return fail(SendKeysError::Reason::UnclosedGroup, open_at.back());
        return true;
    }

    // "{name}" or "{name count}" starting at s_[i]; moves i past the closing brace.
    bool parse_braces(size_t& i) {
        const size_t open = i;
        size_t j = i + 1;
        if (j >= s_.size()) return fail(SendKeysError::Reason::UnclosedBrace, open);
        // The first character always belongs to the name, so "{}}" and "{ }" work.
        const size_t name_begin = j;
        // Because this character is taken unseen, "{}" alone has "}" as its name and fails as
        // unclosed.
        j += char_length(s_, j);
        while (j < s_.size() && s_[j] != u'}' && s_[j] != u' ') ++j;
        const std::u16string_view name = s_.substr(name_begin, j - name_begin);

        size_t count = 1;
        // Only noted while the digits are read, so a malformed count or a missing brace is
        // reported in preference to the excess.
        bool too_many = false;
        if (j < s_.size() && s_[j] == u' ') {
            while (j < s_.size() && s_[j] == u' ') ++j;
            const size_t digits = j;
            count = 0;
            while (j < s_.size() && s_[j] >= u'0' && s_[j] <= u'9') {
                size_t d = size_t(s_[j] - u'0');
                // Tests before multiplying, so count never exceeds max_ or overflows. With a limit
                // of 65536, "65537" reaches count 6553, and then 7 > 65536 - 65530 sets the flag.
                if (too_many || count > max_ / 10 || d > max_ - count * 10) too_many = true;
                else count = count * 10 + d;
                ++j;
            }
            if (j == digits) {
                if (j >= s_.size()) return fail(SendKeysError::Reason::UnclosedBrace, open);
                return fail(SendKeysError::Reason::BadRepeatCount, j);
            }
        }
        if (j >= s_.size()) return fail(SendKeysError::Reason::UnclosedBrace, open);
        // Nothing may stand between the digits and the brace, so "{x 3 }" is refused.
        if (s_[j] != u'}') return fail(SendKeysError::Reason::BadRepeatCount, j);
        if (too_many) return fail(SendKeysError::Reason::TooManyKeys, open);

        bool ok;
        // A name of one character is typed as itself, which makes "{~}" a tilde and not Enter.
        if (name.size() == char_length(s_, name_begin)) {
            ok = emit(KeyStroke::Kind::Character, code_point(s_, name_begin, name.size()), count, open);
        } else if (uint16_t vk = send_keys_virtual_key(name)) {
            ok = emit(KeyStroke::Kind::VirtualKey, vk, count, open);
        } else {
            return fail(SendKeysError::Reason::UnknownKeyName, name_begin);
        }
        i = j + 1;
        return ok;
    }

    std::u16string_view s_;
    size_t max_;
    std::vector<KeyStroke> strokes_;
    uint8_t held_ = 0;     // modifiers of the enclosing groups
    uint8_t pending_ = 0;  // modifiers waiting for the next key
    SendKeysError error_{};
};

}  // namespace

std::u16string_view send_keys_reason_text(SendKeysError::Reason reason) {
    using R = SendKeysError::Reason;
    switch (reason) {
    case R::UnclosedBrace: return u"missing }";
    case R::UnexpectedBrace: return u"} without {";
    case R::UnknownKeyName: return u"unknown key name";
    case R::BadRepeatCount: return u"bad repeat count";
    case R::UnclosedGroup: return u"missing )";
    case R::UnexpectedParen: return u") without (";
    case R::ModifierWithoutKey: return u"modifier without a key";
    case R::RepeatedModifier: return u"modifier repeated";
    case R::TooManyKeys: return u"too many keystrokes";
    }
    // Reached only by a value outside the enumeration, as the switch covers every reason.
    return u"";
}

uint16_t send_keys_virtual_key(std::u16string_view name) {
    // Ten letters is the longest name in the table (SCROLLLOCK) and the most that upper can hold
    // with its terminating zero.
    if (name.empty() || name.size() > 10) return 0;
    char upper[11] = {};
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if (c > 0x7F) return 0;
        upper[i] = char(c);
    }
    // F1 .. F16
    if (upper[0] == 'F' && name.size() >= 2 && name.size() <= 3) {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            // Short names starting with F are settled in this branch; no table entry starts with
            // F.
            if (upper[i] < '0' || upper[i] > '9') return 0;
            n = n * 10 + (upper[i] - '0');
        }
        // Leading zeros are refused, so "F05" names no key.
        if (upper[1] == '0' || n < 1 || n > 16) return 0;
        // The function keys are numbered in a row: F1 is 0x70, F12 is 0x7B.
        return uint16_t(0x70 + n - 1);
    }
    for (const KeyName& k : kKeyNames)
        if (std::strcmp(k.name, upper) == 0) return k.vk;
    return 0;
}

SendKeysParse parse_send_keys(std::u16string_view keys, size_t max_strokes) {
    return Parser(keys, max_strokes).run();
}

namespace {

// Modifier events must go through hold, or down_ no longer matches what has been written. The
// vector is borrowed and must outlive the writer.
class InputWriter {
public:
    explicit InputWriter(std::vector<KeyInput>& out) : out_(out) {}

    // Presses and releases modifiers until exactly `wanted` are down.
    void hold(uint8_t wanted) {
        static constexpr struct { uint8_t bit; uint16_t vk; } kMods[] = {
            {kKeyShift, kVkShift}, {kKeyControl, kVkControl}, {kKeyAlt, kVkMenu}};
        // Releases come first and in reverse order of pressing. Going from Shift+Ctrl to Ctrl+Alt
        // writes Shift up, then Alt down, and leaves Ctrl alone.
        for (auto it = std::end(kMods); it != std::begin(kMods);) {
            --it;
            if ((down_ & it->bit) && !(wanted & it->bit)) key(KeyInput::Kind::VirtualKey, it->vk, true);
        }
        for (const auto& m : kMods)
            if (!(down_ & m.bit) && (wanted & m.bit)) key(KeyInput::Kind::VirtualKey, m.vk, false);
        down_ = wanted;
    }

    void tap(KeyInput::Kind kind, uint16_t code) {
        key(kind, code, false);
        key(kind, code, true);
    }

private:
    void key(KeyInput::Kind kind, uint16_t code, bool up) { out_.push_back(KeyInput{kind, code, up}); }

    std::vector<KeyInput>& out_;
    uint8_t down_ = 0;
};

}  // namespace

std::vector<KeyInput> to_key_inputs(const std::vector<KeyStroke>& strokes, const CharKeyResolver& resolve) {
    std::vector<KeyInput> out;
    // Room for a down and an up per stroke; modifier changes may make the vector grow further.
    out.reserve(strokes.size() * 2 + 4);
    InputWriter w(out);
    for (const KeyStroke& s : strokes) {
        if (s.kind == KeyStroke::Kind::VirtualKey) {
            w.hold(s.modifiers);
            w.tap(KeyInput::Kind::VirtualKey, uint16_t(s.code));
            continue;
        }
        // An empty resolver is allowed and sends every character as Unicode input; calling it
        // would throw.
        std::optional<CharKey> key = resolve ? resolve(s.code) : std::nullopt;
        if (key) {
            // Adds what the layout needs to what the stroke asks for: Ctrl with a character that
            // needs Shift holds both.
            w.hold(uint8_t(s.modifiers | key->modifiers));
            w.tap(KeyInput::Kind::VirtualKey, key->virtual_key);
            continue;
        }
        w.hold(s.modifiers);
        if (s.code >= 0x10000 && s.code <= 0x10FFFF) {
            char32_t v = s.code - 0x10000;
            // Both units go down before either comes up, as one character.
            out.push_back({KeyInput::Kind::Unicode, uint16_t(0xD800 + (v >> 10)), false});
            out.push_back({KeyInput::Kind::Unicode, uint16_t(0xDC00 + (v & 0x3FF)), false});
            out.push_back({KeyInput::Kind::Unicode, uint16_t(0xD800 + (v >> 10)), true});
            out.push_back({KeyInput::Kind::Unicode, uint16_t(0xDC00 + (v & 0x3FF)), true});
        } else {
            // A lone surrogate also comes this way and is sent as the single unit it is.
            w.tap(KeyInput::Kind::Unicode, uint16_t(s.code));
        }
    }
    // Without this, modifiers of the last stroke would stay down after the input.
    w.hold(0);
    return out;
}

}  // namespace tav
