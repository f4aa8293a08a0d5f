// DxfUpdate: the object update and the group update.
#include <charconv>

#include "core/value_convert.h"
#include "dxf/dxf.h"
#include "dxf/dxf_pairs.h"

namespace tav::dxf {
namespace {

enum class Kind : uint8_t { None, Objects, Groups };

// Checked access to the cells of the caller's array.
class Cells {
public:
    explicit Cells(const Value& array) {
        if (!array.is_array()) throw_type_mismatch();
        a_ = &array.raw_array();
        if (a_->bounds.size() != 2) throw_subscript_out_of_range();
    }
    const Value& at(int32_t i, int32_t row) const {
        if (!a_->contains(i, row)) throw_subscript_out_of_range();
        return a_->items[a_->offset(i, row)];
    }
    int32_t n() const { return -a_->bounds[0].lower; }
    int32_t rows() const { return a_->bounds[1].upper(); }

private:
    const ValueArray* a_;
};

Kind kind_of(const Value& tag) {
    if (!tag.is_text()) return Kind::None;
    const std::u16string& t = tag.raw_text();
    if (t == u"DxfExtract" || t == u"DxfExtractBlock") return Kind::Objects;
    if (t == u"DxfExtractGroup") return Kind::Groups;
    return Kind::None;
}

bool is_empty_text(const Value& v) { return v.is_empty() || (v.is_text() && v.raw_text().empty()); }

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

// Replaces a line by the text form of a cell; a line whose text the cell still holds
// keeps its bytes, so a value the code page cannot give back unchanged stays as it was.
void replace_line(const AnsiCodec& codec, std::string& line, const Value& cell) {
    const std::u16string text = to_text(cell);
    if (detail::decode(codec, line) == text) return;
    line = detail::encode(codec, text);
}

bool is_zero_code(std::string_view line) { return trim_blanks(line) == "0"; }

// The lines of one object: its "0" pair and every pair up to the next "0" pair.
struct ObjectLines {
    std::vector<std::string> lines;
    size_t size = 0;

    void clear() { size = 0; }
    void add(std::string_view line) {
        if (size == lines.size()) lines.resize(lines.size() + 100);
        lines[size++].assign(line.data(), line.size());
    }
    void add_moved(std::string& line) {
        if (size == lines.size()) lines.resize(lines.size() + 100);
        std::swap(lines[size++], line);
    }
};

class ObjectUpdate {
public:
    ObjectUpdate(const AnsiCodec& codec, const Cells& cells, LineReader& in, LineWriter& out)
        : codec_(codec), cells_(cells), in_(in), out_(out) {}

    void run() {
        const int32_t n = cells_.n();
        for (int32_t r = 1; r <= cells_.rows(); ++r) {
            const bool deleted = is_empty_text(cells_.at(0, r));
            const int32_t first = to_int32(cells_.at(n + 1, r));
            take_object_pair(first);
            read_rest_of_object();
            if (deleted) {
                if (object_.lines[1] == "POLYLINE") drop_vertices();
                continue;
            }
            out_.line(object_.lines[0]);
            out_.line(object_.lines[1]);
            for (int32_t i = 1; i <= n; ++i) {
                const int32_t k = to_int32(cells_.at(-i, r));
                if (k < 0) {
                    out_.line(detail::encode(codec_, print_form(cells_.at(i, 0))));
                    out_.line(detail::encode(codec_, print_form(cells_.at(i, r))));
                } else if (k > 0) {
                    const int64_t index = static_cast<int64_t>(k) - first + 1;
                    if (index >= 3 && index <= static_cast<int64_t>(object_.size))
                        replace_line(codec_, object_.lines[static_cast<size_t>(index - 1)], cells_.at(i, r));
                }
            }
            for (size_t l = 2; l < object_.size; ++l) out_.line(object_.lines[l]);
        }
        write_pending();
        in_.copy_rest(out_);
    }

private:
    // Positions the object's own pair at lines first, first + 1 in object_.
    void take_object_pair(int32_t first) {
        object_.clear();
        if (consumed_ < first) {
            write_pending();
            in_.copy_lines(first - 1 - consumed_, out_);
            object_.add(in_.read(LineReader::Need::Full));
            object_.add(in_.read(LineReader::Need::Full));
            consumed_ = static_cast<int64_t>(first) + 1;
        } else {
            // Rows come in file order; any other line would designate lines already written.
            if (!pending_ || consumed_ != static_cast<int64_t>(first) + 1) throw_invalid_argument();
            object_.add_moved(pending_code_);
            object_.add_moved(pending_value_);
            pending_ = false;
        }
        // The array must still describe this file: the line is an object's "0" code line.
        if (!is_zero_code(object_.lines[0])) throw_invalid_argument();
    }

    // Reads pairs up to the next "0" pair, which becomes the pending pair.
    void read_rest_of_object() {
        for (;;) {
            std::string_view code = in_.read(LineReader::Need::Full);
            const bool zero = is_zero_code(code);
            if (zero) pending_code_.assign(code.data(), code.size());
            else object_.add(code);
            std::string_view value = in_.read(LineReader::Need::Full);
            consumed_ += 2;
            if (zero) {
                pending_value_.assign(value.data(), value.size());
                pending_ = true;
                return;
            }
            object_.add(value);
        }
    }

    // A removed polyline takes its vertices and their SEQEND with it.
    void drop_vertices() {
        while (pending_ && (pending_value_ == "VERTEX" || pending_value_ == "SEQEND")) {
            const bool last = pending_value_ == "SEQEND";
            pending_ = false;
            object_.clear();
            read_rest_of_object();
            if (last) break;
        }
    }

    void write_pending() {
        if (!pending_) return;
        out_.line(pending_code_);
        out_.line(pending_value_);
        pending_ = false;
    }

    const AnsiCodec& codec_;
    const Cells& cells_;
    LineReader& in_;
    LineWriter& out_;
    int64_t consumed_ = 0;
    bool pending_ = false;
    std::string pending_code_;
    std::string pending_value_;
    ObjectLines object_;
};

class GroupUpdate {
public:
    GroupUpdate(const AnsiCodec& codec, const Cells& cells, LineReader& in, LineWriter& out)
        : codec_(codec), cells_(cells), in_(in), out_(out) {}

    void run() {
        const int32_t n = cells_.n();
        const int64_t object_line = to_int32(cells_.at(n + 1, 0));
        const int64_t name_line = object_line + 1;
        // Step 1: lines 1 .. name_line as they are; the object's "0" code line is checked.
        if (object_line >= 1) {
            in_.copy_lines(object_line - 1, out_);
            const std::string_view code = in_.read(LineReader::Need::Full);
            if (code_number(code) != 0) throw_invalid_argument();
            out_.line(code);
            out_.line(in_.read(LineReader::Need::Full));
        } else {
            in_.copy_lines(name_line, out_);
        }
        const int64_t first = name_line + 1;

        // Step 2: the object's pairs.
        std::string pending_code;
        std::string pending_value;
        for (;;) {
            std::string_view code = in_.read(LineReader::Need::Full);
            const int32_t number = code_number(code);
            if (number == 0) pending_code.assign(code.data(), code.size());
            std::string_view value = in_.read(LineReader::Need::Full);
            if (number == 0) {
                pending_value.assign(value.data(), value.size());
                break;
            }
            pairs_.push_back({number, std::string(value), false});
        }

        // Step 3: the rows' changes.
        const int64_t last = first - 1 + 2 * static_cast<int64_t>(pairs_.size());
        for (int32_t r = 1; r <= cells_.rows(); ++r) {
            const bool removed = is_empty_text(cells_.at(0, r));
            for (int32_t i = 1; i <= n; ++i) {
                const int64_t k = to_int32(cells_.at(-i, r));
                if (k < first || k > last) continue;
                Pair& p = pairs_[static_cast<size_t>((k - first) / 2)];
                if (removed) p.removed = true;
                else replace_line(codec_, p.value, cells_.at(i, r));
            }
        }

        // Step 4: the pairs left, every code in its print form.
        for (const Pair& p : pairs_) {
            if (p.removed) continue;
            out_.line(code_print_form(p.code));
            out_.line(p.value);
        }
        out_.line(pending_code);
        out_.line(pending_value);
        in_.copy_rest(out_);
    }

private:
    struct Pair {
        int32_t code;
        std::string value;
        bool removed;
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
    std::vector<Pair> pairs_;
};

// Paths compared without letter case and separator differences.
bool same_path(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    auto fold = [](char16_t c) -> char16_t {
        if (c == u'/') return u'\\';
        if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
        return c;
    };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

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
    const Cells cells(ExtractArray);
    const Kind kind = kind_of(cells.at(0, 0));
    if (kind == Kind::None) return false;

    const std::u16string source = DxfFullPath.empty() ? default_dxf_path(ctx) : DxfFullPath;
    const std::u16string work = work_file_path(ctx);
    if (same_path(source, work)) throw_file_already_open();

    TempCopy copy(ctx.files);
    {
        const FileNumber source_number(ctx.numbers);
        std::unique_ptr<InputFile> in = ctx.files.open_read(source);
        const FileNumber work_number(ctx.numbers);
        std::unique_ptr<OutputFile> work_file = ctx.files.create(work);
        std::unique_ptr<OutputFile> beside = ctx.files.create_beside(source, copy.path);

        LineReader reader(*in);
        LineWriter writer(*work_file, beside.get());
        if (kind == Kind::Groups) GroupUpdate(ctx.codec, cells, reader, writer).run();
        else ObjectUpdate(ctx.codec, cells, reader, writer).run();
        writer.flush();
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
