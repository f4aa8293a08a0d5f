// The diagnostic trace of a scripted session: what is written when it is on, nothing when off,
// and the same results for the script either way.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "command_fixture.h"
#include "platform/trace.h"

namespace tav::testing {
namespace {

std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The lines of a trace file without their tick counts.
std::vector<std::string> events(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t sp = line.find(' ');
        out.push_back(sp == std::string::npos ? line : line.substr(sp + 1));
    }
    return out;
}

class Trace : public CommandTest {
protected:
    Trace() {
        std::remove(path.c_str());
        // LINE asks for its first point; a point taken by Enter brings the idle prompt back.
        host.on_input = [this](const HostInput& in) {
            if (in.kind == HostInput::Kind::Text && in.text == u"_LINE ") host.prompt = u"始点を指定: ";
            if (in.kind == HostInput::Kind::Enter) host.prompt = u"コマンド: ";
        };
    }
    ~Trace() override {
        trace::close();
        std::remove(path.c_str());
    }

    // A short session: start LINE and wait for its prompt, end it with Enter, wait for idle.
    std::string session() {
        std::string seen;
        RefArg index;
        seen += body.acSendCommand(u"_LINE ", u"始点*", index, false) ? "1" : "0";
        seen += index.out == Value::int32(0) ? "i0" : "i?";
        seen += body.acPostEnter(true, 1000, true) ? "1" : "0";
        RefArg idle;
        seen += body.acWaitPrompt(u"", idle, true) ? "1" : "0";
        seen += idle.out == Value::int16(-1) ? "i-1" : "i?";
        seen += " err=" + std::to_string(body.get_ErrNumber());
        for (const auto& t : host.typed()) seen += " " + u8(t);
        return seen;
    }

    const std::string path = "trace_test_output.txt";
};

TEST_F(Trace, WritesPostsEnterPromptsAndWaitOutcomesAsUtf8Lines) {
    trace::open(u"trace_test_output.txt");
    session();
    const std::string text = read_all(path);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");  // UTF-8 with its byte-order mark
    const std::vector<std::string> lines = events(text.substr(3));
    const std::vector<std::string> expected = {
        "post \"_LINE \"",
        "wait \"始点*\" limit 60000",
        "prompt \"始点を指定: \"",
        "wait end matched 0",
        "enter",
        "prompt \"ｺﾏﾝﾄﾞ: \"",
        "enter wait changed",
        "wait \"\" or idle",
        "prompt \"ｺﾏﾝﾄﾞ: \"",
        "wait end idle",
    };
    ASSERT_EQ(lines.size(), expected.size()) << text;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]) << i;
    // Each wait's end says how long it took.
    EXPECT_NE(lines[3].find(" ms"), std::string::npos) << lines[3];
    // Every line starts with the tick count.
    EXPECT_TRUE(text[3] >= '0' && text[3] <= '9');
}

TEST_F(Trace, WritesNothingWhenOffAndChangesNothingTheScriptSees) {
    const std::string off = session();
    EXPECT_TRUE(read_all(path).empty());
    std::ifstream missing(path);
    EXPECT_FALSE(missing.good());

    // The same session with the trace on: the same results, the same host inputs.
    host.connect(body, 2004);
    host.inputs.clear();
    trace::open(u"trace_test_output.txt");
    EXPECT_EQ(session(), off);
    EXPECT_FALSE(read_all(path).empty());
}

TEST_F(Trace, AFileThatCannotBeWrittenIsSkipped) {
    trace::open(u"no-such-folder/x/trace.txt");
    const std::string on = session();
    EXPECT_EQ(on.substr(0, 7), "1i011i-");
    EXPECT_TRUE(trace::on());
    trace::close();
    EXPECT_FALSE(trace::on());
}

TEST(TraceText, QuotesControlCharactersAndWritesHexadecimalNumbers) {
    EXPECT_EQ(u16_to_utf8(trace::quoted(u"a\r\x03")), "\"a^M^C\"");
    EXPECT_EQ(u16_to_utf8(trace::hex(0x1A2B)), "0x1A2B");
    EXPECT_EQ(u16_to_utf8(trace::number(-12)), "-12");
}

}  // namespace
}  // namespace tav::testing
