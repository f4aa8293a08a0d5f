// DxfExtract, DxfExtractGroup and DxfExtractBlock.
#include <algorithm>
#include <charconv>
#include <optional>

#include "core/value_convert.h"
#include "dxf/dxf.h"
#include "dxf/dxf_pairs.h"
#include "dxf/extract_rows.h"

namespace tav::dxf {

using detail::GroupItems;
using detail::NameMatcher;
using detail::PairScanner;

std::u16string default_dxf_path(const DxfContext& ctx) { return ctx.temp_folder + u"Tavolin.dxf"; }
std::u16string work_file_path(const DxfContext& ctx) { return ctx.temp_folder + u"Tavolin.tmp"; }

namespace {

constexpr char16_t kSectionMissing[] = u"セクションが見つかりませんでした。";
constexpr char16_t kTableMissing[] = u"テーブルが見つかりませんでした。";
constexpr int32_t kRowStep = 100;

// Rows come 100 at a time: the rows the extract array has for a number of found rows.
int32_t allocated_rows(int32_t found) { return (found + kRowStep - 1) / kRowStep * kRowStep; }

// Objects of a section, a table or a block, read pair by pair.
class Extraction {
public:
    Extraction(const DxfContext& ctx, const GroupItems& items, InputFile& file)
        : ctx_(ctx), items_(items), in_(file, items.code_limit(), ctx.read_buffer), wanted_(items.code_set()) {}

    PairScanner& in() { return in_; }

    // Reads pairs up to a "0" pair whose value is stop (false) or matches name (true, its
    // value in found); the end of the file gives false.
    bool seek(const NameMatcher& name, std::string_view stop, std::string& found) {
        // The "0" pairs of other names need not stop the scan where the name is exact.
        const std::string* exact = name.exact_bytes();
        const PairScanner::ZeroValues values{exact ? std::string_view(*exact) : std::string_view(), stop};
        while (in_.seek_zero(exact ? &values : nullptr)) {
            const std::string_view value = in_.read_value(true);
            if (value == stop) return false;
            if (name.matches(ctx_.codec, value)) {
                found.assign(value.data(), value.size());
                return true;
            }
        }
        return false;
    }

    // Finds a "0" pair named `marker` (exactly) followed by a pair whose value equals
    // wanted, before the stop pair; false when there is none.
    bool find_named(std::string_view marker, std::string_view stop, const std::u16string& wanted) {
        const NameMatcher marker_name(std::u16string(marker.begin(), marker.end()), NameMatcher::Mode::Exact);
        const NameMatcher wanted_name(wanted, NameMatcher::Mode::Exact);
        std::string found;
        for (;;) {
            if (!seek(marker_name, stop, found)) return false;
            in_.read_code();
            if (wanted_name.matches(ctx_.codec, in_.read_value(true))) return true;
        }
    }

    // One row per object matching name up to the "0" pair named end_marker.
    void objects(ExtractRows& rows, const NameMatcher& name, std::string_view end_marker) {
        std::string current;
        if (!seek(name, end_marker, current)) return;
        for (;;) {
            // A row for the object whose "0" pair was just read.
            rows.add_row(current, in_.counter() - 1);
            const bool polyline = detail::same_bytes(current, "POLYLINE");
            std::string_view value;
            for (;;) {
                if (wanted_) in_.read_wanted_code(*wanted_);
                else in_.read_code();
                const GroupItems::Hits hits = items_.match_key(ctx_.codec, in_.key(), in_.code(), in_.overlong(), scratch_);
                const bool zero = in_.zero();
                value = in_.read_value(zero || !hits.empty());
                for (int32_t i : hits) rows.set(i, value, in_.counter());
                if (!zero) continue;
                if (value == end_marker) return;
                if (!polyline) break;
                if (value == "SEQEND") break;
                // A vertex: its groups go on filling the polyline's row.
            }
            if (!polyline && name.matches(ctx_.codec, value)) {
                if (!detail::same_bytes(value, current)) current.assign(value.data(), value.size());
                continue;
            }
            if (!seek(name, end_marker, current)) return;
        }
    }

private:
    const DxfContext& ctx_;
    const GroupItems& items_;
    PairScanner in_;
    const std::optional<PairScanner::CodeSet> wanted_;  // the codes an object's pairs are read for
    std::vector<int32_t> scratch_;
};

std::u16string path_or_default(const DxfContext& ctx, const std::u16string& path) {
    return path.empty() ? default_dxf_path(ctx) : path;
}

// The items of a GroupList as the header cells.
std::vector<std::u16string> item_texts(const GroupItems& items) {
    std::vector<std::u16string> t;
    for (int32_t i = 1; i <= items.size(); ++i) t.push_back(items.text(i));
    return t;
}

// Hands the rows to ExtractArray: compact for the COM layer, or as a Value.
void deliver(const DxfContext& ctx, RefArg& ExtractArray, std::shared_ptr<ExtractRows> rows) {
    if (ctx.compact_output) ExtractArray.set_compact(std::move(rows));
    else ExtractArray.set(rows->value());
}

// The frame of every extraction. The work fills rows (once it got that far) and returns
// a known failure or nothing; finish(complete) fixes the rows of the extract array and
// returns retCount. Failures close every open file and leave retCount 0.
template <class Work, class Finish>
DxfResult run_extraction(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                         std::shared_ptr<ExtractRows>& rows, Work&& work, Finish&& finish) {
    try {
        const DxfResult result = work();
        if (!result.ok()) {
            ctx.numbers.close_all();
            retCount.set(Value::int32(0));
            return result;
        }
        const int32_t count = finish(true);
        deliver(ctx, ExtractArray, rows);
        retCount.set(Value::int32(count));
        return result;
    } catch (...) {
        ctx.numbers.close_all();
        retCount.set(Value::int32(0));
        try {
            if (rows) {
                finish(false);
                deliver(ctx, ExtractArray, rows);
            }
        } catch (...) {
            // The failure in flight is the one to report.
        }
        throw;
    }
}

// Reads pairs until the counter reaches start_line, at least one pair.
template <class OnPair>
void skip_to(PairScanner& in, int32_t start_line, OnPair&& on_pair) {
    do {
        on_pair();
    } while (in.counter() < start_line);
}

}  // namespace

DxfResult dxf_extract(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                      const std::u16string& SectionName, const std::u16string& TableName,
                      const std::u16string& ObjectName, const std::u16string& GroupList,
                      const std::u16string& DxfFullPath) {
    const GroupItems items(GroupList);
    std::shared_ptr<ExtractRows> rows;
    auto work = [&]() -> DxfResult {
        const FileNumber number(ctx.numbers);
        const auto file = ctx.files.open_read(path_or_default(ctx, DxfFullPath));
        Extraction x(ctx, items, *file);
        // Step 1: the section, then the table.
        if (!x.find_named("SECTION", "EOF", SectionName)) return {1004, kSectionMissing};
        std::string_view end_marker = "ENDSEC";
        if (!TableName.empty()) {
            end_marker = "ENDTAB";
            if (!x.find_named("TABLE", "ENDSEC", TableName)) return {1004, kTableMissing};
        }
        // Step 2: one row per matching object.
        rows = std::make_shared<ExtractRows>(ctx.codec, ExtractRows::Layout::Objects, u"DxfExtract",
                                             item_texts(items), Value());
        x.objects(*rows, NameMatcher(ObjectName, NameMatcher::Mode::Wildcard), end_marker);
        return {};
    };
    auto finish = [&](bool complete) {
        const int32_t count = rows->rows();
        rows->finish(complete ? count : allocated_rows(count));
        return count;
    };
    return run_extraction(ctx, retCount, ExtractArray, rows, work, finish);
}

DxfResult dxf_extract_block(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                            int32_t StartLineNo, const std::u16string& ObjectName,
                            const std::u16string& GroupList, const std::u16string& DxfFullPath) {
    const GroupItems items(GroupList);
    std::shared_ptr<ExtractRows> rows;
    auto work = [&]() -> DxfResult {
        const FileNumber number(ctx.numbers);
        const auto file = ctx.files.open_read(path_or_default(ctx, DxfFullPath));
        Extraction x(ctx, items, *file);
        PairScanner& in = x.in();
        skip_to(in, StartLineNo, [&] {
            in.read_code();
            in.read_value(false);
        });
        rows = std::make_shared<ExtractRows>(ctx.codec, ExtractRows::Layout::Objects, u"DxfExtractBlock",
                                             item_texts(items), Value());
        x.objects(*rows, NameMatcher(ObjectName, NameMatcher::Mode::Wildcard), "ENDBLK");
        return {};
    };
    auto finish = [&](bool complete) {
        const int32_t count = rows->rows();
        rows->finish(complete ? count : allocated_rows(count));
        return count;
    };
    return run_extraction(ctx, retCount, ExtractArray, rows, work, finish);
}

DxfResult dxf_extract_group(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                            int32_t StartLineNo, const std::u16string& GroupList,
                            const std::u16string& DxfFullPath) {
    const GroupItems items(GroupList);
    std::shared_ptr<ExtractRows> rows;
    int32_t object_line = 0;
    bool stored = false;
    auto work = [&]() -> DxfResult {
        const FileNumber number(ctx.numbers);
        const auto file = ctx.files.open_read(path_or_default(ctx, DxfFullPath));
        PairScanner in(*file, items.code_limit(), ctx.read_buffer);

        // Step 1: skip to StartLineNo, noting the line of the last "0" code line.
        // A code line that is no plain number is converted after its value line is read.
        std::string slow_code;
        auto code_of_pair = [&](bool value_needed, std::string_view& value) {
            in.read_code();
            const bool overlong = in.overlong();
            const std::optional<int32_t> quick = overlong ? std::nullopt : detail::quick_code_number(in.code());
            if (!quick) slow_code.assign(in.code());
            value = in.read_value(value_needed);
            return quick ? *quick : detail::code_number(ctx.codec, slow_code, overlong);
        };
        skip_to(in, StartLineNo, [&] {
            std::string_view value;
            if (code_of_pair(false, value) == 0) object_line = in.counter() - 1;
        });

        // Step 2: the object's pairs; a listed group met again opens the next row.
        rows = std::make_shared<ExtractRows>(ctx.codec, ExtractRows::Layout::Groups, u"DxfExtractGroup",
                                             item_texts(items), Value::int32(object_line));
        rows->add_row();
        std::vector<int32_t> scratch;
        GroupItems::Hits hits;
        char digits[16];
        // The normalised code (decimal text of the number) compared with the items.
        auto match = [&](int32_t number) {
            const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
            const std::string_view normal(digits, static_cast<size_t>(end - digits));
            hits = items.match_key(ctx.codec, detail::pack_key(normal), normal, false, scratch);
        };
        for (;;) {
            std::string_view value;
            in.read_code();
            const bool overlong = in.overlong();
            const std::optional<int32_t> quick = overlong ? std::nullopt : detail::quick_code_number(in.code());
            if (quick) {
                if (*quick == 0) {
                    in.read_value(false);
                    break;
                }
                match(*quick);
                value = in.read_value(!hits.empty());
            } else {
                slow_code.assign(in.code());
                value = in.read_value(true);
                const int32_t number = detail::code_number(ctx.codec, slow_code, overlong);
                if (number == 0) break;
                match(number);
            }
            for (int32_t g : hits) {
                if (rows->has(g)) rows->add_row();
                rows->set(g, value, in.counter());
                stored = true;
            }
        }
        return {};
    };
    auto finish = [&](bool complete) {
        const int32_t count = stored ? rows->rows() : 0;
        // Rows 0 .. 1 at first, then 100 more whenever a row beyond them is opened.
        const int32_t upper = complete ? count : rows->rows() <= 1 ? 1 : allocated_rows(rows->rows());
        rows->finish(upper);
        return count;
    };
    return run_extraction(ctx, retCount, ExtractArray, rows, work, finish);
}

}  // namespace tav::dxf
