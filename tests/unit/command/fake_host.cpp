#include "fake_host.h"

#include <stdexcept>

#include "command/host_link.h"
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
            out += static_cast<char>(0x82);
            out += static_cast<char>(0xA0);
        }
    }
    return out;
}

}  // namespace

FakeHost::FakeHost() {
    if (g_current) throw std::logic_error("one FakeHost at a time");
    g_current = this;
}

FakeHost::~FakeHost() { g_current = nullptr; }

FakeHost& FakeHost::current() {
    if (!g_current) throw std::logic_error("no FakeHost installed");
    return *g_current;
}

void FakeHost::connect(Body& body, int32_t acad_version, bool unicode) {
    HostWindows& w = body.state().windows;
    w.Main.Handle = kMain;
    w.Text.Handle = kText;
    w.Command.Handle = kCommand;
    w.History.Handle = kHistory;
    w.TextWindowIsUnicode = unicode;
    body.state().AcadVersion = acad_version;
}

void FakeHost::take_enter() {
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

intptr_t send_command_text(uintptr_t main_window, const std::u16string& text, bool unicode) {
    FakeHost& host = FakeHost::current();
    if (main_window != FakeHost::kMain || host.copy_data_answer == 0) return 0;
    HostInput in{HostInput::Kind::Text, text, unicode, 0, 0, 0};
    in.count = (unicode ? unicode_command_buffer(text) : ansi_command_buffer(testing::fake_ansi(text))).count;
    in.at = platform::clock().tick_count();
    host.inputs.push_back(in);
    host.taken.push_back(text);
    host.typing += text;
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

intptr_t text_length(uintptr_t window) {
    FakeHost& host = FakeHost::current();
    ++host.length_reads;
    if (window == FakeHost::kCommand) {
        ++host.prompt_reads;
        if (host.pending_enter_reads > 0 && --host.pending_enter_reads == 0) host.take_enter();
        if (host.on_prompt_read) host.on_prompt_read();
    }
    std::u16string text;
    if (!contents(window, text)) return 0;
    if (host.silent_length_reads > 0) {
        --host.silent_length_reads;
        return 0;
    }
    return static_cast<intptr_t>(text.size());
}

intptr_t get_text(uintptr_t window, intptr_t n, std::u16string& text) {
    FakeHost& host = FakeHost::current();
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

// The connection check, as a connected host answers it (Connect is Windows code).
namespace tav {

bool Body::CheckConnection(bool Activate) {
    testing::FakeHost& host = testing::FakeHost::current();
    ++host.connection_checks;
    if (host.connected) return true;
    ClearHostWindows();
    SetError(kErrNoHost);
    AddErrorSource(u"Connect");
    return false;
}

void Body::require_connection(bool activate) {
    if (!CheckConnection(activate)) throw InnerFailure{};
}

void Body::ClearHostWindows() {
    state().windows.Main = {};
    state().windows.Text = {};
    state().windows.Command = {};
    state().windows.History = {};
}

}  // namespace tav
