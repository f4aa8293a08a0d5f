/*
 * Turns the arguments of the shell members into what the system calls expect, without calling the
 * system itself. The dialogs take their texts, filter list and owner window from here, while
 * starting a program goes through the window code and the command line resolver. Nothing is kept
 * between calls, and the one question about the disk is put through the is_file function the
 * caller passes in.
 */
#include "util/shell_dialogs.h"

#include <vector>

#include "core/text.h"
#include "core/value_convert.h"

namespace tav::shell {

int32_t show_code(int32_t win_state) {
    if (win_state == 0) return 2;  // minimized
    if (win_state == 1) return 1;  // normal
    return 3;                      // maximized
}

std::u16string without_quotes(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text)
        if (c != u'"') out += c;
    return out;
}

std::u16string text_or_default(const Value& argument, const char16_t* default_text) {
    if (argument.is_missing()) return default_text;
    return to_text(argument);
}

namespace {

bool is_pattern(const std::u16string& s) {
    return s.find(u'*') != std::u16string::npos || s.find(u'?') != std::u16string::npos;
}

}  // namespace

std::u16string filter_list(const std::u16string& filter) {
    if (filter.empty()) return {};
    const std::vector<std::u16string> parts = split_text(filter, u'|');
    std::u16string out;
    // Parts are taken two at a time, so an odd last one stands alone: "A|*.a|B" gives the pairs A
    // with *.a and B with *.*.
    for (size_t i = 0; i < parts.size(); i += 2) {
        std::u16string description = parts[i];
        std::u16string pattern;
        if (i + 1 < parts.size()) pattern = parts[i + 1];
        else pattern = is_pattern(description) ? description : u"*.*";
        // This catches a pattern that is present but empty, as in "A|". It must come before the
        // description is filled from the pattern, or both could stay empty.
        if (pattern.empty()) pattern = u"*.*";
        // An empty string would end the system's list early.
        if (description.empty()) description = pattern;
        out += description;
        out += u'\0';
        out += pattern;
        out += u'\0';
    }
    out += u'\0';
    return out;
}

uintptr_t dialog_owner(bool builder_loaded, uintptr_t builder_window, bool host_alive, uintptr_t main_window,
                       uintptr_t desktop) {
    // A loaded builder without a window handle does not count, and the choice moves on to the main
    // window.
    if (builder_loaded && builder_window) return builder_window;
    if (host_alive) return main_window;
    return desktop;
}

namespace {

bool has_program_extension(const std::u16string& path) {
    const size_t dot = path.rfind(u'.');
    const size_t slash = path.find_last_of(u"\\/");
    // A dot before the last slash belongs to a folder name: "C:\v1.2\tool" has no extension.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return false;
    const std::u16string ext = to_upper(path.substr(dot));
    return ext == u".EXE" || ext == u".COM" || ext == u".BAT" || ext == u".CMD";
}

bool names_a_path(const std::u16string& s) {
    return s.find(u'\\') != std::u16string::npos || s.find(u'/') != std::u16string::npos ||
           (s.size() > 1 && s[1] == u':');
}

}  // namespace

// For C:\Program Files\App\run.exe /s the whole text is tried first and is no file. The part up to
// the last blank is one, so it becomes the program and the line reads "C:\Program
// Files\App\run.exe" /s with the quotes in place. When nothing matches, the text is returned
// unchanged and without a program.
CommandLine resolve_command_line(const std::u16string& text, const std::function<bool(const std::u16string&)>& is_file) {
    CommandLine c{std::nullopt, text};
    size_t start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t')) ++start;
    if (start == text.size() || text[start] == u'"') return c;  // empty, or quoted: already unambiguous
    const std::u16string body = text.substr(start);
    if (body.find(u' ') == std::u16string::npos && body.find(u'\t') == std::u16string::npos) return c;
    // Candidate ends: every blank, then the end; the longest existing program wins.
    std::vector<size_t> ends;
    for (size_t i = 0; i < body.size(); ++i)
        if (body[i] == u' ' || body[i] == u'\t') ends.push_back(i);
    ends.push_back(body.size());
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        const std::u16string candidate = body.substr(0, *it);
        // Ends are walked from longest to shortest, so the remaining candidates have no blank
        // either.
        if (candidate.find_first_of(u" \t") == std::u16string::npos) break;  // no blank: the system's own rule is exact
        // A bare name is left to the system's search, since is_file would only look for it
        // relative to the current folder.
        if (!names_a_path(candidate)) continue;
        for (const std::u16string& program : {candidate, candidate + u".exe"}) {
            // The extension is compared first, so the disk is asked only about names that can be
            // programs. "C:\My Tools\run" fails as it stands and is then tried with ".exe".
            if (!has_program_extension(program) || !is_file(program)) continue;
            c.program = program;
            // The rest starts at the blank itself, which keeps the arguments apart from the
            // closing quote. Blanks before the program are dropped.
            c.line = u"\"" + program + u"\"" + body.substr(*it);
            return c;
        }
    }
    return c;
}

}  // namespace tav::shell
