// The DXF members as a late-bound client calls them through the built DLL: typed arrays
// passed by reference (as VBA passes `Dim a() As String`), output arguments whose old value
// must not matter, and the update's refusal of its own work file under every spelling.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const CLSID kClsid = {0x126AC162, 0xE8F2, 0x42B3, {0x87, 0x4E, 0xEB, 0x78, 0x44, 0xF0, 0x17, 0x81}};
using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

HRESULT script_error(int number) { return static_cast<HRESULT>(0x800A0000u | static_cast<unsigned>(number)); }

// A drawing with two lines: pairs (code, value), one per two lines from line 1.
//   lines 5-6 "0"/"LINE", 7-8 "8"/"A", 9-10 "10"/"1.5"; 11-12 "0"/"LINE", 13-14 "8"/"B"
const char kDrawing[] = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\nA\r\n10\r\n1.5\r\n"
                        "0\r\nLINE\r\n8\r\nB\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";

std::string read_all(const std::wstring& path) {
    std::string s;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) s.append(buf, n);
    CloseHandle(h);
    return s;
}

void write_all(const std::wstring& path, const std::string& data) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
    CloseHandle(h);
}

VARIANT text(const wchar_t* s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s);
    return v;
}

VARIANT byref(VARIANT* target) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}

class DxfCom : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitialize(nullptr);
        module = LoadLibraryW(TAV_DLL_PATH);
    }
    static void TearDownTestSuite() { CoUninitialize(); }

    void SetUp() override {
        ASSERT_NE(module, nullptr);
        auto get = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        ASSERT_EQ(get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
        factory->Release();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"dxf com test\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        drawing = folder + L"drawing.dxf";
        write_all(drawing, kDrawing);
    }
    void TearDown() override {
        if (d) d->Release();
    }

    // Calls a member with the arguments in script order; the result's HRESULT, and the
    // automation error's code in `error` (S_OK when none).
    HRESULT call(const wchar_t* name, std::vector<VARIANT> args, VARIANT* result, HRESULT& error) {
        LPOLESTR n = const_cast<LPOLESTR>(name);
        DISPID id = 0;
        if (d->GetIDsOfNames(IID_NULL, &n, 1, 0, &id) != S_OK) return E_FAIL;
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS p = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        EXCEPINFO ex = {};
        VariantInit(result);
        const HRESULT hr = d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &p, result, &ex, nullptr);
        error = hr == DISP_E_EXCEPTION ? ex.scode : hr;
        SysFreeString(ex.bstrSource);
        SysFreeString(ex.bstrDescription);
        SysFreeString(ex.bstrHelpFile);
        for (VARIANT& v : args)
            if (v.vt == VT_BSTR) VariantClear(&v);
        return hr;
    }

    // DxfExtract(count, array, "ENTITIES", "", "LINE", "8|10", path) into the given by-reference arguments.
    HRESULT extract(VARIANT count, VARIANT array, HRESULT& error, VARIANT* result,
                    const std::wstring& path = L"") {
        return call(L"DxfExtract",
                    {count, array, text(L"ENTITIES"), text(L""), text(L"LINE"), text(L"8|10"),
                     text((path.empty() ? drawing : path).c_str())},
                    result, error);
    }

    static HMODULE module;
    IDispatch* d = nullptr;
    std::wstring folder, drawing;
};

HMODULE DxfCom::module = nullptr;

std::wstring element(SAFEARRAY* sa, LONG i, LONG j) {
    LONG idx[2] = {i, j};
    BSTR s = nullptr;
    if (FAILED(SafeArrayGetElement(sa, idx, &s))) return L"<none>";
    std::wstring w(s ? s : L"", s ? SysStringLen(s) : 0);
    SysFreeString(s);
    return w;
}

TEST_F(DxfCom, TypedStringArrayGetsTextElements) {
    // Dim n As Long, parts() As String: both typed, by reference, the array not yet dimensioned.
    LONG count = -5;
    SAFEARRAY* parts = nullptr;
    VARIANT c;
    c.vt = VT_BYREF | VT_I4;
    c.plVal = &count;
    VARIANT a;
    a.vt = VT_BYREF | VT_ARRAY | VT_BSTR;
    a.pparray = &parts;
    VARIANT result;
    HRESULT error;
    ASSERT_EQ(extract(c, a, error, &result), S_OK) << std::hex << error;
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    EXPECT_EQ(count, 2);
    ASSERT_NE(parts, nullptr);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(parts, &vt);
    EXPECT_EQ(vt, VT_BSTR);
    LONG lo = 0, hi = 0;
    SafeArrayGetLBound(parts, 1, &lo);
    SafeArrayGetUBound(parts, 1, &hi);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 3);
    SafeArrayGetUBound(parts, 2, &hi);
    EXPECT_EQ(hi, 2);
    // Texts as they are, line numbers in their text form, empty cells as empty texts.
    EXPECT_EQ(element(parts, 0, 0), L"DxfExtract");
    EXPECT_EQ(element(parts, 2, 0), L"10");
    EXPECT_EQ(element(parts, 0, 1), L"LINE");
    EXPECT_EQ(element(parts, 1, 1), L"A");
    EXPECT_EQ(element(parts, 2, 1), L"1.5");
    EXPECT_EQ(element(parts, -1, 1), L"8");
    EXPECT_EQ(element(parts, -2, 1), L"10");
    EXPECT_EQ(element(parts, 3, 1), L"5");
    EXPECT_EQ(element(parts, 2, 2), L"");
    EXPECT_EQ(element(parts, -2, 2), L"");
    EXPECT_EQ(element(parts, 3, 2), L"11");

    // The typed array goes back into DxfUpdate as it is, read in place.
    LONG idx[2] = {1, 2};
    BSTR changed = SysAllocString(L"C");
    ASSERT_EQ(SafeArrayPutElement(parts, idx, changed), S_OK);
    SysFreeString(changed);
    VARIANT u;
    u.vt = VT_BYREF | VT_ARRAY | VT_BSTR;
    u.pparray = &parts;
    ASSERT_EQ(call(L"DxfUpdate", {u, text(drawing.c_str())}, &result, error), S_OK) << std::hex << error;
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    std::string want = kDrawing;
    want.replace(want.find("8\r\nB"), 4, "8\r\nC");
    EXPECT_EQ(read_all(drawing), want);
    SafeArrayDestroy(parts);
}

TEST_F(DxfCom, TypedArraysThatCannotHoldTheCellsRaiseTypeMismatchAndStayAsTheyWere) {
    // Dim a() As Double: "LINE" is no number. The old array stays where it was.
    SAFEARRAYBOUND b = {3, 0};
    SAFEARRAY* old = SafeArrayCreate(VT_R8, 1, &b);
    SAFEARRAY* doubles = old;
    VARIANT count;
    VariantInit(&count);
    VARIANT a;
    a.vt = VT_BYREF | VT_ARRAY | VT_R8;
    a.pparray = &doubles;
    VARIANT result;
    HRESULT error;
    EXPECT_NE(extract(byref(&count), a, error, &result), S_OK);
    EXPECT_EQ(error, script_error(13));
    EXPECT_EQ(doubles, old);

    // A fixed array (Dim a(3) As String) cannot take the result's shape.
    SAFEARRAY* fixed = SafeArrayCreate(VT_BSTR, 1, &b);
    fixed->fFeatures |= FADF_FIXEDSIZE | FADF_STATIC;
    SAFEARRAY* held = fixed;
    a.vt = VT_BYREF | VT_ARRAY | VT_BSTR;
    a.pparray = &held;
    EXPECT_NE(extract(byref(&count), a, error, &result), S_OK);
    EXPECT_EQ(error, script_error(10));
    EXPECT_EQ(held, fixed);
    fixed->fFeatures &= static_cast<USHORT>(~(FADF_FIXEDSIZE | FADF_STATIC));
    SafeArrayDestroy(fixed);
    SafeArrayDestroy(old);
}

TEST_F(DxfCom, OldValuesOfTheOutputsDoNotMatter) {
    // Nothing, an object, a 3-D array and a large earlier result: each is replaced as it is.
    IDispatch* object = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    SAFEARRAYBOUND three[3] = {{2, 0}, {2, 0}, {2, 0}};
    SAFEARRAYBOUND big[2] = {{30, -14}, {100000, 0}};
    for (int k = 0; k < 4; ++k) {
        VARIANT count, array;
        VariantInit(&count);
        VariantInit(&array);
        switch (k) {
        case 0: array.vt = VT_DISPATCH; array.pdispVal = nullptr; break;
        case 1:
            array.vt = VT_DISPATCH;
            array.pdispVal = object;
            object->AddRef();
            count.vt = VT_DISPATCH;
            count.pdispVal = nullptr;
            break;
        case 2: array.vt = VT_ARRAY | VT_VARIANT; array.parray = SafeArrayCreate(VT_VARIANT, 3, three); break;
        default: array.vt = VT_ARRAY | VT_VARIANT; array.parray = SafeArrayCreate(VT_VARIANT, 2, big); break;
        }
        VARIANT result;
        HRESULT error;
        ASSERT_EQ(extract(byref(&count), byref(&array), error, &result), S_OK) << k << std::hex << " " << error;
        EXPECT_EQ(result.boolVal, VARIANT_TRUE) << k;
        EXPECT_EQ(count.vt, VT_I4) << k;
        EXPECT_EQ(count.lVal, 2) << k;
        ASSERT_EQ(array.vt, VT_ARRAY | VT_VARIANT) << k;
        EXPECT_EQ(SafeArrayGetDim(array.parray), 2u) << k;
        VariantClear(&array);
        VariantClear(&count);
    }
    object->Release();
}

TEST_F(DxfCom, UpdateKeepsTheBytesOfTextTheCodePageCannotGiveBack) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, the system has " << GetACP();
    // Two code-page-932 forms of one character: the second is what the character encodes to.
    const std::string first_form = "\xED\x40", second_form = "\xFA\x5C";
    wchar_t w[4] = {};
    ASSERT_EQ(MultiByteToWideChar(932, 0, first_form.data(), 2, w, 4), 1);
    char back[4] = {};
    ASSERT_EQ(WideCharToMultiByte(932, 0, w, 1, back, 4, nullptr, nullptr), 2);
    ASSERT_EQ(std::string(back, 2), second_form) << "the code page gives the first form back";

    const std::string before = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\n" + first_form +
                               "\r\n10\r\n1.5\r\n0\r\nLINE\r\n8\r\n" + first_form + "\r\n10\r\n2.5\r\n" +
                               "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    write_all(drawing, before);
    VARIANT count, array, result;
    VariantInit(&count);
    VariantInit(&array);
    HRESULT error;
    ASSERT_EQ(extract(byref(&count), byref(&array), error, &result), S_OK) << std::hex << error;
    // The first row's layer stays (its text still the file's), the second row's is set to
    // the character anew, the first row's X changes.
    LONG x1[2] = {2, 1}, layer2[2] = {1, 2};
    VARIANT v = text(L"9.5");
    SafeArrayPutElement(array.parray, x1, &v);
    VariantClear(&v);
    v = text(std::wstring(w, 1).c_str());
    SafeArrayPutElement(array.parray, layer2, &v);
    VariantClear(&v);
    ASSERT_EQ(call(L"DxfUpdate", {byref(&array), text(drawing.c_str())}, &result, error), S_OK) << std::hex << error;
    std::string expected = before;
    expected.replace(expected.find("1.5"), 3, "9.5");
    EXPECT_EQ(read_all(drawing), expected) << "a cell that still holds a line's text keeps the line's bytes";

    // A cell with other text is written in the code page's form.
    v = text(L"\x58C1");  // a wall, one character of the code page
    SafeArrayPutElement(array.parray, layer2, &v);
    VariantClear(&v);
    ASSERT_EQ(call(L"DxfUpdate", {byref(&array), text(drawing.c_str())}, &result, error), S_OK) << std::hex << error;
    const size_t second_layer = expected.find(first_form, expected.find(first_form) + 2);
    expected.replace(second_layer, 2, "\x95\xC7");
    EXPECT_EQ(read_all(drawing), expected);
    VariantClear(&array);
}

TEST_F(DxfCom, UpdateRefusesItsWorkFileUnderEverySpellingAndKeepsTheFile) {
    // A temporary folder with a long name has a short name of its own.
    const std::wstring temp = folder + L"Temporary Folder Of Some Length\\";
    CreateDirectoryW(temp.c_str(), nullptr);
    wchar_t saved[MAX_PATH] = L"";
    const DWORD had = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH);
    SetEnvironmentVariableW(L"TMP", temp.c_str());
    const std::wstring work = temp + L"Tavolin.tmp";
    write_all(work, kDrawing);

    VARIANT count, array, result;
    VariantInit(&count);
    VariantInit(&array);
    HRESULT error;
    ASSERT_EQ(extract(byref(&count), byref(&array), error, &result, work), S_OK);
    // The script changes a cell, so an update would write.
    LONG idx[2] = {1, 1};
    VARIANT changed = text(L"CHANGED");
    SafeArrayPutElement(array.parray, idx, &changed);
    VariantClear(&changed);

    wchar_t short_name[MAX_PATH] = L"";
    GetShortPathNameW(work.c_str(), short_name, MAX_PATH);
    std::wstring upper = work;
    CharUpperW(&upper[0]);
    std::wstring slashes = work;
    for (wchar_t& ch : slashes)
        if (ch == L'\\') ch = L'/';
    const std::wstring spellings[] = {
        temp + L".\\Tavolin.tmp",
        temp + L"..\\Temporary Folder Of Some Length\\Tavolin.tmp",
        short_name,
        upper,
        slashes,
        work,
    };
    EXPECT_NE(std::wstring(short_name), work) << "the short name is another spelling";
    for (const std::wstring& s : spellings) {
        ASSERT_NE(call(L"DxfUpdate", {byref(&array), text(s.c_str())}, &result, error), S_OK) << s.c_str();
        EXPECT_EQ(error, script_error(55)) << s.c_str();
        EXPECT_EQ(read_all(work), kDrawing) << s.c_str();
    }

    // Another file is updated, through the work file in that folder.
    const std::wstring other = temp + L"other.dxf";
    write_all(other, kDrawing);
    EXPECT_EQ(call(L"DxfUpdate", {byref(&array), text(other.c_str())}, &result, error), S_OK) << std::hex << error;
    EXPECT_NE(read_all(other).find("CHANGED"), std::string::npos);
    EXPECT_EQ(read_all(work), read_all(other));
    // A longer work file left from before holds the new content alone afterwards.
    write_all(work, std::string(100000, 'x'));
    EXPECT_EQ(call(L"DxfUpdate", {byref(&array), text(other.c_str())}, &result, error), S_OK) << std::hex << error;
    EXPECT_EQ(read_all(work), read_all(other));
    VariantClear(&array);
    SetEnvironmentVariableW(L"TMP", had ? saved : nullptr);
}

}  // namespace
