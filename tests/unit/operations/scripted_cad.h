// A scripted CAD application for the drafting operations: a dialogue of steps, each one
// answering an expected input (or, for the user, the passing of time) with a new prompt
// and new history lines. Inputs that the dialogue did not expect change nothing and show
// up in the typed list, which tests compare with their table.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "automation/body.h"
#include "core/text.h"
#include "fake_host.h"
#include "support/virtual_platform.h"

namespace tav::testing {

// A text with its control characters in caret notation (Chr(13) as ^M, Chr(3) as ^C),
// so that expected inputs read as the texts an operation posts.
inline std::string carets(std::u16string_view s) {
    std::u16string shown;
    for (char16_t c : s) {
        if (c < 0x20) {
            shown += u'^';
            shown += static_cast<char16_t>(u'@' + c);
        } else {
            shown += c;
        }
    }
    return u16_to_utf8(shown);
}

struct Step {
    // The input that this step answers, in caret notation ("_SETVAR LUPREC^M", "<Enter>"),
    // or "" for the user, who acts at the next prompt read.
    std::string input;
    std::u16string prompt;   // shown afterwards
    std::u16string lines;    // appended to the history (lines joined by CR LF), may be empty
    // What goes wrong afterwards: the main window refuses every later text, or the history
    // window gives no text.
    enum class Then { fine, refuse_texts, blank_history } then = Then::fine;
};

class ScriptedCad {
public:
    static constexpr char16_t kIdle2004[] = u"コマンド: ";

    ScriptedCad(FakeHost& host, VirtualClock& clock) : host_(host), clock_(clock) {
        host_.prompt = kIdle2004;
        show();
        host_.on_input = [this](const HostInput& in) { answer(in); };
        host_.on_prompt_read = [this] { tick(); };
    }

    void idle(std::u16string prompt) {
        host_.prompt = std::move(prompt);
        show();
    }
    void add_lines(const std::u16string& lines) {
        if (!lines.empty()) lines_.push_back(lines);
        show();
    }
    void then(const std::vector<Step>& steps) {
        for (const Step& s : steps) steps_.push_back(s);
    }
    size_t pending() const { return steps_.size(); }

    // What arrived, in caret notation, "<Enter>" for the Enter key.
    std::vector<std::string> typed() const {
        std::vector<std::string> out;
        for (const HostInput& in : host_.inputs)
            out.push_back(in.kind == HostInput::Kind::Enter ? std::string("<Enter>") : carets(in.text));
        return out;
    }

    // Makes the application vanish: every later connection check fails as Connect would.
    void close_after_inputs(size_t n) { close_after_ = n; }

private:
    void show() {
        std::u16string h;
        for (const auto& l : lines_) h += l + u"\r\n";
        // The history ends with the prompt without its trailing blank.
        std::u16string p = host_.prompt;
        while (!p.empty() && p.back() == u' ') p.pop_back();
        host_.history = blank_history_ ? std::u16string() : h + p;
    }
    void apply(const Step& s) {
        lines_.push_back(host_.prompt + (s.input.empty() || s.input == "<Enter>" ? u"" : trim_input(s.input)));
        if (!s.lines.empty()) lines_.push_back(s.lines);
        host_.prompt = s.prompt;
        host_.typing.clear();
        if (s.then == Step::Then::refuse_texts) host_.copy_data_answer = 0;
        if (s.then == Step::Then::blank_history) blank_history_ = true;
        show();
    }
    // The echo of an input on its prompt's line: without its Enter, a cancel as the marker.
    static std::u16string trim_input(const std::string& input) {
        std::u16string t = utf8_to_u16(input);
        while (t.size() >= 2 && t.compare(t.size() - 2, 2, u"^M") == 0) t.resize(t.size() - 2);
        const bool cancelled = t.find(u"^C") != std::u16string::npos;
        t = replace_text(t, u"^C", u"", Compare::Binary);
        return cancelled ? t + u"*キャンセル*" : t;
    }
    void answer(const HostInput& in) {
        const std::string got = in.kind == HostInput::Kind::Enter ? std::string("<Enter>") : carets(in.text);
        if (close_after_ && host_.inputs.size() >= close_after_) host_.connected = false;
        if (!steps_.empty() && !steps_.front().input.empty() && steps_.front().input == got) {
            const Step s = steps_.front();
            steps_.pop_front();
            apply(s);
        }
    }
    void tick() {
        // Time passes with every read, so that waits without sleeps end too.
        clock_.now += 1;
        if (++reads_ > 200000) host_.connected = false;  // a runaway loop ends as a lost host
        if (!steps_.empty() && steps_.front().input.empty()) {
            const Step s = steps_.front();
            steps_.pop_front();
            apply(s);
        }
    }

    FakeHost& host_;
    VirtualClock& clock_;
    std::deque<Step> steps_;
    std::vector<std::u16string> lines_;
    size_t close_after_ = 0;
    bool blank_history_ = false;
    int reads_ = 0;
};

inline std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The dialogue of reading a writable variable at the idle prompt (acGetVar).
inline std::vector<Step> reading(const std::string& name, const std::u16string& value) {
    return {{"_SETVAR " + name + "^M", utf8_to_u16(name) + u" の新しい値を入力 <" + value + u">: ", u""},
            {"^C", u"コマンド: ", u""}};
}

// What acGetVar types for it.
inline std::vector<std::string> read_typed(const std::string& name) { return {"_SETVAR " + name + "^M", "^C"}; }

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A Body connected to a scripted CAD application of the 2004 class, in virtual time.
class OperationTest : public ::testing::Test {
protected:
    OperationTest() { host.connect(body, 2004); }

    std::string error_line() {
        return std::to_string(body.get_ErrNumber()) + " " + u16_to_utf8(body.get_ErrSource()) + " [" +
               u16_to_utf8(body.get_ErrDetail()) + "]";
    }
    static std::string error_line(int32_t code, const std::u16string& trail, const std::u16string& detail = u"") {
        return std::to_string(kErrorBase + code) + " " + u16_to_utf8(trail) + " [" + u16_to_utf8(detail) + "]";
    }
    static RefArg omitted() {
        RefArg a;
        a.in = Value::missing();
        return a;
    }

    VirtualPlatform platform;
    FakeHost host;
    ScriptedCad cad{host, platform.clock};
    Body body;
};

}  // namespace tav::testing
