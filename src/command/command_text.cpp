/*
 * Prepares command text for sending to the CAD application and tidies what is read back from its
 * windows. Outgoing text has its dialog commands marked, then its carets converted, and is finally
 * packed as bytes. Incoming history and prompts are normalised by version class, and a default
 * value can be cut out of a prompt. The functions share no state.
 */
#include "command/command_text.h"

#include "core/text.h"

namespace tav {

// Letters are converted in place before any caret is dropped, so positions stay stable: "^c"
// becomes "^" Chr(3), then Chr(3).
std::u16string expand_carets(std::u16string_view text) {
    std::u16string out(text);
    const size_t n = out.size();
    // A caret in the last position has no character to convert.
    for (size_t p = out.find(u'^'); p != std::u16string::npos && p + 1 < n; p = out.find(u'^', p + 1)) {
        char16_t c = out[p + 1];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c >= u'A' && c <= u'Z') out[p + 1] = static_cast<char16_t>(c - u'A' + 1);
    }
    if (n > 1) {
        size_t w = 0;
        for (char16_t c : out)
            if (c != u'^') out[w++] = c;
        out.resize(w);
    }
    return out;
}

// The Chr(0) takes the place of the blank, so a spot already marked no longer matches a later
// name.
std::u16string mark_dialog_commands(std::u16string_view text, const std::vector<std::u16string>& commands) {
    std::u16string out(text);
    for (const std::u16string& name : commands) {
        const std::u16string with_blank = name + u" ";
        if (find_text(out, with_blank, 1, Compare::Text) == 0) continue;
        std::u16string marked = name;
        marked += u'\0';
        out = replace_text(out, with_blank, marked, Compare::Text);
    }
    return out;
}

namespace {

// Stores size + 2 bytes but counts size + 1: "AB" gives 41 42 00 00 with count 3.
CommandTextBuffer with_zero_tail(const unsigned char* bytes, size_t size) {
    CommandTextBuffer b;
    b.data.assign(bytes, bytes + size);
    b.data.push_back(0);
    b.data.push_back(0);
    b.count = static_cast<uint32_t>(size + 1);
    return b;
}

}  // namespace

CommandTextBuffer unicode_command_buffer(std::u16string_view text) {
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() * 2 + 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return with_zero_tail(bytes.data(), bytes.size());
}

CommandTextBuffer ansi_command_buffer(std::string_view bytes) {
    return with_zero_tail(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The sum and difference wrap together, so the signed result holds across a tick wrap: last post
// 1000 and now 1030 leave 70.
uint32_t enter_spacing(uint32_t last_post_time, uint32_t now) {
    const int32_t ahead = static_cast<int32_t>(last_post_time + 100u - now);
    if (ahead <= 0) return 0;
    return ahead > 100 ? 100u : static_cast<uint32_t>(ahead);
}

std::u16string normalise_history(std::u16string history, int32_t acad_version, bool by_real) {
    if (acad_version < 2004) {
        if (ends_with(history, u"ｺﾏﾝﾄﾞ:")) history.resize(history.size() - 6);
        return history;
    }
    // The cut comes before the folding, because the full-width marker has 5 characters and the
    // half-width one 6.
    if (ends_with(history, u"コマンド:")) history.resize(history.size() - 5);
    return by_real ? history : to_half_width(history);
}

std::u16string normalise_prompt(std::u16string prompt, int32_t acad_version, bool by_real) {
    if (by_real || acad_version < 2004) return prompt;
    return to_half_width(prompt);
}

// "<>" succeeds with an empty value; on false, value is left untouched.
bool default_value_of(std::u16string_view prompt, std::u16string& value) {
    const size_t a = prompt.find(u'<');
    const size_t b = prompt.rfind(u'>');
    if (a == std::u16string_view::npos || b == std::u16string_view::npos || a >= b) return false;
    value = std::u16string(prompt.substr(a + 1, b - a - 1));
    // For a colour prompt, "<7 (x)>" is first cut to "7 " and then trimmed to "7".
    if (prompt.substr(0, 7) == u"新しい色を入力") {
        const size_t paren = value.find(u'(');
        if (paren != std::u16string::npos) value.resize(paren);
        value = trim(value);
    }
    return true;
}

}  // namespace tav
