/*
 * Wraps a Body as a reference-counted COM object that scripts reach by name and compiled callers
 * by interface. create_body makes the object, loads its type information and queries the wanted
 * interface. Name lookups and Invoke are left to that type information, which calls back into the
 * _Body methods. The invoke helper turns an exception from a member into an HRESULT plus an error
 * description for the host.
 */
#include "com/com_object.h"

#include <new>
#include <string>

#include "Tavolin_h.h"
#include "automation/body.h"
#include "automation/errors.h"
#include "com/variant.h"
#include "util/trace_setting.h"

namespace tav::com {

// The identifiers, generated from the IDL.
#include "identities.inc"

HINSTANCE module_instance = nullptr;
LONG module_locks = 0;

HRESULT body_type_info(ITypeInfo** out) {
    // The cache keeps one reference of its own for the life of the module; each caller gets a
    // further one and must release it.
    static ITypeInfo* cached = nullptr;
    if (!cached) {
        wchar_t path[MAX_PATH * 2] = {};
        const DWORD n = GetModuleFileNameW(module_instance, path, static_cast<DWORD>(std::size(path)));
        // A result equal to the buffer size means the path was cut short, so it counts as a
        // failure.
        if (n == 0 || n >= std::size(path)) return HRESULT_FROM_WIN32(GetLastError());
        ITypeLib* lib = nullptr;
        // REGKIND_NONE loads the library without writing to the registry.
        HRESULT hr = LoadTypeLibEx(path, REGKIND_NONE, &lib);
        if (FAILED(hr)) return hr;
        ITypeInfo* info = nullptr;
        hr = lib->GetTypeInfoOfGuid(kIidBody, &info);
        lib->Release();
        if (FAILED(hr)) return hr;
        // Two threads may both load the information. The first to store it wins, and the other
        // releases its copy and uses the stored one.
        if (InterlockedCompareExchangePointer(reinterpret_cast<void**>(&cached), info, nullptr) != nullptr)
            info->Release();
    }
    cached->AddRef();
    *out = cached;
    return S_OK;
}

namespace {

// Hands an error description to the script host.
void set_error_info(const std::u16string& description) {
    ICreateErrorInfo* create = nullptr;
    // Failing here loses only the description; the caller still receives the HRESULT.
    if (FAILED(CreateErrorInfo(&create))) return;
    create->SetGUID(kIidBody);
    create->SetSource(const_cast<LPOLESTR>(L"Tavolin.Body"));
    std::wstring text(description.begin(), description.end());
    create->SetDescription(const_cast<LPOLESTR>(text.c_str()));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        // SetErrorInfo takes its own reference, so the local one is released right after.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

class BodyObject final : public _Body, public ISupportErrorInfo {
public:
    // Members are built before this body runs, so if Body's constructor throws the module count
    // has not been raised and needs no lowering.
    BodyObject() { InterlockedIncrement(&module_locks); }
    ~BodyObject() {
        if (type_info_) type_info_->Release();
        InterlockedDecrement(&module_locks);
    }

    HRESULT init() { return body_type_info(&type_info_); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Earlier interface identifiers get the same _Body pointer, so the method slots known to
        // older callers must keep their places. IUnknown also uses this one pointer, since COM
        // compares objects by it.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || is_body_iid(riid)) {
            *out = static_cast<_Body*>(this);
        } else if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
            *out = static_cast<ISupportErrorInfo*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        // Uses the local count, because the object may already be gone.
        return static_cast<ULONG>(n);
    }

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
        return is_body_iid(riid) ? S_OK : S_FALSE;
    }

    // IDispatch, through the type information.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        type_info_->AddRef();
        *out = type_info_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        return DispGetIDsOfNames(type_info_, names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excep, UINT* arg_err) override {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        // Calls through the _Body method table, so late-bound calls run the same methods as
        // early-bound ones.
        return type_info_->Invoke(static_cast<_Body*>(this), id, flags, params, result, excep, arg_err);
    }

    // _Body
#include "com_shims.inc"

private:
    static bool is_body_iid(REFIID riid) {
        if (IsEqualIID(riid, kIidBody)) return true;
        for (const IID& old : kEarlierIidsBody)
            if (IsEqualIID(riid, old)) return true;
        return false;
    }

    // Runs one member call; nothing escapes it.
    // The object holds a reference to itself for the call: a script may release its last
    // reference while a wait of the member runs its event handlers.
    template <class Call>
    HRESULT invoke(const char16_t* member, Call&& call) noexcept {
        // If the script drops its last reference during the call, the count goes from 2 to 1
        // rather than to 0, and the object is destroyed only by the Release below.
        AddRef();
        HRESULT result = S_OK;
        try {
            call();
        } catch (...) {
            int32_t hr = 0;
            std::u16string description;
            exception_to_hresult(hr, description);
            set_error_info(description);
            result = static_cast<HRESULT>(hr);
        }
        Release();  // may destroy the object: nothing of it is used after this
        return result;
    }

    // Starts at 1 for the creator; create_body gives that reference back.
    LONG refs_ = 1;
    ITypeInfo* type_info_ = nullptr;
    Body body_;
};

}  // namespace

HRESULT create_body(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    BodyObject* object = nullptr;
    // The trace switch is read once for each object made.
    files::switch_trace_from_settings();
    try {
        object = new BodyObject();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // The type information must be in place before the object is handed out, because the IDispatch
    // methods use it without a null check.
    HRESULT hr = object->init();
    if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, out);
    // After a successful query this leaves the caller's reference alone, 2 down to 1. After a
    // failure it takes the count to 0 and destroys the object.
    object->Release();
    return hr;
}

}  // namespace tav::com
