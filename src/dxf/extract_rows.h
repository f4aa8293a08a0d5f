// The rows of an extraction, kept compact until the extract array is written out.
//
// The row being read keeps one value per column, so a group that occurs again overwrites
// the one before and memory follows the rows returned. A finished row is packed into
// blocks of 1 MiB: its name, its object line and only the cells that occur, each with its
// column, its line number and its value's bytes as read. The extract array is written
// from there cell by cell, straight into the sink: no second copy of the result exists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/array_access.h"
#include "dxf/dxf_io.h"
#include "dxf/line_reader.h"

namespace tav::dxf {

class ExtractRows final : public CompactArray {
public:
    enum class Layout : uint8_t {
        Objects,  // a name and the object's "0" line per row (DxfExtract, DxfExtractBlock)
        Groups,   // the marker "Group" per row (DxfExtractGroup)
    };

    // items: the GroupList items (n = their number); header_line: cell (n+1, 0).
    ExtractRows(const AnsiCodec& codec, Layout layout, std::u16string tag, std::vector<std::u16string> items,
                Value header_line);

    int32_t n() const { return n_; }
    // Rows started so far, the open one included.
    int32_t rows() const { return rows_; }
    // Finishes the open row and starts the next; for objects with its name and "0" line.
    void add_row(std::string_view name = {}, int32_t object_line = 0);
    // Value line and line number of group i (1 .. n) in the open row.
    void set(int32_t i, std::string_view value, int32_t line) {
        const size_t k = static_cast<size_t>(i - 1);
        value_[k].assign(value);  // first, as it may fail
        if (line_[k] == 0) used_[used_count_++] = static_cast<int32_t>(k);
        line_[k] = line;
    }
    bool has(int32_t i) const { return line_[static_cast<size_t>(i - 1)] != 0; }
    // Finishes the open row and fixes the array's rows at 0 .. upper; rows beyond the
    // rows found stay empty, rows found beyond upper are left out.
    void finish(int32_t upper);

    ValueArray::Bound bound(int dim) const override;
    void write(ArraySink& sink) const override;
    Value value() const override;

private:
    struct Block {
        std::unique_ptr<char[]> data;
        size_t size;
        size_t used;
    };
    void pack_open_row();
    char* room(size_t bytes);

    const AnsiCodec& codec_;
    Layout layout_;
    std::u16string tag_;
    std::vector<std::u16string> items_;
    Value header_line_;
    int32_t n_;
    int32_t rows_ = 0;
    int32_t upper_ = 0;
    bool open_ = false;
    // The open row.
    std::vector<SavedLine> value_;
    std::vector<int32_t> line_;  // 0: the group did not occur
    std::vector<int32_t> used_;  // columns (from 0) set, in the order first set: used_count_ of them
    size_t used_count_ = 0;
    uint32_t name_ = 0;
    int32_t object_line_ = 0;
    // Finished rows, and the distinct names.
    std::vector<Block> blocks_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, uint32_t> name_index_;
};

}  // namespace tav::dxf
