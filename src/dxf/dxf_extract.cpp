// DxfExtract, DxfExtractGroup and DxfExtractBlock.
#include <algorithm>
#include <charconv>
#include <optional>

#include "core/value_convert.h"
#include "dxf/dxf.h"
#include "dxf/dxf_pairs.h"

namespace tav::dxf {

using detail::GroupItems;
using detail::NameMatcher;
using detail::PairReader;

std::u16string default_dxf_path(const DxfContext& ctx) { return ctx.temp_folder + u"Tavolin.dxf"; }
std::u16string work_file_path(const DxfContext& ctx) { return ctx.temp_folder + u"Tavolin.tmp"; }

namespace {

constexpr char16_t kSectionMissing[] = u"セクションが見つかりませんでした。";
constexpr char16_t kTableMissing[] = u"テーブルが見つかりませんでした。";
constexpr int32_t kRowStep = 100;

// The rows found so far, kept compact while the file is read: value bytes in one
// buffer, a name per row. The extract array is made from them once at the end.
class RowStore {
public:
    enum class Layout : uint8_t { Objects, Groups };

    RowStore(int32_t n, Layout layout) : n_(n), layout_(layout) {}
    int32_t rows() const { return rows_; }

    // Adds an empty row: for objects with its name and the line of its "0" code line.
    void add_row(const std::u16string& name = {}, int32_t object_line = 0) {
        ++rows_;
        cells_.resize(cells_.size() + static_cast<size_t>(n_));
        if (layout_ == Layout::Objects) {
            if (names_.empty() || names_.back() != name) names_.push_back(name);
            row_name_.push_back(static_cast<uint32_t>(names_.size() - 1));
            row_line_.push_back(object_line);
        }
    }
    // Value line and line number of group i (1 .. n) in the last row.
    void set(int32_t i, std::string_view value, int32_t line) {
        Cell& c = cells_[static_cast<size_t>(rows_ - 1) * static_cast<size_t>(n_) + static_cast<size_t>(i - 1)];
        c.offset = bytes_.size();
        c.size = static_cast<uint32_t>(value.size());
        c.line = line;
        bytes_.append(value.data(), value.size());
    }
    bool has(int32_t i) const {
        return cells_[static_cast<size_t>(rows_ - 1) * static_cast<size_t>(n_) + static_cast<size_t>(i - 1)].line != 0;
    }

    // The extract array with rows 0 .. upper (at least the rows found); header cells from
    // the caller, every further cell from the rows.
    Value build(const AnsiCodec& codec, int32_t upper, const char16_t* tag, const GroupItems& items,
                const Value& header_line) const {
        const int32_t cols = 2 * n_ + 2;
        ValueArray a;
        a.bounds.push_back({-n_, cols});
        a.bounds.push_back({0, upper + 1});
        a.items.reserve(static_cast<size_t>(cols) * static_cast<size_t>(upper + 1));
        for (int32_t i = -n_; i <= n_ + 1; ++i) {
            if (i == 0) a.items.push_back(Value::text(tag));
            else if (i > 0 && i <= n_) a.items.push_back(Value::text(items.text(i)));
            else if (i == n_ + 1) a.items.push_back(header_line);
            else a.items.emplace_back();
        }
        for (int32_t r = 1; r <= upper; ++r) {
            if (r > rows_) {
                a.items.resize(a.items.size() + static_cast<size_t>(cols));
                continue;
            }
            const Cell* row = cells_.data() + static_cast<size_t>(r - 1) * static_cast<size_t>(n_);
            for (int32_t i = n_; i >= 1; --i)
                a.items.push_back(row[i - 1].line ? Value::int32(row[i - 1].line) : Value());
            a.items.push_back(layout_ == Layout::Objects ? Value::text(names_[row_name_[r - 1]])
                                                         : Value::text(u"Group"));
            for (int32_t i = 1; i <= n_; ++i) {
                const Cell& c = row[i - 1];
                if (!c.line) {
                    a.items.emplace_back();
                    continue;
                }
                a.items.push_back(Value::text(detail::decode(codec, std::string_view(bytes_.data() + c.offset, c.size))));
            }
            if (layout_ == Layout::Objects) a.items.push_back(Value::int32(row_line_[r - 1]));
            else a.items.push_back(r == 1 ? Value() : Value::int16(0));
        }
        return Value::array(std::move(a));
    }

private:
    struct Cell {
        uint64_t offset = 0;
        uint32_t size = 0;
        int32_t line = 0;  // 0: the group did not occur
    };

    int32_t n_;
    Layout layout_;
    int32_t rows_ = 0;
    std::vector<Cell> cells_;
    std::string bytes_;
    std::vector<std::u16string> names_;
    std::vector<uint32_t> row_name_;
    std::vector<int32_t> row_line_;
};

// Rows come 100 at a time: the rows the extract array has for a number of found rows.
int32_t allocated_rows(int32_t found) { return (found + kRowStep - 1) / kRowStep * kRowStep; }

class Extraction {
public:
    Extraction(const DxfContext& ctx, const GroupItems& items, InputFile& file)
        : ctx_(ctx), items_(items), in_(file, items.code_limit()) {}

    PairReader& in() { return in_; }

    // Reads pairs up to a "0" pair whose value is stop (empty result) or matches name
    // (its value); the end of the file gives an empty result.
    std::u16string seek(const NameMatcher& name, std::string_view stop) {
        while (!in_.at_end()) {
            const bool zero = is_zero(in_.code());
            const std::string_view value = in_.value(zero);
            if (!zero) continue;
            if (value == stop) return {};
            if (name.matches(ctx_.codec, value)) return detail::decode(ctx_.codec, value);
        }
        return {};
    }

    // Finds a "0" pair named `marker` (exactly) followed by a pair whose value equals
    // wanted, before the stop pair; false when there is none.
    bool find_named(std::string_view marker, std::string_view stop, const std::u16string& wanted) {
        const NameMatcher marker_name(std::u16string(marker.begin(), marker.end()), NameMatcher::Mode::Exact);
        const NameMatcher wanted_name(wanted, NameMatcher::Mode::Exact);
        for (;;) {
            if (seek(marker_name, stop).empty()) return false;
            in_.code();
            if (wanted_name.matches(ctx_.codec, in_.value(true))) return true;
        }
    }

    // One row per object matching name up to the "0" pair named end_marker.
    void objects(RowStore& rows, const NameMatcher& name, std::string_view end_marker) {
        std::u16string current = seek(name, end_marker);
        if (current.empty()) return;
        for (;;) {
            // A row for the object whose "0" pair was just read.
            rows.add_row(current, in_.counter() - 1);
            const bool polyline = current == u"POLYLINE";
            std::string_view value;
            for (;;) {
                const std::string_view code = in_.code();
                items_.match(ctx_.codec, code, in_.overlong(), hits_);
                const bool zero = is_zero(code);
                value = in_.value(zero || !hits_.empty());
                for (int32_t i : hits_) rows.set(i, value, in_.counter());
                if (!zero) continue;
                if (value == end_marker) return;
                if (!polyline) break;
                if (value == "SEQEND") break;
                // A vertex: its groups go on filling the polyline's row.
            }
            if (!polyline && name.matches(ctx_.codec, value)) {
                current = detail::decode(ctx_.codec, value);
                continue;
            }
            current = seek(name, end_marker);
            if (current.empty()) return;
        }
    }

private:
    bool is_zero(std::string_view code) const { return code == "0" && !in_.overlong(); }

    const DxfContext& ctx_;
    const GroupItems& items_;
    PairReader in_;
    std::vector<int32_t> hits_;
};

std::u16string path_or_default(const DxfContext& ctx, const std::u16string& path) {
    return path.empty() ? default_dxf_path(ctx) : path;
}

// The frame of every extraction. The work fills rows (once it got that far) and returns
// a known failure or nothing; build() makes the extract array with rows 0 .. upper.
// Failures close every open file and leave retCount 0.
template <class Work, class Build>
DxfResult run_extraction(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray, Work&& work,
                         Build&& build) {
    try {
        const DxfResult result = work();
        if (!result.ok()) {
            ctx.numbers.close_all();
            retCount.set(Value::int32(0));
            return result;
        }
        int32_t count = 0;
        ExtractArray.set(build(true, count));
        retCount.set(Value::int32(count));
        return result;
    } catch (...) {
        ctx.numbers.close_all();
        retCount.set(Value::int32(0));
        try {
            int32_t count = 0;
            Value partial = build(false, count);
            if (!partial.is_empty()) ExtractArray.set(std::move(partial));
        } catch (...) {
            // The failure in flight is the one to report.
        }
        throw;
    }
}

// Reads pairs until the counter reaches start_line, at least one pair.
template <class OnPair>
void skip_to(PairReader& in, int32_t start_line, OnPair&& on_pair) {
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
    std::optional<RowStore> rows;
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
        rows.emplace(items.size(), RowStore::Layout::Objects);
        x.objects(*rows, NameMatcher(ObjectName, NameMatcher::Mode::Wildcard), end_marker);
        return {};
    };
    auto build = [&](bool complete, int32_t& count) -> Value {
        if (!rows) return {};
        count = rows->rows();
        return rows->build(ctx.codec, complete ? count : allocated_rows(count), u"DxfExtract", items, Value());
    };
    return run_extraction(ctx, retCount, ExtractArray, work, build);
}

DxfResult dxf_extract_block(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                            int32_t StartLineNo, const std::u16string& ObjectName,
                            const std::u16string& GroupList, const std::u16string& DxfFullPath) {
    const GroupItems items(GroupList);
    std::optional<RowStore> rows;
    auto work = [&]() -> DxfResult {
        const FileNumber number(ctx.numbers);
        const auto file = ctx.files.open_read(path_or_default(ctx, DxfFullPath));
        Extraction x(ctx, items, *file);
        PairReader& in = x.in();
        skip_to(in, StartLineNo, [&] {
            in.code();
            in.value(false);
        });
        rows.emplace(items.size(), RowStore::Layout::Objects);
        x.objects(*rows, NameMatcher(ObjectName, NameMatcher::Mode::Wildcard), "ENDBLK");
        return {};
    };
    auto build = [&](bool complete, int32_t& count) -> Value {
        if (!rows) return {};
        count = rows->rows();
        return rows->build(ctx.codec, complete ? count : allocated_rows(count), u"DxfExtractBlock", items, Value());
    };
    return run_extraction(ctx, retCount, ExtractArray, work, build);
}

DxfResult dxf_extract_group(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                            int32_t StartLineNo, const std::u16string& GroupList,
                            const std::u16string& DxfFullPath) {
    const GroupItems items(GroupList);
    const int32_t n = items.size();
    std::optional<RowStore> rows;
    int32_t object_line = 0;
    bool stored = false;
    auto work = [&]() -> DxfResult {
        const FileNumber number(ctx.numbers);
        const auto file = ctx.files.open_read(path_or_default(ctx, DxfFullPath));
        PairReader in(*file, items.code_limit());
        std::string code;

        // Step 1: skip to StartLineNo, noting the line of the last "0" code line.
        skip_to(in, StartLineNo, [&] {
            code.assign(in.code());
            const bool overlong = in.overlong();
            in.value(false);
            if (detail::code_number(ctx.codec, code, overlong) == 0) object_line = in.counter() - 1;
        });

        // Step 2: the object's pairs; a listed group met again opens the next row.
        rows.emplace(n, RowStore::Layout::Groups);
        rows->add_row();
        std::vector<int32_t> hits;
        char digits[16];
        auto match = [&](int32_t number) {
            const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
            items.match(ctx.codec, std::string_view(digits, static_cast<size_t>(end - digits)), false, hits);
        };
        for (;;) {
            code.assign(in.code());
            const bool overlong = in.overlong();
            const std::optional<int32_t> quick = overlong ? std::nullopt : detail::quick_code_number(code);
            if (quick) match(*quick);
            const std::string_view value = in.value(!quick || (*quick != 0 && !hits.empty()));
            const int32_t number = quick ? *quick : detail::code_number(ctx.codec, code, overlong);
            if (number == 0) break;
            if (!quick) match(number);
            for (int32_t g : hits) {
                if (rows->has(g)) rows->add_row();
                rows->set(g, value, in.counter());
                stored = true;
            }
        }
        return {};
    };
    auto build = [&](bool complete, int32_t& count) -> Value {
        if (!rows) return {};
        count = stored ? rows->rows() : 0;
        // Rows 0 .. 1 at first, then 100 more whenever a row beyond them is opened.
        const int32_t upper = complete ? count : rows->rows() <= 1 ? 1 : allocated_rows(rows->rows());
        return rows->build(ctx.codec, upper, u"DxfExtractGroup", items, Value::int32(object_line));
    };
    return run_extraction(ctx, retCount, ExtractArray, work, build);
}

}  // namespace tav::dxf
