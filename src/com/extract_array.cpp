/*
 * Moves two-dimensional tables between the library's cell interfaces and the COM arrays held in a
 * caller's VARIANT. Going out, write_compact_array has make_array build a fresh SAFEARRAY, which
 * the compact array fills through one of two sinks, and puts it into the slot only once it is
 * complete. Coming in, array_cells unwraps the VARIANT and returns a reader that keeps the array
 * locked for its whole life and hands out cells by index. Ownership of each BSTR passes to the
 * array element on the way out, while the reader only borrows what the caller's array owns.
 */
#include "com/extract_array.h"

#include <cstring>
#include <new>

#include "com/variant.h"
#include "core/value_convert.h"

namespace tav::com {
namespace {

// ORs all bytes together, so one byte with the high bit set lifts the result to 0x80 or more: 0x41
// and 0x42 give 0x43, 0x41 and 0xB1 give 0xF1. Empty text counts as ASCII, which keeps a zero
// length away from MultiByteToWideChar, where it is an error.
bool ascii_only(std::string_view b) {
    unsigned char any = 0;
    for (char c : b) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// A BSTR of text in the ANSI code page, converted in place.
BSTR ansi_bstr(std::string_view b) {
    // Up to this length the count fits the int parameter below, and the two bytes per character
    // stay under 2^31.
    if (b.size() > 0x3FFFFFFF) throw std::bad_alloc();
    const UINT size = static_cast<UINT>(b.size());
    if (ascii_only(b)) {
        BSTR s = SysAllocStringLen(nullptr, size);
        if (!s) throw std::bad_alloc();
        for (UINT i = 0; i < size; ++i) s[i] = static_cast<OLECHAR>(b[i]);
        return s;
    }
    // The first call only measures: a double-byte character takes two bytes but gives one UTF-16
    // unit, so n can be smaller than size.
    const int n = MultiByteToWideChar(CP_ACP, 0, b.data(), static_cast<int>(size), nullptr, 0);
    BSTR s = SysAllocStringLen(nullptr, static_cast<UINT>(n));
    if (!s) throw std::bad_alloc();
    MultiByteToWideChar(CP_ACP, 0, b.data(), static_cast<int>(size), s, n);
    return s;
}

// The length comes from the view, so embedded null characters are kept and no terminator is
// needed.
BSTR text_bstr(std::u16string_view t) {
    BSTR s = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(t.data()), static_cast<UINT>(t.size()));
    if (!s) throw std::bad_alloc();
    return s;
}

// Cells into an array of variants, in memory order.
class VariantSink final : public ArraySink {
public:
    explicit VariantSink(VARIANT* data) : p_(data) {}
    // SafeArrayCreate zeroes the elements and VT_EMPTY is 0, so cells that are stepped over
    // already read as Empty.
    void empty(size_t count) override { p_ += count; }
    void int16(int16_t v) override {
        p_->vt = VT_I2;
        p_->iVal = v;
        ++p_;
    }
    void int32(int32_t v) override {
        p_->vt = VT_I4;
        p_->lVal = v;
        ++p_;
    }
    void text(std::u16string_view s) override { put(text_bstr(s)); }
    void ansi(std::string_view b) override { put(ansi_bstr(b)); }

private:
    void put(BSTR s) {
        p_->bstrVal = s;
        p_->vt = VT_BSTR;
        ++p_;
    }
    VARIANT* p_;
};

// Cells into a typed array: each converted to the element type as the script host would.
class ElementSink final : public ArraySink {
public:
    ElementSink(char* data, size_t size, VARTYPE vt) : p_(data), size_(size), vt_(vt) {}
    // A typed element cannot hold Empty, so each such cell goes through the conversion too: it
    // becomes 0 in a numeric array and a zero-length string in a BSTR array.
    void empty(size_t count) override {
        for (size_t k = 0; k < count; ++k) {
            ScopedValue v;
            convert(v);
        }
    }
    void int16(int16_t x) override {
        ScopedValue v;
        v.v.vt = VT_I2;
        v.v.iVal = x;
        convert(v);
    }
    void int32(int32_t x) override {
        ScopedValue v;
        v.v.vt = VT_I4;
        v.v.lVal = x;
        convert(v);
    }
    void text(std::u16string_view s) override { put_text(text_bstr(s)); }
    void ansi(std::string_view b) override { put_text(ansi_bstr(b)); }

private:
    // Clears its variant on every way out, including a throw. Code that hands the content to an
    // array element must set vt to VT_EMPTY first, or the element would be left with a freed
    // string.
    struct ScopedValue {
        VARIANT v;
        ScopedValue() { VariantInit(&v); }
        ~ScopedValue() { VariantClear(&v); }
    };
    void put_text(BSTR s) {
        ScopedValue v;
        v.v.vt = VT_BSTR;
        v.v.bstrVal = s;
        // Text bound for a BSTR array needs no conversion: the pointer itself moves into the
        // element.
        if (vt_ == VT_BSTR) {
            std::memcpy(p_, &s, sizeof s);
            v.v.vt = VT_EMPTY;
            p_ += size_;
            return;
        }
        convert(v);
    }
    void convert(ScopedValue& in) {
        ScopedValue out;
        if (FAILED(VariantChangeType(&out.v, &in.v, 0, vt_))) throw_type_mismatch();
        switch (vt_) {
        case VT_BSTR: std::memcpy(p_, &out.v.bstrVal, sizeof(BSTR)); break;
        case VT_DECIMAL: {
            DECIMAL d = out.v.decVal;
            // wReserved shares its bytes with the variant's vt, which holds VT_DECIMAL here, so it
            // is zeroed to keep the type tag out of the element.
            d.wReserved = 0;
            std::memcpy(p_, &d, sizeof d);
            break;
        }
        // The members of the variant's union start at the same address, so copying the element
        // size from there takes just the value: 2 bytes for VT_I2, 8 for VT_R8.
        default: std::memcpy(p_, &out.v.llVal, size_); break;
        }
        out.v.vt = VT_EMPTY;  // the element owns it now
        p_ += size_;
    }
    char* p_;
    size_t size_;
    VARTYPE vt_;
};

// Guards both directions: object, interface and record elements are not listed, and a typed array
// of them ends in a type mismatch.
bool element_type_supported(VARTYPE t) {
    switch (t) {
    case VT_VARIANT: case VT_BSTR: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BOOL: case VT_UI1: case VT_I1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT:
    case VT_UINT: case VT_DECIMAL:
        return true;
    default:
        return false;
    }
}

// A new array of element type t holding the cells; destroyed again when a cell fails.
SAFEARRAY* make_array(const CompactArray& a, VARTYPE t) {
    SAFEARRAYBOUND b[2] = {};
    for (int d = 0; d < 2; ++d) {
        b[d].lLbound = a.bound(d).lower;
        b[d].cElements = static_cast<ULONG>(a.bound(d).count);
    }
    SAFEARRAY* sa = SafeArrayCreate(t, 2, b);
    if (!sa) throw std::bad_alloc();
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(sa, &data))) {
        SafeArrayDestroy(sa);
        throw std::bad_alloc();
    }
    try {
        if (t == VT_VARIANT) {
            VariantSink sink(static_cast<VARIANT*>(data));
            a.write(sink);
        } else {
            ElementSink sink(static_cast<char*>(data), SafeArrayGetElemsize(sa), t);
            a.write(sink);
        }
    } catch (...) {
        // The access lock has to go first, since SafeArrayDestroy refuses a locked array.
        // Destroying it also frees the strings stored so far; the unfilled elements are still
        // zero.
        SafeArrayUnaccessData(sa);
        SafeArrayDestroy(sa);
        throw;
    }
    SafeArrayUnaccessData(sa);
    return sa;
}

[[noreturn]] void throw_array_fixed() {
    throw ScriptError(10, "この配列は固定されているか、または一時的にロックされています。");
}

// Cells of a caller's array, read in place while it is locked.
class SafeArrayCells final : public ArrayCells {
public:
    SafeArrayCells(SAFEARRAY* sa, VARTYPE element) : sa_(sa), element_(element) {
        // The lock keeps the data from being moved or freed while cells are read. It also raises
        // cLocks, so write_compact_array refuses to replace this array as long as the reader
        // lives.
        if (FAILED(SafeArrayLock(sa_))) throw_array_fixed();
        dims_ = static_cast<int>(SafeArrayGetDim(sa_));
        if (dims_ == 2) find_layout();
    }
    ~SafeArrayCells() override { SafeArrayUnlock(sa_); }
    int dims() const override { return dims_; }
    ValueArray::Bound bound(int dim) const override {
        // The platform numbers dimensions from 1, this interface from 0. The starting values 0 and
        // -1 give a count of 0 if the bounds cannot be read.
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(sa_, static_cast<UINT>(dim + 1), &lo);
        SafeArrayGetUBound(sa_, static_cast<UINT>(dim + 1), &hi);
        return {lo, hi - lo + 1};
    }
    Value at(int32_t i, int32_t j) const override {
        void* p = cell(i, j);
        if (!p) throw_subscript_out_of_range();
        if (element_ == VT_VARIANT) return from_variant(*static_cast<const VARIANT*>(p));
        // A typed element, read through a variant of its type that does not own it.
        if (!element_type_supported(element_) || SafeArrayGetElemsize(sa_) > sizeof(DECIMAL)) throw_type_mismatch();
        VARIANT v;
        VariantInit(&v);
        if (element_ == VT_DECIMAL) std::memcpy(&v.decVal, p, sizeof(DECIMAL));
        else std::memcpy(&v.llVal, p, SafeArrayGetElemsize(sa_));
        // Set last, because a DECIMAL copied into decVal overlays vt as well. The variant is never
        // cleared, since its string, if it has one, still belongs to the array.
        v.vt = element_;
        return from_variant(v);
    }

    // Gives the text without a copy: the view points into the array's own string, so it must not
    // outlive the lock or a change of the cell. A null BSTR is empty text and still returns true;
    // false means there is no text cell here.
    bool text_at(int32_t i, int32_t j, std::u16string_view& text) const override {
        void* p = cell(i, j);
        if (!p) return false;
        BSTR s;
        if (element_ == VT_BSTR) {
            s = *static_cast<const BSTR*>(p);
        } else if (element_ == VT_VARIANT) {
            const VARIANT& v = *static_cast<const VARIANT*>(p);
            if (v.vt == VT_BSTR) s = v.bstrVal;
            else if (v.vt == (VT_BSTR | VT_BYREF) && v.pbstrVal) s = *v.pbstrVal;
            else return false;
        } else {
            return false;
        }
        text = s ? std::u16string_view(reinterpret_cast<const char16_t*>(s), SysStringLen(s)) : std::u16string_view();
        return true;
    }
    // Accepts only VT_I4 and VT_I2 and converts nothing; for other cells it returns false and
    // leaves x unchanged.
    bool int32_at(int32_t i, int32_t j, int32_t& x) const override {
        const void* p = cell(i, j);
        if (!p) return false;
        if (element_ == VT_VARIANT) {
            const VARIANT& v = *static_cast<const VARIANT*>(p);
            if (v.vt == VT_I4) x = v.lVal;
            else if (v.vt == VT_I2) x = v.iVal;
            else return false;
        } else if (element_ == VT_I4) {
            x = *static_cast<const LONG*>(p);
        } else if (element_ == VT_I2) {
            x = *static_cast<const SHORT*>(p);
        } else {
            return false;
        }
        return true;
    }

private:
    // A two-dimensional array's elements lie at fixed steps per index: the steps are taken
    // from the platform's own cell addresses once, and every cell is found from them.
    void find_layout() {
        // With bounds 1 to 3 and 1 to 2 of VT_I4, the neighbours of the first cell lie 4 and 12
        // bytes away, so cell (2, 2) is at 4 + 12 = 16. A dimension with one index has no
        // neighbour and gets step 0, which is enough because its offset can only be 0.
        const ValueArray::Bound b0 = bound(0), b1 = bound(1);
        if (b0.count <= 0 || b1.count <= 0) return;
        char* first = ptr_of_index(b0.lower, b1.lower);
        char* next0 = b0.count > 1 ? ptr_of_index(b0.lower + 1, b1.lower) : first;
        char* next1 = b1.count > 1 ? ptr_of_index(b0.lower, b1.lower + 1) : first;
        if (!first || !next0 || !next1) return;
        first_ = first;
        lower_[0] = b0.lower;
        lower_[1] = b1.lower;
        count_[0] = b0.count;
        count_[1] = b1.count;
        step_[0] = next0 - first;
        step_[1] = next1 - first;
    }
    char* ptr_of_index(LONG i, LONG j) const {
        LONG idx[2] = {i, j};
        void* p = nullptr;
        return SUCCEEDED(SafeArrayPtrOfIndex(sa_, idx, &p)) ? static_cast<char*>(p) : nullptr;
    }
    // The cell's address; null outside the bounds.
    void* cell(int32_t i, int32_t j) const {
        // Without a known layout, as for an array with an empty dimension, the platform looks up
        // the cell and checks the indices.
        if (!first_) return ptr_of_index(i, j);
        // The subtraction is done in 64 bits because a large index minus a negative lower bound
        // could overflow 32.
        const int64_t di = static_cast<int64_t>(i) - lower_[0], dj = static_cast<int64_t>(j) - lower_[1];
        if (di < 0 || di >= count_[0] || dj < 0 || dj >= count_[1]) return nullptr;
        return first_ + di * step_[0] + dj * step_[1];
    }

    SAFEARRAY* sa_;
    VARTYPE element_;
    int dims_ = 0;
    char* first_ = nullptr;  // the first cell, when the steps are known
    int64_t lower_[2] = {};
    int64_t count_[2] = {};
    ptrdiff_t step_[2] = {};
};

}  // namespace

void write_compact_array(const CompactArray& a, VARIANT* slot) {
    if (slot->vt & VT_BYREF) {
        const VARTYPE t = slot->vt & ~VT_BYREF;
        if (!(t & VT_ARRAY)) throw_type_mismatch();
        const VARTYPE element = t & ~VT_ARRAY;
        if (!element_type_supported(element)) throw_type_mismatch();
        SAFEARRAY* old = *slot->pparray;
        if (old && (old->cLocks > 0 || (old->fFeatures & (FADF_FIXEDSIZE | FADF_STATIC | FADF_EMBEDDED | FADF_AUTO))))
            throw_array_fixed();
        // Built before the old array is destroyed, so a failed allocation or conversion leaves the
        // caller's array as it was. A null old array, such as a dynamic one not yet dimensioned,
        // is simply filled in.
        SAFEARRAY* made = make_array(a, element);
        if (old) SafeArrayDestroy(old);
        *slot->pparray = made;
        return;
    }
    // A slot held by value takes an array of variants whatever it held before, and it too is
    // cleared only after the new array is complete.
    SAFEARRAY* made = make_array(a, VT_VARIANT);
    VariantClear(slot);
    slot->vt = VT_ARRAY | VT_VARIANT;
    slot->parray = made;
}

// Returns null for anything that is not an array or has no array behind it, but throws when the
// array cannot be locked. The caller's array must outlive the last copy of the returned pointer,
// whose release unlocks it.
std::shared_ptr<const ArrayCells> array_cells(const VARIANT& in) {
    const VARIANT* v = &in;
    while (v->vt == (VT_BYREF | VT_VARIANT)) {
        if (!v->pvarVal) return nullptr;
        v = v->pvarVal;
    }
    if (!(v->vt & VT_ARRAY)) return nullptr;
    SAFEARRAY* sa = (v->vt & VT_BYREF) ? (v->pparray ? *v->pparray : nullptr) : v->parray;
    if (!sa) return nullptr;
    return std::make_shared<SafeArrayCells>(sa, static_cast<VARTYPE>(v->vt & ~(VT_BYREF | VT_ARRAY)));
}

}  // namespace tav::com
