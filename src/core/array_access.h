// Large two-dimensional arrays without a second full copy: a result kept in a compact
// form of its own until it is written out, and an array read one cell at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/value.h"

namespace tav {

// Receives the cells of an array in memory order (the first index varies fastest).
class ArraySink {
public:
    virtual ~ArraySink() = default;
    virtual void empty(size_t count) = 0;
    virtual void int16(int16_t v) = 0;
    virtual void int32(int32_t v) = 0;
    virtual void text(std::u16string_view s) = 0;
    // Text in the system's ANSI code page, decoded by the sink.
    virtual void ansi(std::string_view bytes) = 0;
};

// A two-dimensional result that writes its cells itself.
class CompactArray {
public:
    virtual ~CompactArray() = default;
    virtual ValueArray::Bound bound(int dim) const = 0;  // dim 0 or 1
    virtual void write(ArraySink& sink) const = 0;
    // The same cells as a Value, for callers without a sink of their own.
    virtual Value value() const = 0;
};

// Read access to the cells of a caller's two-dimensional array.
class ArrayCells {
public:
    virtual ~ArrayCells() = default;
    virtual int dims() const = 0;
    virtual ValueArray::Bound bound(int dim) const = 0;
    // Cell (i, j); the caller checks the bounds.
    virtual Value at(int32_t i, int32_t j) const = 0;
    // The text of cell (i, j) without a copy, when it holds text as at() would give it; false
    // otherwise (at() tells then). The view lasts as long as the cells are read.
    virtual bool text_at(int32_t, int32_t, std::u16string_view&) const { return false; }
    // The number in cell (i, j) when it holds a 16- or 32-bit integer; false otherwise.
    virtual bool int32_at(int32_t, int32_t, int32_t&) const { return false; }
};

// ArrayCells over a Value that holds an array.
class ValueCells final : public ArrayCells {
public:
    explicit ValueCells(const ValueArray& a) : a_(a) {}
    int dims() const override { return static_cast<int>(a_.bounds.size()); }
    ValueArray::Bound bound(int dim) const override { return a_.bounds[static_cast<size_t>(dim)]; }
    Value at(int32_t i, int32_t j) const override { return a_.items[a_.offset(i, j)]; }
    bool text_at(int32_t i, int32_t j, std::u16string_view& text) const override {
        const Value& v = a_.items[a_.offset(i, j)];
        if (!v.is_text()) return false;
        text = v.raw_text();
        return true;
    }
    bool int32_at(int32_t i, int32_t j, int32_t& x) const override {
        const Value& v = a_.items[a_.offset(i, j)];
        if (v.kind() != Value::Kind::Int32 && v.kind() != Value::Kind::Int16) return false;
        x = static_cast<int32_t>(v.raw_int());
        return true;
    }

private:
    const ValueArray& a_;
};

}  // namespace tav
