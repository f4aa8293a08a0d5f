/*
 * Turns text into other text or values for the operations, without touching the CAD application or
 * any file. One group prepares what will be typed, such as paths, DXF options and layer names; the
 * other reads what comes back, such as selection counts and layer state files. The functions share
 * no state, so they can be called in any order. The two layer state functions expect lines in
 * pairs, a group code followed by its value.
 */
#include "operations/operation_rules.h"

#include <cmath>

#include "core/number_text.h"
#include "core/text.h"
#include "core/value_convert.h"

namespace tav::ops {

std::optional<int32_t> selection_count(std::u16string_view history) {
    // The last report counts, as the history may hold older ones: after "認識された数:3" and a later
    // "認識された数:5" the result is 5. No report gives nothing, which differs from a count of 0.
    static constexpr std::u16string_view kReport = u"認識された数:";
    const std::size_t at = history.rfind(kReport);
    if (at == std::u16string_view::npos) return std::nullopt;
    const double n = leading_number(std::u16string(history.substr(at + kReport.size())));
    return to_int32(Value::real(n));
}

std::u16string unquoted(std::u16string_view path) { return replace_text(path, u"\"", u""); }

// Quotes already in the path are removed first, so the result has exactly one pair whether or not
// the caller quoted it.
std::u16string quoted_path(std::u16string_view path) { return u"\"" + unquoted(path) + u"\"^M"; }

std::optional<std::u16string> path_problem(std::u16string_view path) {
    if (path.size() > kMaxPathLength) return std::u16string(kPathTooLong);
    // In typed text a caret starts a control notation such as ^C or ^M, so a path with one would
    // not arrive as written.
    if (path.find(u'^') != std::u16string_view::npos)
        return std::u16string(u"ファイルのパスに「^」を含めることはできません。");
    for (char16_t c : path)
        if (c < 0x20) return std::u16string(u"ファイルのパスに制御文字を含めることはできません。");
    return std::nullopt;
}

// Only a dot after the last separator counts: "C:\v1.2\plan" gets the extension, "plan.dxf" stays
// as it is, and so does "plan." with its bare dot.
std::u16string with_default_extension(std::u16string_view path, std::u16string_view extension) {
    const std::size_t separator = path.find_last_of(u"\\/");
    const std::size_t dot = path.rfind(u'.');
    const bool has_extension = dot != std::u16string_view::npos && (separator == std::u16string_view::npos || dot > separator);
    std::u16string out(path);
    if (!has_extension) out += extension;
    return out;
}

// The spaces act as Enter on the command line, so their number matters. Without a selection or
// version, precision 16 gives "V 2000 16^M".
std::u16string dxf_option_tail(bool selection, std::u16string_view version, std::u16string_view precision) {
    std::u16string tail = selection ? u"O P  " : u"";
    tail += u"V ";
    tail += version.empty() ? std::u16string_view(u"2000") : version;
    tail += u" ";
    tail += precision;
    tail += u"^M";
    return tail;
}

std::u16string time_digits(const LocalTime& t) {
    auto two = [](int n) {
        // Adding 100 and dropping the first digit keeps the leading zero: 7 becomes 107, then
        // "07". The year does the same with 10000.
        const std::string s = std::to_string(100 + n % 100).substr(1);
        return std::u16string(s.begin(), s.end());
    };
    const std::string year = std::to_string(10000 + t.year % 10000).substr(1);
    return std::u16string(year.begin(), year.end()) + two(t.month) + two(t.day) + two(t.hour) + two(t.minute) +
           two(t.second);
}

bool valid_layer_name(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxLayerNameLength) return false;
    if (name.find_first_of(kRefusedLayerCharacters) != std::u16string_view::npos) return false;
    for (char16_t c : name)
        if (c < 0x20) return false;
    // Blanks, the full-width space included, are refused only at the ends; "A B" passes this test.
    auto blank = [](char16_t c) { return c == u' ' || c == u'\u3000' || c == u'\t'; };
    return !blank(name.front()) && !blank(name.back());
}

std::u16string typed_value(const Value& v) { return to_text(v); }

// CR, LF and CR LF each end one line. Empty lines inside are kept, which the pairing of codes and
// values relies on, but a final line end adds no empty line.
std::vector<std::u16string> split_lines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::u16string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.push_back(std::move(current));
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::u16string rewrite_layer_state(const std::vector<std::u16string>& lines) {
    std::u16string out;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        out += lines[i] + u"\r\n";
        // An unpaired last line is written back alone.
        if (i + 1 == lines.size()) break;
        // Only lines in code position are compared, so a value that happens to be 91 stays
        // unchanged.
        out += (trim(lines[i]) == u"91" ? std::u16string(u"511") : lines[i + 1]) + u"\r\n";
    }
    return out;
}

std::vector<LayerInfo> read_layer_table(const std::vector<std::u16string>& lines) {
    std::vector<LayerInfo> table;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::u16string code = trim(lines[i]);
        const std::u16string& value = lines[i + 1];
        // Group 8 starts a new layer; the groups after it fill that entry until the next 8.
        if (code == u"8") {
            table.push_back(LayerInfo{});
            table.back().Name = value;
            continue;
        }
        // Groups of the file's head, before the first layer, describe no layer.
        if (table.empty()) continue;
        LayerInfo& layer = table.back();
        if (code == u"2") {
            layer.PrintStyle = value;
        } else if (code == u"6") {
            layer.LType = value;
        } else if (code == u"62") {
            layer.Color = value;
        } else if (code == u"370") {
            // The value is in hundredths: 25 becomes 0.25. Negative values have no width and are
            // shown as "Default".
            const double weight = leading_number(value);
            layer.LWeight = weight >= 0 ? format_number(weight / 100) : u"Default";
        } else if (code == u"90") {
            // Each bit is tested on its own: 5 is 1 + 4, so the layer is not visible, locked, not
            // frozen and has PrintOut "N".
            const int32_t f = to_int32(Value::text(value));
            layer.Visible = (f & 1) == 0;
            layer.Freezed = (f & 2) != 0;
            layer.Locked = (f & 4) != 0;
            layer.PrintOut = (f & 8) != 0 ? u"P" : u"N";
        }
    }
    // Exchange sort by character code, as the table has always been ordered.
    for (std::size_t i = 0; i + 1 < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[j].Name < table[i].Name) std::swap(table[i], table[j]);
    // GetLayerInfo counts from 1 in this sorted order, not in the order of the file.
    return table;
}

}  // namespace tav::ops
