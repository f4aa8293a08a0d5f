// Portable rules of the drafting operations on selections, layers, drawing files and DXF
// exchange: the texts they type, the layer-state file and the layer table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/body.h"

namespace tav::ops {

// --- selection ---------------------------------------------------------------------------------

// The count of the last "認識された数:" report in a history text: the leading-number value
// of what follows, rounded to a 32-bit integer; nothing when there is no report.
std::optional<int32_t> selection_count(std::u16string_view history);

// --- file names ----------------------------------------------------------------------------------

// A path as a file prompt takes it: its double quotes removed, the rest enclosed in one pair,
// then Enter: Chr(34) & path & Chr(34) & "^M".
std::u16string quoted_path(std::u16string_view path);

// The path without its double quotes.
std::u16string unquoted(std::u16string_view path);

// The longest path, in characters, that the system's file functions take (one less than
// the 260 of their buffers, which hold the terminating NUL).
inline constexpr std::size_t kMaxPathLength = 259;
// The detail of a path that is longer.
inline constexpr char16_t kPathTooLong[] = u"ファイルのパスが長すぎます（259文字まで）。";

// Why a path cannot be typed as the script named it, or nothing: longer than the system takes,
// or holding a caret (caret notation would drop it, naming another file) or a control character.
std::optional<std::u16string> path_problem(std::u16string_view unquoted_path);

// The path with `extension` appended when its last component has no "." (as the CAD
// application names the file it writes).
std::u16string with_default_extension(std::u16string_view path, std::u16string_view extension);

// --- DXF output ----------------------------------------------------------------------------------

// The option tail of the DXF output command: "O P  " (only with a selection), "V ",
// the version ("2000" when empty), a blank, the precision, "^M".
std::u16string dxf_option_tail(bool selection, std::u16string_view version, std::u16string_view precision);

struct LocalTime {
    int year, month, day, hour, minute, second;
};
// The 14 digits YYYYMMDDHHNNSS of a local time.
std::u16string time_digits(const LocalTime& t);

// --- layers ----------------------------------------------------------------------------------

// Characters that the CAD application refuses in a layer name, and the longest name.
inline constexpr char16_t kRefusedLayerCharacters[] = u"<>/\\\":;?*|,=`";
inline constexpr std::size_t kMaxLayerNameLength = 255;
// True when the CAD application takes the text as a layer name: not empty, not longer
// than 255 characters, no refused or control character, no blank at either end.
bool valid_layer_name(std::u16string_view name);

// The typed value of a colour or lineweight argument: numbers in their general text form.
std::u16string typed_value(const Value& v);

// The layer-state file rewritten for saving: every line as it was, except the value line
// after a group-code line whose trimmed text is "91", which becomes "511". Lines are read
// in pairs from the start; every line ends with CR LF.
std::u16string rewrite_layer_state(const std::vector<std::u16string>& lines);

// The layer table read from the lines of a layer-state file (pairs of group code and
// value), sorted by name in character-code order.
std::vector<LayerInfo> read_layer_table(const std::vector<std::u16string>& lines);

// The lines of a text: split at CR LF, CR or LF; a last line without a break counts.
std::vector<std::u16string> split_lines(std::u16string_view text);

}  // namespace tav::ops
