// The stored host windows: emptying them, the twenty window properties and the version class.
#include <string>

#include "automation/body.h"

namespace tav {
namespace {

// Keeps the low 32 bits and reads them as signed, so 0xFFFF0010 comes out as -65520. Window
// handles have no more than 32 significant bits, even in a 64-bit process.
int32_t as_long(uintptr_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

// Connect calls this before its search and again when the search fails, so no record of an earlier
// window survives. AcadVersion is not touched here; Connect resets it itself.
void Body::ClearHostWindows() {
    HostWindows& w = state().windows;
    w.Main = {};
    w.Text = {};
    w.Command = {};
    w.History = {};
}

// These properties return what is stored, without looking for the application or checking that the
// window still exists; a closed window's values stay until the records are cleared or filled
// again.
int32_t Body::get_MainWindowHandle() { return as_long(state().windows.Main.Handle); }
int32_t Body::get_MainWindowThreadID() { return as_long(state().windows.Main.ThreadID); }
int32_t Body::get_MainWindowProcessID() { return as_long(state().windows.Main.ProcessID); }
std::u16string Body::get_MainWindowClass() { return state().windows.Main.Class; }
std::u16string Body::get_MainWindowTitle() { return state().windows.Main.Title; }

int32_t Body::get_TextWindowHandle() { return as_long(state().windows.Text.Handle); }
int32_t Body::get_TextWindowThreadID() { return as_long(state().windows.Text.ThreadID); }
int32_t Body::get_TextWindowProcessID() { return as_long(state().windows.Text.ProcessID); }
std::u16string Body::get_TextWindowClass() { return state().windows.Text.Class; }
// Connect derives the version class from this stored title.
std::u16string Body::get_TextWindowTitle() { return state().windows.Text.Title; }

int32_t Body::get_CommandWindowHandle() { return as_long(state().windows.Command.Handle); }
int32_t Body::get_CommandWindowThreadID() { return as_long(state().windows.Command.ThreadID); }
int32_t Body::get_CommandWindowProcessID() { return as_long(state().windows.Command.ProcessID); }
std::u16string Body::get_CommandWindowClass() { return state().windows.Command.Class; }
std::u16string Body::get_CommandWindowTitle() { return state().windows.Command.Title; }

int32_t Body::get_HistoryWindowHandle() { return as_long(state().windows.History.Handle); }
int32_t Body::get_HistoryWindowThreadID() { return as_long(state().windows.History.ThreadID); }
int32_t Body::get_HistoryWindowProcessID() { return as_long(state().windows.History.ProcessID); }
std::u16string Body::get_HistoryWindowClass() { return state().windows.History.Class; }
std::u16string Body::get_HistoryWindowTitle() { return state().windows.History.Title; }

// Decimal digits are ASCII, so each char widens directly to one UTF-16 unit: 2007 becomes u"2007".
// If Connect fails while still searching for the windows, the text is u"0".
std::u16string Body::get_AcadVersion() {
    const std::string digits = std::to_string(state().AcadVersion);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace tav
