// A Body connected to cadsim, with a folder of the test's own as the temporary folder and
// cadsim's folder of untitled drawings, and what cadsim received in caret notation.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "win/command/cadsim_session.h"

namespace tav::testing {

// cadsim's log form of a text ("\r", "\x03", "\\") in caret notation ("^M", "^C", "\").
inline std::string caret_form(const std::string& logged) {
    std::string out;
    for (size_t i = 0; i < logged.size(); ++i) {
        if (logged[i] != '\\' || i + 1 >= logged.size()) {
            out += logged[i];
            continue;
        }
        const char c = logged[++i];
        if (c == 'r') out += "^M";
        else if (c == 'n') out += "^J";
        else if (c == 't') out += "^I";
        else if (c == '\\') out += '\\';
        else if (c == 'x' && i + 2 < logged.size() + 1) {
            const int code = std::stoi(logged.substr(i + 1, 2), nullptr, 16);
            out += '^';
            out += static_cast<char>('@' + code);
            i += 2;
        }
    }
    return out;
}

inline std::vector<std::string> typed(cadsim_client::Cadsim& cad) {
    std::vector<std::string> out;
    for (const std::string& s : arrived(cad)) out.push_back(caret_form(s));
    return out;
}

// The same once at least n inputs have arrived (a restore text may come after the result).
inline std::vector<std::string> typed(cadsim_client::Cadsim& cad, size_t n) {
    std::vector<std::string> out;
    for (const std::string& s : arrived(cad, n)) out.push_back(caret_form(s));
    return out;
}

// The lines of cadsim's model dump that begin with the prefix.
inline std::vector<std::string> facts(cadsim_client::Cadsim& cad, const std::string& prefix) {
    std::vector<std::string> out;
    const std::string dump = cad.dump();
    size_t start = 0;
    while (start < dump.size()) {
        size_t nl = dump.find('\n', start);
        if (nl == std::string::npos) nl = dump.size();
        const std::string line = dump.substr(start, nl - start);
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
        start = nl + 1;
    }
    return out;
}

inline std::string fact(cadsim_client::Cadsim& cad, const std::string& prefix) {
    const auto all = facts(cad, prefix);
    return all.empty() ? std::string() : all.front();
}

// A UTF-8 text in the code page the CAD application reads its files in (932).
inline std::string ansi(const std::string& utf8) {
    const std::wstring w = cadsim_client::detail::widen(utf8);
    const int n = WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), &out[0], n, nullptr, nullptr);
    return out;
}

class OperationsSession : public CadsimSession {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::wstring name = cadsim_client::detail::widen(std::string(info->test_suite_name()) + "." + info->name());
        for (auto& c : name)
            if (c == L'/') c = L'_';
        folder_ = cadsim_client::detail::windows_path(cadsim_client::detail::widen(TAV_TEST_OUTPUT_DIR)) + L"\\" +
                  name + L"\\";
        make_folder(folder_);
        empty_folder(folder_);
        // The library's temporary folder, and cadsim's through the environment it inherits.
        SetEnvironmentVariableW(L"TMP", folder_.c_str());
        SetEnvironmentVariableW(L"TEMP", folder_.c_str());
        cadsim_client::Options o;
        o.version_class = GetParam().name;
        o.hidden = true;
        // The scripted user answers a prompt that has stood a while, not one the library passes.
        o.think_ms = 300;
        // The doubled separator keeps the closing quote of the argument a quote.
        o.args = {L"--drawing-dir", folder_ + L"\\"};
        ASSERT_TRUE(cad.start(o));
        ASSERT_TRUE(body.Connect(false));
        ASSERT_EQ(body.state().AcadVersion, GetParam().acad_version);
        ASSERT_TRUE(cad.clear_log());
    }

    // Removes the files a previous run left in the test's own folder.
    static void empty_folder(const std::wstring& path) {
        WIN32_FIND_DATAW d;
        HANDLE h = FindFirstFileW((path + L"*").c_str(), &d);
        if (h == INVALID_HANDLE_VALUE) return;
        do {
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            const std::wstring f = path + d.cFileName;
            SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(f.c_str());
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }

    static void make_folder(const std::wstring& path) {
        for (size_t i = 3; i < path.size(); ++i)
            if (path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }

    // A path in the test's folder, in UTF-16 and as the library takes it.
    std::u16string file(const std::u16string& name) const {
        return std::u16string(folder_.begin(), folder_.end()) + name;
    }
    static std::wstring wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

    static bool exists(const std::u16string& path) {
        const DWORD a = GetFileAttributesW(wide(path).c_str());
        return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    }
    static std::string read(const std::u16string& path) {
        HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return "<missing>";
        std::string bytes(1 << 20, '\0');
        DWORD n = 0;
        ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(h);
        bytes.resize(n);
        return bytes;
    }
    static void write(const std::u16string& path, const std::string& bytes) {
        HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(h);
    }
    // Holds a file open without sharing, as another program that has it open would.
    struct LockedFile {
        HANDLE h;
        explicit LockedFile(const std::u16string& path)
            : h(CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
        ~LockedFile() {
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    };

    // Types a set-up text in cadsim (not logged) and waits until it is idle again.
    void type(const std::string& text) {
        ASSERT_TRUE(cad.setup("type " + text));
        ASSERT_TRUE(cad.wait_idle());
        ASSERT_TRUE(cad.clear_log());
    }

    std::wstring folder_;
};

}  // namespace tav::testing
