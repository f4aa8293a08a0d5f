// A Body connected to a cadsim of one version class, and readable views of what cadsim saw.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/body.h"
#include "core/text.h"
#include "support/cadsim_client.h"

namespace tav::testing {

inline std::string u8(std::u16string_view s) { return u16_to_utf8(s); }
inline std::u16string u16(const std::string& s) { return utf8_to_u16(s); }

// What arrived at cadsim, one entry per input: the text of a data-copy record as cadsim
// logs it (control characters as \xNN), "<Enter>" for an Enter key. The scripted user's own
// answers, which cadsim logs too, did not come from the library and are left out.
inline std::vector<std::string> arrived(cadsim_client::Cadsim& cad) {
    std::vector<std::string> out;
    for (const cadsim_client::LogLine& l : cad.log()) {
        if (l.kind == "answer") continue;
        if (l.kind == "text") out.push_back(l.text);
        else if (l.kind == "key") out.push_back("<Enter>");
        else out.push_back(l.kind + ":" + l.text);
    }
    return out;
}

// Waits (really) until cadsim has logged at least n inputs: an Enter is posted, and cadsim
// takes it from its queue a moment later.
inline std::vector<std::string> arrived(cadsim_client::Cadsim& cad, size_t n, DWORD timeout_ms = 3000) {
    const DWORD start = GetTickCount();
    std::vector<std::string> got = arrived(cad);
    while (got.size() < n && GetTickCount() - start < timeout_ms) {
        Sleep(10);
        got = arrived(cad);
    }
    Sleep(30);  // and nothing more follows
    return arrived(cad);
}

struct VersionClass {
    const char* name;  // cadsim's --version-class
    int32_t acad_version;
    bool unicode;
};

inline std::ostream& operator<<(std::ostream& os, const VersionClass& v) { return os << v.name; }

inline const VersionClass kVersionClasses[] = {{"2000", 2000, false}, {"2004", 2004, false}, {"2007", 2007, true}};

// One cadsim per test, connected.
class CadsimSession : public ::testing::TestWithParam<VersionClass> {
protected:
    void SetUp() override { ASSERT_TRUE(start()); }

    bool start(int input_delay_ms = 0) {
        cadsim_client::Options o;
        o.version_class = GetParam().name;
        o.input_delay_ms = input_delay_ms;
        o.hidden = true;
        if (!cad.start(o)) return false;
        if (!body.Connect(false)) return false;
        return body.state().AcadVersion == GetParam().acad_version && cad.clear_log();
    }

    std::string error_line() {
        return std::to_string(body.get_ErrNumber()) + " " + u8(body.get_ErrSource()) + " [" + u8(body.get_ErrDetail()) +
               "]";
    }
    static std::string error_line(int32_t code, const std::u16string& trail, const std::u16string& detail = u"") {
        return std::to_string(kErrorBase + code) + " " + u8(trail) + " [" + u8(detail) + "]";
    }

    // The idle prompt of the class, as the window shows it.
    std::u16string idle_prompt() const { return GetParam().acad_version == 2000 ? u"ｺﾏﾝﾄﾞ: " : u"コマンド: "; }

    cadsim_client::Cadsim cad;
    Body body;
};

}  // namespace tav::testing
