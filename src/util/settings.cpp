// The settings file in the Windows directory and the temporary folder.
#include "automation/body.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "platform/file_errors.h"
#include "util/file_link.h"
#include "util/files.h"

namespace tav {

// The path is put together on each call. The separator is added only where it is missing, so both
// "C:\Windows" and "C:\Windows\" lead to "C:\Windows\Tavolin.ini".
std::u16string Body::SettingsFilePath() { return AddPathSeparator(file_link::windows_directory()) + u"Tavolin.ini"; }

std::u16string Body::GetTempFolder() {
    std::u16string folder = file_link::temp_path();
    // No temporary folder from the system: the Windows directory's Temp.
    if (folder.empty()) folder = AddPathSeparator(file_link::windows_directory()) + u"Temp";
    // Both sources of the folder pass through here, so callers can append a file name directly.
    return AddPathSeparator(folder);
}

std::u16string Body::GetWindowsTemp() { return GetTempFolder(); }

void Body::PutIni(const Value& PutValue, const std::u16string& TagName, const std::u16string& SectionName) {
    // The value is converted before anything is written, so an exception from the conversion
    // leaves the file as it was.
    const std::u16string text = files::settings_text(PutValue);
    const std::u16string file = SettingsFilePath();
    const uint32_t refused = file_link::write_profile(SectionName, TagName, text, file);
    // Zero means written; any other value is the system's refusal code, which is turned into a
    // file error number below.
    if (refused == 0) return;
    // A standard user may not write the Windows directory: say so, naming the file.
    const int32_t number = platform::file_error_number(refused, platform::FileStage::OpenToWrite);
    throw ScriptError(number, std::string(platform::file_error_description(number)) + " (" + u16_to_utf8(file) + ")");
}

// Does the same write as PutIni but reports a refusal as false. The catch is needed because
// conversion and path building can throw, and an exception leaving a noexcept function ends the
// program.
bool Body::PutIniQuietly(const Value& PutValue, const std::u16string& TagName,
                         const std::u16string& SectionName) noexcept {
    try {
        return file_link::write_profile(SectionName, TagName, files::settings_text(PutValue), SettingsFilePath()) == 0;
    } catch (...) {
        return false;
    }
}

// The variable's present content is handed to the result rule, so it has to be read before set
// replaces it.
void Body::GetIni(RefArg& GetValue, const std::u16string& TagName, const std::u16string& SectionName) {
    std::u16string text;
    const uint32_t length = file_link::read_profile(SectionName, TagName, SettingsFilePath(), text);
    GetValue.set(files::get_ini_result(length, text, GetValue.current()));
}

// Unlike GetIni, the result depends only on what was read and not on what the variable held.
void Body::GetIniStr(RefArg& GetValue, const std::u16string& TagName, const std::u16string& SectionName) {
    std::u16string text;
    const uint32_t length = file_link::read_profile(SectionName, TagName, SettingsFilePath(), text);
    GetValue.set(files::get_ini_str_result(length, text));
}

// Same read as the two members above; only the rule that turns length and text into a value
// differs.
void Body::GetIniVal(RefArg& GetValue, const std::u16string& TagName, const std::u16string& SectionName) {
    std::u16string text;
    const uint32_t length = file_link::read_profile(SectionName, TagName, SettingsFilePath(), text);
    GetValue.set(files::get_ini_val_result(length, text));
}

}  // namespace tav
