/*
 * Holds the larger operations of the value type: index arithmetic for one- and two-dimensional
 * arrays, array construction, copy-on-write access and equality. Arrays are stored flat in items,
 * and bounds alone gives them their shape, so the two must agree in size. The offset methods do no
 * range check; contains with the same number of indexes must have succeeded first.
 */
#include "value.h"

namespace tav {

size_t ValueArray::offset(int32_t i) const {
    return static_cast<size_t>(i - bounds[0].lower);
}

// The first index varies fastest: with bounds 1..3 and 0..1, element (2, 1) is at 1 + 3 * 1 = 4.
size_t ValueArray::offset(int32_t i, int32_t j) const {
    return static_cast<size_t>(i - bounds[0].lower) +
           static_cast<size_t>(bounds[0].count) * static_cast<size_t>(j - bounds[1].lower);
}

bool ValueArray::contains(int32_t i) const {
    return bounds.size() == 1 && i >= bounds[0].lower && i <= bounds[0].upper();
}

bool ValueArray::contains(int32_t i, int32_t j) const {
    return bounds.size() == 2 && i >= bounds[0].lower && i <= bounds[0].upper() &&
           j >= bounds[1].lower && j <= bounds[1].upper();
}

Value Value::list(std::vector<Value> items) {
    ValueArray a;
    // The count is taken before the next line moves items away.
    a.bounds.push_back({0, static_cast<int32_t>(items.size())});
    a.items = std::move(items);
    return array(std::move(a));
}

Value Value::matrix(int32_t lower1, int32_t upper1, int32_t lower2, int32_t upper2) {
    ValueArray a;
    a.bounds.push_back({lower1, upper1 - lower1 + 1});
    a.bounds.push_back({lower2, upper2 - lower2 + 1});
    // Resizing default-constructs the elements, which makes them Empty.
    a.items.resize(static_cast<size_t>(a.bounds[0].count) * static_cast<size_t>(a.bounds[1].count));
    return array(std::move(a));
}

bool Value::is_number() const {
    switch (kind_) {
    case Kind::Int16: case Kind::Int32: case Kind::Single: case Kind::Double:
    case Kind::Currency: case Kind::Date: case Kind::Decimal: case Kind::Bool:
        return true;
    default:
        return false;
    }
}

static_assert(sizeof(Value) <= 40, "a value stays compact");

// Copies of a Value share one array, so it is cloned before writing if another owner exists. The
// kind must be Array.
ValueArray& Value::mutable_array() {
    if (a_.use_count() > 1) a_ = std::make_shared<ValueArray>(*a_);
    return *a_;
}

bool Value::operator==(const Value& o) const {
    // Nothing is converted: Int16 1 and Int32 1 are unequal.
    if (kind_ != o.kind_) return false;
    switch (kind_) {
    case Kind::Empty: case Kind::Missing: case Kind::Null:
        return true;
    case Kind::Int16: case Kind::Int32: case Kind::Currency: case Kind::Bool:
        return i_ == o.i_;
    case Kind::Single: case Kind::Double: case Kind::Date:
        return d_ == o.d_;
    case Kind::Decimal:
        return dec_ == o.dec_;
    case Kind::Text:
        return s_ == o.s_;
    case Kind::Array:
        // Shared storage counts as equal without visiting the elements.
        if (a_ == o.a_) return true;
        if (a_->bounds.size() != o.a_->bounds.size()) return false;
        for (size_t k = 0; k < a_->bounds.size(); ++k)
            if (a_->bounds[k].lower != o.a_->bounds[k].lower ||
                a_->bounds[k].count != o.a_->bounds[k].count)
                return false;
        return a_->items == o.a_->items;
    }
    return false;
}

}  // namespace tav
