/*
 * Collects the rows of an extraction one at a time and later plays them back as a two-dimensional
 * array. add_row opens a row, set fills its cells, and the next add_row or finish packs it into
 * the blocks as variable-length integers and raw bytes. finish has to come before bound, write or
 * value, since it packs the last row and sets the upper row bound they use. write decodes the
 * blocks in order and sends the cells to an ArraySink, text still in ANSI; value runs the same
 * write through a sink that decodes the text and builds a Value.
 */
#include "dxf/extract_rows.h"

#include <cstring>

#include "dxf/byte_mask.h"
#include "dxf/dxf_pairs.h"

namespace tav::dxf {
namespace {

constexpr size_t kBlock = 1 << 20;

// Seven bits per byte, lowest first, with the high bit set on all but the last byte: 300 becomes
// AC 02. A uint32_t takes at most five bytes, which the size estimate in pack_open_row counts on.
char* put_varint(char* p, uint32_t v) {
    while (v >= 0x80) {
        *p++ = static_cast<char>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<char>(v);
    return p;
}

uint32_t get_varint(const char*& p) {
    uint32_t v = 0;
    for (int shift = 0;; shift += 7) {
        const uint32_t b = static_cast<unsigned char>(*p++);
        v |= (b & 0x7F) << shift;
        if (b < 0x80) return v;
    }
}

// Builds the Value form of the array.
class ValueSink final : public ArraySink {
public:
    ValueSink(const AnsiCodec& codec, ValueArray& a) : codec_(codec), a_(a) {}
    void empty(size_t count) override { a_.items.resize(a_.items.size() + count); }
    void int16(int16_t v) override { a_.items.push_back(Value::int16(v)); }
    void int32(int32_t v) override { a_.items.push_back(Value::int32(v)); }
    void text(std::u16string_view s) override { a_.items.push_back(Value::text(std::u16string(s))); }
    void ansi(std::string_view bytes) override { a_.items.push_back(Value::text(detail::decode(codec_, bytes))); }

private:
    const AnsiCodec& codec_;
    ValueArray& a_;
};

}  // namespace

// n_, value_, line_ and used_ take their size from items_, not from the moved-from parameter, so
// items_ must stay declared before them. The codec is kept by reference and must outlive this
// object.
ExtractRows::ExtractRows(const AnsiCodec& codec, Layout layout, std::u16string tag, std::vector<std::u16string> items,
                         Value header_line)
    : codec_(codec), layout_(layout), tag_(std::move(tag)), items_(std::move(items)),
      header_line_(std::move(header_line)), n_(static_cast<int32_t>(items_.size())),
      value_(items_.size()), line_(items_.size(), 0), used_(items_.size(), 0) {}

void ExtractRows::add_row(std::string_view name, int32_t object_line) {
    // Packing comes first because it reads name_ and object_line_, which are overwritten below for
    // the new row.
    if (open_) pack_open_row();
    open_ = true;
    ++rows_;
    object_line_ = object_line;
    if (layout_ != Layout::Objects) return;
    // A run of rows with the same name skips the key string and the hash lookup.
    if (!names_.empty() && detail::same_bytes(names_[name_], name)) return;
    const std::string key(name);
    auto it = name_index_.find(key);
    if (it == name_index_.end()) {
        it = name_index_.emplace(key, static_cast<uint32_t>(names_.size())).first;
        names_.push_back(key);
    }
    name_ = it->second;
}

char* ExtractRows::room(size_t bytes) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < bytes) {
        // A row is never split over two blocks, so write can decode each block on its own; a row
        // larger than kBlock gets a block of its own size.
        const size_t size = bytes > kBlock ? bytes : kBlock;
        blocks_.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
    }
    Block& b = blocks_.back();
    return b.data.get() + b.used;
}

// A row: [name, object line,] cell count, then per cell: column, line (for objects after
// the object line), byte count, bytes.
void ExtractRows::pack_open_row() {
    open_ = false;
    const int32_t* const used = used_.data();
    const int32_t* const used_end = used + used_count_;
    // Upper bound: three varints of up to five bytes for the row, and three more for each cell
    // besides its value.
    size_t bytes = 15;
    for (const int32_t* k = used; k != used_end; ++k) bytes += 15 + value_[static_cast<size_t>(*k)].view().size();
    char* const start = room(bytes);
    char* p = start;
    const bool objects = layout_ == Layout::Objects;
    if (objects) {
        p = put_varint(p, name_);
        p = put_varint(p, static_cast<uint32_t>(object_line_));
    }
    p = put_varint(p, static_cast<uint32_t>(used_count_));
    for (const int32_t* k = used; k != used_end; ++k) {
        const size_t c = static_cast<size_t>(*k);
        const std::string_view v = value_[c].view();
        p = put_varint(p, static_cast<uint32_t>(c));
        // The difference is usually a shorter varint. A negative one wraps to a large uint32_t,
        // and the unsigned addition in write brings the line number back.
        p = put_varint(p, static_cast<uint32_t>(line_[c] - (objects ? object_line_ : 0)));
        p = put_varint(p, static_cast<uint32_t>(v.size()));
        detail::copy_bytes(p, v.data(), v.size());
        p += v.size();
        // Marks the column as unset for the next row; the old bytes in value_ no longer count.
        line_[c] = 0;
    }
    used_count_ = 0;
    blocks_.back().used += static_cast<size_t>(p - start);
}

void ExtractRows::finish(int32_t upper) {
    if (open_) pack_open_row();
    upper_ = upper;
}

ValueArray::Bound ExtractRows::bound(int dim) const {
    // The first dimension runs from -n to n + 1: line numbers at -n .. -1, name or tag at 0,
    // values at 1 .. n, and one last cell. With n = 2 that is 6 cells from -2 to 3.
    if (dim == 0) return {-n_, 2 * n_ + 2};
    return {0, upper_ + 1};
}

void ExtractRows::write(ArraySink& sink) const {
    const size_t n = static_cast<size_t>(n_);
    // Row 0: the kind tag, the items and the header line.
    sink.empty(n);
    sink.text(tag_);
    for (const std::u16string& item : items_) sink.text(item);
    if (header_line_.kind() == Value::Kind::Int32) sink.int32(static_cast<int32_t>(header_line_.raw_int()));
    else sink.empty(1);

    // The cells of one row by column; seen[c] tells which row set them.
    std::vector<int32_t> seen(n, 0), line(n, 0);
    std::vector<std::string_view> value(n);
    const bool objects = layout_ == Layout::Objects;
    int32_t r = 0;
    for (const Block& b : blocks_) {
        const char* p = b.data.get();
        const char* const end = p + b.used;
        while (p < end && r < upper_) {
            ++r;
            uint32_t name = 0, object_line = 0;
            if (objects) {
                name = get_varint(p);
                object_line = get_varint(p);
            }
            for (uint32_t cells = get_varint(p); cells > 0; --cells) {
                const size_t c = get_varint(p);
                line[c] = static_cast<int32_t>(get_varint(p) + object_line);
                const size_t size = get_varint(p);
                // A view into the block, not a copy; the blocks stay unchanged while write runs.
                value[c] = std::string_view(p, size);
                p += size;
                seen[c] = r;
            }
            // Runs backwards so that the line number of group i lands at index -i, opposite its
            // value at i.
            for (size_t c = n; c-- > 0;) {
                if (seen[c] == r) sink.int32(line[c]);
                else sink.empty(1);
            }
            if (objects) sink.ansi(names_[name]);
            else sink.text(u"Group");
            for (size_t c = 0; c < n; ++c) {
                if (seen[c] == r) sink.ansi(value[c]);
                else sink.empty(1);
            }
            if (objects) sink.int32(static_cast<int32_t>(object_line));
            else if (r == 1) sink.empty(1);
            else sink.int16(0);
        }
    }
    // With n = 2, upper 3 and one row found, this adds 2 * 6 = 12 empty cells.
    if (upper_ > r) sink.empty(static_cast<size_t>(upper_ - r) * (2 * n + 2));
}

Value ExtractRows::value() const {
    ValueArray a;
    a.bounds.push_back(bound(0));
    a.bounds.push_back(bound(1));
    // Exactly the number of cells write emits, so the items are not moved while they are added.
    a.items.reserve(static_cast<size_t>(a.bounds[0].count) * static_cast<size_t>(a.bounds[1].count));
    ValueSink sink(codec_, a);
    write(sink);
    return Value::array(std::move(a));
}

}  // namespace tav::dxf
