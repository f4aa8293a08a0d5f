// Rules of the shell calls and the system's file and folder dialogs, in portable form.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/value.h"

namespace tav::shell {

constexpr const char16_t* kOpenFilter = u"AutoCAD図面 (*.dwg)|*.dwg";
constexpr const char16_t* kOpenTitle = u"ファイルを開く";
constexpr const char16_t* kSaveFilter = u"テキストファイル (*.txt)|*.txt";
constexpr const char16_t* kSaveTitle = u"名前を付けて保存";

constexpr uint32_t kOpenFlags = 0x81004;   // explorer, file must exist, hide read-only
constexpr uint32_t kSaveFlags = 0x80C06;   // explorer, path must exist, extension different,
                                           // hide read-only, overwrite prompt
constexpr uint32_t kFolderFlags = 3;       // file-system folders only, not below the domain

// The show code of a window state: 0 minimized, 1 normal, anything else maximized, all with focus.
int32_t show_code(int32_t win_state);

// The text without any double-quote character.
std::u16string without_quotes(const std::u16string& text);

// An optional text argument: its default when omitted, else its text form.
std::u16string text_or_default(const Value& argument, const char16_t* default_text);

// The filter as the system's list: pairs of description and pattern, each ended by NUL, the
// list ended by one more NUL. A description without its pattern gets "*.*", or itself when it
// is a pattern; an empty description shows its pattern. An empty filter gives an empty list.
std::u16string filter_list(const std::u16string& filter);

// The owner of the file and folder dialogs: the builder's form while it is loaded, else the
// CAD main window while it exists, else the desktop.
uintptr_t dialog_owner(bool builder_loaded, uintptr_t builder_window, bool host_alive, uintptr_t main_window,
                       uintptr_t desktop);

// How a command line is started: the program, when it is known for certain, and the line.
struct CommandLine {
    std::optional<std::u16string> program;  // the file that runs; none: the system searches
    std::u16string line;
};

// A line whose program path holds blanks and is not quoted would have the system try the
// shorter paths first ("C:\Program" before "C:\Program Files\..."): the longest leading part
// that names an existing program is taken as the program, quoted in the line.
CommandLine resolve_command_line(const std::u16string& text,
                                 const std::function<bool(const std::u16string&)>& is_file);

}  // namespace tav::shell
