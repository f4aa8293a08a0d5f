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
    EXPECT_EQ(text_binding.arg.in, Value::text(u"old"));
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

}  // namespace
}  // namespace tav::com
