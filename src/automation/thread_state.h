// The per-thread record shared by every Body object of a thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "automation/errors.h"
#include "core/value.h"

namespace tav {

struct HostWindowInfo {
    uintptr_t Handle = 0;
    std::u16string Class;
    std::u16string Title;
    uint32_t ThreadID = 0;
    uint32_t ProcessID = 0;
};

struct HostWindows {
    HostWindowInfo Main;
    HostWindowInfo Text;
    HostWindowInfo Command;
    HostWindowInfo History;
    bool TextWindowIsUnicode = false;
};

// A file opened through the table of file numbers; closing is destruction.
class OpenFile {
public:
    virtual ~OpenFile() = default;
};

// File numbers 1 to 255, lowest free first, shared by the text-file and DXF operations.
class FileTable {
public:
    static constexpr int32_t kMaxNumber = 255;
    // The lowest free number, or 0 when all are taken.
    int32_t free_number() const;
    void put(int32_t number, std::unique_ptr<OpenFile> file);
    OpenFile* get(int32_t number) const;
    void close(int32_t number);
    void close_all() noexcept;

private:
    std::array<std::unique_ptr<OpenFile>, kMaxNumber + 1> files_;
};

// What the script-built dialog exposes to the rest of the library.
class BuilderDialogHooks {
public:
    virtual ~BuilderDialogHooks() = default;
    virtual bool dialog_visible() = 0;
    virtual void hide() = 0;
    virtual void show_again() = 0;  // the show routine with both positions 0
    virtual void unload() noexcept = 0;
    // The dialog's window, which owns the file and folder dialogs; 0 when there is none.
    virtual uintptr_t window() { return 0; }
};

// One action of the user (or of the library) in the script-built dialog.
struct DialogEvent {
    Value CtrlName;
    Value CtrlValue;
    Value CtrlListIndex;
};

struct ThreadState {
    ErrorState error;
    HostWindows windows;
    int32_t CommandTimeOut = 60000;
    std::u16string DefaultPrompt = u"ｺﾏﾝﾄﾞ: ";
    int32_t AcadVersion = 0;
    bool TerminateRequested = false;
    std::u16string QuoteChar = u"\"";
    Decimal pi;
    Decimal pi_by_180;
    Decimal v180_by_pi;

    // Window title search.
    std::u16string SearchTitle;
    uintptr_t FoundWindow = 0;

    // Script-built dialog.
    bool BuilderDialogLoaded = false;
    std::shared_ptr<BuilderDialogHooks> builder;
    // Script-built dialog: visibility, the events and the button switches.
    bool DialogVisible = false;
    int32_t EventPending = 0;
    DialogEvent LastEvent;
    std::vector<DialogEvent> EventBuffer;  // slots 0 to the capacity; slot 0 unused
    int32_t EventCount = 0;
    bool EventBufferOn = false;
    bool TerminateByButton = false;
    bool EscapeByButton = false;

    FileTable files;

    // Messages to the CAD application's windows wait at most until HostDeadline while an
    // operation with a time limit runs (command/host_budget.h).
    bool HostDeadlineSet = false;
    uint32_t HostDeadline = 0;

    // Other per-thread records, owned by their subsystems.
    std::shared_ptr<void> prompt_dialog_state;
};

// Sets PI, PI/180 and 180/PI as exact decimals.
void init_pi_constants(ThreadState& state);

// The calling thread's state; created on first use, kept while the library is loaded.
ThreadState& thread_state();

}  // namespace tav
