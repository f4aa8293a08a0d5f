// The settings file in the Windows directory and the temporary folder.
#include <windows.h>

#include <vector>

#include "automation/body.h"
#include "core/number_text.h"
#include "core/value_convert.h"
#include "host/ansi_win.h"

namespace tav {
namespace {

// A system folder read with the ANSI function into a 260-character buffer.
template <class Call>
std::u16string ansi_folder(Call call) {
    // The call is told 260 while the buffer has 261 zeroed bytes, so the last byte stays NUL
    // whatever the call writes.
    char buffer[261] = {};
    const UINT n = call(buffer, 260);
    // Both system functions return 0 on failure and the needed size when the buffer is too small.
    // Either case gives an empty text, which GetTempFolder takes as the sign to fall back.
    if (n == 0 || n > 260) return {};
    return from_ansi(std::string(buffer, strnlen(buffer, n)));
}

std::u16string read_profile(const std::u16string& section, const std::u16string& key, const std::u16string& file) {
    std::vector<char> buffer(1024, '\0');
    // With an empty default, a missing key, a missing file and an empty entry all look the same to
    // the callers: an empty text. The size of 1023 includes the terminator, so a longer entry is
    // cut to 1022 bytes.
    const DWORD n = GetPrivateProfileStringA(to_ansi(section).c_str(), to_ansi(key).c_str(), "", buffer.data(),
                                             1023, to_ansi(file).c_str());
    if (n == 0) return {};
    return from_ansi(std::string(buffer.data(), strnlen(buffer.data(), 1023)));
}

}  // namespace

std::u16string Body::SettingsFilePath() {
    // The two system functions take buffer and size in opposite order; the lambdas bring them to
    // the one order ansi_folder uses.
    const std::u16string windows =
        ansi_folder([](char* b, UINT size) { return GetWindowsDirectoryA(b, size); });
    return AddPathSeparator(windows) + u"Tavolin.ini";
}

std::u16string Body::GetTempFolder() {
    std::u16string folder = ansi_folder([](char* b, UINT size) { return GetTempPathA(size, b); });
    if (folder.empty()) {
        // No temporary folder from the system: fall back to the Windows directory's Temp.
        folder = ansi_folder([](char* b, UINT size) { return GetWindowsDirectoryA(b, size); });
        // The separator is needed before "Temp" and again at the end: "C:\Windows" becomes
        // "C:\Windows\Temp" here and "C:\Windows\Temp\" on return.
        folder = AddPathSeparator(folder) + u"Temp";
    }
    return AddPathSeparator(folder);
}

std::u16string Body::GetWindowsTemp() { return GetTempFolder(); }

void Body::PutIni(const Value& PutValue, const std::u16string& TagName, const std::u16string& SectionName) {
    const std::u16string text = to_text(PutValue);
    WritePrivateProfileStringA(to_ansi(SectionName).c_str(), to_ansi(TagName).c_str(), to_ansi(text).c_str(),
                               to_ansi(SettingsFilePath()).c_str());
}

void Body::GetIni(RefArg& GetValue, const std::u16string& TagName, const std::u16string& SectionName) {
    const std::u16string value = read_profile(SectionName, TagName, SettingsFilePath());
    // When nothing is read, the variable's present type decides the empty value: one holding text
    // becomes an empty text, one holding 5 becomes the integer 0.
    if (!value.empty()) GetValue.set(Value::text(value));
    else if (GetValue.current().is_text()) GetValue.set(Value::text(u""));
    else GetValue.set(Value::int16(0));
}

void Body::GetIniStr(RefArg& GetValue, const std::u16string& TagName, const std::u16string& SectionName) {
    GetValue.set(Value::text(read_profile(SectionName, TagName, SettingsFilePath())));
}

void Body::GetIniVal(RefArg& GetValue, const std::u16string& TagName, const std::u16string& SectionName) {
    const std::u16string value = read_profile(SectionName, TagName, SettingsFilePath());
    // A missing or empty entry gives a 16-bit integer 0, while an entry with content gives a
    // double, so the stored type can differ even when both are zero.
    if (value.empty()) GetValue.set(Value::int16(0));
    else GetValue.set(Value::real(leading_number(value)));
}

}  // namespace tav
