// Median costs of the command-line reads against cadsim: one prompt poll (read the prompt and
// match it against a list of patterns, as a prompt wait does every 50 ms), acGetPrompt, and
// acGetHistory on a history of 2000 lines.
//   bench_prompt [--version-class 2000|2004|2007] [--runs N] [--lines N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "automation/body.h"
#include "command/command_text.h"
#include "core/pattern.h"
#include "core/text.h"
#include "platform/ansi.h"
#include "support/cadsim_client.h"

namespace {

// Takes the times by value, so sorting leaves the caller's samples in run order. An even count
// gives the upper of the two middle values: of 100 samples it is v[50], the 51st smallest. The
// vector must hold at least one time.
double median_us(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Microseconds of each of `runs` calls of f.
template <class F>
std::vector<double> time_runs(int runs, F f) {
    LARGE_INTEGER frequency, a, b;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        QueryPerformanceCounter(&a);
        f();
        QueryPerformanceCounter(&b);
        // Ticks become microseconds through the counter's frequency: at 10 000 000 ticks a second,
        // 25 ticks are 2.5 us. The push_back comes after the second reading, so storing a sample
        // is not in any figure.
        times.push_back(1e6 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(frequency.QuadPart));
    }
    return times;
}

// The kind of list the drafting operations wait with.
const char16_t kPromptList[] =
    u"ｵﾌﾟｼｮﾝを入力*|現在層にする*|* <*>: |次の点を指定*|ｵﾌﾞｼﾞｪｸﾄを選択: |終点を指定*|*[[]ﾊｲ(Y)/ｲｲｴ(N)]*|点を指定: ";

}  // namespace

// Times each whole call first and then its shares by themselves (window tests, messages, text
// work), so that the printed figures can be set against each other. The order matters: the prompt
// runs need the LINE command waiting, the history runs need it ended.
int wmain(int argc, wchar_t** argv) {
    std::string version_class = "2004";
    int runs = 1001, lines = 2000;
    // The bound i + 1 < argc means a flag in last place, with no value after it, is ignored.
    // Unknown arguments are passed over, and _wtoi turns a value that is no number into 0.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!wcscmp(argv[i], L"--version-class")) version_class = cadsim_client::detail::narrow(argv[i + 1]);
        if (!wcscmp(argv[i], L"--runs")) runs = _wtoi(argv[i + 1]);
        if (!wcscmp(argv[i], L"--lines")) lines = _wtoi(argv[i + 1]);
    }

    cadsim_client::Cadsim cad;
    cadsim_client::Options options;
    options.version_class = version_class;
    options.hidden = true;
    // cadsim keeps 2000 history lines unless told otherwise.
    options.args = {L"--history-lines", std::to_wstring(lines + 100)};
    if (!cad.start(options)) {
        std::fprintf(stderr, "bench_prompt: cadsim did not start\n");
        return 1;
    }
    // Declared after cad, so it is destroyed first, while the cad object still exists.
    tav::Body body;
    if (!body.Connect(false)) {
        std::fprintf(stderr, "bench_prompt: Connect failed\n");
        return 1;
    }

    // A history of the requested length: inquiries typed through cadsim's control channel.
    auto history_lines = [&] {
        // Line breaks separate the lines, so "a\nb" counts as 2 and an empty history as 1.
        const std::string h = cad.history();
        return static_cast<int>(std::count(h.begin(), h.end(), '\n')) + 1;
    };
    // The history is counted again before each inquiry, so the loop needs no figure for how many
    // lines one inquiry adds. The bound on i ends it after at most `lines` inquiries even if the
    // history stops growing.
    for (int i = 0; history_lines() < lines && i < lines; ++i) cad.setup("type _ID " + std::to_string(i) + ",2 ");
    tav::RefArg probe, cancelled;
    body.acGetHistory(probe, u"", cancelled, false);
    const size_t history_chars = probe.out.is_text() ? probe.out.raw_text().size() : 0;

    // Polls stand at a prompt that none of the patterns matches, as during a long wait.
    body.acPostCommand(u"_LINE ");
    bool ok = true;
    const tav::PromptList patterns(kPromptList);
    int32_t matched = 0;
    const std::vector<double> poll = time_runs(runs, [&] {
        tav::RefArg prompt;
        // The call stands before && ok so that it still runs after an earlier failure; the other
        // way round, short-circuiting would skip it and the remaining samples would time nothing.
        ok = body.acGetPrompt(prompt, false) && ok;
        if (patterns.match(prompt.out.raw_text()) >= 0) ++matched;
    });
    tav::RefArg shown;
    body.acGetPrompt(shown, false);
    // A copy of the text taken once, so that the next runs time the matching without any window
    // message.
    const std::u16string prompt_text = shown.out.raw_text();
    const std::vector<double> match_only = time_runs(runs, [&] {
        if (patterns.match(prompt_text) >= 0) ++matched;
    });
    // The system's share: the connection check's window tests and the two messages alone.
    const tav::HostWindows& w = body.state().windows;
    HWND command = reinterpret_cast<HWND>(w.Command.Handle);
    const std::vector<double> alive = time_runs(runs, [&] { ok = body.HostWindowsAlive() && ok; });
    const std::vector<double> messages = time_runs(runs, [&] {
        char buffer[256];
        const LRESULT n = SendMessageA(command, WM_GETTEXTLENGTH, 0, 0);
        // WM_GETTEXTLENGTH leaves out the terminating null, so n + 1 is passed as the buffer size.
        // With n at most 250 that is 251 bytes, within the 256 of the buffer; an empty or longer
        // prompt counts as a failure.
        if (n <= 0 || n > 250 || SendMessageA(command, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(buffer)) == 0)
            ok = false;
    });
    // Fixed prompt bytes, converted before the timing starts, let the conversion, normalising and
    // matching run without the window.
    const std::string prompt_bytes = tav::to_ansi(u"1 点目を指定: ");
    const int32_t version = body.state().AcadVersion;
    const std::vector<double> own_poll = time_runs(runs, [&] {
        if (patterns.match(tav::normalise_prompt(tav::from_ansi(prompt_bytes), version, false)) >= 0) ++matched;
    });
    const std::vector<double> get_prompt = time_runs(runs, [&] {
        tav::RefArg prompt;
        ok = body.acGetPrompt(prompt, true) && ok;
    });
    // Ends the LINE command posted for the prompt runs and waits until cadsim is idle, so that the
    // history is not still growing while it is timed.
    body.PostCommandText(u"^C");
    cad.wait_idle();

    // A tenth of the runs, but at least 11: 1001 runs give 100, and 50 runs give 11.
    const int history_runs = std::max(11, runs / 10);
    const std::vector<double> history_plain = time_runs(history_runs, [&] {
        tav::RefArg h, c;
        ok = body.acGetHistory(h, u"", c, false) && ok;
    });
    const std::vector<double> history_cut = time_runs(history_runs, [&] {
        tav::RefArg h, c;
        ok = body.acGetHistory(h, u"_ID|X =|Y =|Z =", c, false) && ok;
    });
    const std::vector<double> history_real = time_runs(history_runs, [&] {
        tav::RefArg h, c;
        ok = body.acGetHistory(h, u"_ID", c, true) && ok;
    });
    HWND history = reinterpret_cast<HWND>(w.History.Handle);
    std::string bytes;
    // Each run fills bytes anew, and the text of the last one is the input of own_history below.
    const std::vector<double> history_messages = time_runs(history_runs, [&] {
        const LRESULT n = SendMessageA(history, WM_GETTEXTLENGTH, 0, 0);
        bytes.assign(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
        if (n <= 0 || SendMessageA(history, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(&bytes[0])) == 0) ok = false;
    });
    // Cuts at the first null, which drops the terminator and any unused tail when fewer bytes came
    // than the length message announced. Without this the nulls would go through the conversion
    // too.
    bytes.resize(std::strlen(bytes.c_str()));
    int marks = 0;
    const std::vector<double> own_history = time_runs(history_runs, [&] {
        const std::u16string h = tav::normalise_history(tav::from_ansi(bytes), version, false);
        const tav::DelimiterSplit split = tav::split_by_delimiter_list(h, u"_ID|X =|Y =|Z =");
        if (!split.ok()) ok = false;
        // split.start counts from 1, so a start of 1 searches the whole text.
        if (tav::find_text(std::u16string_view(h).substr(split.start - 1), tav::kCancelMarker, 1) != 0) ++marks;
    });

    // The interval of 50 ms is 50 000 us, so a median poll of 250 us prints as 0.50 %.
    const double poll_us = median_us(poll);
    std::printf("bench_prompt: version class %s, %d runs (history: %d lines, %zu characters, %d runs)\n",
                version_class.c_str(), runs, history_lines(), history_chars, history_runs);
    std::printf("  prompt poll (acGetPrompt + %zu patterns):  median %8.1f us = %.2f %% of the 50 ms interval\n",
                patterns.size(), poll_us, poll_us / 50000.0 * 100.0);
    std::printf("    library's own work on the text:        median %8.1f us (conversion, half-width form, match)\n",
                median_us(own_poll));
    std::printf("      of which matching the patterns:      median %8.1f us\n", median_us(match_only));
    std::printf("    system: the four window tests:         median %8.1f us (the connection check)\n",
                median_us(alive));
    std::printf("    system: the two window messages:       median %8.1f us\n", median_us(messages));
    std::printf("  acGetPrompt (ByReal):                      median %8.1f us\n", median_us(get_prompt));
    std::printf("  acGetHistory, whole text:                  median %8.1f us\n", median_us(history_plain));
    std::printf("  acGetHistory, \"_ID|X =|Y =|Z =\":           median %8.1f us\n", median_us(history_cut));
    std::printf("  acGetHistory, \"_ID\", ByReal:               median %8.1f us\n", median_us(history_real));
    std::printf("    library's own work on the text:        median %8.1f us (conversion, half-width form, cut, marker)\n",
                median_us(own_history));
    std::printf("    system: the two window messages:       median %8.1f us\n", median_us(history_messages));
    // matched adds up the hits of the poll, match-only and own-work runs. A hit prints this note
    // but leaves the exit code at 0; only a failed call makes it 1.
    if (!ok || matched != 0) std::printf("  (some calls failed, or a pattern matched %d times)\n", matched);
    return ok ? 0 : 1;
}
