// Outputs through the DLL's dispatch interface: a plain variant, a typed variable (as VBA passes
// `Dim x As Double`) and an omitted argument, against cadsim.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "support/cadsim_client.h"

namespace {

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// Passed straight to the DLL's own DllGetClassObject, so the tests use the file at TAV_DLL_PATH
// whatever the registry says about this class.
const CLSID kClsid = {0x126AC162, 0xE8F2, 0x42B3, {0x87, 0x4E, 0xEB, 0x78, 0x44, 0xF0, 0x17, 0x81}};

class TypedOutputs : public ::testing::Test {
protected:
    // The order matters: COM first, then the object from the DLL, then a running cadsim, and only
    // then Connect, which has to answer VARIANT_TRUE. A failed ASSERT leaves SetUp early, and body
    // may still be null at that point.
    void SetUp() override {
        CoInitialize(nullptr);
        module = LoadLibraryW(TAV_DLL_PATH);
        ASSERT_NE(module, nullptr);
        // GetProcAddress returns a generic function pointer; the step through void* avoids the
        // compiler warning about casting between unrelated function types.
        auto get = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        ASSERT_EQ(get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&body)), S_OK);
        factory->Release();
        cadsim_client::Options o;
        o.hidden = true;
        ASSERT_TRUE(cad.start(o));
        VARIANT no;
        VariantInit(&no);
        no.vt = VT_BOOL;
        no.boolVal = VARIANT_FALSE;
        ASSERT_EQ(call(L"Connect", {no}).boolVal, VARIANT_TRUE);
    }
    // GoogleTest runs this even after a fatal failure in SetUp, hence the null check. The object
    // has to be released before CoUninitialize closes COM on this thread.
    void TearDown() override {
        if (body) body->Release();
        cad.stop();
        CoUninitialize();
    }

    // Calls a method with the arguments in script order; the result.
    VARIANT call(const wchar_t* name, std::vector<VARIANT> args) {
        LPOLESTR n = const_cast<LPOLESTR>(name);
        DISPID id = 0;
        EXPECT_EQ(body->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK);
        // DISPPARAMS holds the arguments last first, so a script call f(a, b, c) is sent as c, b,
        // a.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS p = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        VARIANT result;
        VariantInit(&result);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand
        // in a function that returns a VARIANT. When Invoke fails before it sets a result, the
        // caller gets VT_EMPTY.
        EXPECT_EQ(body->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &p, &result, nullptr, nullptr), S_OK) << name;
        return result;
    }
    // The VARIANT only borrows the string: the caller keeps the BSTR alive through the call and
    // frees it once, even when several arguments share it.
    static VARIANT text(BSTR s) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = s;
        return v;
    }
    // Automation passes an omitted optional argument as this error code, not as an empty value.
    static VARIANT missing() {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_ERROR;
        v.scode = DISP_E_PARAMNOTFOUND;
        return v;
    }

    HMODULE module = nullptr;
    IDispatch* body = nullptr;
    cadsim_client::Cadsim cad;
};

// x and z start at 99 and 7 so that an output left unwritten shows up. The point has no third
// coordinate, so z must become 0.
TEST_F(TypedOutputs, PointIntoADoubleAVariantAndALong) {
    ASSERT_TRUE(cad.queue("point 10.5,-3.25"));
    double x = 99;
    VARIANT y;
    VariantInit(&y);
    LONG z = 7;
    VARIANT rx, ry, rz;
    // VT_BYREF makes the DLL write into the caller's variable in that variable's own type: a
    // double for x, a LONG for z. The plain variant y takes the type of the value, VT_R8.
    rx.vt = VT_BYREF | VT_R8;
    rx.pdblVal = &x;
    ry.vt = VT_BYREF | VT_VARIANT;
    ry.pvarVal = &y;
    rz.vt = VT_BYREF | VT_I4;
    rz.plVal = &z;
    BSTR empty = SysAllocString(L"");
    const VARIANT r = call(L"acGetPoint", {text(empty), text(empty), rx, ry, rz, missing()});
    SysFreeString(empty);
    EXPECT_EQ(r.vt, VT_BOOL);
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    EXPECT_EQ(x, 10.5);
    EXPECT_EQ(y.vt, VT_R8);
    EXPECT_EQ(y.dblVal, -3.25);
    EXPECT_EQ(z, 0);
}

// The two points are given with the larger x first. The outputs are sorted, lower corner before
// upper: 10,5 and 2.1,8 give 2.1, 5, 10, 8.
TEST_F(TypedOutputs, RectangleCornersIntoTypedDoubles) {
    ASSERT_TRUE(cad.queue("point 10,5"));
    ASSERT_TRUE(cad.queue("corner 2.1,8"));
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    VARIANT a[4];
    double* targets[4] = {&x1, &y1, &x2, &y2};
    for (int i = 0; i < 4; ++i) {
        a[i].vt = VT_BYREF | VT_R8;
        a[i].pdblVal = targets[i];
    }
    BSTR empty = SysAllocString(L"");
    VARIANT one;
    VariantInit(&one);
    one.vt = VT_I4;
    one.lVal = 1;
    const VARIANT r = call(L"acGetRect", {text(empty), text(empty), text(empty), a[0], a[1], a[2], a[3], one});
    SysFreeString(empty);
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    // Single precision on the way: 2.1 arrives as the double nearest to the single 2.1.
    EXPECT_EQ(x1, static_cast<double>(2.1f));
    EXPECT_EQ(y1, 5);
    EXPECT_EQ(x2, 10);
    EXPECT_EQ(y2, 8);
}

}  // namespace
