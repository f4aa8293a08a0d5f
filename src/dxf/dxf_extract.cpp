// DxfExtract, DxfExtractGroup and DxfExtractBlock.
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

// The extract array while it is filled: columns -n .. n+1, rows 0 .. upper.
class ExtractTable {
public:
    ExtractTable(int32_t n, int32_t upper_row)
        : value_(Value::matrix(-n, n + 1, 0, upper_row)), a_(&value_.mutable_array()), n_(n), cols_(2 * n + 2) {}
    Value& cell(int32_t i, int32_t row) {
        return a_->items[static_cast<size_t>(i + n_) + static_cast<size_t>(cols_) * static_cast<size_t>(row)];
    }
    int32_t upper_row() const { return a_->bounds[1].count - 1; }
    // Rows 0 .. upper, keeping the contents.
    void resize(int32_t upper) {
        a_->items.resize(static_cast<size_t>(cols_) * static_cast<size_t>(upper + 1));
        a_->bounds[1].count = upper + 1;
    }
    Value take() { return std::move(value_); }

private:
    Value value_;
    ValueArray* a_;
    int32_t n_;
    int32_t cols_;
};

// Rows of found objects, allocated kRowStep at a time beyond the header row.
struct Rows {
    ExtractTable& table;
    int32_t count = 0;
    int32_t capacity = 0;

    int32_t add() {
        ++count;
        if (count > capacity) {
            capacity += kRowStep;
            table.resize(capacity);
        }
        return count;
    }
};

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
    void objects(ExtractTable& table, Rows& rows, const NameMatcher& name, std::string_view end_marker) {
        const int32_t n = items_.size();
        std::u16string current = seek(name, end_marker);
        if (current.empty()) return;
        for (;;) {
            // A row for the object whose "0" pair was just read.
            const int32_t j = rows.add();
            table.cell(0, j) = Value::text(current);
            table.cell(n + 1, j) = Value::int32(in_.counter() - 1);
            const bool polyline = current == u"POLYLINE";
            std::string_view value;
            for (;;) {
                const std::string_view code = in_.code();
                items_.match(ctx_.codec, code, in_.overlong(), hits_);
                const bool zero = is_zero(code);
                value = in_.value(zero || !hits_.empty());
                if (!hits_.empty()) {
                    const Value text = Value::text(detail::decode(ctx_.codec, value));
                    for (int32_t i : hits_) {
                        table.cell(i, j) = text;
                        table.cell(-i, j) = Value::int32(in_.counter());
                    }
                }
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

// Row 0 of a new extract array: the kind tag and the GroupList items.
void put_header(ExtractTable& table, const char16_t* tag, const GroupItems& items) {
    table.cell(0, 0) = Value::text(tag);
    for (int32_t i = 1; i <= items.size(); ++i) table.cell(i, 0) = Value::text(items.text(i));
}

std::u16string path_or_default(const DxfContext& ctx, const std::u16string& path) {
    return path.empty() ? default_dxf_path(ctx) : path;
}

// The frame of every extraction: the work returns a known failure or the row count;
// failures close every open file and leave retCount 0.
template <class Work>
DxfResult run_extraction(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray, Work&& work) {
    std::optional<ExtractTable> table;
    try {
        DxfResult result;
        const int32_t count = work(table, result);
        if (!result.ok()) {
            ctx.numbers.close_all();
            retCount.set(Value::int32(0));
            return result;
        }
        retCount.set(Value::int32(count));
        ExtractArray.set(table->take());
        return result;
    } catch (...) {
        ctx.numbers.close_all();
        retCount.set(Value::int32(0));
        if (table) ExtractArray.set(table->take());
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
    return run_extraction(ctx, retCount, ExtractArray, [&](std::optional<ExtractTable>& table, DxfResult& result) {
        const GroupItems items(GroupList);
        const FileNumber number(ctx.numbers);
        const auto file = ctx.files.open_read(path_or_default(ctx, DxfFullPath));
        Extraction x(ctx, items, *file);

        // Step 1: the section, then the table.
        if (!x.find_named("SECTION", "EOF", SectionName)) {
            result = {1004, kSectionMissing};
            return 0;
        }
        std::string_view end_marker = "ENDSEC";
        if (!TableName.empty()) {
            end_marker = "ENDTAB";
            if (!x.find_named("TABLE", "ENDSEC", TableName)) {
                result = {1004, kTableMissing};
                return 0;
            }
        }

        // Step 2: one row per matching object.
        table.emplace(items.size(), 0);
        put_header(*table, u"DxfExtract", items);
        Rows rows{*table};
        x.objects(*table, rows, NameMatcher(ObjectName, NameMatcher::Mode::Wildcard), end_marker);
        table->resize(rows.count);
        return rows.count;
    });
}

DxfResult dxf_extract_block(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                            int32_t StartLineNo, const std::u16string& ObjectName,
                            const std::u16string& GroupList, const std::u16string& DxfFullPath) {
    return run_extraction(ctx, retCount, ExtractArray, [&](std::optional<ExtractTable>& table, DxfResult&) {
        const GroupItems items(GroupList);
        const FileNumber number(ctx.numbers);
        const auto file = ctx.files.open_read(path_or_default(ctx, DxfFullPath));
        Extraction x(ctx, items, *file);
        PairReader& in = x.in();
        skip_to(in, StartLineNo, [&] {
            in.code();
            in.value(false);
        });

        table.emplace(items.size(), 0);
        put_header(*table, u"DxfExtractBlock", items);
        Rows rows{*table};
        x.objects(*table, rows, NameMatcher(ObjectName, NameMatcher::Mode::Wildcard), "ENDBLK");
        table->resize(rows.count);
        return rows.count;
    });
}

DxfResult dxf_extract_group(const DxfContext& ctx, RefArg& retCount, RefArg& ExtractArray,
                            int32_t StartLineNo, const std::u16string& GroupList,
                            const std::u16string& DxfFullPath) {
    return run_extraction(ctx, retCount, ExtractArray, [&](std::optional<ExtractTable>& table, DxfResult&) {
        const GroupItems items(GroupList);
        const int32_t n = items.size();
        const FileNumber number(ctx.numbers);
        const auto file = ctx.files.open_read(path_or_default(ctx, DxfFullPath));
        PairReader in(*file, items.code_limit());
        std::string code;

        // Step 1: skip to StartLineNo, noting the line of the last "0" code line.
        int32_t object_line = 0;
        skip_to(in, StartLineNo, [&] {
            code.assign(in.code());
            const bool overlong = in.overlong();
            in.value(false);
            if (detail::code_number(ctx.codec, code, overlong) == 0) object_line = in.counter() - 1;
        });

        table.emplace(n, 1);
        put_header(*table, u"DxfExtractGroup", items);
        table->cell(n + 1, 0) = Value::int32(object_line);
        table->cell(0, 1) = Value::text(u"Group");

        // Step 2: the object's pairs; a listed group met again opens the next row.
        int32_t row = 1;
        int32_t capacity = 0;
        bool stored = false;
        std::vector<int32_t> hits;
        char digits[16];
        for (;;) {
            code.assign(in.code());
            const bool overlong = in.overlong();
            const std::optional<int32_t> quick = overlong ? std::nullopt : detail::quick_code_number(code);
            auto match = [&](int32_t number) {
                const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
                items.match(ctx.codec, std::string_view(digits, static_cast<size_t>(end - digits)), false, hits);
            };
            if (quick) match(*quick);
            const std::string_view value = in.value(!quick || (*quick != 0 && !hits.empty()));
            const int32_t number = quick ? *quick : detail::code_number(ctx.codec, code, overlong);
            if (number == 0) break;
            if (!quick) match(number);
            for (int32_t g : hits) {
                if (!table->cell(g, row).is_empty()) {
                    ++row;
                    if (row > capacity) {
                        capacity += kRowStep;
                        table->resize(capacity);
                    }
                    table->cell(0, row) = Value::text(u"Group");
                    table->cell(n + 1, row) = Value::int16(0);
                }
                table->cell(g, row) = Value::text(detail::decode(ctx.codec, value));
                table->cell(-g, row) = Value::int32(in.counter());
                stored = true;
            }
        }
        if (!stored) row = 0;
        table->resize(row);
        return row;
    });
}

}  // namespace tav::dxf
