// A scripted CAD application behind the command-line protocol's window messages, for
// native tests: it stands in for host_link and for the host layer's window_link, so the
// real connection check and Connect run against it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/body.h"

namespace tav::testing {

struct HostInput {
    enum class Kind { Text, Enter } kind;
    std::u16string text;  // Text: the piece as delivered
    bool unicode = false;
    uint32_t count = 0;   // byte count of the data-copy record
    uint32_t at = 0;      // tick count when it arrived
    intptr_t lparam = 0;  // Enter: the key-down lParam
};

class FakeHost {
public:
    static constexpr uintptr_t kMain = 11, kText = 12, kCommand = 13, kHistory = 14;
    static constexpr uint32_t kThread = 21, kProcess = 22;

    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // Fills the object's host windows as a successful connection would; a later Connect
    // finds the same windows (a text window titled for the version class) while connected.
    void connect(Body& body, int32_t acad_version, bool unicode = false);
    int32_t version = 2004;
    bool unicode = false;
    // The foreground window (0: none); activation brings the main window there.
    uintptr_t foreground = 0;

    // The window contents: the command line shows the prompt and what is typed after it
    // (a blank, Chr(13) or Chr(3) ends an input; Enter takes it).
    std::u16string prompt = u"ｺﾏﾝﾄﾞ: ";
    std::u16string typing;
    std::u16string history;

    // Failures: the windows are gone, so the connection check's Connect fails (1002);
    // the next n length or text requests of a window answer 0; the main window refuses
    // text; Enter cannot be posted.
    bool connected = true;
    int silent_length_reads = 0;
    int silent_text_reads = 0;
    intptr_t copy_data_answer = 1;
    bool enter_accepted = true;

    // Virtual milliseconds the host takes to answer each sent message; kFrozen never
    // answers. A message whose limit is shorter fails as a time-out after its limit.
    static constexpr uint32_t kFrozen = 0xFFFFFFFFu;
    uint32_t answer_delay = 0;
    // The limit of every sent message, in order.
    std::vector<uint32_t> limits;

    // An Enter is taken only after this many further prompt reads (a posted key waits in
    // the host's queue while sent messages go first).
    int enter_delay_reads = 0;

    // What arrived, in order, and how the host answers it (e.g. a new prompt).
    std::vector<HostInput> inputs;
    // What the host took, in its order: texts at once, Enter keys as they are taken.
    std::vector<std::u16string> taken;
    std::function<void(const HostInput&)> on_input;
    // Runs before every prompt read; lets a test change the prompt over time.
    std::function<void()> on_prompt_read;

    int length_reads = 0;
    int text_reads = 0;
    int prompt_reads = 0;
    int null_posts = 0;
    int connection_checks = 0;  // tests of the main window's existence

    // Texts of the Text inputs, and "<Enter>" for each Enter, in order.
    std::vector<std::u16string> typed() const;

    static FakeHost& current();

    // Takes a posted Enter.
    void take_enter();
    int pending_enter_reads = -1;
};

}  // namespace tav::testing
