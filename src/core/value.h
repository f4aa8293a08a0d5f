// The value type that members exchange with scripts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tav {

// Automation decimal: 96-bit unsigned magnitude, scale 0..28, sign.
struct Decimal {
    uint32_t hi = 0;
    uint64_t lo = 0;  // low 64 bits of the magnitude
    uint8_t scale = 0;
    bool negative = false;
    bool operator==(const Decimal& o) const {
        return hi == o.hi && lo == o.lo && scale == o.scale && negative == o.negative;
    }
};

class Value;

// Array of values with one or two dimensions and arbitrary lower bounds.
// Element (i) or (i, j) in script order; the first index varies fastest in storage.
struct ValueArray {
    struct Bound {
        int32_t lower = 0;
        int32_t count = 0;
        int32_t upper() const { return lower + count - 1; }
    };
    std::vector<Bound> bounds;  // 1 or 2 entries, leftmost script dimension first
    std::vector<Value> items;

    size_t offset(int32_t i) const;
    size_t offset(int32_t i, int32_t j) const;
    bool contains(int32_t i) const;
    bool contains(int32_t i, int32_t j) const;
};

class Value {
public:
    enum class Kind : uint8_t {
        Empty,
        Missing,  // an omitted optional argument
        Null,
        Int16,
        Int32,
        Single,
        Double,
        Currency,  // 64-bit integer scaled by 10000
        Date,      // days since 1899-12-30 as a double
        Decimal,
        Bool,
        Text,
        Array,
    };

    Value() = default;
    static Value missing() { Value v; v.kind_ = Kind::Missing; return v; }
    static Value null() { Value v; v.kind_ = Kind::Null; return v; }
    static Value int16(int16_t x) { Value v; v.kind_ = Kind::Int16; v.i_ = x; return v; }
    static Value int32(int32_t x) { Value v; v.kind_ = Kind::Int32; v.i_ = x; return v; }
    static Value single(float x) { Value v; v.kind_ = Kind::Single; v.d_ = x; return v; }
    static Value real(double x) { Value v; v.kind_ = Kind::Double; v.d_ = x; return v; }
    static Value currency(int64_t scaled) { Value v; v.kind_ = Kind::Currency; v.i_ = scaled; return v; }
    static Value date(double x) { Value v; v.kind_ = Kind::Date; v.d_ = x; return v; }
    static Value decimal(const Decimal& x) { Value v; v.kind_ = Kind::Decimal; v.dec_ = x; return v; }
    static Value boolean(bool x) { Value v; v.kind_ = Kind::Bool; v.i_ = x ? 1 : 0; return v; }
    static Value text(std::u16string s) { Value v; v.kind_ = Kind::Text; v.s_ = std::move(s); return v; }
    static Value array(ValueArray a) {
        Value v; v.kind_ = Kind::Array; v.a_ = std::make_shared<ValueArray>(std::move(a)); return v;
    }
    // One-dimensional array of the given items with lower bound 0.
    static Value list(std::vector<Value> items);
    // Two-dimensional array (lower1..upper1, lower2..upper2) filled with Empty.
    static Value matrix(int32_t lower1, int32_t upper1, int32_t lower2, int32_t upper2);

    Kind kind() const { return kind_; }
    bool is_empty() const { return kind_ == Kind::Empty; }
    bool is_missing() const { return kind_ == Kind::Missing; }
    bool is_text() const { return kind_ == Kind::Text; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_number() const;

    // Raw accessors; valid only for the matching kind.
    int64_t raw_int() const { return i_; }
    double raw_double() const { return d_; }
    const Decimal& raw_decimal() const { return dec_; }
    const std::u16string& raw_text() const { return s_; }
    bool raw_bool() const { return i_ != 0; }
    const ValueArray& raw_array() const { return *a_; }
    // Copy-on-write access to the array.
    ValueArray& mutable_array();

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    Kind kind_ = Kind::Empty;
    int64_t i_ = 0;
    double d_ = 0;
    Decimal dec_;
    std::u16string s_;
    std::shared_ptr<ValueArray> a_;
};

// A by-reference argument: what the caller passed in, and what the member writes back.
struct RefArg {
    Value in;            // the caller's current value (Missing when omitted)
    bool written = false;
    Value out;

    bool omitted() const { return in.is_missing(); }
    void set(Value v) { out = std::move(v); written = true; }
    // What the argument holds now, from the member's point of view.
    const Value& current() const { return written ? out : in; }
};

}  // namespace tav
