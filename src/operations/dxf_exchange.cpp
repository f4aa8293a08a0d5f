// DXF output of the selection or the whole drawing, and insertion of a DXF file.
#include "automation/body.h"
#include "core/number_text.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "operations/drawing_file_link.h"
#include "operations/op_support.h"
#include "operations/operation_rules.h"

namespace tav {

using namespace ops;

namespace {

// An empty argument gives the same fixed file in the temp folder to both callers, so acDxfOut and
// acDxfIn called without a path exchange one file. Quotes are stripped before the check, since the
// path is typed to the command line as it stands. A bad path throws, so call this inside the
// caller's error handling.
std::u16string dxf_path(Body& body, const std::u16string& given) {
    if (given.empty()) return body.GetTempFolder() + u"Tavolin.dxf";
    std::u16string path = unquoted(given);
    if (auto problem = path_problem(path)) throw OperationFailure{kErrCommandFailed, *problem};
    return path;
}

}  // namespace

bool Body::acDxfOut(const std::u16string& Message, const std::u16string& SelectString, RefArg& CanSelectLockedLayer,
                    const std::u16string& DxfFullPath, const std::u16string& VersionString,
                    const std::u16string& PrecString) {
    std::u16string file_dialogs;  // FILEDIA as it was, once this call has switched it off
    try {
        require_connection();
        const std::u16string path = dxf_path(*this, DxfFullPath);
        // Omitted, the argument is True.
        const Value& locked_arg = CanSelectLockedLayer.current();
        const bool locked_too = locked_arg.is_missing() || to_bool(locked_arg);
        operations::check_input_text(*this, "VersionString", VersionString);
        operations::check_input_text(*this, "PrecString", PrecString);

        // "DWG" in any letter case means the whole drawing; other text goes to acSelect as a
        // selection.
        const bool whole = to_upper(SelectString) == u"DWG";
        if (!whole) {
            RefArg count, no_cancel;
            require(acSelect(Message, count, SelectString, locked_too, no_cancel));
            // An empty selection ends the call as cancelled, before any setting has been changed.
            if (to_int32(count.current()) < 1) throw OperationFailure{kErrCancelled, {}};
        } else {
            require(acEscapeCommand());
            post(*this, u"_SELECT ALL^M^M");
        }
        const std::u16string tail = dxf_option_tail(!whole, VersionString, PrecString);
        wait(*this);
        // An untitled drawing is first saved to the temp folder under a name made of the time
        // digits. This must stay ahead of the FILEDIA lines below, because acSaveAs reads and
        // switches that setting itself.
        if (whole && leading_number(variable(*this, u"DWGTITLED")) == 0)
            require(acSaveAs(GetTempFolder() + time_digits(drawing_file_link::local_time()), u""));

        // The value to put back afterwards: the script's own setting, not always 1.
        const std::u16string saved = trim(variable(*this, u"FILEDIA"));
        post(*this, u"_FILEDIA 0^M");
        // Set only after the switch-off is posted: an empty string tells the handler below that
        // there is nothing to put back. A blank reading is therefore stored as 1.
        file_dialogs = saved.empty() ? u"1" : saved;
        post(*this, u"_DXFOUT^M");
        post(*this, path + u"^M");
        static constexpr char16_t kOutcome[] = u"置き換え*|図面に名前*";
        // The answer is the position of the matching pattern: 0 is the question whether to replace
        // the file, 1 the request for another name, -1 neither of them.
        int32_t index = send(*this, tail, kOutcome);
        if (index == 0) {
            post(*this, u"Y^M");
            // A file that cannot be replaced makes the command ask for another name.
            index = wait(*this, u"図面に名前*") == 0 ? 1 : -1;
        }
        if (index == 1) throw OperationFailure{kErrCommandFailed, u"ファイルの保存に失敗しました。"};
        post(*this, u"_FILEDIA " + file_dialogs + u"^M");
        ClearError();
        return true;
    } catch (...) {
        fail_current(u"acDxfOut");
        // Cancels first, since the failure may have left _DXFOUT waiting at a prompt that would
        // take the setting as its answer.
        if (!file_dialogs.empty()) PostRestoreCommand(u"^C^C_FILEDIA " + file_dialogs + u"^M");
        return false;
    }
}

bool Body::acDxfIn(const std::u16string& DxfFullPath) {
    return run_operation(u"acDxfIn", [&] {
        require_connection();
        const std::u16string path = dxf_path(*this, DxfFullPath);
        require(acEscapeCommand());
        post(*this, u"_-INSERT^M");
        // The leading "*" inserts the file exploded.
        if (send(*this, u"*" + path + u"^M", u"*挿入位置*") == -1)
            throw OperationFailure{kErrCommandFailed, u"ファイルが見つかりませんでした。"};
        // Answers the remaining prompts: insertion point 0,0, scale 1, rotation 0.
        post(*this, u"0,0 1 0^M");
        wait(*this);
    });
}

}  // namespace tav
