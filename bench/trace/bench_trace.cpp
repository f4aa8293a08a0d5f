// The cost of the diagnostic trace. Prints, natively:
//  - one trace point with the trace off (the flag test a member pays per event), against an
//    empty loop;
//  - one scripted session (post a command, wait for its prompt, Enter, wait for the idle
//    prompt: 10 trace events) against the scripted host in virtual time, with the trace off
//    and on, so the library's own cost is all there is to see.
//   bench_trace [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "automation/body.h"
#include "fake_host.h"
#include "platform/trace.h"
#include "support/virtual_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

volatile int g_sink = 0;

// Nanoseconds per iteration of a loop of n trace points (off), and of the same loop without them.
double trace_point_cost(long n) {
    tav::trace::close();
    double with = 1e9, without = 1e9;
    for (int round = 0; round < 5; ++round) {
        auto t = Clock::now();
        for (long i = 0; i < n; ++i) {
            g_sink = g_sink + 1;
            tav::trace::event("post", u"text");
        }
        with = std::min(with, seconds_since(t) * 1e9 / static_cast<double>(n));
        t = Clock::now();
        for (long i = 0; i < n; ++i) g_sink = g_sink + 1;
        without = std::min(without, seconds_since(t) * 1e9 / static_cast<double>(n));
    }
    std::printf("  %-58s %10.2f ns\n", "loop step with one trace point, trace off", with);
    std::printf("  %-58s %10.2f ns\n", "loop step without it", without);
    std::printf("  %-58s %10.2f ns\n", "difference per trace point", with - without);
    return std::max(0.0, with - without);
}

// Microseconds per scripted session, best of five rounds of `runs`.
double session_cost(int runs, bool on, const std::string& file) {
    using namespace tav;
    using namespace tav::testing;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        VirtualPlatform platform;
        FakeHost host;
        Body body;
        host.connect(body, 2004);
        host.on_input = [&host](const HostInput& in) {
            if (in.kind == HostInput::Kind::Text && in.text == u"_LINE ") host.prompt = u"始点を指定: ";
            if (in.kind == HostInput::Kind::Enter) host.prompt = u"コマンド: ";
        };
        std::remove(file.c_str());
        if (on) trace::open(std::u16string(file.begin(), file.end()));
        else trace::close();
        auto t = Clock::now();
        for (int i = 0; i < runs; ++i) {
            RefArg index, idle;
            if (!body.acSendCommand(u"_LINE ", u"始点*", index, false) || !body.acPostEnter(true, 1000, true) ||
                !body.acWaitPrompt(u"", idle, true)) {
                std::printf("  session failed: %d\n", body.get_ErrNumber());
                std::exit(1);
            }
            host.inputs.clear();
            host.taken.clear();
            platform.clock.sleeps.clear();
        }
        best = std::min(best, seconds_since(t) * 1e6 / runs);
        trace::close();
    }
    std::remove(file.c_str());
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20000;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    const std::string file = std::string(TAV_BENCH_DATA) + "/bench_trace.txt";
    std::string mk = "mkdir -p '" + std::string(TAV_BENCH_DATA) + "'";
    if (std::system(mk.c_str()) != 0) return 1;

    std::printf("The diagnostic trace, native build (best of 5 rounds)\n");
    const double point_ns = trace_point_cost(200000000L);
    const double off = session_cost(runs, false, file), on = session_cost(runs / 10, true, file);
    std::printf("  %-58s %10.2f us\n", "session of 10 trace events, trace off", off);
    std::printf("  %-58s %10.2f us\n", "the same session, trace on (a file line per event)", on);
    std::printf("  %-58s %10.4f %%\n", "trace off: 10 trace points against the session", 10 * point_ns / (off * 1e3) * 100);
    std::printf("  %-58s %10.6f %%\n", "trace off: 10 trace points against one 50 ms poll interval", 10 * point_ns / 50e6 * 100);
    return 0;
}
