// Lines of a byte stream: line ends, long lines, and the normalising copy.
#include "dxf/line_reader.h"

#include <gtest/gtest.h>

#include <optional>

#include "dxf_test_support.h"

namespace tav::dxf::test {
namespace {

// Checks LineReader and LineWriter against tables of cases and a plain reference splitter. Inputs
// sit in MemoryFiles, and most reader tests repeat under several buffer and read sizes, so that
// line ends and long lines fall across refills. Reader tests mix single line reads with bulk
// copies and compare the output; writer tests compare the files written, with and without a
// background thread. A writer must be flushed or finished before its full output is compared, and
// it must end before the files it refers to.
struct LinesCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

// The letters cycle, so a chunk lost or doubled at a buffer boundary shows up in the comparison,
// unless its length is a multiple of 26.
std::string long_text(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
    return s;
}

// Inputs holding NUL are built with an explicit length, because a plain literal would end at the
// first NUL. The same table serves the reading test and the copying test.
const std::vector<LinesCase>& lines_cases() {
    static const std::vector<LinesCase> cases = {
        {"empty file", "", {}},
        {"last line without end", "A", {"A"}},
        {"crlf", "A\r\nB\r\n", {"A", "B"}},
        {"crlf then last line open", "A\r\nB", {"A", "B"}},
        {"lone cr", "A\rB\r", {"A", "B"}},
        {"lone lf stays in the line", "A\nB\r\n", {"A\nB"}},
        {"lf only file is one line", "0\nSECTION\n", {"0\nSECTION\n"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"cr, crlf, cr", "\r\r\n\r", {"", "", ""}},
        {"lf after crlf starts the next line", "A\r\n\nB", {"A", "\nB"}},
        {"lf before cr", "A\n\rB", {"A\n", "B"}},
        {"nul bytes", std::string("A\0B\r\n\0", 6), {std::string("A\0B", 3), std::string("\0", 1)}},
        {"blanks kept", "  0 \r\n", {"  0 "}},
        {"line longer than the buffer", long_text(100) + "\r\nB", {long_text(100), "B"}},
        {"long last line", "A\r" + long_text(70), {"A", long_text(70)}},
    };
    return cases;
}

// buffer is the size given to the reader; piece is the most bytes that one read of the file
// returns.
struct Geometry {
    size_t buffer;
    size_t piece;
};
// With a piece of 1, a CR and its LF always arrive in separate reads. Buffers of 16 and 17 are
// shorter than the long lines, which forces a line to be put together over refills. The last entry
// lets these small inputs arrive in one read.
const Geometry kGeometries[] = {{16, 1}, {16, 5}, {17, 16}, {64, 3}, {LineReader::kDefaultBuffer, 1 << 16}};

// Replaces the file "f" on each call, so one MemoryFiles can serve many cases. The piece size must
// be set before the first read, as the file consults it each time.
std::vector<std::string> read_all(MemoryFiles& fs, const std::string& input, Geometry g) {
    fs.files[u"f"] = input;
    fs.read_piece = g.piece;
    auto in = fs.open_read(u"f");
    LineReader r(*in, g.buffer);
    std::vector<std::string> lines;
    while (!r.at_end()) lines.emplace_back(r.read(LineReader::Need::Full));
    return lines;
}

// The input read in the geometry's pieces and buffer, and a writer with a 64-byte buffer to "o".
struct CopyRig {
    CopyRig(const std::string& input, Geometry g) {
        fs.files[u"f"] = input;
        fs.read_piece = g.piece;
        in = fs.open_read(u"f");
        out = fs.create(u"o");
        // The reader and writer take references to the open files, so they can be built only after
        // both files exist; hence the optionals.
        reader.emplace(*in, g.buffer);
        writer.emplace(*out, nullptr, 64);
    }
    // What the writer wrote, once flushed.
    const std::string& output() {
        // Without the flush, up to a buffer of text could still be missing from the file.
        writer->flush();
        return fs.files[u"o"];
    }
    // Members are destroyed in reverse order: writer and reader go first, then the files, and fs
    // last. The file destructors count down in fs, so fs has to outlive them.
    MemoryFiles fs;
    std::unique_ptr<InputFile> in;
    std::unique_ptr<OutputFile> out;
    std::optional<LineReader> reader;
    std::optional<LineWriter> writer;
};

TEST(LineReader, SplitsAtCrLfAndLoneCrInEveryBufferGeometry) {
    MemoryFiles fs;
    for (const LinesCase& c : lines_cases()) {
        for (Geometry g : kGeometries) {
            EXPECT_EQ(read_all(fs, c.input, g), c.lines) << c.name << " buffer " << g.buffer << " piece " << g.piece;
        }
    }
}

TEST(LineReader, CopyWritesEveryLineWithCrLf) {
    for (const LinesCase& c : lines_cases()) {
        std::string expected;
        // A last line without an end gains one in the copy, and a lone CR becomes CR LF: "A\rB" is
        // expected as "A\r\nB\r\n". An empty input gives empty output.
        for (const std::string& l : c.lines) expected += l + "\r\n";
        for (Geometry g : kGeometries) {
            MemoryFiles fs;
            fs.files[u"f"] = c.input;
            fs.read_piece = g.piece;
            auto in = fs.open_read(u"f");
            auto out = fs.create(u"o");
            {
                LineReader r(*in, g.buffer);
                LineWriter w(*out, nullptr, 64);
                r.copy_rest(w);
                w.flush();
            }
            EXPECT_EQ(fs.files[u"o"], expected) << c.name << " buffer " << g.buffer << " piece " << g.piece;
        }
    }
}

TEST(LineReader, CopyOfSomeLinesThenReading) {
    for (Geometry g : kGeometries) {
        MemoryFiles fs;
        // Mixes both kinds of line end, a line longer than the two smallest buffers, and an open
        // last line.
        fs.files[u"f"] = "a\rb\r\nc\r" + long_text(40) + "\r\ne";
        fs.read_piece = g.piece;
        auto in = fs.open_read(u"f");
        auto out = fs.create(u"o");
        LineReader r(*in, g.buffer);
        LineWriter w(*out, nullptr, 64);
        // Bulk copies and single reads share one position: lines a and b are copied, c is read,
        // the long line is copied, and e is read.
        r.copy_lines(2, w);
        EXPECT_EQ(r.read(LineReader::Need::Full), "c");
        r.copy_lines(1, w);
        EXPECT_EQ(r.read(LineReader::Need::Full), "e");
        EXPECT_TRUE(r.at_end());
        w.flush();
        EXPECT_EQ(fs.files[u"o"], "a\r\nb\r\n" + long_text(40) + "\r\n") << g.buffer << " " << g.piece;
    }
}

TEST(LineReader, ReadingPastTheEndFailsWithError62) {
    MemoryFiles fs;
    fs.files[u"f"] = "A\r\n";
    auto in = fs.open_read(u"f");
    auto out = fs.create(u"o");
    LineReader r(*in);
    LineWriter w(*out);
    // Skip consumes the line "A" but returns no text, which leaves the reader at the end for the
    // two failing calls.
    EXPECT_EQ(r.read(LineReader::Need::Skip), "");
    try {
        r.read(LineReader::Need::Full);
        // FAIL leaves the test at once, so a call that returns normally cannot pass unnoticed.
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 62);
    }
    try {
        r.copy_lines(1, w);
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 62);
    }
}

TEST(LineReader, CodeLinesAreTrimmedAndBoundedInMemory) {
    struct Case {
        std::string line;
        std::string code;
        bool overlong;
    };
    // Fifty blanks on a side exceed the 16 and 17 byte buffers, so trimming has to work across
    // refills.
    const std::string blanks(50, ' ');
    const Case cases[] = {
        {"  10 ", "10", false},
        {"0", "0", false},
        {"   ", "", false},
        {"\t0", "\t0", false},
        {blanks + "0" + blanks, "0", false},
        {blanks + "1 2" + blanks, "1 2", false},
        {"12345678", "12345678", false},
        {"123456789", "12345678", true},
        {blanks + "1234  5678" + blanks, "1234  56", true},
    };
    for (const Case& c : cases) {
        for (Geometry g : kGeometries) {
            MemoryFiles fs;
            fs.files[u"f"] = c.line + "\r\nnext\r\n";
            fs.read_piece = g.piece;
            auto in = fs.open_read(u"f");
            // The last argument bounds the code text at 8 bytes. Outer blanks do not count towards
            // it, but inner ones do: "1234  5678" has 10 bytes, so "1234  56" is kept and overlong
            // is set. A tab is not trimmed.
            LineReader r(*in, g.buffer, 8);
            EXPECT_EQ(r.read(LineReader::Need::Code), c.code) << "[" << c.line << "] " << g.buffer;
            EXPECT_EQ(r.overlong(), c.overlong) << "[" << c.line << "] " << g.buffer;
            // Shows that the cut-off rest of an overlong line was consumed and does not turn up as
            // the next line.
            EXPECT_EQ(r.read(LineReader::Need::Full), "next");
        }
    }
}

// The rule, written plainly: a line ends at CR LF or a lone CR.
std::vector<std::string> reference_lines(const std::string& s) {
    std::vector<std::string> lines;
    std::string cur;
    // True while a line has bytes but no end yet. It keeps "A\r" from yielding an extra empty
    // line, while "A\rB" still yields "B".
    bool open = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            lines.push_back(cur);
            cur.clear();
            open = false;
            // Only an LF directly behind a CR belongs to the line end; any other LF is ordinary
            // text.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            cur += s[i];
            open = true;
        }
    }
    if (open) lines.push_back(cur);
    return lines;
}

TEST(LineReader, AgreesWithThePlainRuleOnRandomText) {
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps at 32 bits, so the sequence is the same in every run. Its low bits
    // repeat after a few draws, which is why further choices from one draw use shifted, higher
    // bits.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const char alphabet[] = {'\r', '\n', 'a', ' ', '0', '\0'};
    for (int round = 0; round < 200; ++round) {
        std::string input;
        const size_t size = next() % 3000;
        // Mostly CR LF ended short lines, with every other byte mixed in.
        while (input.size() < size) {
            const uint32_t r = next();
            if (r % 4 == 0) input += alphabet[(r >> 8) % 6];
            else input += std::string((r >> 8) % 40, 'x') + "\r\n";
        }
        const std::vector<std::string> expected = reference_lines(input);
        std::string copied;
        for (const std::string& l : expected) copied += l + "\r\n";
        for (Geometry g : kGeometries) {
            MemoryFiles fs;
            ASSERT_EQ(read_all(fs, input, g), expected) << "round " << round << " buffer " << g.buffer;
            CopyRig rig(input, g);
            LineReader& r = *rig.reader;
            LineWriter& w = *rig.writer;
            // Copy in steps of a few lines, reading one line between them.
            std::string by_steps;
            size_t line = 0;
            while (line < expected.size()) {
                const size_t step = next() % 50;
                // Asking for more lines than remain would raise error 62, so the step is capped at
                // what is left.
                const size_t n = std::min(step, expected.size() - line);
                r.copy_lines(static_cast<int64_t>(n), w);
                line += n;
                if (line < expected.size()) {
                    w.line(r.read(LineReader::Need::Full));
                    ++line;
                }
            }
            EXPECT_TRUE(r.at_end());
            ASSERT_EQ(rig.output(), copied) << "round " << round << " buffer " << g.buffer;
        }
    }
}

// Pairs are copied (or passed over) up to a limit or a code line "0" between blanks, and what
// comes after is read line by line: every byte of the input is where the plain rule puts it.
TEST(LineReader, PairCopyStopsAtTheLimitOrAZeroCode) {
    uint32_t seed = 777;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // The first three count as a zero code once blanks are trimmed; the other five must not stop
    // the copy, "00" and "0x" included.
    const char* const codes[] = {"  0", "0", " 0 ", "00", " 10", "8", "0x", " "};
    // "0" and "  0" must not stop the copy while they stand in value position. The LF in "a\nb" is
    // text, so that value is still one line.
    const char* const values[] = {"0", "LINE", "", "1.5", "a\nb", "  0"};
    const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\r"};
    auto is_zero = [](const std::string& l) { return trim_blanks(l) == "0"; };
    for (int round = 0; round < 400; ++round) {
        std::string input;
        const size_t pairs = next() % 60;
        // Every other round has no lone CR, so that whole blocks of pairs are passed at once.
        const uint32_t kinds_of_end = round % 2 ? 4 : 3;
        for (size_t i = 0; i < pairs; ++i) {
            const uint32_t r = next();
            input += codes[r % 8];
            input += ends[(r >> 4) % kinds_of_end];
            // Some values have 20 to 79 letters, longer than the small buffers and at times longer
            // than the 64-byte one.
            input += (r >> 8) % 9 == 0 ? long_text(20 + (r >> 12) % 60) : values[(r >> 8) % 6];
            input += ends[(r >> 16) % kinds_of_end];
        }
        // This leaves a code line without a value, which can never be passed as a pair and has to
        // come out through a line read.
        if (next() % 2) input += "A";  // a last line without a line end
        const std::vector<std::string> lines = reference_lines(input);
        for (Geometry g : kGeometries) {
            CopyRig rig(input, g);
            LineReader& r = *rig.reader;
            LineWriter& w = *rig.writer;
            std::string expected;
            size_t line = 0;
            while (line < lines.size()) {
                // The limit can be 0, where no pair may be taken, or so large that only a zero
                // code or the end of the input stops the copy.
                const int64_t limit = next() % 4 == 0 ? INT64_MAX : next() % (next() % 2 ? 6 : 40);
                const bool write = next() % 4 != 0;
                // What the rule allows: whole pairs before the first "0" code line, up to the limit.
                int64_t allowed = 0;
                // For the lines " 10", "1.5", "0", "LINE" with limit 5, the first pair counts and
                // the "0" at index 2 stops the loop, so allowed is 1.
                while (allowed < limit && line + 2 * allowed + 1 < lines.size() &&
                       !is_zero(lines[line + 2 * allowed]))
                    ++allowed;
                const int64_t n = r.copy_pairs(limit, write ? &w : nullptr);
                // Taking fewer pairs than allowed is no error here, since the remaining lines are
                // picked up by later calls; taking more would run past the limit or a zero code.
                ASSERT_LE(n, allowed) << "round " << round << " buffer " << g.buffer << " line " << line;
                // Once the whole input is in the buffer only a pair at its very end is left to line reads.
                if (g.buffer == LineReader::kDefaultBuffer && line > 0) {
                    ASSERT_GE(n, allowed - (line + 2 * allowed + 1 == lines.size() - 1 ? 1 : 0)) << "round " << round;
                }
                // Pairs passed over with a null writer advance the position but add nothing to the
                // expected output.
                for (size_t k = line; k < line + 2 * static_cast<size_t>(n) && write; ++k) expected += lines[k] + "\r\n";
                line += 2 * static_cast<size_t>(n);
                if (line < lines.size()) {
                    // Reading one line per turn guarantees progress even when no pair was taken.
                    // It also shifts the pairing: after a "0" code is read, its value stands in
                    // code position for the next call, and the count of allowed pairs starts from
                    // there as well.
                    ASSERT_EQ(r.read(LineReader::Need::Full), lines[line]) << "round " << round << " buffer " << g.buffer;
                    w.line(lines[line]);
                    expected += lines[line] + "\r\n";
                    ++line;
                }
            }
            EXPECT_TRUE(r.at_end());
            ASSERT_EQ(rig.output(), expected) << "round " << round << " buffer " << g.buffer << " piece " << g.piece;
        }
    }
}

TEST(LineWriter, WritesToBothFilesThroughOneBuffer) {
    MemoryFiles fs;
    auto a = fs.create(u"a");
    auto b = fs.create(u"b");
    LineWriter w(*a, b.get(), 64);
    w.line("x");
    // Longer than the 64-byte buffer, so it cannot be held there whole; the empty line after it
    // must still write its CR LF.
    w.line(long_text(100));
    w.line("");
    w.flush();
    const std::string expected = "x\r\n" + long_text(100) + "\r\n\r\n";
    EXPECT_EQ(fs.files[u"a"], expected);
    EXPECT_EQ(fs.files[u"b"], expected);
}

// Lines of every length around the buffer's, a few longer than it.
std::vector<std::string> writer_lines(uint32_t seed, size_t count) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // About one line in 17 has 100 to 299 letters; the others have 0 to 69, on both sides of
        // the 64-byte buffer.
        lines.push_back(long_text((seed >> 8) % 17 == 0 ? 100 + (seed >> 20) % 200 : (seed >> 8) % 70));
    }
    return lines;
}

TEST(LineWriter, BackgroundFormWritesTheSameToBothFilesAndSyncsTheSecond) {
    const struct {
        uint64_t sync_every;
        // An interval of 0 means no syncs, and 1 << 30 is far more than the 2000 lines can reach,
        // so only the interval of 1000 bytes expects any.
        bool syncs;
    } cases[] = {{0, false}, {1000, true}, {1 << 30, false}};
    for (const auto& c : cases) {
        MemoryFiles fs;
        auto a = fs.create(u"a");
        auto b = fs.create(u"b");
        std::string expected;
        {
            LineWriter w(*a, b.get(), 64, LineWriter::Background{c.sync_every});
            for (const std::string& l : writer_lines(99, 2000)) {
                w.line(l);
                expected += l + "\r\n";
            }
            // The thread may still be writing until finish returns, so the files are compared only
            // after it.
            w.finish();
            EXPECT_EQ(fs.files[u"a"], expected) << c.sync_every;
            EXPECT_EQ(fs.files[u"b"], expected) << c.sync_every;
        }
        EXPECT_EQ(fs.syncs > 0, c.syncs) << c.sync_every;
        if (c.syncs) {
            // Syncs may come no more often than once per interval: 90500 bytes at 1000 allow at
            // most 90.
            EXPECT_LE(fs.syncs, static_cast<int>(expected.size() / c.sync_every));
        }
    }
}

TEST(LineWriter, BackgroundWriteFailureReachesTheCallerAndStopsTheWrites) {
    // The failure comes from the thread: it is raised by a later flush, line or finish, and
    // nothing behind the failed write reaches either file.
    for (const size_t fail_after : {size_t{0}, size_t{100}, size_t{5000}}) {
        MemoryFiles fs;
        fs.fail_path = u"b";
        // The failing write to "b" still stores the bytes up to this count, then raises the error.
        // With 0, the first write fails without storing anything.
        fs.fail_after = fail_after;
        auto a = fs.create(u"a");
        auto b = fs.create(u"b");
        // Stays 0 if no call raises the error, which then fails the check for 61.
        int32_t number = 0;
        {
            // The inner block ends the writer before the file sizes are looked at and before the
            // files themselves are destroyed.
            LineWriter w(*a, b.get(), 64, LineWriter::Background{0});
            try {
                for (const std::string& l : writer_lines(5, 3000)) w.line(l);
                w.finish();
            } catch (const ScriptError& e) {
                number = e.number();
            }
            // A writer left after a failure ends without waiting for more.
        }
        EXPECT_EQ(number, 61) << fail_after;
        EXPECT_EQ(fs.files[u"b"].size(), fail_after);
        // File "a" may be ahead of "b" by the write that failed. That is a buffer of 64 bytes or
        // one long line, at most 299 letters plus CR LF, which the allowance covers.
        EXPECT_LE(fs.files[u"a"].size(), fail_after + 64 + 400) << "a full buffer at most beyond the failed one";
    }
}

TEST(LineWriter, BackgroundFormLeftWithoutFinishEnds) {
    MemoryFiles fs;
    auto a = fs.create(u"a");
    {
        LineWriter w(*a, nullptr, 64, LineWriter::Background{0});
        // No finish follows, so the writer's destructor has to end the thread by itself; a
        // destructor that waited forever would hang the test here.
        for (const std::string& l : writer_lines(7, 500)) w.line(l);
    }
    // How much reached the file without a finish is left open, so only a generous upper bound is
    // checked.
    EXPECT_LE(fs.files[u"a"].size(), 500u * 300u);
}

}  // namespace
}  // namespace tav::dxf::test
