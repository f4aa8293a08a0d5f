// The DXF members as a script calls them: the built DLL loaded like the script host loads it,
// each call made late-bound through IDispatch with by-reference variants, so that the cost of
// the COM boundary (the extract array written into the caller's variant, the array read by the
// update) is in every figure. One case per process, so that the peak memory is its own.
//   bench_dxf_com DLL DRAWING CASE [RUNS]
// CASE: count (the memchr line count of the file), read (the reads alone), scan (ENTITIES matching
// nothing), lines5 (every LINE with 8|10|20|11|21), all12 (every entity with 12 groups),
// copy (a copy of the file flushed to the disk), update (10 000 changed cells until on the disk).
// Prints one line: case, best seconds, rows, peak MiB above the start, MiB of the array returned
// (its elements and texts), and MiB resident above the start while the script holds it.
#include <windows.h>
#include <oleauto.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const CLSID kClsid = {0x126AC162, 0xE8F2, 0x42B3, {0x87, 0x4E, 0xEB, 0x78, 0x44, 0xF0, 0x17, 0x81}};
using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

double now_s() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

double mib(SIZE_T bytes) { return static_cast<double>(bytes) / 1048576.0; }

SIZE_T resident() {
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return c.WorkingSetSize;
}

// Starts a new peak where the system allows it (Linux under Wine: the peak resident size).
void reset_peak() {
    HANDLE h = CreateFileW(L"Z:\\proc\\self\\clear_refs", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD n = 0;
    WriteFile(h, "5", 1, &n, nullptr);
    CloseHandle(h);
}

SIZE_T peak_resident() {
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return c.PeakWorkingSetSize;
}

// Lines of the file counted the way wc -l counts them: memchr over 1 MiB reads.
long long count_lines(const wchar_t* path, bool count = true) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    static char buf[1 << 20];
    DWORD n = 0;
    long long lines = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) {
        if (!count) continue;
        const char* p = buf;
        const char* end = buf + n;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
            ++lines;
            ++p;
        }
    }
    CloseHandle(h);
    return lines;
}

bool copy_flushed(const wchar_t* from, const wchar_t* to) {
    HANDLE in = CreateFileW(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr);
    HANDLE out = CreateFileW(to, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) return false;
    static char buf[1 << 20];
    DWORD n = 0, done = 0;
    while (ReadFile(in, buf, sizeof buf, &n, nullptr) && n > 0) WriteFile(out, buf, n, &done, nullptr);
    FlushFileBuffers(out);
    CloseHandle(in);
    CloseHandle(out);
    return true;
}

VARIANT text(const std::wstring& s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return v;
}

VARIANT byref(VARIANT* target) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}

class Client {
public:
    explicit Client(const wchar_t* dll) {
        HMODULE m = LoadLibraryW(dll);
        if (!m) return;
        auto get = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(m, "DllGetClassObject")));
        IClassFactory* f = nullptr;
        if (!get || get(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&f)) != S_OK) return;
        f->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&d_));
        f->Release();
    }
    bool ok() const { return d_ != nullptr; }

    // Arguments in script order; BSTR arguments are freed. Returns the boolean result.
    bool call(const wchar_t* name, std::vector<VARIANT> args) {
        LPOLESTR n = const_cast<LPOLESTR>(name);
        DISPID id = 0;
        if (d_->GetIDsOfNames(IID_NULL, &n, 1, 0, &id) != S_OK) return false;
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS p = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO ex{};
        const HRESULT hr = d_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &p, &result, &ex, nullptr);
        for (VARIANT& v : args)
            if (v.vt == VT_BSTR) VariantClear(&v);
        if (hr != S_OK) {
            std::fwprintf(stderr, L"%ls: %08lx %ls\n", name, static_cast<unsigned long>(hr == DISP_E_EXCEPTION ? ex.scode : hr),
                          ex.bstrDescription ? ex.bstrDescription : L"");
            return false;
        }
        return result.vt == VT_BOOL && result.boolVal == VARIANT_TRUE;
    }

    bool extract(VARIANT& count, VARIANT& array, const wchar_t* object, const wchar_t* groups,
                 const std::wstring& path) {
        return call(L"DxfExtract", {byref(&count), byref(&array), text(L"ENTITIES"), text(L""), text(object),
                                    text(groups), text(path)});
    }

private:
    IDispatch* d_ = nullptr;
};

// Bytes the script holds for an array of variants: the elements and their texts.
double array_mib(const VARIANT& a) {
    if (a.vt != (VT_ARRAY | VT_VARIANT)) return 0;
    SAFEARRAY* sa = a.parray;
    size_t count = 1;
    for (UINT d = 1; d <= SafeArrayGetDim(sa); ++d) {
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(sa, d, &lo);
        SafeArrayGetUBound(sa, d, &hi);
        count *= static_cast<size_t>(hi - lo + 1);
    }
    VARIANT* data = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&data));
    size_t bytes = count * sizeof(VARIANT);
    for (size_t k = 0; k < count; ++k)
        if (data[k].vt == VT_BSTR) bytes += SysStringByteLen(data[k].bstrVal) + 6;
    SafeArrayUnaccessData(sa);
    return mib(bytes);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_dxf_com DLL DRAWING CASE [RUNS]\n");
        return 2;
    }
    const std::wstring dll = argv[1], drawing = argv[2], which = argv[3];
    const int runs = argc > 4 ? _wtoi(argv[4]) : 3;
    CoInitialize(nullptr);
    Client c(dll.c_str());
    if (!c.ok()) {
        std::fprintf(stderr, "bench_dxf_com: the DLL gives no object\n");
        return 1;
    }
    const std::wstring folder = drawing.substr(0, drawing.find_last_of(L"\\/") + 1);
    const std::wstring target = folder + L"bench-update.dxf";
    const std::wstring copy = folder + L"bench-copy.dxf";

    double best = 1e30, array = 0;
    long long rows = 0;
    SIZE_T start = 0, peak = 0, held = 0;
    VARIANT count, result;
    VariantInit(&count);
    VariantInit(&result);
    // The array to update: LINE 8|10 with 10 000 values changed, made before the measured runs.
    if (which == L"update") {
        copy_flushed(drawing.c_str(), target.c_str());
        if (!c.extract(count, result, L"LINE", L"8|10", target)) return 1;
        LONG hi = 0;
        SafeArrayGetUBound(result.parray, 2, &hi);
        const LONG step = hi / 10000 > 0 ? hi / 10000 : 1;
        VARIANT* data = nullptr;
        SafeArrayAccessData(result.parray, reinterpret_cast<void**>(&data));
        int changed = 0;
        for (LONG r = 1; r <= hi && changed < 10000; r += step, ++changed) {
            VARIANT& cell = data[static_cast<size_t>(r) * 6 + 4];  // column 2 of 6 (-2 .. 3)
            VariantClear(&cell);
            cell = text(L"12345.5");
        }
        SafeArrayUnaccessData(result.parray);
        rows = changed;
    }
    for (int run = 0; run < runs; ++run) {
        bool ok = true;
        VARIANT a;
        VariantInit(&a);
        reset_peak();
        start = resident();
        const double t0 = now_s();
        if (which == L"count") {
            rows = count_lines(drawing.c_str());
        } else if (which == L"read") {
            rows = count_lines(drawing.c_str(), false);
        } else if (which == L"copy") {
            ok = copy_flushed(drawing.c_str(), copy.c_str());
        } else if (which == L"update") {
            ok = c.call(L"DxfUpdate", {byref(&result), text(target)});
        } else {
            const wchar_t* object = which == L"scan" ? L"NO SUCH OBJECT" : which == L"lines5" ? L"LINE" : L"*";
            const wchar_t* groups = which == L"all12" ? L"5|8|10|20|30|11|21|31|40|1|62|70" : L"8|10|20|11|21";
            ok = c.extract(count, a, object, groups, drawing);
            rows = count.vt == VT_I4 ? count.lVal : -1;
        }
        const double t = now_s() - t0;
        peak = peak_resident();
        const SIZE_T after = resident();
        held = after > start ? after - start : 0;
        if (!ok) {
            std::printf("%ls failed\n", which.c_str());
            return 1;
        }
        if (t < best) best = t;
        array = array_mib(a);
        VariantClear(&a);
    }
    VariantClear(&result);
    DeleteFileW(copy.c_str());
    DeleteFileW(target.c_str());
    std::printf("%ls %.4f %lld %.1f %.1f %.1f\n", which.c_str(), best, rows, mib(peak > start ? peak - start : 0), array,
                mib(held));
    return 0;
}
