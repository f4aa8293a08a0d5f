/*
 * Converts between VARIANTs and the core's Value, and carries results of by-reference arguments
 * back to the caller. Reading goes through from_variant, which hands arrays to from_safearray and
 * is called again for their elements; writing mirrors this with to_variant and to_safearray.
 * RefBinding sets up callbacks that read the caller's variable, and its commit later converts
 * arg.out to the type that variable demands. Conversions finish before the old content is
 * released, so a failed one leaves the caller's value as it was. Failures travel as C++
 * exceptions, with COM results translated by check.
 */
#include "com/variant.h"

#include "com/extract_array.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/value_convert.h"

namespace tav::com {
namespace {

// Owns a VARIANT for the duration of a conversion.
struct ScopedVariant {
    VARIANT v;
    ScopedVariant() { VariantInit(&v); }
    // Setting v.vt to VT_EMPTY beforehand hands the content to someone else, because clearing an
    // empty variant frees nothing.
    ~ScopedVariant() { VariantClear(&v); }
    // A bitwise copy would share one string or array between two destructors, so copying is ruled
    // out.
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
};

// Turns a failed COM result into the matching script error. The specific codes are tested first,
// since the last test takes every other failure as a type mismatch; success codes pass through.
void check(HRESULT hr) {
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
    if (hr == DISP_E_OVERFLOW) throw_overflow();
    if (hr == DISP_E_BADINDEX) throw_subscript_out_of_range();
    if (FAILED(hr)) throw_type_mismatch();
}

Decimal from_decimal(const DECIMAL& d) {
    Decimal r;
    r.hi = d.Hi32;
    r.lo = d.Lo64;
    r.scale = d.scale;
    r.negative = (d.sign & DECIMAL_NEG) != 0;
    return r;
}

DECIMAL to_decimal(const Decimal& d) {
    DECIMAL r{};
    r.Hi32 = d.hi;
    r.Lo64 = d.lo;
    r.scale = d.scale;
    r.sign = d.negative ? DECIMAL_NEG : 0;
    return r;
}

// Copies the elements into a new Value and leaves the array with its owner. A null array, such as
// one never dimensioned, gives an empty Value. The element type comes from the variant's tag, so
// the element size is checked before memory is read.
Value from_safearray(SAFEARRAY* sa, VARTYPE element) {
    if (!sa) return Value();
    const UINT dims = SafeArrayGetDim(sa);
    if (dims < 1 || dims > 2) throw_type_mismatch();
    ValueArray a;
    for (UINT d = 1; d <= dims; ++d) {
        LONG lo = 0, hi = -1;
        check(SafeArrayGetLBound(sa, d, &lo));
        check(SafeArrayGetUBound(sa, d, &hi));
        // Bounds are inclusive: 5 to 9 gives a count of 5, and 0 to -1 gives 0, an array without
        // elements.
        a.bounds.push_back({lo, hi - lo + 1});
    }
    // The cast comes before the multiplication so that the product is formed in size_t.
    const size_t total = dims == 1 ? static_cast<size_t>(a.bounds[0].count)
                                   : static_cast<size_t>(a.bounds[0].count) * a.bounds[1].count;
    a.items.resize(total);
    if (element == VT_VARIANT) {
        if (SafeArrayGetElemsize(sa) != sizeof(VARIANT)) throw_type_mismatch();
        // Elements lie in script order in memory: the leftmost index varies fastest.
        VARIANT* data = nullptr;
        // Access locks the array, so each way out below must unlock it; otherwise the caller could
        // not redimension or destroy it.
        check(SafeArrayAccessData(sa, reinterpret_cast<void**>(&data)));
        try {
            for (size_t k = 0; k < total; ++k) a.items[k] = from_variant(data[k]);
        } catch (...) {
            SafeArrayUnaccessData(sa);
            throw;
        }
        SafeArrayUnaccessData(sa);
        return Value::array(std::move(a));
    }
    // Only elements that fit the variant's eight value bytes are read this way.
    if (element != VT_BSTR && SafeArrayGetElemsize(sa) > 8) throw_type_mismatch();
    LONG idx[2] = {0, 0};
    for (size_t k = 0; k < total; ++k) {
        // Splits the flat position into indices, the first varying fastest. With bounds 0 to 2 and
        // 1 to 2, k = 4 gives 0 + 4 % 3 = 1 and 1 + 4 / 3 = 2, the element (1, 2). A zero count
        // never reaches the division, because total is then 0.
        idx[0] = a.bounds[0].lower + static_cast<LONG>(k % a.bounds[0].count);
        if (dims == 2) idx[1] = a.bounds[1].lower + static_cast<LONG>(k / a.bounds[0].count);
        // Typed arrays (Dim a(3) As Double): read the element into a variant of its type.
        ScopedVariant item;
        item.v.vt = element;
        if (element == VT_BSTR) {
            BSTR s = nullptr;
            check(SafeArrayGetElement(sa, idx, &s));
            // SafeArrayGetElement returns a fresh copy of the string, which item now owns and
            // frees at the end of this pass.
            item.v.bstrVal = s;
        } else {
            check(SafeArrayGetElement(sa, idx, &item.v.llVal));
        }
        a.items[k] = from_variant(item.v);
    }
    return Value::array(std::move(a));
}

// Builds an array of variants that the caller must destroy. It expects at most two dimensions, the
// room in b, and as many items as the bounds multiply to.
SAFEARRAY* to_safearray(const ValueArray& a) {
    SAFEARRAYBOUND b[2] = {};
    for (size_t d = 0; d < a.bounds.size(); ++d) {
        b[d].lLbound = a.bounds[d].lower;
        b[d].cElements = static_cast<ULONG>(a.bounds[d].count);
    }
    SAFEARRAY* sa = SafeArrayCreate(VT_VARIANT, static_cast<UINT>(a.bounds.size()), b);
    if (!sa) throw std::bad_alloc();
    // A new array holds empty variants; each is written in place, in memory order.
    VARIANT* data = nullptr;
    if (FAILED(SafeArrayAccessData(sa, reinterpret_cast<void**>(&data)))) {
        SafeArrayDestroy(sa);
        throw std::bad_alloc();
    }
    try {
        for (size_t k = 0; k < a.items.size(); ++k) to_variant(a.items[k], &data[k]);
    } catch (...) {
        SafeArrayUnaccessData(sa);
        // Destroying the array also clears the elements already written. The one that failed is
        // still a valid empty variant, because to_variant sets the type of allocated content last.
        SafeArrayDestroy(sa);
        throw;
    }
    SafeArrayUnaccessData(sa);
    return sa;
}

}  // namespace

// The length comes from the BSTR's own prefix, so embedded zero characters survive; a null BSTR
// counts as an empty string.
std::u16string from_bstr(BSTR s) {
    if (!s) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(s), SysStringLen(s));
}

// The caller owns the result and must free it or pass it to a variant.
BSTR to_bstr(const std::u16string& s) {
    BSTR b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.data()), static_cast<UINT>(s.size()));
    if (!b) throw std::bad_alloc();
    return b;
}

// Yields a Value from a variant held directly or by reference, without changing the input. Types
// not listed in the switch are a type mismatch.
Value from_variant(const VARIANT& in) {
    const VARIANT* v = &in;
    // Follow a reference to a variant.
    while (v->vt == (VT_BYREF | VT_VARIANT)) {
        if (!v->pvarVal) return Value();
        v = v->pvarVal;
    }
    const bool byref = (v->vt & VT_BYREF) != 0;
    const VARTYPE t = v->vt & ~VT_BYREF;
    // Arrays are handled before the switch because VT_ARRAY is a flag combined with the element
    // type, which no case below would match.
    if (v->vt & VT_ARRAY) {
        SAFEARRAY* sa = byref ? (v->pparray ? *v->pparray : nullptr) : v->parray;
        return from_safearray(sa, t & ~VT_ARRAY);
    }
    switch (t) {
    case VT_EMPTY: return Value();
    case VT_NULL: return Value::null();
    case VT_ERROR: {
        const SCODE sc = byref ? *v->pscode : v->scode;
        // This code marks an argument left out of the call; any other error code is kept as its
        // plain number.
        if (sc == DISP_E_PARAMNOTFOUND) return Value::missing();
        return Value::int32(sc);
    }
    case VT_I1: return Value::int16(byref ? *v->pcVal : v->cVal);
    case VT_UI1: return Value::int16(byref ? *v->pbVal : v->bVal);
    case VT_I2: return Value::int16(byref ? *v->piVal : v->iVal);
    case VT_UI2: return Value::int32(byref ? *v->puiVal : v->uiVal);
    case VT_I4: return Value::int32(byref ? *v->plVal : v->lVal);
    case VT_INT: return Value::int32(byref ? *v->pintVal : v->intVal);
    case VT_UI4: case VT_UINT: {
        const ULONG u = byref ? *v->pulVal : v->ulVal;
        // Values above the signed range become doubles: 2147483647 stays an Int32, while
        // 2147483648 becomes 2147483648.0.
        return u <= 0x7FFFFFFFu ? Value::int32(static_cast<int32_t>(u)) : Value::real(u);
    }
    // A double holds integers exactly only up to 2^53, so 9007199254740993 arrives as
    // 9007199254740992.
    case VT_I8: return Value::real(static_cast<double>(byref ? *v->pllVal : v->llVal));
    case VT_UI8: return Value::real(static_cast<double>(byref ? *v->pullVal : v->ullVal));
    case VT_R4: return Value::single(byref ? *v->pfltVal : v->fltVal);
    case VT_R8: return Value::real(byref ? *v->pdblVal : v->dblVal);
    // The raw integer counts ten-thousandths, so 1.5 is passed on as 15000, without rounding.
    case VT_CY: return Value::currency((byref ? *v->pcyVal : v->cyVal).int64);
    case VT_DATE: return Value::date(byref ? *v->pdate : v->date);
    case VT_DECIMAL: return Value::decimal(from_decimal(byref ? *v->pdecVal : v->decVal));
    case VT_BOOL: return Value::boolean((byref ? *v->pboolVal : v->boolVal) != VARIANT_FALSE);
    case VT_BSTR: return Value::text(from_bstr(byref ? *v->pbstrVal : v->bstrVal));
    case VT_DISPATCH: case VT_UNKNOWN: {
        // An object: use its default value, as the script host would.
        ScopedVariant value;
        // Asking for a string makes the conversion fetch the default property, so a default value
        // of 5 arrives as the text "5".
        check(VariantChangeType(&value.v, const_cast<VARIANT*>(v), 0, VT_BSTR));
        return Value::text(from_bstr(value.v.bstrVal));
    }
    default:
        throw_type_mismatch();
    }
}

// Initializes out without clearing it, so out must not own anything on entry. The caller clears
// the result afterwards.
void to_variant(const Value& value, VARIANT* out) {
    VariantInit(out);
    using K = Value::Kind;
    switch (value.kind()) {
    case K::Empty: case K::Missing: out->vt = VT_EMPTY; break;
    case K::Null: out->vt = VT_NULL; break;
    case K::Int16: out->vt = VT_I2; out->iVal = static_cast<SHORT>(value.raw_int()); break;
    case K::Int32: out->vt = VT_I4; out->lVal = static_cast<LONG>(value.raw_int()); break;
    case K::Single: out->vt = VT_R4; out->fltVal = static_cast<FLOAT>(value.raw_double()); break;
    case K::Double: out->vt = VT_R8; out->dblVal = value.raw_double(); break;
    case K::Currency: out->vt = VT_CY; out->cyVal.int64 = value.raw_int(); break;
    case K::Date: out->vt = VT_DATE; out->date = value.raw_double(); break;
    // decVal overlays the whole VARIANT, including vt, so the type must be set after the copy or
    // it would be overwritten.
    case K::Decimal: out->decVal = to_decimal(value.raw_decimal()); out->vt = VT_DECIMAL; break;
    case K::Bool: out->vt = VT_BOOL; out->boolVal = value.raw_bool() ? VARIANT_TRUE : VARIANT_FALSE; break;
    // The type is set only after the allocation succeeds; if to_bstr throws, out is still empty
    // and can be cleared.
    case K::Text: out->bstrVal = to_bstr(value.raw_text()); out->vt = VT_BSTR; break;
    case K::Array: out->parray = to_safearray(value.raw_array()); out->vt = VT_ARRAY | VT_VARIANT; break;
    }
}

namespace {

// The variant a by-reference argument finally refers to.
VARIANT* final_slot(VARIANT* v) {
    while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    // A null inner reference ends the walk, so the result is never null but may itself still be a
    // reference.
    return v;
}

bool is_omitted(const VARIANT* v) { return v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND; }

// A new array of the caller's element type with the produced array's bounds, each element
// converted as the script host would convert it on assignment.
SAFEARRAY* typed_copy(SAFEARRAY* produced, VARTYPE element) {
    if (element == VT_VARIANT) {
        SAFEARRAY* copy = nullptr;
        // A separate copy is needed because the caller's ScopedVariant still owns and destroys the
        // produced array.
        check(SafeArrayCopy(produced, &copy));
        return copy;
    }
    switch (element) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR:
    case VT_BOOL: case VT_UI1: case VT_DECIMAL:
        break;
    default:
        throw_type_mismatch();  // objects, records and the like cannot hold values
    }
    const UINT dims = SafeArrayGetDim(produced);
    SAFEARRAYBOUND b[2] = {};
    for (UINT d = 0; d < dims; ++d) {
        LONG lo = 0, hi = -1;
        check(SafeArrayGetLBound(produced, d + 1, &lo));
        check(SafeArrayGetUBound(produced, d + 1, &hi));
        b[d].lLbound = lo;
        b[d].cElements = static_cast<ULONG>(hi - lo + 1);
    }
    SAFEARRAY* out = SafeArrayCreate(element, dims, b);
    if (!out) throw std::bad_alloc();
    VARIANT* from = nullptr;
    char* to = nullptr;
    if (FAILED(SafeArrayAccessData(produced, reinterpret_cast<void**>(&from)))) {
        SafeArrayDestroy(out);
        throw std::bad_alloc();
    }
    if (FAILED(SafeArrayAccessData(out, reinterpret_cast<void**>(&to)))) {
        SafeArrayUnaccessData(produced);
        SafeArrayDestroy(out);
        throw std::bad_alloc();
    }
    // The two arrays differ in element size, so the target is addressed in bytes while the source
    // is indexed as variants.
    const size_t size = SafeArrayGetElemsize(out);
    const size_t total = dims == 1 ? b[0].cElements : static_cast<size_t>(b[0].cElements) * b[1].cElements;
    try {
        for (size_t k = 0; k < total; ++k) {
            ScopedVariant converted;
            // Conversion may round or fail: for VT_I2, 2.5 becomes 2, and 70000 raises an
            // overflow.
            check(VariantChangeType(&converted.v, &from[k], 0, element));
            char* slot = to + k * size;
            if (element == VT_BSTR) {
                *reinterpret_cast<BSTR*>(slot) = converted.v.bstrVal;
                converted.v.vt = VT_EMPTY;  // the array owns it now
            } else if (element == VT_DECIMAL) {
                DECIMAL d = converted.v.decVal;
                // In a variant these two bytes hold the type tag, which does not belong in a bare
                // DECIMAL element.
                d.wReserved = 0;
                memcpy(slot, &d, sizeof d);
            } else {
                // The union's members share one starting address, so its first size bytes are the
                // element, for example two for VT_I2.
                memcpy(slot, &converted.v.llVal, size);
            }
        }
    } catch (...) {
        SafeArrayUnaccessData(out);
        SafeArrayUnaccessData(produced);
        // Both locks are released first, since a locked array cannot be destroyed. Strings already
        // stored go with it; unfilled elements are still zero.
        SafeArrayDestroy(out);
        throw;
    }
    SafeArrayUnaccessData(out);
    SafeArrayUnaccessData(produced);
    return out;
}

}  // namespace

// Installs the readers without running them, so target must stay valid for as long as they or
// commit may be used. A null or omitted argument gets no readers, just the missing value.
RefBinding::RefBinding(VARIANT* target) : target_(target) {
    if (!target || is_omitted(final_slot(target))) {
        arg.in = Value::missing();
        return;
    }
    arg.load = [target] { return from_variant(*target); };
    arg.load_cells = [target] { return array_cells(*target); };
}

// Writes the result back to the caller's variable, and does nothing unless arg.written is set.
void RefBinding::commit() {
    if (!arg.written || !target_) return;
    VARIANT* slot = final_slot(target_);
    if (is_omitted(slot)) return;  // nowhere to write
    if (arg.compact) {
        write_compact_array(*arg.compact, slot);
        return;
    }
    // The result is built here first, so an exception during conversion leaves the caller's
    // variable untouched.
    ScopedVariant produced;
    to_variant(arg.out, &produced.v);
    if (slot->vt & VT_BYREF) {
        // A typed variable of the caller: convert to its type and write through the reference.
        const VARTYPE t = slot->vt & ~VT_BYREF;
        if (t & VT_ARRAY) {
            if (!(produced.v.vt & VT_ARRAY)) throw_type_mismatch();
            SAFEARRAY* old = *slot->pparray;
            // A fixed-size or locked array of the caller cannot be replaced.
            if (old && (old->cLocks > 0 || (old->fFeatures & (FADF_FIXEDSIZE | FADF_STATIC | FADF_EMBEDDED))))
                throw ScriptError(10, "配列は固定されているか、または一時的にロックされています。");
            // The copy is made before the old array is destroyed, so an element that cannot be
            // converted costs the caller nothing.
            SAFEARRAY* copy = typed_copy(produced.v.parray, t & ~VT_ARRAY);
            if (old) SafeArrayDestroy(old);
            *slot->pparray = copy;
            return;
        }
        ScopedVariant converted;
        check(VariantChangeType(&converted.v, &produced.v, 0, t));
        switch (t) {
        case VT_I2: *slot->piVal = converted.v.iVal; break;
        case VT_I4: *slot->plVal = converted.v.lVal; break;
        case VT_R4: *slot->pfltVal = converted.v.fltVal; break;
        case VT_R8: *slot->pdblVal = converted.v.dblVal; break;
        case VT_CY: *slot->pcyVal = converted.v.cyVal; break;
        case VT_DATE: *slot->pdate = converted.v.date; break;
        case VT_BOOL: *slot->pboolVal = converted.v.boolVal; break;
        case VT_UI1: *slot->pbVal = converted.v.bVal; break;
        case VT_DECIMAL: *slot->pdecVal = converted.v.decVal; break;
        case VT_BSTR:
            // The old string is freed only now, after the conversion succeeded, and the new one
            // then changes owner.
            SysFreeString(*slot->pbstrVal);
            *slot->pbstrVal = converted.v.bstrVal;
            converted.v.vt = VT_EMPTY;
            break;
        // Fewer types can be written than read: a VT_UI2 reference is accepted by from_variant but
        // rejected here.
        default: throw_type_mismatch();
        }
        return;
    }
    VariantClear(slot);
    *slot = produced.v;
    // The bitwise copy moved any string or array into the slot, so produced must forget it or its
    // destructor would free the caller's new value.
    produced.v.vt = VT_EMPTY;
}

}  // namespace tav::com
