// Portable rules of the settings file and of the text-file and folder members.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "util/file_link.h"

namespace tav::files {

// Only names whose last four characters, in upper case, are ".DXF" or ".TXT" open.
bool has_text_extension(std::u16string_view name);

// The detail of the failure when the extension is neither.
extern const char16_t* const kExtensionDetail;

// What fsGetFiles enumerates for PathName: PathName itself, or all files ("*") of a
// folder when it is empty or ends with "\".
std::u16string files_pattern(const std::u16string& path);
// Ordinary files only: no folders, no hidden or system files.
bool is_listed_file(uint32_t attributes);
// A folder entry that fsGetFolders enumerates at all: not "." or "..", not hidden or system.
bool is_listed_folder_entry(const file_link::Entry& entry);
// The listing as a script sees it: an array of variants 0 to count, index 0 empty.
Value listing(const std::vector<std::u16string>& names);

// The text PutIni writes: the general text form (numbers, "True"/"False", empty); a date
// in the form the script host's CStr gives it. A value without a text form throws.
std::u16string settings_text(const Value& value);

// What the getters store, given what GetPrivateProfileStringA reported (its length and
// the text). GetIni: the text, or on length 0 empty text when the argument holds text and
// the 16-bit integer 0 otherwise. GetIniStr: the text. GetIniVal: the leading-number value
// as a double, or the 16-bit integer 0 on length 0; a number beyond a double overflows.
Value get_ini_result(uint32_t length, const std::u16string& text, const Value& current);
Value get_ini_str_result(uint32_t length, const std::u16string& text);
Value get_ini_val_result(uint32_t length, const std::u16string& text);

}  // namespace tav::files
