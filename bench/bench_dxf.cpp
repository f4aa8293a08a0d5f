// Speed and memory of the DXF operations on large drawings, each next to the time of
// reading the same file's lines once and of a plain copy.
//
// The baseline is wc -l and a count of the lines with one memchr call a line.
// usage: bench_dxf [DATA_DIR] [--ezdxf] [--one scan|lines|update]
// --one runs that call once and nothing else, for a profiler: for example
//   valgrind --tool=callgrind bench_dxf --one scan, then the inclusive count of dxf_extract.
// DATA_DIR holds big200.dxf (and big50.dxf), made by scripts/bench.sh with the fixtures' gen_dxf.py;
// scratch files go to DATA_DIR/scratch. The native figures hold the Value form of the array;
// bench_dxf_com measures the same through the DLL as a script calls it.
#include <fcntl.h>
#include <sys/stat.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/value_convert.h"
#include "dxf/dxf.h"
#include "dxf/line_reader.h"
#include "dxf/pair_scanner.h"
#include "dxf/posix_files.h"

#ifndef TAV_BENCH_DATA
#define TAV_BENCH_DATA "bench-data"
#endif

namespace {

using namespace tav;
using namespace tav::dxf;

class Latin1Codec : public AnsiCodec {
public:
    std::u16string decode(std::string_view bytes) const override {
        std::u16string out(bytes.size(), u'\0');
        for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
        return out;
    }
    std::string encode(std::u16string_view text) const override {
        std::string out(text.size(), '\0');
        for (size_t i = 0; i < text.size(); ++i) out[i] = text[i] < 0x100 ? static_cast<char>(text[i]) : '?';
        return out;
    }
};

double now_s() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

long status_kib(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(f, line))
        if (line.compare(0, n, field) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
    return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void reset_peak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

struct Measure {
    double seconds = 1e30;
    double peak_mib = 0;  // above the resident size before the run
};

// Best time of `runs` runs, and the largest peak above the start.
Measure measure(int runs, const std::function<void()>& work, const std::function<void()>& before = {}) {
    Measure m;
    for (int i = 0; i < runs; ++i) {
        if (before) before();
        malloc_trim(0);
        reset_peak();
        const long before = status_kib("VmRSS:");
        const double t0 = now_s();
        work();
        const double t = now_s() - t0;
        const long peak = status_kib("VmHWM:");
        if (t < m.seconds) m.seconds = t;
        const double mib = (peak - before) / 1024.0;
        if (mib > m.peak_mib) m.peak_mib = mib;
    }
    return m;
}

std::u16string u16(const std::string& s) { return utf8_to_u16(s); }

// Every line of the file through the library's pair scanner, each line in view once.
size_t read_lines(FileSystem& fs, const std::string& path) {
    auto in = fs.open_read(u16(path));
    tav::dxf::detail::PairScanner r(*in, 256);
    size_t n = 0, bytes = 0;
    while (!r.at_end()) {
        bytes += r.read_line().size();
        ++n;
    }
    return n + bytes * 0;
}

// The lines of the file as wc -l counts them: memchr over 1 MiB reads.
size_t count_lines(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::vector<char> buf(1 << 20);
    size_t n, lines = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
        const char* p = buf.data();
        const char* end = p + n;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
            ++lines;
            ++p;
        }
    }
    std::fclose(f);
    return lines;
}

// The reads of the line count alone.
size_t read_only(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::vector<char> buf(1 << 20);
    size_t n, total = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) total += n;
    std::fclose(f);
    return total;
}

// A copy whose data is on the disk when it returns (fsync of the copy alone).
void flushed_copy(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    std::vector<char> buf(1 << 20);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
        if (::write(out, buf.data(), n) != static_cast<ssize_t>(n)) break;
    ::fsync(out);
    ::close(out);
    std::fclose(in);
}

void plain_copy(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    FILE* out = std::fopen(to.c_str(), "wb");
    std::vector<char> buf(1 << 20);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, n, out);
    std::fclose(in);
    std::fclose(out);
}

double file_mib(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_size / 1048576.0;
}

void row(const char* what, const Measure& m, const Measure* limit, const char* limit_name) {
    std::printf("  %-44s %8.3f s  peak +%7.1f MiB", what, m.seconds, m.peak_mib);
    if (limit) std::printf("   %.2f x %s", m.seconds / limit->seconds, limit_name);
    std::printf("\n");
}

// A drawing with one lightweight polyline of `vertices` vertices.
void write_polyline_file(const std::string& path, int vertices) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLWPOLYLINE\r\n  5\r\n2F\r\n  8\r\n0\r\n", f);
    std::fprintf(f, " 90\r\n%d\r\n 70\r\n0\r\n", vertices);
    for (int i = 0; i < vertices; ++i)
        std::fprintf(f, " 10\r\n%d.125\r\n 20\r\n%d.875\r\n", i, (i * 37) % 1000);
    std::fputs("  0\r\nENDSEC\r\n  0\r\nEOF\r\n", f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = TAV_BENCH_DATA;
    bool with_ezdxf = false;
    std::string one;  // --one scan|lines|update: that call once and nothing else, for a profiler
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ezdxf") == 0) with_ezdxf = true;
        else if (std::strcmp(argv[i], "--one") == 0 && i + 1 < argc) one = argv[++i];
        else dir = argv[i];
    }
    const std::string big200 = dir + "/big200.dxf";
    const std::string big50 = dir + "/big50.dxf";
    const std::string scratch = dir + "/scratch";
    ::mkdir(scratch.c_str(), 0777);
    if (file_mib(big200) == 0) {
        std::fprintf(stderr, "missing %s (scripts/bench.sh makes it)\n", big200.c_str());
        return 1;
    }

    Latin1Codec codec;
    PosixFileSystem files;
    LocalFileNumbers numbers;
    const DxfContext ctx{codec, files, numbers, u16(scratch + "/")};
    const int runs = 3;
    if (one == "scan") {
        RefArg count, array;
        dxf_extract(ctx, count, array, u"ENTITIES", u"", u"NO SUCH OBJECT", u"8|10", u16(big200));
        return 0;
    }
    if (one == "lines") {
        // LINE 8|10|20|11|21 in compact rows, as the COM layer takes it.
        DxfContext compact = ctx;
        compact.compact_output = true;
        RefArg count, array;
        dxf_extract(compact, count, array, u"ENTITIES", u"", u"LINE", u"8|10|20|11|21", u16(big200));
        return 0;
    }
    if (one == "update") {
        // LINE 8|10 of a copy with 10 000 values changed, as below; only the update is the call.
        const std::string target = scratch + "/update-one.dxf";
        plain_copy(big200, target);
        RefArg count, array;
        dxf_extract(ctx, count, array, u"ENTITIES", u"", u"LINE", u"8|10", u16(target));
        Value extracted = array.current();
        const int32_t total = extracted.raw_array().bounds[1].upper();
        for (int32_t r = 1, changed = 0; r <= total && changed < 10000; r += total / 10000, ++changed) {
            ValueArray& a = extracted.mutable_array();
            a.items[a.offset(2, r)] = Value::text(u"12345.5");
        }
        dxf_update(ctx, extracted, u16(target));
        std::remove(target.c_str());
        return 0;
    }
    if (!one.empty()) {
        std::fprintf(stderr, "--one: scan, lines or update\n");
        return 2;
    }
    std::printf("resident at start: %.1f MiB\n", status_kib("VmRSS:") / 1024.0);

    // 1. Extraction on the 200 MB drawing.
    std::printf("\n%s (%.0f MiB)\n", big200.c_str(), file_mib(big200));
    read_lines(files, big200);  // into the page cache
    // The counts are kept: a count nobody uses is no count for the compiler.
    size_t counted = 0;
    const Measure wc200 = measure(runs, [&] { std::system(("wc -l " + big200 + " >/dev/null").c_str()); });
    row("wc -l (a process of its own)", wc200, nullptr, "");
    const Measure read200 = measure(runs, [&] { counted += read_only(big200); });
    row("the reads alone (1 MiB each)", read200, &wc200, "wc -l");
    const Measure count200 = measure(runs, [&] { counted += count_lines(big200); });
    row("memchr line count (one call a line)", count200, &wc200, "wc -l");
    const Measure lines200 = measure(runs, [&] { counted += read_lines(files, big200); });
    row("the library's own line read", lines200, &count200, "line count");
    std::printf("  %-44s %8.2f x wc -l\n", "(the same)", lines200.seconds / wc200.seconds);
    const Measure nothing = measure(runs, [&] {
        RefArg count, array;
        dxf_extract(ctx, count, array, u"ENTITIES", u"", u"NO SUCH OBJECT", u"8", u16(big200));
    });
    row("DxfExtract ENTITIES matching nothing", nothing, &count200, "line count");
    std::printf("  %-44s %8.2f x wc -l\n", "(the same)", nothing.seconds / wc200.seconds);
    int32_t rows = 0;
    // The extract array goes to the script: freeing it is not part of the extraction.
    Value keep;
    const Measure lines_ex = measure(runs, [&] {
        RefArg count, array;
        dxf_extract(ctx, count, array, u"ENTITIES", u"", u"LINE", u"8|10|20|11|21", u16(big200));
        rows = count.current().kind() == Value::Kind::Int32 ? static_cast<int32_t>(count.current().raw_int()) : -1;
        keep = array.current();
    }, [&] { keep = Value(); });
    keep = Value();
    char label[96];
    std::snprintf(label, sizeof label, "DxfExtract LINE 8|10|20|11|21 (%d rows)", rows);
    row(label, lines_ex, &lines200, "line read");
    counted += static_cast<size_t>(rows);
    // The same as the COM layer takes it: compact rows, no Value of the array.
    DxfContext compact = ctx;
    compact.compact_output = true;
    std::shared_ptr<const CompactArray> held;
    const Measure lines_compact = measure(runs, [&] {
        RefArg count, array;
        dxf_extract(compact, count, array, u"ENTITIES", u"", u"LINE", u"8|10|20|11|21", u16(big200));
        held = array.compact;
    }, [&] { held.reset(); });
    held.reset();
    row("the same, compact (as the COM layer takes it)", lines_compact, &lines200, "line read");
    const Measure all12 = measure(1, [&] {
        RefArg count, array;
        dxf_extract(ctx, count, array, u"ENTITIES", u"", u"*", u"5|8|10|20|30|11|21|31|40|1|62|70", u16(big200));
        rows = count.current().kind() == Value::Kind::Int32 ? static_cast<int32_t>(count.current().raw_int()) : -1;
        keep = array.current();
    }, [&] { keep = Value(); });
    keep = Value();
    std::snprintf(label, sizeof label, "DxfExtract * with 12 groups (%d rows)", rows);
    row(label, all12, &lines200, "line read");
    const Measure few = measure(runs, [&] {
        RefArg count, array;
        dxf_extract(ctx, count, array, u"OBJECTS", u"", u"*", u"5", u16(big200));
        rows = static_cast<int32_t>(count.current().raw_int());
    });
    std::snprintf(label, sizeof label, "DxfExtract OBJECTS * 5 (%d rows)", rows);
    row(label, few, &lines200, "line read");

    // A drawing with LF line ends is one line of 50 MB: the section search fails at the end
    // of the file, with memory for a few lines only.
    const std::string lf50 = scratch + "/lf-only.dxf";
    {
        std::ifstream in(file_mib(big50) > 0 ? big50 : big200, std::ios::binary);
        const std::string crlf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string lf;
        lf.reserve(crlf.size());
        for (size_t i = 0; i < crlf.size(); ++i) {
            if (crlf[i] != '\r') lf += crlf[i];
            else if (i + 1 >= crlf.size() || crlf[i + 1] != '\n') lf += '\n';
        }
        std::ofstream(lf50, std::ios::binary) << lf;
    }
    int error = 0;
    const Measure lf = measure(1, [&] {
        RefArg count, array;
        try {
            dxf_extract(ctx, count, array, u"ENTITIES", u"", u"LINE", u"8", u16(lf50));
        } catch (const ScriptError& e) {
            error = e.number();
        }
    });
    std::snprintf(label, sizeof label, "DxfExtract, %.0f MiB LF-only file (error %d)", file_mib(lf50), error);
    row(label, lf, nullptr, "");
    std::remove(lf50.c_str());

    // 2. Group extraction of a 100 000-vertex polyline.
    const std::string poly = scratch + "/polyline100k.dxf";
    write_polyline_file(poly, 100000);
    std::printf("\n%s (%.1f MiB)\n", poly.c_str(), file_mib(poly));
    read_lines(files, poly);
    const Measure lines_poly = measure(5, [&] { read_lines(files, poly); });
    row("reading every line once (the limit)", lines_poly, nullptr, "");
    const Measure group = measure(5, [&] {
        RefArg count, array;
        dxf_extract_group(ctx, count, array, 5, u"10|20", u16(poly));
        rows = static_cast<int32_t>(count.current().raw_int());
        keep = array.current();
    }, [&] { keep = Value(); });
    keep = Value();
    std::snprintf(label, sizeof label, "DxfExtractGroup 10|20 (%d rows)", rows);
    row(label, group, &lines_poly, "line read");

    // A POLYLINE of 1 000 000 vertices is one row: its memory is that of one row.
    const std::string vertices = scratch + "/polyline-vertices.dxf";
    {
        FILE* f = std::fopen(vertices.c_str(), "wb");
        std::fputs("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nPOLYLINE\r\n  8\r\n0\r\n 66\r\n1\r\n", f);
        for (int i = 0; i < 1000000; ++i)
            std::fprintf(f, "  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n%d.125\r\n 20\r\n%d.875\r\n", i, i % 1000);
        std::fputs("  0\r\nSEQEND\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n", f);
        std::fclose(f);
    }
    const Measure one_row = measure(1, [&] {
        RefArg count, array;
        dxf_extract(compact, count, array, u"ENTITIES", u"", u"POLYLINE", u"8|10|20", u16(vertices));
        rows = count.current().kind() == Value::Kind::Int32 ? static_cast<int32_t>(count.current().raw_int()) : -1;
    });
    std::snprintf(label, sizeof label, "POLYLINE of 1000000 vertices (%d row, %.0f MiB)", rows, file_mib(vertices));
    row(label, one_row, nullptr, "");
    std::remove(vertices.c_str());

    // 3. Update of 10 000 changed cells in a copy of the 200 MB drawing. Every run starts
    // with no dirty pages from the runs before (sync), so that writes are paid by the
    // run that makes them.
    const std::string target = scratch + "/update.dxf";
    std::printf("\n%s (copy of big200.dxf; every run after sync)\n", target.c_str());
    plain_copy(big200, target);
    const std::string copy_path = scratch + "/plain-copy.dxf";
    const Measure copy = measure(runs, [&] { plain_copy(big200, copy_path); }, [] { ::sync(); });
    row("plain copy of the file", copy, nullptr, "");
    const Measure copy_on_disk = measure(runs, [&] {
        plain_copy(big200, copy_path);
        ::sync();
    }, [] { ::sync(); });
    row("plain copy, until on the disk (sync)", copy_on_disk, nullptr, "");
    Value extracted;
    {
        RefArg count, array;
        dxf_extract(ctx, count, array, u"ENTITIES", u"", u"LINE", u"8|10", u16(target));
        extracted = array.current();
    }
    const int32_t total = extracted.raw_array().bounds[1].upper();
    const int32_t step = total / 10000;
    int changed = 0;
    for (int32_t r = 1; r <= total && changed < 10000; r += step, ++changed) {
        ValueArray& a = extracted.mutable_array();
        a.items[a.offset(2, r)] = Value::text(u"12345.5");
    }
    const Measure copy_flushed = measure(runs, [&] { flushed_copy(big200, copy_path); }, [] { ::sync(); });
    row("copy flushed to the disk (fsync of the copy)", copy_flushed, nullptr, "");
    const Measure update = measure(runs, [&] { dxf_update(ctx, extracted, u16(target)); }, [] { ::sync(); });
    std::snprintf(label, sizeof label, "DxfUpdate, %d rows, %d changed cells", total, changed);
    row(label, update, &copy_flushed, "flushed copy");
    const Measure update_on_disk = measure(runs, [&] {
        dxf_update(ctx, extracted, u16(target));
        ::sync();
    }, [] { ::sync(); });
    row("DxfUpdate, until on the disk (sync)", update_on_disk, &copy_on_disk, "plain copy on disk");
    std::printf("  (the update writes the work file and the complete copy that replaces the file,\n"
                "   twice the file, and has the copy on the disk before the rename)\n");
    extracted = Value();
    if (counted == 0) std::printf("(no lines counted)\n");
    std::remove(copy_path.c_str());
    std::remove((scratch + "/Tavolin.tmp").c_str());
    std::remove(target.c_str());

    // 4. The reference a user might otherwise pick.
    if (with_ezdxf) {
        std::printf("\n%s (%.0f MiB)\n", big50.c_str(), file_mib(big50));
        const Measure lines50 = measure(runs, [&] { read_lines(files, big50); });
        row("reading every line once", lines50, nullptr, "");
        const std::string cmd =
            "/usr/bin/python3 -c \"import ezdxf, resource, sys; ezdxf.readfile(sys.argv[1]); "
            "print('  ezdxf peak resident %.0f MiB' % (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024))\" " +
            big50;
        const Measure py = measure(1, [&] { std::system(cmd.c_str()); });
        std::printf("  %-44s %8.3f s   %.1f x line read\n", "ezdxf.readfile", py.seconds, py.seconds / lines50.seconds);
    }
    return 0;
}
