// A Body connected to a scripted host, in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/body.h"
#include "core/text.h"
#include "fake_host.h"
#include "support/virtual_platform.h"

namespace tav::testing {

// UTF-8 form of a text, so that failures print readable Japanese (control characters as ^X).
inline std::string u8(std::u16string_view s) {
    std::u16string shown;
    for (char16_t c : s) {
        if (c < 0x20 && c != u'\r' && c != u'\n') {
            shown += u'^';
            shown += static_cast<char16_t>(u'@' + c);
        } else {
            shown += c;
        }
    }
    return u16_to_utf8(shown);
}

inline std::vector<std::string> u8(const std::vector<std::u16string>& v) {
    std::vector<std::string> out;
    for (const auto& s : v) out.push_back(u8(s));
    return out;
}

class CommandTest : public ::testing::Test {
protected:
    CommandTest() { host.connect(body, 2004); }

    // The error state as one line: number, trail and detail.
    std::string error_line() {
        return std::to_string(body.get_ErrNumber()) + " " + u8(body.get_ErrSource()) + " [" + u8(body.get_ErrDetail()) +
               "]";
    }
    static std::string error_line(int32_t code, const std::u16string& trail, const std::u16string& detail = u"") {
        return std::to_string(kErrorBase + code) + " " + u8(trail) + " [" + u8(detail) + "]";
    }
    // Virtual milliseconds slept in total.
    uint32_t slept() const {
        uint32_t sum = 0;
        for (uint32_t ms : platform.clock.sleeps) sum += ms;
        return sum;
    }

    VirtualPlatform platform;
    FakeHost host;
    Body body;
};

}  // namespace tav::testing
