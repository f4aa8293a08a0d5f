// A Body connected to a scripted host that answers each input with the next line of a
// dialogue, and files kept in memory.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "command_fixture.h"

namespace tav::testing {

// Files of the fake file system: path to content, and the paths whose writes fail.
struct MemoryFileSystem {
    std::map<std::u16string, std::u16string> files;
    std::map<std::u16string, uint64_t> times;
    std::vector<std::u16string> read_only;
    uint64_t clock = 1;
    void write(const std::u16string& path, const std::u16string& text) {
        files[path] = text;
        times[path] = ++clock;
    }
    static MemoryFileSystem& current();
};

inline constexpr char16_t kTemp[] = u"C:\\Temp\\";

// One step of a dialogue: the input the library must type (caret notation, "<Enter>" for
// the Enter key), what the host shows afterwards (empty: the prompt stays), what it adds to
// the history, and an effect on the files.
struct Line {
    std::u16string input;
    std::u16string prompt;
    std::u16string history = u"";
    std::function<void()> effect = {};
};

inline constexpr char16_t kIdle[] = u"コマンド: ";

// Control characters in caret notation, so that a table reads as the texts are written.
inline std::string carets(std::u16string_view s) {
    std::u16string shown;
    for (char16_t c : s) {
        if (c >= 1 && c <= 26) {
            shown += u'^';
            shown += static_cast<char16_t>(u'@' + c);
        } else {
            shown += c;
        }
    }
    return u16_to_utf8(shown);
}

class OperationsTest : public CommandTest {
protected:
    OperationsTest() {
        host.prompt = kIdle;
        host.on_input = [this](const HostInput& in) {
            const std::u16string got = in.kind == HostInput::Kind::Enter ? u"<Enter>" : in.text;
            typed.push_back(carets(got));
            if (next >= dialogue.size()) return;
            const Line& line = dialogue[next++];
            if (!line.prompt.empty()) host.prompt = line.prompt;
            host.history += line.history;
            if (line.effect) line.effect();
        };
        // A wait that the dialogue never ends fails instead of running for ever.
        host.on_prompt_read = [this] {
            if (++reads > 20000) throw std::runtime_error("the dialogue ended without the idle prompt");
        };
    }

    void say(std::vector<Line> lines) {
        dialogue = std::move(lines);
        next = 0;
        typed.clear();
    }
    // What the dialogue expected the library to type, in caret notation.
    std::vector<std::string> expected() const {
        std::vector<std::string> out;
        for (const Line& l : dialogue) out.push_back(u16_to_utf8(l.input));
        return out;
    }

    std::vector<Line> dialogue;
    size_t next = 0;
    int reads = 0;
    std::vector<std::string> typed;
    MemoryFileSystem& files = MemoryFileSystem::current();
};

}  // namespace tav::testing
