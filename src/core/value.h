// The value type that members exchange with scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace tav {

// Automation decimal: 96-bit unsigned magnitude, scale 0..28, sign.
struct Decimal {
    uint64_t lo = 0;  // low 64 bits of the magnitude
    uint32_t hi = 0;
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

// One value in a tagged union: 40 bytes, so that large extract arrays stay compact.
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

    Value() noexcept : i_(0) {}
    Value(const Value& o) { copy_from(o); }
    Value(Value&& o) noexcept { move_from(std::move(o)); }
    Value& operator=(const Value& o) {
        if (this != &o) {
            Value copy(o);
            destroy();
            move_from(std::move(copy));
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            destroy();
            move_from(std::move(o));
        }
        return *this;
    }
    ~Value() { destroy(); }

    static Value missing() { return scalar(Kind::Missing, 0); }
    static Value null() { return scalar(Kind::Null, 0); }
    static Value int16(int16_t x) { return scalar(Kind::Int16, x); }
    static Value int32(int32_t x) { return scalar(Kind::Int32, x); }
    static Value single(float x) { return real_kind(Kind::Single, x); }
    static Value real(double x) { return real_kind(Kind::Double, x); }
    static Value currency(int64_t scaled) { return scalar(Kind::Currency, scaled); }
    static Value date(double x) { return real_kind(Kind::Date, x); }
    static Value decimal(const Decimal& x) {
        Value v;
        v.kind_ = Kind::Decimal;
        v.dec_ = x;
        return v;
    }
    static Value boolean(bool x) { return scalar(Kind::Bool, x ? 1 : 0); }
    static Value text(std::u16string s) {
        Value v;
        new (&v.s_) std::u16string(std::move(s));
        v.kind_ = Kind::Text;
        return v;
    }
    static Value array(ValueArray a) {
        Value v;
        new (&v.a_) std::shared_ptr<ValueArray>(std::make_shared<ValueArray>(std::move(a)));
        v.kind_ = Kind::Array;
        return v;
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
    static Value scalar(Kind k, int64_t x) {
        Value v;
        v.kind_ = k;
        v.i_ = x;
        return v;
    }
    static Value real_kind(Kind k, double x) {
        Value v;
        v.kind_ = k;
        v.d_ = x;
        return v;
    }
    void destroy() noexcept {
        if (kind_ == Kind::Text) s_.~basic_string();
        else if (kind_ == Kind::Array) a_.~shared_ptr();
        kind_ = Kind::Empty;
        i_ = 0;
    }
    void copy_from(const Value& o) {
        if (o.kind_ == Kind::Text) new (&s_) std::u16string(o.s_);
        else if (o.kind_ == Kind::Array) new (&a_) std::shared_ptr<ValueArray>(o.a_);
        else dec_ = o.dec_;
        kind_ = o.kind_;
    }
    void move_from(Value&& o) noexcept {
        if (o.kind_ == Kind::Text) new (&s_) std::u16string(std::move(o.s_));
        else if (o.kind_ == Kind::Array) new (&a_) std::shared_ptr<ValueArray>(std::move(o.a_));
        else dec_ = o.dec_;
        kind_ = o.kind_;
        o.destroy();
    }

    Kind kind_ = Kind::Empty;
    union {
        int64_t i_;
        double d_;
        Decimal dec_;
        std::u16string s_;
        std::shared_ptr<ValueArray> a_;
    };
};

class CompactArray;
class ArrayCells;

// A by-reference argument: what the caller passed in, and what the member writes back.
// The caller's value is read only when a member asks for it: most arguments are outputs,
// and their old contents (an object, a huge array) must neither fail nor cost anything.
struct RefArg {
    Value in;            // the caller's value once read (Missing when omitted)
    bool written = false;
    Value out;
    std::function<Value()> load;  // reads the caller's value; set by the COM boundary
    // Large arrays at the COM boundary (core/array_access.h): an output written straight into
    // the caller's variable, and the caller's array read in place (null when it holds none).
    std::shared_ptr<const CompactArray> compact;
    std::function<std::shared_ptr<const ArrayCells>()> load_cells;

    bool omitted() const { return in.is_missing(); }
    void set(Value v) {
        out = std::move(v);
        compact.reset();
        written = true;
    }
    void set_compact(std::shared_ptr<const CompactArray> a) {
        out = Value();
        compact = std::move(a);
        written = true;
    }
    // The caller's array, read cell by cell where it is; null when there is none to read so.
    std::shared_ptr<const ArrayCells> read_cells() const {
        return !written && load_cells ? load_cells() : nullptr;
    }
    // What the argument holds now, from the member's point of view.
    const Value& current() {
        if (!written && load) {
            auto read = std::move(load);
            load = nullptr;
            in = read();
        }
        return written ? out : in;
    }
};

}  // namespace tav
