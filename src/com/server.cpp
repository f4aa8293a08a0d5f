// The in-process server: entry points, class factory and self-registration.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <string>

#include "com/com_object.h"

namespace tav::com {
namespace {

constexpr wchar_t kProgId[] = L"Tavolin.Body";
constexpr wchar_t kClassName[] = L"Tavolin.Body";

class ClassFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is static; its references keep the module loaded.
    ULONG STDMETHODCALLTYPE AddRef() override { InterlockedIncrement(&module_locks); return 2; }
    ULONG STDMETHODCALLTYPE Release() override { InterlockedDecrement(&module_locks); return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_body(riid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) InterlockedIncrement(&module_locks);
        else InterlockedDecrement(&module_locks);
        return S_OK;
    }
};

ClassFactory factory;

std::wstring guid_text(const GUID& g) {
    wchar_t buf[64] = {};
    StringFromGUID2(g, buf, 64);
    return buf;
}

std::wstring module_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module_instance, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Owns an open registry key.
struct Key {
    HKEY h = nullptr;
    ~Key() { if (h) RegCloseKey(h); }
};

LONG set_value(HKEY root, const std::wstring& sub, const wchar_t* name, const std::wstring& value) {
    Key k;
    LONG r = RegCreateKeyExW(root, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k.h, nullptr);
    if (r != ERROR_SUCCESS) return r;
    return RegSetValueExW(k.h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Writes the class keys below root (HKEY_CLASSES_ROOT, or a user's Software\Classes).
HRESULT write_class_keys(HKEY root) {
    const std::wstring path = module_path();
    if (path.empty()) return SELFREG_E_CLASS;
    const std::wstring clsid = L"CLSID\\" + guid_text(kClsidBody);
    const struct { std::wstring sub; const wchar_t* name; std::wstring value; } entries[] = {
        {clsid, nullptr, kClassName},
        {clsid + L"\\InprocServer32", nullptr, path},
        {clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {clsid + L"\\ProgID", nullptr, kProgId},
        {clsid + L"\\TypeLib", nullptr, guid_text(kLibId)},
        {clsid + L"\\Version", nullptr, L"1.8"},
        {kProgId, nullptr, kClassName},
        {std::wstring(kProgId) + L"\\CLSID", nullptr, guid_text(kClsidBody)},
    };
    for (const auto& e : entries)
        if (set_value(root, e.sub, e.name, e.value) != ERROR_SUCCESS) return SELFREG_E_CLASS;
    return S_OK;
}

bool per_user = false;  // set while a per-user (un)registration runs

// True when the class is registered in the 32-bit or the 64-bit registry view of the scope
// being changed: the machine's classes, or the user's. The user's views are named by their
// documented paths, since not every system redirects that hive the same way.
bool class_registered(bool view32) {
    Key k;
    const std::wstring clsid = L"CLSID\\" + guid_text(kClsidBody);
    if (per_user) {
        const std::wstring path = std::wstring(L"Software\\Classes\\") + (view32 ? L"Wow6432Node\\" : L"") + clsid;
        return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &k.h) == ERROR_SUCCESS;
    }
    const std::wstring path = L"Software\\Classes\\" + clsid;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0,
                         KEY_READ | (view32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY), &k.h) == ERROR_SUCCESS;
}

// Removes this bitness's class keys. The ProgID is shared by the 32-bit and the 64-bit
// views, so it goes only when neither view still registers the class.
void delete_class_keys(HKEY root) {
    RegDeleteTreeW(root, (L"CLSID\\" + guid_text(kClsidBody)).c_str());
    if (!class_registered(true) && !class_registered(false)) RegDeleteTreeW(root, kProgId);
}

HRESULT load_own_typelib(ITypeLib** lib) {
    const std::wstring path = module_path();
    return LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib);
}

// Per-user type library registration (oleaut32 of Windows Vista SP1 and later; looked up at
// run time, since not every SDK declares it).
using RegisterForUserFn = HRESULT(WINAPI*)(ITypeLib*, OLECHAR*, OLECHAR*);
using UnregisterForUserFn = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);
using EnablePerUserFn = void(WINAPI*)();

// An export of oleaut32 as a plain address, for a cast to its own type.
void* oleaut32_function(const char* name) {
    HMODULE oleaut = GetModuleHandleW(L"oleaut32.dll");
    return oleaut ? reinterpret_cast<void*>(GetProcAddress(oleaut, name)) : nullptr;
}

HRESULT register_typelib() {
    ITypeLib* lib = nullptr;
    HRESULT hr = load_own_typelib(&lib);
    if (FAILED(hr)) return SELFREG_E_TYPELIB;
    std::wstring path = module_path();
    auto for_user = reinterpret_cast<RegisterForUserFn>(oleaut32_function("RegisterTypeLibForUser"));
    hr = per_user && for_user ? for_user(lib, &path[0], nullptr) : RegisterTypeLib(lib, &path[0], nullptr);
    lib->Release();
    return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}

HRESULT unregister_typelib() {
    ITypeLib* lib = nullptr;
    HRESULT hr = load_own_typelib(&lib);
    if (FAILED(hr)) return SELFREG_E_TYPELIB;
    TLIBATTR* attr = nullptr;
    hr = lib->GetLibAttr(&attr);
    if (SUCCEEDED(hr)) {
        auto for_user = reinterpret_cast<UnregisterForUserFn>(oleaut32_function("UnRegisterTypeLibForUser"));
        hr = per_user && for_user
                 ? for_user(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind)
                 : UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                                     attr->syskind);
        lib->ReleaseTLibAttr(attr);
    }
    lib->Release();
    // Nothing registered is not a failure of unregistration.
    return (FAILED(hr) && hr != TYPE_E_REGISTRYACCESS && hr != TYPE_E_LIBNOTREGISTERED) ? SELFREG_E_TYPELIB
                                                                                         : S_OK;
}

HRESULT register_machine() {
    HRESULT hr = write_class_keys(HKEY_CLASSES_ROOT);
    if (SUCCEEDED(hr)) hr = register_typelib();
    if (FAILED(hr)) {
        delete_class_keys(HKEY_CLASSES_ROOT);
        unregister_typelib();
    }
    return hr;
}

HRESULT unregister_machine() {
    delete_class_keys(HKEY_CLASSES_ROOT);
    return unregister_typelib();
}

// Runs `work` with HKEY_CLASSES_ROOT redirected to the current user's Software\Classes and
// the type library registered for the user, as the platform documents for per-user servers
// (a standard user cannot write the machine's type library keys).
template <class Work>
HRESULT as_current_user(Work&& work) {
    Key classes;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &classes.h, nullptr) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    if (auto enable = reinterpret_cast<EnablePerUserFn>(oleaut32_function("OaEnablePerUserTLibRegistration")))
        enable();
    if (RegOverridePredefKey(HKEY_CLASSES_ROOT, classes.h) != ERROR_SUCCESS) return SELFREG_E_CLASS;
    per_user = true;
    HRESULT hr = work();
    per_user = false;
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    return hr;
}

}  // namespace
}  // namespace tav::com

using namespace tav::com;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) module_instance = instance;
    return TRUE;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, kClsidBody)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, out);
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return module_locks == 0 ? S_OK : S_FALSE; }

__declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    try {
        return register_machine();
    } catch (...) {
        return E_UNEXPECTED;
    }
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
    try {
        return unregister_machine();
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// regsvr32 /n /i:user registers for the current user only; without "user", machine-wide.
__declspec(dllexport) HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR command_line) {
    try {
        const bool user = command_line && lstrcmpiW(command_line, L"user") == 0;
        if (!user) return install ? register_machine() : unregister_machine();
        return as_current_user([&] { return install ? register_machine() : unregister_machine(); });
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // extern "C"
