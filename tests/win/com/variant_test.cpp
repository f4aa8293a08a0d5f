// Conversions between values and VARIANTs, as scripts hand them over.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "com/variant.h"
#include "core/value_convert.h"

namespace tav::com {
namespace {

TEST(Variant, TwoDimensionalArrayKeepsNegativeLowerBoundsBothWays) {
    Value m = Value::matrix(-3, 2, 0, 1);
    auto& a = m.mutable_array();
    a.items[a.offset(-3, 0)] = Value::text(u"first");
    a.items[a.offset(2, 1)] = Value::real(2.5);
    a.items[a.offset(-1, 1)] = Value::int32(7);
    VARIANT v;
    to_variant(m, &v);
    ASSERT_EQ(v.vt, VT_ARRAY | VT_VARIANT);
    LONG lo = 0, hi = 0;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 2);
    SafeArrayGetUBound(v.parray, 2, &hi);
    EXPECT_EQ(hi, 1);
    // Script order: the first index is the leftmost dimension.
    LONG idx[2] = {-1, 1};
    VARIANT item;
    VariantInit(&item);
    ASSERT_EQ(SafeArrayGetElement(v.parray, idx, &item), S_OK);
    EXPECT_EQ(item.vt, VT_I4);
    EXPECT_EQ(item.lVal, 7);
    EXPECT_EQ(from_variant(v), m);
    VariantClear(&v);
}

TEST(Variant, ReadsScriptValuesThroughReferences) {
    double d = 1.25;
    VARIANT inner;
    inner.vt = VT_BYREF | VT_R8;
    inner.pdblVal = &d;
    VARIANT outer;
    outer.vt = VT_BYREF | VT_VARIANT;
    outer.pvarVal = &inner;
    EXPECT_EQ(from_variant(outer), Value::real(1.25));

    VARIANT missing;
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    EXPECT_TRUE(from_variant(missing).is_missing());

    VARIANT b;
    b.vt = VT_BOOL;
    b.boolVal = VARIANT_TRUE;
    EXPECT_EQ(from_variant(b), Value::boolean(true));
}

struct TypedWriteCase {
    VARTYPE variable_type;
    Value written;
    double expected_number;
};

TEST(Variant, OutputTakesTheTypeOfATypedVariable) {
    const TypedWriteCase cases[] = {
        {VT_R8, Value::text(u"12.5"), 12.5},
        {VT_I4, Value::real(2.5), 2},  // half to even
        {VT_I2, Value::text(u"-3"), -3},
        {VT_R4, Value::int32(4), 4},
    };
    for (const auto& c : cases) {
        double r8 = 0;
        LONG i4 = 0;
        SHORT i2 = 0;
        FLOAT r4 = 0;
        VARIANT ref;
        ref.vt = VT_BYREF | c.variable_type;
        switch (c.variable_type) {
        case VT_R8: ref.pdblVal = &r8; break;
        case VT_I4: ref.plVal = &i4; break;
        case VT_I2: ref.piVal = &i2; break;
        default: ref.pfltVal = &r4; break;
        }
        RefBinding binding(&ref);
        binding.arg.set(c.written);
        binding.commit();
        const double got = c.variable_type == VT_R8 ? r8 : c.variable_type == VT_I4 ? i4
                         : c.variable_type == VT_I2 ? i2 : r4;
        EXPECT_EQ(got, c.expected_number) << c.variable_type;
    }

    // A text variable receives the general text form of a number.
    BSTR s = SysAllocString(L"old");
    VARIANT sref;
    sref.vt = VT_BYREF | VT_BSTR;
    sref.pbstrVal = &s;
    RefBinding text_binding(&sref);
    EXPECT_EQ(text_binding.arg.current(), Value::text(u"old"));
    text_binding.arg.set(Value::real(0.5));
    text_binding.commit();
    EXPECT_STREQ(s, L"0.5");
    SysFreeString(s);
}

TEST(Variant, OutputIntoAVariantVariableKeepsTheMembersType) {
    VARIANT var;
    VariantInit(&var);
    var.vt = VT_I2;
    var.iVal = 5;
    VARIANT ref;
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &var;
    RefBinding binding(&ref);
    binding.arg.set(Value::real(3.75));
    binding.commit();
    EXPECT_EQ(var.vt, VT_R8);
    EXPECT_EQ(var.dblVal, 3.75);

    // Nothing is written into an omitted argument, and a member that writes nothing leaves
    // the variable alone.
    VARIANT omitted;
    omitted.vt = VT_ERROR;
    omitted.scode = DISP_E_PARAMNOTFOUND;
    RefBinding none(&omitted);
    none.arg.set(Value::text(u"x"));
    none.commit();
    EXPECT_EQ(omitted.vt, VT_ERROR);
    RefBinding untouched(&ref);
    untouched.commit();
    EXPECT_EQ(var.vt, VT_R8);
}

TEST(Variant, MismatchedTypedOutputRaisesATypeMismatch) {
    double r8 = 0;
    VARIANT ref;
    ref.vt = VT_BYREF | VT_R8;
    ref.pdblVal = &r8;
    RefBinding binding(&ref);
    binding.arg.set(Value::text(u"not a number"));
    try {
        binding.commit();
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 13);
    }
}

Value texts(std::initializer_list<const char16_t*> items) {
    ValueArray a;
    a.bounds.push_back({0, static_cast<int32_t>(items.size())});
    for (const char16_t* t : items) a.items.push_back(Value::text(t));
    return Value::array(std::move(a));
}

// A typed array variable of the caller (VBA: Dim parts() As String) receives elements of its
// own type, never variants.
TEST(Variant, ArrayOutputIntoATypedArrayTakesTheElementType) {
    SAFEARRAY* parts = nullptr;  // a dynamic array not yet dimensioned
    VARIANT ref;
    ref.vt = VT_BYREF | VT_ARRAY | VT_BSTR;
    ref.pparray = &parts;
    RefBinding strings(&ref);
    strings.arg.set(texts({u"12", u"3.5", u"x"}));
    strings.commit();
    ASSERT_NE(parts, nullptr);
    VARTYPE element = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(parts, &element), S_OK);
    EXPECT_EQ(element, VT_BSTR);
    EXPECT_EQ(SafeArrayGetElemsize(parts), sizeof(BSTR));
    LONG lo = -1, hi = -1;
    SafeArrayGetLBound(parts, 1, &lo);
    SafeArrayGetUBound(parts, 1, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 2);
    BSTR* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(parts, reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_STREQ(data[0], L"12");
    EXPECT_STREQ(data[1], L"3.5");
    EXPECT_STREQ(data[2], L"x");
    SafeArrayUnaccessData(parts);

    // Writing again replaces the caller's earlier array.
    RefBinding again(&ref);
    again.arg.set(texts({u"only"}));
    again.commit();
    ASSERT_EQ(SafeArrayGetUBound(parts, 1, &hi), S_OK);
    EXPECT_EQ(hi, 0);
    SafeArrayDestroy(parts);

    // Numbers convert element by element; a text that is no number is a type mismatch.
    SAFEARRAY* numbers = nullptr;
    ref.vt = VT_BYREF | VT_ARRAY | VT_R8;
    ref.pparray = &numbers;
    RefBinding doubles(&ref);
    doubles.arg.set(texts({u"12", u"3.5"}));
    doubles.commit();
    double* values = nullptr;
    ASSERT_EQ(SafeArrayAccessData(numbers, reinterpret_cast<void**>(&values)), S_OK);
    EXPECT_EQ(values[0], 12.0);
    EXPECT_EQ(values[1], 3.5);
    SafeArrayUnaccessData(numbers);
    RefBinding bad(&ref);
    bad.arg.set(texts({u"1", u"x"}));
    try {
        bad.commit();
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 13);
    }
    // The caller's array is untouched by the failed write.
    ASSERT_EQ(SafeArrayAccessData(numbers, reinterpret_cast<void**>(&values)), S_OK);
    EXPECT_EQ(values[1], 3.5);
    SafeArrayUnaccessData(numbers);
    SafeArrayDestroy(numbers);

    // A fixed-size array (Dim a(2) As String) cannot be replaced: error 10, as on assignment.
    SAFEARRAYBOUND b = {3, 0};
    SAFEARRAY* fixed = SafeArrayCreate(VT_BSTR, 1, &b);
    fixed->fFeatures |= FADF_FIXEDSIZE;
    ref.vt = VT_BYREF | VT_ARRAY | VT_BSTR;
    ref.pparray = &fixed;
    RefBinding locked(&ref);
    locked.arg.set(texts({u"a"}));
    try {
        locked.commit();
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 10);
    }
    fixed->fFeatures &= ~FADF_FIXEDSIZE;
    SafeArrayDestroy(fixed);
}

// An output's old value is read only when the member asks for it: an object, Nothing or a
// three-dimensional array in the variable neither fails nor matters.
TEST(Variant, OutputsIgnoreWhatTheVariableHeldBefore) {
    SAFEARRAYBOUND b[3] = {{2, 0}, {2, 0}, {2, 0}};
    VARIANT cube;
    VariantInit(&cube);
    cube.vt = VT_ARRAY | VT_VARIANT;
    cube.parray = SafeArrayCreate(VT_VARIANT, 3, b);
    VARIANT nothing;
    VariantInit(&nothing);
    nothing.vt = VT_DISPATCH;
    nothing.pdispVal = nullptr;
    for (VARIANT* old : {&cube, &nothing}) {
        VARIANT ref;
        ref.vt = VT_BYREF | VT_VARIANT;
        ref.pvarVal = old;
        RefBinding binding(&ref);
        EXPECT_FALSE(binding.arg.omitted());
        binding.arg.set(texts({u"new"}));
        binding.commit();
        EXPECT_EQ(old->vt, VT_ARRAY | VT_VARIANT);
        LONG hi = -1;
        EXPECT_EQ(SafeArrayGetDim(old->parray), 1u);
        SafeArrayGetUBound(old->parray, 1, &hi);
        EXPECT_EQ(hi, 0);
        VariantClear(old);
    }

    // A member that does read the old value gets the script host's error for what it cannot read.
    VARIANT cube_again;
    VariantInit(&cube_again);
    cube_again.vt = VT_ARRAY | VT_VARIANT;
    cube_again.parray = SafeArrayCreate(VT_VARIANT, 3, b);
    RefBinding reader(&cube_again);
    try {
        reader.arg.current();
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), 13);
    }
    VariantClear(&cube_again);
}

}  // namespace
}  // namespace tav::com
