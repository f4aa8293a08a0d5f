/*
 * Answers the window calls of the code under test from the fields of one FakeHost, so no real
 * windows are needed. The constructor registers the object in g_current, and the host_link and
 * window_link functions fetch it through current(), so it must exist before a call that needs its
 * state. A sent message first spends its answer delay in virtual time, then changes or reads the
 * host's fields; posted ones cost no time. Test hooks run inside these calls and can change what
 * the host shows next.
 */
#include "fake_host.h"

#include <stdexcept>

#include "command/host_link.h"
#include "host/window_link.h"
#include "platform/platform.h"

namespace tav::testing {
namespace {

FakeHost* g_current = nullptr;

// A stand-in for the ANSI code page: ASCII as one byte, everything else as two.
std::string fake_ansi(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The result is used only for its byte count, so one fixed pair does for every
            // non-ASCII unit: u"aあ" gives 3 bytes.
            out += static_cast<char>(0x82);
            out += static_cast<char>(0xA0);
        }
    }
    return out;
}

}  // namespace

FakeHost::FakeHost() {
    // Throwing before the assignment keeps the first host registered, as the destructor does not
    // run for an object whose constructor threw.
    if (g_current) throw std::logic_error("one FakeHost at a time");
    g_current = this;
}

FakeHost::~FakeHost() { g_current = nullptr; }

FakeHost& FakeHost::current() {
    if (!g_current) throw std::logic_error("no FakeHost installed");
    return *g_current;
}

// Sets the version and encoding on both sides, since a later search reports the text window from
// the host's copy. Tests call it again to switch the version class.
void FakeHost::connect(Body& body, int32_t acad_version, bool unicode) {
    HostWindows& w = body.state().windows;
    w.Main.Handle = kMain;
    w.Text.Handle = kText;
    w.Command.Handle = kCommand;
    w.History.Handle = kHistory;
    w.TextWindowIsUnicode = unicode;
    body.state().AcadVersion = acad_version;
    version = acad_version;
    this->unicode = unicode;
}

void FakeHost::take_enter() {
    // -1 marks that no Enter is waiting, so text_length stops counting down.
    pending_enter_reads = -1;
    typing.clear();
    taken.push_back(u"<Enter>");
}

std::vector<std::u16string> FakeHost::typed() const {
    std::vector<std::u16string> out;
    for (const HostInput& in : inputs) out.push_back(in.kind == HostInput::Kind::Enter ? u"<Enter>" : in.text);
    return out;
}

}  // namespace tav::testing

namespace tav::host_link {

using testing::FakeHost;
using testing::HostInput;

namespace {

// A sent message: takes the host's answer delay in virtual time, and fails as a time-out
// when that is longer than the limit.
void answer_within(uint32_t limit) {
    FakeHost& host = FakeHost::current();
    // Recorded before any return or throw, so limits also holds the messages that time out.
    host.limits.push_back(limit);
    if (host.answer_delay == 0) return;
    if (limit == kNoMessageLimit && host.answer_delay == FakeHost::kFrozen)
        throw std::logic_error("an unbounded message to a frozen host would never return");
    auto& clock = platform::clock();
    // A delay of 1500 with a limit of 500 sleeps 500 and throws; a delay equal to the limit is
    // still answered.
    if (host.answer_delay > limit) {
        clock.sleep(limit);
        throw OperationFailure{kErrTimeOut, {}};
    }
    clock.sleep(host.answer_delay);
}

}  // namespace

intptr_t send_command_text(uintptr_t main_window, const std::u16string& text, bool unicode, uint32_t limit) {
    FakeHost& host = FakeHost::current();
    // A time-out throws here, before the input is recorded, so a message that timed out does not
    // appear in inputs.
    answer_within(limit);
    if (main_window != FakeHost::kMain || host.copy_data_answer == 0) return 0;
    HostInput in{HostInput::Kind::Text, text, unicode, 0, 0, 0};
    in.count = (unicode ? unicode_command_buffer(text) : ansi_command_buffer(testing::fake_ansi(text))).count;
    in.at = platform::clock().tick_count();
    host.inputs.push_back(in);
    host.taken.push_back(text);
    host.typing += text;
    // After "_LINE 0,0 1" only "1" stays in typing, as each blank ends an input.
    const size_t end = host.typing.find_last_of(std::u16string(u" \r\x03"));
    if (end != std::u16string::npos) host.typing.erase(0, end + 1);
    if (host.on_input) host.on_input(in);
    return host.copy_data_answer;
}

void post_null(uintptr_t window) {
    if (window == FakeHost::kMain) ++FakeHost::current().null_posts;
}

bool post_enter_key(uintptr_t command_window) {
    FakeHost& host = FakeHost::current();
    if (command_window != FakeHost::kCommand || !host.enter_accepted) return false;
    HostInput in{HostInput::Kind::Enter, u"", false, 0, 0, 0};
    in.at = platform::clock().tick_count();
    in.lparam = enter_key_lparam(0x1C);
    host.inputs.push_back(in);
    // With 3 reads to wait, text_length takes the Enter on the third; otherwise it is taken now.
    if (host.enter_delay_reads > 0) host.pending_enter_reads = host.enter_delay_reads;
    else host.take_enter();
    if (host.on_input) host.on_input(in);
    return true;
}

namespace {

bool contents(uintptr_t window, std::u16string& text) {
    FakeHost& host = FakeHost::current();
    if (window == FakeHost::kCommand) {
        text = host.prompt + host.typing;
        return true;
    }
    if (window == FakeHost::kHistory) {
        text = host.history;
        return true;
    }
    return false;
}

}  // namespace

intptr_t text_length(uintptr_t window, uint32_t limit) {
    FakeHost& host = FakeHost::current();
    answer_within(limit);
    ++host.length_reads;
    if (window == FakeHost::kCommand) {
        ++host.prompt_reads;
        // The Enter is taken before the text is built, so the read that ends the countdown already
        // shows the emptied command line.
        if (host.pending_enter_reads > 0 && --host.pending_enter_reads == 0) host.take_enter();
        if (host.on_prompt_read) host.on_prompt_read();
    }
    std::u16string text;
    if (!contents(window, text)) return 0;
    // Silent reads come after the counters and the hook, so a read answered with 0 still counts
    // and still moves a pending Enter on.
    if (host.silent_length_reads > 0) {
        --host.silent_length_reads;
        return 0;
    }
    return static_cast<intptr_t>(text.size());
}

intptr_t get_text(uintptr_t window, intptr_t n, std::u16string& text, uint32_t limit) {
    FakeHost& host = FakeHost::current();
    answer_within(limit);
    ++host.text_reads;
    std::u16string source;
    if (!contents(window, source)) return 0;
    if (host.silent_text_reads > 0) {
        --host.silent_text_reads;
        return 0;
    }
    text = source.substr(0, static_cast<size_t>(n));
    return static_cast<intptr_t>(text.size());
}

}  // namespace tav::host_link

// The host layer's window calls, as the four windows of this host answer them.
namespace tav::window_link {

using testing::FakeHost;

uint32_t foreground_thread() { return FakeHost::current().foreground == 0 ? 0 : FakeHost::kThread; }

Search find_text_window(uint32_t thread, HostWindows& w) {
    FakeHost& host = FakeHost::current();
    // Thread 0 matches any thread. A disconnected host has no text window.
    if (!host.connected || (thread != 0 && thread != FakeHost::kThread)) return Search::Nothing;
    const std::u16string title = host.version == 2000 ? u"AutoCAD ﾃｷｽﾄ" : u"AutoCAD テキスト";
    w.Text = {FakeHost::kText, u"FakeText", title, FakeHost::kThread, FakeHost::kProcess};
    w.TextWindowIsUnicode = host.unicode;
    return Search::Found;
}

Search find_command_windows(HostWindows& w) {
    w.Command = {FakeHost::kCommand, u"", u"Headlands", FakeHost::kThread, FakeHost::kProcess};
    w.History = {FakeHost::kHistory, u"", u"MountTam", FakeHost::kThread, FakeHost::kProcess};
    return Search::Found;
}

Search find_main_window(HostWindows& w) {
    w.Main = {FakeHost::kMain, u"FakeMain", u"fake - [Drawing1.dwg]", FakeHost::kThread, FakeHost::kProcess};
    return Search::Found;
}

bool is_window(uintptr_t window) {
    FakeHost& host = FakeHost::current();
    if (window == FakeHost::kMain) ++host.connection_checks;
    // The four handles are consecutive, 11 to 14, so a range check covers them.
    return host.connected && window >= FakeHost::kMain && window <= FakeHost::kHistory;
}

bool is_iconic(uintptr_t) { return false; }
void open_icon(uintptr_t) {}
uintptr_t foreground_window() { return FakeHost::current().foreground; }
void set_foreground_window(uintptr_t window) { FakeHost::current().foreground = window; }
// Goes through is_window, so asking for the main window's thread also raises connection_checks.
uint32_t window_thread(uintptr_t window) { return is_window(window) ? FakeHost::kThread : 0; }
bool attach_input(uint32_t, uint32_t, bool) { return true; }
bool foreground_lock_timeout(uint32_t& ms) {
    ms = 200000;
    return true;
}
void set_foreground_lock_timeout(uint32_t) {}
void show_window_async(uintptr_t, int32_t) {}
// Offers one title and ignores what visit returns, as there is nothing further to visit.
void visit_top_level_titles(const std::function<bool(uintptr_t, const std::u16string&)>& visit) {
    if (FakeHost::current().connected) visit(FakeHost::kMain, u"fake - [Drawing1.dwg]");
}
uintptr_t find_window_titled(const std::u16string&) { return 0; }

}  // namespace tav::window_link
