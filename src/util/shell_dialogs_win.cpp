// Opening documents, starting programs, and the system's file and folder dialogs.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
#include <shellapi.h>

#include <vector>

#include "automation/body.h"
#include "util/shell_dialogs.h"

namespace tav {
namespace {

// On Windows wchar_t has 16 bits like char16_t. The pointer belongs to s, so the string must
// outlive the call that uses it and stay unchanged.
const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
std::u16string text_of(const wchar_t* s) {
    std::u16string out;
    for (; *s; ++s) out += static_cast<char16_t>(*s);
    return out;
}

// Room for any path the dialogs can give back.
constexpr DWORD kFileBuffer = 1024;

// A path whose attributes cannot be read counts as neither file nor folder.
bool is_file(const std::u16string& path) {
    const DWORD a = GetFileAttributesW(wide(path));
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_folder(const std::u16string& path) {
    const DWORD a = GetFileAttributesW(wide(path));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string current_directory() {
    // With no buffer the call returns the length it needs, terminator included; the second call
    // then fills a buffer of that size with one character to spare.
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::vector<wchar_t> buffer(n + 1, L'\0');
    if (GetCurrentDirectoryW(n + 1, buffer.data()) == 0) return {};
    return text_of(buffer.data());
}

HINSTANCE own_module() {
    HMODULE module = nullptr;
    // The address of this very function selects the module that contains this code, which in a DLL
    // is not the host program. The reference count is left unchanged, so the handle must not be
    // freed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&own_module), &module);
    return module;
}

HWND owner_window(Body& body) {
    ThreadState& s = body.state();
    // The builder may not exist, and 0 then stands for no window.
    const uintptr_t builder = s.builder ? s.builder->window() : 0;
    return reinterpret_cast<HWND>(shell::dialog_owner(s.BuilderDialogLoaded, builder, body.HostWindowsAlive(),
                                                      s.windows.Main.Handle,
                                                      reinterpret_cast<uintptr_t>(GetDesktopWindow())));
}

// The thread's apartment for the folder browser, entered only when the caller has none.
class Apartment {
public:
    // Success includes the case where the thread was already initialized in this mode, and that
    // too needs its matching CoUninitialize. A thread set up in another mode makes the call fail,
    // and its state is then left alone.
    Apartment() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~Apartment() {
        if (entered_) CoUninitialize();
    }
    // A copy would leave the apartment a second time for a single entry.
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

private:
    bool entered_;
};

// The record size the system expects of this build: the 76-byte layout on 32-bit systems;
// a 64-bit system opens no dialog for a record of that size.
constexpr DWORD kFileRecordSize = sizeof(void*) == 4 ? 76 : sizeof(OPENFILENAMEW);

// Serves both dialogs. The record holds bare pointers into the local strings and buffers, so these
// have to live until the dialog returns.
std::u16string file_dialog(Body& body, bool save, const Value& shFilter, const Value& shTitle,
                           const std::u16string& shInitDir) noexcept {
    try {
        const std::u16string filter =
            shell::filter_list(shell::text_or_default(shFilter, save ? shell::kSaveFilter : shell::kOpenFilter));
        const std::u16string title = shell::text_or_default(shTitle, save ? shell::kSaveTitle : shell::kOpenTitle);
        // A folder that does not exist starts the dialog where an empty one would.
        const std::u16string folder = !shInitDir.empty() && is_folder(shInitDir) ? shInitDir : current_directory();
        // The zeroed buffer makes the dialog start with no file name proposed.
        std::vector<wchar_t> file(kFileBuffer, L'\0'), file_title(kFileBuffer, L'\0');
        OPENFILENAMEW o{};
        o.lStructSize = kFileRecordSize;
        o.hwndOwner = owner_window(body);
        o.hInstance = own_module();
        // The list has NULs inside it, which the string keeps, so the system reads on to the
        // double NUL at its end. An empty list is passed as null and shows no filters.
        o.lpstrFilter = filter.empty() ? nullptr : wide(filter);
        // Filters are counted from 1, so this selects the first pair.
        o.nFilterIndex = 1;
        o.lpstrFile = file.data();
        o.nMaxFile = kFileBuffer;
        o.lpstrFileTitle = file_title.data();
        o.nMaxFileTitle = kFileBuffer;
        o.lpstrInitialDir = folder.empty() ? nullptr : wide(folder);
        o.lpstrTitle = wide(title);
        o.Flags = save ? shell::kSaveFlags : shell::kOpenFlags;
        // An empty default extension has a name typed without one take the chosen filter's.
        o.lpstrDefExt = save ? L"" : nullptr;
        const BOOL chosen = save ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o);
        // Cancelling and a failed dialog both return false and give the caller the same empty
        // text.
        if (!chosen) return {};
        return text_of(file.data());
    } catch (...) {
        return {};
    }
}

}  // namespace

// Whenever the system gives no short form, for instance because the file does not exist, the
// argument comes back as it was, with its quotes still in it.
std::u16string Body::shGetShortName(const std::u16string& LongName) {
    try {
        const std::u16string path = shell::without_quotes(LongName);
        const DWORD needed = GetShortPathNameW(wide(path), nullptr, 0);
        if (needed == 0) return LongName;
        std::vector<wchar_t> buffer(needed + 1, L'\0');
        const DWORD got = GetShortPathNameW(wide(path), buffer.data(), needed + 1);
        // On success the count leaves out the terminator and is thus smaller than needed; a larger
        // one means the path grew between the two calls and the buffer was not filled.
        if (got == 0 || got > needed) return LongName;
        const std::u16string short_name = text_of(buffer.data());
        return short_name.empty() ? LongName : short_name;
    } catch (...) {
        return LongName;
    }
}

int32_t Body::shOpen(const std::u16string& OpenFull, int32_t WinState) {
    try {
        const std::u16string path = shGetShortName(OpenFull);
        const HINSTANCE result =
            ShellExecuteW(nullptr, L"open", wide(path), L"", L"", shell::show_code(WinState));
        // ShellExecute reports success with a value above 32 and an error with a smaller one; the
        // caller gets that number, or 0 after an exception.
        return static_cast<int32_t>(reinterpret_cast<intptr_t>(result));
    } catch (...) {
        return 0;
    }
}

Value Body::shRun(const std::u16string& RunFull, int32_t WinState) {
    try {
        const shell::CommandLine c = shell::resolve_command_line(RunFull, is_file);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = static_cast<WORD>(shell::show_code(WinState));
        // CreateProcessW may write into the command line, so it gets a writable, terminated copy
        // and not the string's own characters.
        std::vector<wchar_t> line(c.line.begin(), c.line.end());
        line.push_back(L'\0');
        PROCESS_INFORMATION pi{};
        // With a program given, the system runs exactly that file; with null it finds the program
        // from the start of the line.
        if (!CreateProcessW(c.program ? wide(*c.program) : nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &si, &pi))
            return Value();
        // The process runs on without these handles; keeping them would leak two per call.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // A process id is an unsigned 32-bit number that may exceed the signed range, and a double
        // holds each such value exactly. An empty Value means that nothing was started.
        return Value::real(static_cast<double>(pi.dwProcessId));
    } catch (...) {
        return Value();
    }
}

std::u16string Body::shShowFolder(const std::u16string& shTitle) {
    try {
        // Declared first so that the apartment lasts through the browsing and is left on return
        // and on an exception alike.
        Apartment apartment;
        wchar_t display[MAX_PATH] = {};
        BROWSEINFOW bi{};
        bi.hwndOwner = owner_window(*this);
        bi.pszDisplayName = display;
        bi.lpszTitle = wide(shTitle);
        bi.ulFlags = shell::kFolderFlags;
        std::u16string path;
        if (LPITEMIDLIST item = SHBrowseForFolderW(&bi)) {
            wchar_t buffer[MAX_PATH] = {};
            if (SHGetPathFromIDListW(item, buffer)) path = text_of(buffer);
            // The shell allocates the item list with the COM task allocator, and the caller has to
            // free it, whether or not it named a folder.
            CoTaskMemFree(item);
        }
        // Cancelled, or no file-system folder: the empty path gives "\".
        return AddPathSeparator(path);
    } catch (...) {
        // An exception gives an empty text, which differs from the "\" of a cancelled dialog.
        return {};
    }
}

std::u16string Body::shShowOpen(const Value& shFilter, const Value& shTitle, const std::u16string& shInitDir) {
    return file_dialog(*this, false, shFilter, shTitle, shInitDir);
}

// Takes the save variants of filter, title and flags, and returns only the chosen name; no file is
// created here by the dialog.
std::u16string Body::shShowSave(const Value& shFilter, const Value& shTitle, const std::u16string& shInitDir) {
    return file_dialog(*this, true, shFilter, shTitle, shInitDir);
}

}  // namespace tav
