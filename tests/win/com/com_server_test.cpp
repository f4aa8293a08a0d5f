// The server as a client sees it: class factory, interfaces, type information, dispatch,
// registration.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const CLSID kClsid = {0x126AC162, 0xE8F2, 0x42B3, {0x87, 0x4E, 0xEB, 0x78, 0x44, 0xF0, 0x17, 0x81}};
const IID kIid = {0xF05B21BD, 0xDD07, 0x4625, {0xA4, 0xCE, 0x50, 0x4F, 0x22, 0x89, 0x10, 0xA7}};
const GUID kLibId = {0x111608F4, 0xC533, 0x4B91, {0x9E, 0xD8, 0xB8, 0x8A, 0x40, 0x05, 0x51, 0xA1}};
const IID kEarlier[8] = {
    {0xC77A2103, 0xD707, 0x45B2, {0xB4, 0x43, 0xED, 0x14, 0xA7, 0x94, 0x92, 0x1A}},
    {0xE994083A, 0x2831, 0x4437, {0x93, 0xF5, 0x7C, 0x2A, 0x42, 0x3D, 0xA6, 0x44}},
    {0xF60C70F6, 0xCF06, 0x4FB6, {0x8C, 0x09, 0x4C, 0x6B, 0x48, 0xA4, 0x9D, 0xAB}},
    {0x809DB2D5, 0x0CEE, 0x457C, {0x9C, 0xCA, 0xE0, 0x88, 0xB7, 0x7B, 0x8C, 0x7A}},
    {0x21C420C4, 0xA1AB, 0x11D7, {0xA8, 0xBC, 0x00, 0x04, 0x76, 0x43, 0xF8, 0xA5}},
    {0xFB1F7F08, 0xBA09, 0x4545, {0xA8, 0xBC, 0x10, 0x5C, 0x00, 0x1B, 0x4E, 0x42}},
    {0x9B8378CC, 0xC93A, 0x462F, {0xB6, 0xE8, 0x0E, 0x36, 0xF2, 0x36, 0x55, 0xA1}},
    {0xD75A762D, 0xE3B3, 0x11D7, {0xA8, 0xBD, 0x00, 0x04, 0x76, 0x43, 0xF8, 0xA5}},
};

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using PlainFn = HRESULT(STDAPICALLTYPE*)();
using InstallFn = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);

class ComServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitialize(nullptr);
        module = LoadLibraryW(TAV_DLL_PATH);
    }
    static void TearDownTestSuite() { CoUninitialize(); }

    IDispatch* create() {
        auto get = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
        EXPECT_NE(get, nullptr);
        IClassFactory* factory = nullptr;
        EXPECT_EQ(get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        IDispatch* object = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
        factory->Release();
        return object;
    }

    static DISPID id_of(IDispatch* d, const wchar_t* name) {
        LPOLESTR n = const_cast<LPOLESTR>(name);
        DISPID id = 0;
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK) << "name";
        return id;
    }

    static HMODULE module;
};

HMODULE ComServerTest::module = nullptr;

TEST_F(ComServerTest, ExportsTheServerEntryPointsUndecorated) {
    ASSERT_NE(module, nullptr);
    for (const char* name : {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow",
                             "DllInstall"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
}

TEST_F(ComServerTest, AnswersEveryIdentifierOfTheInterfaceWithTheSameObject) {
    IDispatch* d = create();
    ASSERT_NE(d, nullptr);
    IUnknown* current = nullptr;
    ASSERT_EQ(d->QueryInterface(kIid, reinterpret_cast<void**>(&current)), S_OK);
    for (const IID& iid : kEarlier) {
        IUnknown* old = nullptr;
        EXPECT_EQ(d->QueryInterface(iid, reinterpret_cast<void**>(&old)), S_OK);
        EXPECT_EQ(old, current);
        if (old) old->Release();
    }
    IUnknown* none = nullptr;
    EXPECT_EQ(d->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(kEarlier[3]), S_OK);
    support->Release();
    current->Release();
    EXPECT_EQ(d->Release(), 0u);
}

TEST_F(ComServerTest, CanUnloadOnlyWhenNoObjectOrLockIsLeft) {
    auto can_unload = reinterpret_cast<PlainFn>(GetProcAddress(module, "DllCanUnloadNow"));
    ASSERT_NE(can_unload, nullptr);
    EXPECT_EQ(can_unload(), S_OK);
    IDispatch* d = create();
    EXPECT_EQ(can_unload(), S_FALSE);
    d->Release();
    EXPECT_EQ(can_unload(), S_OK);

    auto get = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    ASSERT_EQ(get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    factory->LockServer(TRUE);
    factory->Release();
    EXPECT_EQ(can_unload(), S_FALSE);
    ASSERT_EQ(get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(can_unload(), S_OK);

    // Another class, and aggregation, are refused.
    IUnknown* none = nullptr;
    EXPECT_EQ(get(IID_IUnknown, IID_IClassFactory, reinterpret_cast<void**>(&none)), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IUnknown,
                                      reinterpret_cast<void**>(&none)),
              CLASS_E_NOAGGREGATION);
    factory->Release();
}

struct SlotCase {
    const wchar_t* name;
    INVOKEKIND kind;
    DISPID id;
    int slot;
};

TEST_F(ComServerTest, TypeLibraryCarriesIdentitySlotsAndDispatchIdentifiers) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadTypeLibEx(TAV_DLL_PATH, REGKIND_NONE, &lib), S_OK);
    TLIBATTR* la = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&la), S_OK);
    EXPECT_TRUE(IsEqualGUID(la->guid, kLibId));
    EXPECT_EQ(la->wMajorVerNum, 1);
    EXPECT_EQ(la->wMinorVerNum, 8);
    EXPECT_EQ(la->lcid, 0x0409u);
    lib->ReleaseTLibAttr(la);
    BSTR name = nullptr, help = nullptr;
    ASSERT_EQ(lib->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_STREQ(name, L"Tavolin");
    EXPECT_STREQ(help, L"Tavolin");
    SysFreeString(name);
    SysFreeString(help);

    ITypeInfo* disp = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kIid, &disp), S_OK);
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(disp->GetTypeAttr(&ta), S_OK);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FHIDDEN);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FNONEXTENSIBLE);
    disp->ReleaseTypeAttr(ta);

    // The vtable half: 172 members after the seven IDispatch slots.
    HREFTYPE ref = 0;
    ITypeInfo* vt = nullptr;
    ASSERT_EQ(disp->GetRefTypeOfImplType(-1, &ref), S_OK);
    ASSERT_EQ(disp->GetRefTypeInfo(ref, &vt), S_OK);
    ASSERT_EQ(vt->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->cFuncs, 172);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    EXPECT_EQ(ta->cbSizeVft, static_cast<WORD>(179 * sizeof(void*)));
    vt->ReleaseTypeAttr(ta);

    const SlotCase cases[] = {
        {L"acActivate", INVOKE_FUNC, 0x6003001D, 7},
        {L"PI", INVOKE_PROPERTYGET, 0x6803001A, 60},
        {L"CommandTimeOut", INVOKE_PROPERTYGET, 0x68030019, 73},
        {L"CommandTimeOut", INVOKE_PROPERTYPUT, 0x68030019, 74},
        {L"ErrDetail", INVOKE_PROPERTYGET, 0x68030000, 99},
        {L"dlTerminateByButton", INVOKE_PROPERTYPUT, 0x68030098, 150},
        {L"fsMkDir", INVOKE_FUNC, 0x600300C5, 178},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (UINT i = 0; i < 172 && !found; ++i) {
            FUNCDESC* fd = nullptr;
            ASSERT_EQ(vt->GetFuncDesc(i, &fd), S_OK);
            BSTR fname = nullptr;
            vt->GetDocumentation(fd->memid, &fname, nullptr, nullptr, nullptr);
            if (fname && wcscmp(fname, c.name) == 0 && fd->invkind == c.kind) {
                found = true;
                EXPECT_EQ(fd->memid, c.id) << c.slot;
                EXPECT_EQ(fd->oVft / static_cast<int>(sizeof(void*)), c.slot);
            }
            SysFreeString(fname);
            vt->ReleaseFuncDesc(fd);
        }
        EXPECT_TRUE(found) << c.slot;
    }
    vt->Release();
    disp->Release();
    lib->Release();
}

TEST_F(ComServerTest, DispatchHandlesNamesPropertiesOutputsAndErrors) {
    IDispatch* d = create();
    ASSERT_NE(d, nullptr);
    const DISPID timeout = id_of(d, L"commandtimeout");  // names are case-insensitive
    EXPECT_EQ(timeout, 0x68030019);

    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = -7;
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS put_params = {&arg, &put, 1, 1};
    EXPECT_EQ(d->Invoke(timeout, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put_params, nullptr, nullptr, nullptr), S_OK);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(d->Invoke(timeout, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, -1);

    // A typed by-reference variable reaches the member.
    BSTR version = SysAllocString(L"330");
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &version;
    DISPPARAMS one = {&ref, nullptr, 1, 0};
    // "330" is too new: the box is answered by nobody here, so use a version that passes.
    SysFreeString(version);
    version = SysAllocString(L"310");
    VariantInit(&result);
    EXPECT_EQ(d->Invoke(id_of(d, L"CheckVersion"), IID_NULL, 0, DISPATCH_METHOD, &one, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    SysFreeString(version);

    // A member that is not built yet raises an exception with its name in the description.
    VARIANT out;
    VariantInit(&out);
    VARIANT outref;
    outref.vt = VT_BYREF | VT_VARIANT;
    outref.pvarVal = &out;
    DISPPARAMS prompt = {&outref, nullptr, 1, 0};
    EXCEPINFO ex = {};
    VariantInit(&result);
    EXPECT_EQ(d->Invoke(id_of(d, L"acGetLayerList"), IID_NULL, 0, DISPATCH_METHOD, &prompt, &result, &ex, nullptr),
              DISP_E_EXCEPTION);
    ASSERT_NE(ex.bstrDescription, nullptr);
    EXPECT_NE(std::wstring(ex.bstrDescription).find(L"acGetLayerList"), std::wstring::npos);
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrHelpFile);
    d->Release();
}

bool key_exists(HKEY root, const std::wstring& path) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

std::wstring key_value(HKEY root, const std::wstring& path, const wchar_t* name) {
    wchar_t buf[1024] = {};
    DWORD size = sizeof buf;
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return L"";
    return buf;
}

TEST_F(ComServerTest, RegistrationWritesAndRemovesItsKeysMachineWideAndPerUser) {
    const std::wstring clsid = L"CLSID\\{126AC162-E8F2-42B3-874E-EB7844F01781}";
    const std::wstring typelib = L"TypeLib\\{111608F4-C533-4B91-9ED8-B88A400551A1}";
    const std::wstring user = L"Software\\Classes\\";
    // Both bitnesses share the type library key; each owns its platform subkey.
    const std::wstring platform = typelib + (sizeof(void*) == 8 ? L"\\1.8\\409\\win64" : L"\\1.8\\409\\win32");
    auto reg = reinterpret_cast<PlainFn>(GetProcAddress(module, "DllRegisterServer"));
    auto unreg = reinterpret_cast<PlainFn>(GetProcAddress(module, "DllUnregisterServer"));
    auto install = reinterpret_cast<InstallFn>(GetProcAddress(module, "DllInstall"));
    ASSERT_TRUE(reg && unreg && install);

    ASSERT_EQ(reg(), S_OK);
    EXPECT_EQ(key_value(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(_wcsicmp(key_value(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", nullptr).c_str(), TAV_DLL_PATH), 0);
    EXPECT_EQ(key_value(HKEY_CLASSES_ROOT, L"Tavolin.Body\\CLSID", nullptr),
              L"{126AC162-E8F2-42B3-874E-EB7844F01781}");
    EXPECT_TRUE(key_exists(HKEY_CLASSES_ROOT, platform));
    EXPECT_TRUE(key_exists(HKEY_CLASSES_ROOT, L"Interface\\{F05B21BD-DD07-4625-A4CE-504F228910A7}"));
    ASSERT_EQ(unreg(), S_OK);
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, clsid));
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, L"Tavolin.Body"));
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, platform));

    // Per user: the same keys below the user's classes, nothing machine-wide.
    ASSERT_EQ(install(TRUE, L"user"), S_OK);
    EXPECT_EQ(key_value(HKEY_CURRENT_USER, user + clsid + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, user + L"Tavolin.Body\\CLSID"));
    EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, user + platform));
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + clsid));
    ASSERT_EQ(install(FALSE, L"user"), S_OK);
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, user + clsid));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, user + L"Tavolin.Body"));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, user + platform));

    // Leave the machine-wide registration in place for the scripts that follow.
    EXPECT_EQ(reg(), S_OK);
}

}  // namespace
