// The server as a client sees it: class factory, interfaces, type information, dispatch,
// registration.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The identifiers as the interface's published description states them.
GUID guid(const wchar_t* text) {
    // Zero-filled first. The constants below call this during static initialisation, so the
    // parsing happens before the first test starts.
    GUID g{};
    EXPECT_EQ(CLSIDFromString(const_cast<LPOLESTR>(text), &g), S_OK) << "malformed identifier";
    return g;
}
const CLSID kClsid = guid(L"{126AC162-E8F2-42B3-874E-EB7844F01781}");
const IID kIid = guid(L"{F05B21BD-DD07-4625-A4CE-504F228910A7}");
const GUID kLibId = guid(L"{111608F4-C533-4B91-9ED8-B88A400551A1}");
// Eight further interface identifiers. The QueryInterface test expects each of them to return the
// very pointer that kIid returns.
const IID kEarlier[8] = {
    guid(L"{C77A2103-D707-45B2-B443-ED14A794921A}"), guid(L"{E994083A-2831-4437-93F5-7C2A423DA644}"),
    guid(L"{F60C70F6-CF06-4FB6-8309-4C6B48A49DAB}"), guid(L"{809DB2D5-0CEE-457C-9CCA-E088B77B8C7A}"),
    guid(L"{21C420C4-A1AB-11D7-A8BC-00047643F8A5}"), guid(L"{FB1F7F08-BA09-4545-A8BC-105C001B4E42}"),
    guid(L"{9B8378CC-C93A-462F-B6E8-0E36F23655A1}"), guid(L"{D75A762D-E3B3-11D7-A8BD-00047643F8A5}"),
};

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using PlainFn = HRESULT(STDAPICALLTYPE*)();
using InstallFn = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);

// Holds the one loaded module that the tests share. Objects come from the exported entry points
// rather than the registry, so a test that uses create() needs no prior registration.
class ComServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Puts the test thread in a single-threaded apartment, which matches the "Apartment"
        // threading model the registration test expects.
        CoInitialize(nullptr);
        // A failed load leaves module null, which the entry point test asserts against.
        module = LoadLibraryW(TAV_DLL_PATH);
    }
    static void TearDownTestSuite() { CoUninitialize(); }

    // Returns an object with one reference, owned by the caller. EXPECT is used because ASSERT
    // cannot return from a function with a result, so callers check for null themselves.
    IDispatch* create() {
        // The detour through void* avoids compiler warnings about casting one function pointer
        // type directly to another.
        auto get = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        EXPECT_NE(get, nullptr);
        IClassFactory* factory = nullptr;
        EXPECT_EQ(get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        IDispatch* object = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
        // The new object holds its own reference, so dropping the factory here does not end it.
        factory->Release();
        return object;
    }

    // Resolves one name to its dispatch identifier. An unknown name records a failure, and the
    // test goes on with whatever identifier the call left.
    static DISPID id_of(IDispatch* d, const wchar_t* name) {
        LPOLESTR n = const_cast<LPOLESTR>(name);
        DISPID id = 0;
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK) << "name";
        return id;
    }

    static HMODULE module;

public:
    // The timer callback further down is a free function and cannot reach the protected member, so
    // it gets the module through this.
    static HMODULE module_handle() { return module; }
};

HMODULE ComServerTest::module = nullptr;

// GetProcAddress matches the exact name. A 32-bit stdcall export left decorated, such as
// _DllGetClassObject@12, would not be found here.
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
    // The pointer that the comparison below is made against. It adds a reference, released near
    // the end of the test.
    ASSERT_EQ(d->QueryInterface(kIid, reinterpret_cast<void**>(&current)), S_OK);
    for (const IID& iid : kEarlier) {
        IUnknown* old = nullptr;
        EXPECT_EQ(d->QueryInterface(iid, reinterpret_cast<void**>(&old)), S_OK);
        // Pointer equality is stricter than success: a separate interface pointer for an earlier
        // identifier would fail here even if it worked.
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
    // The last reference. A count above zero would mean that one of the QueryInterface calls above
    // left a reference behind.
    EXPECT_EQ(d->Release(), 0u);
}

TEST_F(ComServerTest, CanUnloadOnlyWhenNoObjectOrLockIsLeft) {
    auto can_unload = reinterpret_cast<PlainFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    ASSERT_NE(can_unload, nullptr);
    // The server's count spans the whole module, so this starting point also needs the tests
    // before it to have released their objects.
    EXPECT_EQ(can_unload(), S_OK);
    IDispatch* d = create();
    EXPECT_EQ(can_unload(), S_FALSE);
    d->Release();
    EXPECT_EQ(can_unload(), S_OK);

    auto get = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    ASSERT_EQ(get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // The lock must outlast the factory that took it: the factory is released next, yet the module
    // still has to refuse unloading.
    factory->LockServer(TRUE);
    factory->Release();
    EXPECT_EQ(can_unload(), S_FALSE);
    // A newly obtained factory removes the lock, so the lock count has to belong to the module and
    // not to one factory.
    ASSERT_EQ(get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(can_unload(), S_OK);

    // Another class, and aggregation, are refused.
    IUnknown* none = nullptr;
    // IID_IUnknown merely serves as an identifier that is not the server's class.
    EXPECT_EQ(get(IID_IUnknown, IID_IClassFactory, reinterpret_cast<void**>(&none)), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // A non-null outer object requests aggregation. COM allows that only together with
    // IID_IUnknown, so this request is well formed and the outer object is the reason for refusal.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IUnknown,
                                      reinterpret_cast<void**>(&none)),
              CLASS_E_NOAGGREGATION);
    factory->Release();
}

// One expected vtable entry. The slot is a zero-based index that includes the seven IDispatch
// entries, so the interface's own members start at 7.
struct SlotCase {
    const wchar_t* name;
    INVOKEKIND kind;
    DISPID id;
    int slot;
};

TEST_F(ComServerTest, TypeLibraryCarriesIdentitySlotsAndDispatchIdentifiers) {
    ITypeLib* lib = nullptr;
    // REGKIND_NONE reads the library from the DLL without registering it, so the registry stays as
    // it was.
    ASSERT_EQ(LoadTypeLibEx(TAV_DLL_PATH, REGKIND_NONE, &lib), S_OK);
    TLIBATTR* la = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&la), S_OK);
    EXPECT_TRUE(IsEqualGUID(la->guid, kLibId));
    // Version 1.8 and language 0x0409 reappear as "1.8\409" in the registry path that the
    // registration test checks.
    EXPECT_EQ(la->wMajorVerNum, 1);
    EXPECT_EQ(la->wMinorVerNum, 8);
    EXPECT_EQ(la->lcid, 0x0409u);
    // The attributes belong to the library and go back through it, not through a general free
    // function.
    lib->ReleaseTLibAttr(la);
    BSTR name = nullptr, help = nullptr;
    // Index -1 asks for the documentation of the library itself instead of one of its types.
    ASSERT_EQ(lib->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_STREQ(name, L"Tavolin");
    EXPECT_STREQ(help, L"Tavolin");
    SysFreeString(name);
    SysFreeString(help);

    ITypeInfo* disp = nullptr;
    // For a dual interface this yields the dispatch half. The vtable half is reached from it
    // below.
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
    // Index -1 is the special request for the other half of a dual interface. GetRefTypeInfo then
    // turns the reference into type information.
    ASSERT_EQ(disp->GetRefTypeOfImplType(-1, &ref), S_OK);
    ASSERT_EQ(disp->GetRefTypeInfo(ref, &vt), S_OK);
    ASSERT_EQ(vt->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->cFuncs, 172);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    // 7 inherited plus 172 own entries make 179, which is 1432 bytes with 8-byte pointers and 716
    // with 4-byte ones.
    EXPECT_EQ(ta->cbSizeVft, static_cast<WORD>(179 * sizeof(void*)));
    vt->ReleaseTypeAttr(ta);

    // The first and last rows pin both ends of the table: slot 7 follows IDispatch directly, and
    // 178 is the last of 179. CommandTimeOut has one identifier but two slots, one to read and one
    // to write.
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
            // The name alone is ambiguous, since a property's getter and setter share it. The
            // invocation kind tells them apart.
            if (fname && wcscmp(fname, c.name) == 0 && fd->invkind == c.kind) {
                found = true;
                EXPECT_EQ(fd->memid, c.id) << c.slot;
                // oVft is an offset in bytes. With 8-byte pointers, 480 divided by 8 gives slot
                // 60.
                EXPECT_EQ(fd->oVft / static_cast<int>(sizeof(void*)), c.slot);
            }
            // SysFreeString accepts null, so a failed name lookup needs no branch.
            SysFreeString(fname);
            vt->ReleaseFuncDesc(fd);
        }
        EXPECT_TRUE(found) << c.slot;
    }
    vt->Release();
    disp->Release();
    lib->Release();
}

// What an object browser shows: a help string on the class, the interface and every member, and
// enumerations of named constants beside them.
TEST_F(ComServerTest, TypeLibraryExplainsEveryMemberAndOffersNamedConstants) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadTypeLibEx(TAV_DLL_PATH, REGKIND_NONE, &lib), S_OK);
    // Copies the help text and frees the BSTR. A missing help string becomes an empty one, which
    // the checks below rely on.
    auto help_of = [](ITypeInfo* info, MEMBERID id) {
        BSTR help = nullptr;
        EXPECT_EQ(info->GetDocumentation(id, nullptr, &help, nullptr, nullptr), S_OK);
        std::wstring text = help ? help : L"";
        SysFreeString(help);
        return text;
    };
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kClsid, &coclass), S_OK);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(help_of(coclass, MEMBERID_NIL).rfind(L"Tavolin.Body", 0), 0u);
    coclass->Release();

    ITypeInfo* disp = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kIid, &disp), S_OK);
    EXPECT_FALSE(help_of(disp, MEMBERID_NIL).empty());
    HREFTYPE ref = 0;
    ITypeInfo* vt = nullptr;
    ASSERT_EQ(disp->GetRefTypeOfImplType(-1, &ref), S_OK);
    ASSERT_EQ(disp->GetRefTypeInfo(ref, &vt), S_OK);
    // Counts the gaps so that the result is one total and not a failure for each member.
    UINT undocumented = 0;
    for (UINT i = 0; i < 172; ++i) {
        FUNCDESC* fd = nullptr;
        ASSERT_EQ(vt->GetFuncDesc(i, &fd), S_OK);
        if (help_of(vt, fd->memid).empty()) ++undocumented;
        vt->ReleaseFuncDesc(fd);
    }
    EXPECT_EQ(undocumented, 0u);
    struct HelpCase {
        const wchar_t* name;
        const wchar_t* help;
    };
    const HelpCase helps[] = {
        {L"acSetWindowState", L"Minimises (0), restores (1) or maximises (2) the CAD main window."},
        {L"CalcDist", L"Returns the distance between two points."},
        {L"ErrNumber", L"Number of the last failure, vbObjectError plus the code, 0 after a success."},
    };
    for (const auto& c : helps) {
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        MEMBERID id = 0;
        // The type information resolves the name by itself, so no object has to be created.
        ASSERT_EQ(disp->GetIDsOfNames(&name, 1, &id), S_OK) << c.help;
        EXPECT_EQ(help_of(disp, id), c.help);
    }
    vt->Release();
    disp->Release();

    // The error codes as a script sees them: vbObjectError (&H80040000) plus the code.
    struct ConstantCase {
        const wchar_t* type;
        const wchar_t* name;
        LONG value;
    };
    // Adding 1003 to 0x80040000 sets the top bit, so the cast gives the negative number
    // -2147220501. Likewise -2147220405 is the base plus 1099.
    const ConstantCase constants[] = {
        {L"TavError", L"tavErrTimeOut", static_cast<LONG>(0x80040000u + 1003)},
        {L"TavError", L"tavErrUndefined", -2147220405},
        {L"TavWindowState", L"tavMaximized", 2},
        {L"TavMessageResult", L"tavNo", 7},
        {L"TavKeyCode", L"tavKeyEscape", 0x1B},
        {L"TavStrConv", L"tavWide", 4},
    };
    for (const auto& c : constants) {
        ITypeInfo* info = nullptr;
        MEMBERID id = 0;
        // Works in both directions: it goes in as the room for matches and comes back as the
        // number found.
        USHORT found = 1;
        std::wstring type = c.type;  // FindName may rewrite the name's case in place
        ASSERT_EQ(lib->FindName(&type[0], 0, &info, &id, &found), S_OK);
        // FindName can succeed with no match, leaving info null, so the count is checked before
        // info is used.
        ASSERT_EQ(found, 1) << "no type " << c.type;
        TYPEATTR* ta = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&ta), S_OK);
        EXPECT_EQ(ta->typekind, TKIND_ENUM);
        bool seen = false;
        for (UINT i = 0; i < ta->cVars; ++i) {
            VARDESC* vd = nullptr;
            ASSERT_EQ(info->GetVarDesc(i, &vd), S_OK);
            BSTR vname = nullptr;
            info->GetDocumentation(vd->memid, &vname, nullptr, nullptr, nullptr);
            if (vname && wcscmp(vname, c.name) == 0) {
                seen = true;
                VARIANT v;
                VariantInit(&v);
                // Converts into a separate variant, so the comparison does not depend on the
                // integer type stored in the library, and the description keeps its own value.
                ASSERT_EQ(VariantChangeType(&v, vd->lpvarValue, 0, VT_I4), S_OK);
                EXPECT_EQ(v.lVal, c.value) << c.type;
            }
            SysFreeString(vname);
            info->ReleaseVarDesc(vd);
        }
        EXPECT_TRUE(seen) << c.type;
        info->ReleaseTypeAttr(ta);
        info->Release();
    }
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
    // A property write must name its value argument with this special identifier, hence the one
    // named argument in put_params.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS put_params = {&arg, &put, 1, 1};
    EXPECT_EQ(d->Invoke(timeout, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put_params, nullptr, nullptr, nullptr), S_OK);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(d->Invoke(timeout, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    // The value read back differs from the one written: -7 comes back as -1.
    EXPECT_EQ(result.lVal, -1);

    // A typed by-reference variable reaches the member.
    BSTR version = SysAllocString(L"330");
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_BSTR;
    // This holds the address of the variable, not of its text, so replacing the string below needs
    // no change here.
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

    d->Release();
}

// The script releases its last reference while a member waits and runs its handlers: the
// object must live until the member returns.
IDispatch* released_in_timer = nullptr;
// Starts as a failure code, so a callback that never ran cannot be mistaken for an S_FALSE answer.
HRESULT unload_answer_in_timer = E_FAIL;
void CALLBACK release_object(HWND, UINT, UINT_PTR id, DWORD) {
    // A timer repeats until it is killed, so it is stopped before anything else happens.
    KillTimer(nullptr, id);
    if (!released_in_timer) return;
    released_in_timer->Release();
    // Cleared to prevent a second release and to show the test that the callback ran.
    released_in_timer = nullptr;
    auto can_unload = reinterpret_cast<PlainFn>(reinterpret_cast<void*>(GetProcAddress(ComServerTest::module_handle(), "DllCanUnloadNow")));
    // Asked while the waiting member is still on the call stack, when the server must still count
    // the object as alive.
    unload_answer_in_timer = can_unload();
}

TEST_F(ComServerTest, ObjectOutlivesItsLastReleaseDuringAMembersWait) {
    IDispatch* d = create();
    ASSERT_NE(d, nullptr);
    const DISPID wait = id_of(d, L"Wait");
    // Hands the test's only reference to the callback, so the test itself must not release d
    // afterwards.
    released_in_timer = d;
    unload_answer_in_timer = E_FAIL;
    // Without a window the callback runs when this thread dispatches messages, so the member's
    // wait has to do that. 20 ms falls well inside the 300 ms wait.
    SetTimer(nullptr, 0, 20, release_object);
    VARIANT ms;
    VariantInit(&ms);
    ms.vt = VT_I4;
    ms.lVal = 300;
    DISPPARAMS params = {&ms, nullptr, 1, 0};
    EXPECT_EQ(d->Invoke(wait, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(released_in_timer, nullptr) << "the timer did not run during the wait";
    EXPECT_EQ(unload_answer_in_timer, S_FALSE) << "the object was destroyed under its running member";
    auto can_unload = reinterpret_cast<PlainFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    // The reference that kept the object alive during the call must be gone by now, or the module
    // would still refuse to unload.
    EXPECT_EQ(can_unload(), S_OK) << "the object was not destroyed after the member returned";
}

// VBA passes a typed array variable by reference (Dim parts() As String, late bound).
TEST_F(ComServerTest, ArrayOutputReachesATypedArrayOfTheCaller) {
    IDispatch* d = create();
    ASSERT_NE(d, nullptr);
    // Null stands for a dynamic array with no dimensions yet. The member has to create the array
    // and store it here.
    SAFEARRAY* parts = nullptr;
    VARIANT args[4];
    for (VARIANT& a : args) VariantInit(&a);
    // Arguments in reverse order: retStart, DelimiterList, Expression, retArray.
    args[0].vt = VT_ERROR;
    // This code in a VT_ERROR variant is how Automation marks an omitted optional argument.
    args[0].scode = DISP_E_PARAMNOTFOUND;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocString(L"X =|Y =");
    args[2].vt = VT_BSTR;
    args[2].bstrVal = SysAllocString(L"X = 10 Y = 20");
    args[3].vt = VT_BYREF | VT_ARRAY | VT_BSTR;
    // A pointer to the caller's pointer, so the member can put a new array in its place.
    args[3].pparray = &parts;
    DISPPARAMS params = {args, nullptr, 4, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(d->Invoke(id_of(d, L"SplitByDelimiterList"), IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                        nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    ASSERT_NE(parts, nullptr);
    VARTYPE element = VT_EMPTY;
    SafeArrayGetVartype(parts, &element);
    EXPECT_EQ(element, VT_BSTR);
    LONG hi = -1;
    SafeArrayGetUBound(parts, 1, &hi);
    ASSERT_EQ(hi, 1);
    BSTR* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(parts, reinterpret_cast<void**>(&data)), S_OK);
    // Each piece runs from the end of its delimiter to the next one, spaces included: " 10 " lies
    // between "X =" and "Y =". The empty text before the first delimiter yields no element.
    EXPECT_STREQ(data[0], L" 10 ");
    EXPECT_STREQ(data[1], L" 20");
    // The array must be unlocked first, because SafeArrayDestroy refuses a locked one. Destroying
    // it also frees its strings.
    SafeArrayUnaccessData(parts);
    SafeArrayDestroy(parts);
    // Only these two arguments own strings. The omitted one owns nothing, and the by-reference one
    // points to the array already destroyed.
    VariantClear(&args[1]);
    VariantClear(&args[2]);
    d->Release();
}

// Any failure to open counts as absent, including denied access. The view flag selects the 32-bit
// or 64-bit registry; 0 keeps the process's own.
bool key_exists(HKEY root, const std::wstring& path, REGSAM view = 0) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Whether the machine-wide registration of the other bitness is in place.
bool other_view_registers_the_class() {
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    if (sizeof(void*) == 4 && !wow64) return false;  // a 32-bit system has one view
    // Looks in the opposite view: a 64-bit process checks the 32-bit one and the reverse.
    return key_exists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\{126AC162-E8F2-42B3-874E-EB7844F01781}",
                      sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
}

// A null name reads the key's default value. A missing value, another type or a text too long for
// the buffer gives an empty string.
std::wstring key_value(HKEY root, const std::wstring& path, const wchar_t* name) {
    wchar_t buf[1024] = {};
    DWORD size = sizeof buf;
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return L"";
    return buf;
}

// The order matters: machine-wide keys are written and removed first, so the per-user part starts
// without them.
TEST_F(ComServerTest, RegistrationWritesAndRemovesItsKeysMachineWideAndPerUser) {
    const std::wstring clsid = L"CLSID\\{126AC162-E8F2-42B3-874E-EB7844F01781}";
    const std::wstring typelib = L"TypeLib\\{111608F4-C533-4B91-9ED8-B88A400551A1}";
    const std::wstring user = L"Software\\Classes\\";
    // Both bitnesses share the type library key; each owns its platform subkey.
    const std::wstring platform = typelib + (sizeof(void*) == 8 ? L"\\1.8\\409\\win64" : L"\\1.8\\409\\win32");
    auto reg = reinterpret_cast<PlainFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    auto unreg = reinterpret_cast<PlainFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    auto install = reinterpret_cast<InstallFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllInstall")));
    ASSERT_TRUE(reg && unreg && install);

    ASSERT_EQ(reg(), S_OK);
    EXPECT_EQ(key_value(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    // Compared without regard to case, because Windows paths ignore it.
    EXPECT_EQ(_wcsicmp(key_value(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", nullptr).c_str(), TAV_DLL_PATH), 0);
    EXPECT_EQ(key_value(HKEY_CLASSES_ROOT, L"Tavolin.Body\\CLSID", nullptr),
              L"{126AC162-E8F2-42B3-874E-EB7844F01781}");
    EXPECT_TRUE(key_exists(HKEY_CLASSES_ROOT, platform));
    EXPECT_TRUE(key_exists(HKEY_CLASSES_ROOT, L"Interface\\{F05B21BD-DD07-4625-A4CE-504F228910A7}"));
    ASSERT_EQ(unreg(), S_OK);
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, clsid));
    // The name is shared with the other bitness and stays while that one is registered.
    EXPECT_EQ(key_exists(HKEY_CLASSES_ROOT, L"Tavolin.Body"), other_view_registers_the_class());
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, platform));

    // Per user: the same keys below the user's classes, nothing machine-wide.
    ASSERT_EQ(install(TRUE, L"user"), S_OK);
    // Reads the user's hive directly. HKEY_CLASSES_ROOT merges user and machine keys and could not
    // show which of them was written.
    EXPECT_EQ(key_value(HKEY_CURRENT_USER, user + clsid + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, user + L"Tavolin.Body\\CLSID"));
    EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, user + platform));
    // Tells something only because the machine-wide key was removed above.
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + clsid));
    ASSERT_EQ(install(FALSE, L"user"), S_OK);
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, user + clsid));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, user + L"Tavolin.Body"));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, user + platform));

    // Leave the machine-wide registration in place for the scripts that follow.
    EXPECT_EQ(reg(), S_OK);
}

#ifdef TAV_OTHER_DLL_PATH
// Runs the 32-bit regsvr32 on the 32-bit DLL; true when it succeeded.
bool regsvr32_x86(const wchar_t* flags) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    // The syswow64 folder holds the 32-bit tools on 64-bit Windows. /s suppresses message boxes,
    // which would block an unattended run, and the quotes keep paths with spaces whole.
    std::wstring command = L"\"" + std::wstring(windows) + L"\\syswow64\\regsvr32.exe\" /s " + flags + L" \"" +
                           TAV_OTHER_DLL_PATH + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may change the command line in place, so it gets the string's own writable
    // buffer.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // After 60 seconds the wait gives up. The exit code of a process still running is 259, not 0,
    // so that counts as failure too.
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code == 0;
}

// Both bitnesses registered side by side: removing one leaves the other creatable by name.
TEST_F(ComServerTest, UnregisteringOneBitnessKeepsTheOther) {
    auto reg = reinterpret_cast<PlainFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    auto unreg = reinterpret_cast<PlainFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    ASSERT_EQ(reg(), S_OK);
    ASSERT_TRUE(regsvr32_x86(L""));
    ASSERT_TRUE(regsvr32_x86(L"/u"));
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"Tavolin.Body", &clsid), S_OK) << "the 64-bit registration lost its name";
    EXPECT_TRUE(IsEqualCLSID(clsid, kClsid));
    IDispatch* object = nullptr;
    // Creation goes through the registry here, unlike create(), so it also proves that the
    // remaining class key leads to a loadable DLL.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object)),
              S_OK);
    if (object) object->Release();

    // The other way round: the 32-bit registration keeps the name while the 64-bit one goes.
    ASSERT_TRUE(regsvr32_x86(L""));
    // Now the 64-bit side goes first, so the rule for the shared name is tested in both orders.
    ASSERT_EQ(unreg(), S_OK);
    EXPECT_TRUE(key_exists(HKEY_CLASSES_ROOT, L"Tavolin.Body\\CLSID"));
    ASSERT_TRUE(regsvr32_x86(L"/u"));
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, L"Tavolin.Body")) << "the last registration left its name behind";
    // Puts the 64-bit registration back, so the test ends with the class registered as it was
    // after the first call.
    EXPECT_EQ(reg(), S_OK);
}
#endif

}  // namespace
