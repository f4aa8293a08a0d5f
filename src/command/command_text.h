// Portable pieces of the command-line protocol: caret notation, the dialog-command split,
// the data-copy buffer, history cutting and default values of prompts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// The idle prompt in half-width form, as the waits compare it.
inline constexpr char16_t kIdlePrompt[] = u"ｺﾏﾝﾄﾞ: ";
// The cancel marker that a cancelled input leaves in the history (half-width form).
inline constexpr char16_t kCancelMarker[] = u"*ｷｬﾝｾﾙ*";

// "^" plus a letter A-Z (either case) becomes Chr(1)-Chr(26); then every "^" is removed,
// unless the text is exactly one character long.
std::u16string expand_carets(std::u16string_view text);

// Puts Chr(0) after every occurrence of a dialog command followed by a blank (text
// comparison): "find x" becomes "FIND" Chr(0) "x". Names are applied in list order.
std::u16string mark_dialog_commands(std::u16string_view text, const std::vector<std::u16string>& commands);

// What a data-copy record carries: count bytes from data, and two zero bytes right after
// the text (so the extra counted byte is always zero).
struct CommandTextBuffer {
    std::vector<unsigned char> data;
    uint32_t count = 0;
};

// The text in UTF-16 with one UTF-16 NUL; count = its byte length + 1.
CommandTextBuffer unicode_command_buffer(std::u16string_view text);
// The text already in the ANSI code page, no NUL of its own; count = its byte length + 1.
CommandTextBuffer ansi_command_buffer(std::string_view bytes);

// lParam of the Enter key-down message for the given scan code.
inline intptr_t enter_key_lparam(uint32_t scan_code) {
    return static_cast<intptr_t>(scan_code) * 65536 + 0x2000001;
}

// Milliseconds to wait before the next Enter so that it comes at least 100 ms after the
// last post, never more than 100. Survives the wrap of the tick counter.
uint32_t enter_spacing(uint32_t last_post_time, uint32_t now);

// The history without the idle prompt at its end ("ｺﾏﾝﾄﾞ:" below the 2004 class,
// "コマンド:" from it on), in half-width form from the 2004 class on unless by_real.
std::u16string normalise_history(std::u16string history, int32_t acad_version, bool by_real);

// The prompt as the waits read it: half-width from the 2004 class on unless by_real.
std::u16string normalise_prompt(std::u16string prompt, int32_t acad_version, bool by_real);

// The default value a prompt offers between its first "<" and its last ">"; false when
// there is no "<" before a ">". A colour prompt keeps only the number before "(", trimmed.
bool default_value_of(std::u16string_view prompt, std::u16string& value);

}  // namespace tav
