/*
 * Holds the decisions around the calls in file_link without making any itself: which names and
 * entries count, and which Value a script receives. The getters go by the length the profile call
 * reported, not by whether the text is empty.
 */
#include "util/files.h"

#include "core/number_text.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "platform/dates.h"

namespace tav::files {

const char16_t* const kExtensionDetail = u"拡張子が「DXF」または「TXT」のいずれでもありません。";

bool has_text_extension(std::u16string_view name) {
    // Without this test the unsigned subtraction below would wrap for short names. A bare ".txt"
    // is long enough and passes.
    if (name.size() < 4) return false;
    const std::u16string ext = to_upper(name.substr(name.size() - 4));
    return ext == u".DXF" || ext == u".TXT";
}

std::u16string files_pattern(const std::u16string& path) {
    // "C:\Data\" becomes "C:\Data\*", while "C:\Data" stays as it is and names the folder entry
    // itself.
    if (path.empty() || path.back() == u'\\') return path + u"*";
    return path;
}

bool is_listed_file(uint32_t attributes) {
    return (attributes & (file_link::kDirectory | file_link::kHidden | file_link::kSystem)) == 0;
}

bool is_listed_folder_entry(const file_link::Entry& entry) {
    if (entry.name == u"." || entry.name == u"..") return false;
    return (entry.attributes & (file_link::kHidden | file_link::kSystem)) == 0;
}

Value listing(const std::vector<std::u16string>& names) {
    std::vector<Value> items;
    items.reserve(names.size() + 1);
    // The default Value fills index 0, so the first name lands at index 1 and no names still give
    // a one-element array.
    items.emplace_back();
    for (const std::u16string& name : names) items.push_back(Value::text(name));
    return Value::list(std::move(items));
}

std::u16string settings_text(const Value& value) {
    if (value.kind() == Value::Kind::Date) return platform::date_text(value.raw_double());
    return to_text(value);
}

Value get_ini_result(uint32_t length, const std::u16string& text, const Value& current) {
    if (length != 0) return Value::text(text);
    return current.is_text() ? Value::text(u"") : Value::int16(0);
}

Value get_ini_str_result(uint32_t length, const std::u16string& text) {
    return Value::text(length != 0 ? text : u"");
}

Value get_ini_val_result(uint32_t length, const std::u16string& text) {
    if (length == 0) return Value::int16(0);
    const std::optional<double> number = leading_number_checked(text);
    // No number here means one out of range, reported as an overflow instead of being stored as 0.
    if (!number) throw_overflow();
    return Value::real(*number);
}

}  // namespace tav::files
