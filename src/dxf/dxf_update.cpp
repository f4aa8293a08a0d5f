// DxfUpdate: the object update and the group update.
#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

#include "core/value_convert.h"
#include "dxf/dxf.h"
#include "dxf/dxf_pairs.h"

namespace tav::dxf {
namespace {

enum class Kind : uint8_t { None, Objects, Groups };

// Checked access to the cells of the caller's array, read one at a time.
class Cells {
public:
    explicit Cells(const ArrayCells& a) : a_(a) {
        if (a_.dims() != 2) throw_subscript_out_of_range();
        first_ = a_.bound(0);
        second_ = a_.bound(1);
    }
    Value at(int32_t i, int32_t row) const {
        if (i < first_.lower || i > first_.upper() || row < second_.lower || row > second_.upper())
            throw_subscript_out_of_range();
        return a_.at(i, row);
    }
    // The cell's text without a copy, when it holds text; false otherwise (at() tells then).
    bool text_at(int32_t i, int32_t row, std::u16string_view& text) const {
        if (i < first_.lower || i > first_.upper() || row < second_.lower || row > second_.upper())
            throw_subscript_out_of_range();
        return a_.text_at(i, row, text);
    }
    // The cell as a 32-bit integer, as to_int32() gives it; line_at(): the same for a line
    // cell, where empty counts as 0.
    int32_t int_at(int32_t i, int32_t row) const {
        int32_t x;
        return int32_at(i, row, x) ? x : to_int32(at(i, row));
    }
    int32_t line_at(int32_t i, int32_t row) const;
    int32_t n() const { return -first_.lower; }
    int32_t rows() const { return second_.upper(); }

private:
    bool int32_at(int32_t i, int32_t row, int32_t& x) const {
        if (i < first_.lower || i > first_.upper() || row < second_.lower || row > second_.upper())
            throw_subscript_out_of_range();
        return a_.int32_at(i, row, x);
    }

    const ArrayCells& a_;
    ValueArray::Bound first_, second_;
};

Kind kind_of(const Value& tag) {
    if (!tag.is_text()) return Kind::None;
    const std::u16string& t = tag.raw_text();
    if (t == u"DxfExtract" || t == u"DxfExtractBlock") return Kind::Objects;
    if (t == u"DxfExtractGroup") return Kind::Groups;
    return Kind::None;
}

bool is_empty_text(const Value& v) { return v.is_empty() || (v.is_text() && v.raw_text().empty()); }

// A line cell as a 32-bit integer; empty (also the empty text of a typed String array) is 0.
int32_t line_number(const Value& v) { return is_empty_text(v) ? 0 : to_int32(v); }

int32_t Cells::line_at(int32_t i, int32_t row) const {
    int32_t x;
    return int32_at(i, row, x) ? x : line_number(at(i, row));
}

// How a cell is written as a line of its own: text as it is, a number between a blank
// (or its minus sign) and a trailing blank.
std::u16string print_form(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
    case K::Empty: return u"";
    case K::Null: return u"Null";
    case K::Text: case K::Bool: case K::Date: return to_text(v);
    case K::Int16: case K::Int32: case K::Single: case K::Double: case K::Currency: case K::Decimal: {
        const std::u16string digits = to_text(v);
        return (!digits.empty() && digits[0] == u'-' ? u"" : u" ") + digits + u" ";
    }
    default: throw_type_mismatch();
    }
}

std::string code_print_form(int32_t code) {
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, code).ptr;
    std::string s = code < 0 ? "" : " ";
    s.append(buf, end);
    s += ' ';
    return s;
}

// Writes the text form of a cell in place of a line; a line whose text the cell still
// holds keeps its bytes, so a value the code page cannot give back unchanged stays as it was.
void write_replacement(const AnsiCodec& codec, LineWriter& out, std::string_view line, std::u16string_view text) {
    // Mostly the line's own ASCII text (the same bytes in every code page): one pass tells.
    if (text.size() == line.size()) {
        size_t i = 0;
        while (i < text.size() && text[i] == static_cast<unsigned char>(line[i]) && text[i] < 0x80) ++i;
        if (i == text.size()) {
            out.line(line);
            return;
        }
    }
    if (detail::decodes_to(codec, line, text)) {
        out.line(line);
        return;
    }
    out.line(detail::encode(codec, text));
}

void write_replacement(const AnsiCodec& codec, LineWriter& out, std::string_view line, const Value& cell) {
    if (cell.is_text()) return write_replacement(codec, out, line, std::u16string_view(cell.raw_text()));
    write_replacement(codec, out, line, std::u16string_view(to_text(cell)));
}

// Lines of one object to be replaced, by line number; of several for one line the last counts.
class Replacements {
public:
    struct Item {
        int64_t line;
        int32_t column;
        bool is_text;
        std::u16string_view text;  // the cell's text, when is_text
    };
    void clear() {
        list_.clear();
        next_ = 0;
    }
    // A cell of the row; its text, when it holds text, is seen in place in the caller's array.
    void add(int64_t line, int32_t column, bool is_text, std::u16string_view text) {
        list_.push_back({line, column, is_text, text});
    }
    // By line, cells for one line in column order; an object has few, mostly in order already.
    void sort() {
        for (size_t i = 1; i < list_.size(); ++i) {
            if (list_[i - 1].line <= list_[i].line) continue;
            const Item item = list_[i];
            size_t j = i;
            for (; j > 0 && list_[j - 1].line > item.line; --j) list_[j] = list_[j - 1];
            list_[j] = item;
        }
    }
    // The first line from `from` on that a cell replaces; -1 when none is left.
    int64_t next_line(int64_t from) {
        while (next_ < list_.size() && list_[next_].line < from) ++next_;
        return next_ < list_.size() ? list_[next_].line : -1;
    }
    // The cell that replaces the line, if any; lines are asked for in ascending order.
    const Item* find(int64_t line) {
        while (next_ < list_.size() && list_[next_].line < line) ++next_;
        const Item* cell = nullptr;
        while (next_ < list_.size() && list_[next_].line == line) cell = &list_[next_++];
        return cell;
    }

private:
    std::vector<Item> list_;
    size_t next_ = 0;
};

// Object update: each row's object is copied pair by pair with its designated lines
// replaced, its added pairs after its name line, or left out when the row is removed.
class ObjectUpdate {
public:
    ObjectUpdate(const AnsiCodec& codec, const Cells& cells, LineReader& in, LineWriter& out)
        : codec_(codec), cells_(cells), in_(in), out_(out) {}

    void run() {
        const int32_t n = cells_.n();
        for (int32_t r = 1; r <= cells_.rows(); ++r) {
            std::u16string_view name;
            const bool deleted = cells_.text_at(0, r, name) ? name.empty() : is_empty_text(cells_.at(0, r));
            const int32_t first = cells_.int_at(n + 1, r);
            row_ = r;
            take_object_pair(first);
            replacements_.clear();
            if (!deleted) {
                out_.line(own_code_.view());
                out_.line(own_value_.view());
                for (int32_t i = 1; i <= n; ++i) {
                    const int32_t k = cells_.line_at(-i, r);
                    if (k < 0) {
                        out_.line(detail::encode(codec_, print_form(cells_.at(i, 0))));
                        out_.line(detail::encode(codec_, print_form(cells_.at(i, r))));
                    } else if (k > 0 && static_cast<int64_t>(k) - first + 1 >= 3) {
                        // Line 3 of the object onwards; lines past its end are never met.
                        std::u16string_view text;
                        const bool is_text = cells_.text_at(i, r, text);
                        replacements_.add(k, i, is_text, text);
                    }
                }
                replacements_.sort();
            }
            copy_rest_of_object(!deleted);
            if (deleted && own_value_.view() == "POLYLINE") drop_vertices();
        }
        write_pending();
        in_.copy_rest(out_);
    }

private:
    // Reads the object's own pair at lines first, first + 1 (or takes the pending pair).
    void take_object_pair(int32_t first) {
        if (consumed_ < first) {
            write_pending();
            in_.copy_lines(first - 1 - consumed_, out_);
            own_code_.assign(in_.read_full());
            own_value_.assign(in_.read_full());
            consumed_ = static_cast<int64_t>(first) + 1;
        } else {
            // Rows come in file order; any other line would designate lines already written.
            if (!pending_ || consumed_ != static_cast<int64_t>(first) + 1) throw_invalid_argument();
            std::swap(own_code_, pending_code_);
            std::swap(own_value_, pending_value_);
            pending_ = false;
        }
        // The array must still describe this file: the line is an object's "0" code line.
        if (!is_zero_code(own_code_.view())) throw_invalid_argument();
    }

    // Pairs up to the next "0" pair, which becomes the pending pair.
    void copy_rest_of_object(bool write) {
        for (;;) {
            // The pairs before the one of the next replaced line go as they are.
            int64_t plain = std::numeric_limits<int64_t>::max();
            if (write) {
                const int64_t line = replacements_.next_line(consumed_ + 1);
                if (line > 0) plain = (line - consumed_ - 1) / 2;
            }
            consumed_ += 2 * in_.copy_pairs(plain, write ? &out_ : nullptr);
            const std::string_view code = in_.read_full();
            if (is_zero_code(code)) {
                pending_code_.assign(code);
                pending_value_.assign(in_.read_full());
                pending_ = true;
                consumed_ += 2;
                return;
            }
            if (write) put(code, consumed_ + 1);
            const std::string_view value = in_.read_full();
            if (write) put(value, consumed_ + 2);
            consumed_ += 2;
        }
    }

    void put(std::string_view line, int64_t number) {
        const Replacements::Item* cell = replacements_.find(number);
        if (!cell) out_.line(line);
        else if (cell->is_text) write_replacement(codec_, out_, line, cell->text);
        else write_replacement(codec_, out_, line, cells_.at(cell->column, row_));
    }

    // A removed polyline takes its vertices and their SEQEND with it.
    void drop_vertices() {
        while (pending_ && (pending_value_.view() == "VERTEX" || pending_value_.view() == "SEQEND")) {
            const bool last = pending_value_.view() == "SEQEND";
            pending_ = false;
            copy_rest_of_object(false);
            if (last) break;
        }
    }

    void write_pending() {
        if (!pending_) return;
        out_.line(pending_code_.view());
        out_.line(pending_value_.view());
        pending_ = false;
    }

    const AnsiCodec& codec_;
    const Cells& cells_;
    LineReader& in_;
    LineWriter& out_;
    int64_t consumed_ = 0;  // source lines read
    int32_t row_ = 0;
    SavedLine own_code_;
    SavedLine own_value_;
    bool pending_ = false;
    SavedLine pending_code_;
    SavedLine pending_value_;
    Replacements replacements_;
};

// Group update: the one object's pairs are written with every code in its print form,
// values replaced or pairs left out as the rows say.
class GroupUpdate {
public:
    GroupUpdate(const AnsiCodec& codec, const Cells& cells, LineReader& in, LineWriter& out)
        : codec_(codec), cells_(cells), in_(in), out_(out) {}

    void run() {
        const int32_t n = cells_.n();
        const int64_t object_line = cells_.int_at(n + 1, 0);
        const int64_t name_line = object_line + 1;
        // Lines 1 .. name_line as they are; the object's "0" code line is checked.
        if (object_line >= 1) {
            in_.copy_lines(object_line - 1, out_);
            const std::string_view code = in_.read_full();
            if (code_number(code) != 0) throw_invalid_argument();
            out_.line(code);
            out_.line(in_.read_full());
        } else {
            in_.copy_lines(name_line, out_);
        }
        const int64_t first = name_line + 1;

        // What the rows say, by pair of the object (from 0): a line designates the pair that holds it.
        for (int32_t r = 1; r <= cells_.rows(); ++r) {
            const bool removed = is_empty_text(cells_.at(0, r));
            for (int32_t i = 1; i <= n; ++i) {
                const int64_t k = cells_.line_at(-i, r);
                if (k >= first) actions_.push_back({(k - first) / 2, removed, removed ? Value() : cells_.at(i, r)});
            }
        }
        std::stable_sort(actions_.begin(), actions_.end(),
                         [](const Action& a, const Action& b) { return a.pair < b.pair; });

        // The object's pairs up to the "0" pair that ends it.
        size_t next = 0;
        for (int64_t pair = 0;; ++pair) {
            const std::string_view code_line = in_.read_full();
            const int32_t code = code_number(code_line);
            if (code == 0) {
                out_.line(code_line);
                out_.line(in_.read_full());
                break;
            }
            bool removed = false;
            const Value* replacement = nullptr;
            while (next < actions_.size() && actions_[next].pair < pair) ++next;
            for (; next < actions_.size() && actions_[next].pair == pair; ++next) {
                if (actions_[next].removed) removed = true;
                else replacement = &actions_[next].cell;
            }
            const std::string_view value = in_.read_full();
            if (removed) continue;
            out_.line(code_print_form(code));
            if (replacement) write_replacement(codec_, out_, value, *replacement);
            else out_.line(value);
        }
        in_.copy_rest(out_);
    }

private:
    struct Action {
        int64_t pair;
        bool removed;
        Value cell;
    };

    int32_t code_number(std::string_view line) {
        const std::string_view t = trim_blanks(line);
        if (t.size() > 256) throw_overflow();
        return detail::code_number(codec_, t, false);
    }

    const AnsiCodec& codec_;
    const Cells& cells_;
    LineReader& in_;
    LineWriter& out_;
    std::vector<Action> actions_;
};

constexpr uint64_t kSyncEvery = uint64_t{32} << 20;

// Removes the copy beside the file unless it took the file's place.
class TempCopy {
public:
    explicit TempCopy(FileSystem& files) : files_(files) {}
    ~TempCopy() {
        if (!path.empty() && !placed) files_.remove(path);
    }
    std::u16string path;
    bool placed = false;

private:
    FileSystem& files_;
};

}  // namespace

bool dxf_update(const DxfContext& ctx, const Value& ExtractArray, const std::u16string& DxfFullPath) {
    if (!ExtractArray.is_array()) throw_type_mismatch();
    return dxf_update(ctx, ValueCells(ExtractArray.raw_array()), DxfFullPath);
}

bool dxf_update(const DxfContext& ctx, const ArrayCells& ExtractArray, const std::u16string& DxfFullPath) {
    const Cells cells(ExtractArray);
    const Kind kind = kind_of(cells.at(0, 0));
    if (kind == Kind::None) return false;

    const std::u16string source = DxfFullPath.empty() ? default_dxf_path(ctx) : DxfFullPath;
    const std::u16string work = work_file_path(ctx);
    // The work file is emptied first: under any spelling it must not be the file itself.
    if (ctx.files.same_file(source, work)) throw_file_already_open();

    TempCopy copy(ctx.files);
    {
        const FileNumber source_number(ctx.numbers);
        std::unique_ptr<InputFile> in = ctx.files.open_read(source);
        const FileNumber work_number(ctx.numbers);
        std::unique_ptr<OutputFile> work_file = ctx.files.create(work);
        std::unique_ptr<OutputFile> beside = ctx.files.create_beside(source, copy.path);

        LineReader reader(*in, ctx.read_buffer);
        // The files are written on a thread of their own while the update goes on, and the
        // copy is put on the disk along the way: little is left to flush at its close.
        LineWriter writer(*work_file, beside.get(), LineWriter::kDefaultBuffer, LineWriter::Background{kSyncEvery});
        if (kind == Kind::Groups) GroupUpdate(ctx.codec, cells, reader, writer).run();
        else ObjectUpdate(ctx.codec, cells, reader, writer).run();
        writer.finish();
        in.reset();
        work_file->close(false);
        beside->close(true);
    }
    // Only a complete copy takes the file's place.
    ctx.files.replace(copy.path, source);
    copy.placed = true;
    return true;
}

}  // namespace tav::dxf
