// New, open and save drawings and run scripts, with the file dialogs switched off meanwhile.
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

constexpr char16_t kSaveFailed[] = u"ファイルの保存に失敗しました。";

std::u16string idle_in(const char16_t* command) {
    return std::u16string(command) + u"コマンドの途中で既定のプロンプトの戻りました。";
}

std::u16string number_text(int16_t n) { return format_number(n); }

// A setting read with acGetVar as a 16-bit integer; a text that is no number fails as 1099.
int16_t read_setting(Body& body, const std::u16string& name) { return to_int16(Value::text(variable(body, name))); }

// A path that names its folder: a drive and a separator, or a network share.
bool absolute_path(std::u16string_view path) {
    if (path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')) return true;
    return path.size() >= 2 && (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/');
}

void check_path(std::u16string_view path) {
    if (auto problem = path_problem(unquoted(path))) throw OperationFailure{kErrCommandFailed, *problem};
}

// FILEDIA as the file commands leave it: read first, switched off when it is 1, the change
// marker recording that (-1 untouched, 0 switched off, 1 switched back on).
struct FileDialogs {
    int16_t saved = -1;
    int marker = -1;

    void switch_off(Body& body, const char16_t* command_text) {
        saved = read_setting(body, u"FILEDIA");
        if (saved == 1) {
            post(body, command_text);
            marker = 0;
        }
    }
    void switch_back(Body& body) {
        if (saved != 1) return;
        post(body, u"FILEDIA 1 ");
        marker = 1;
    }
    // The failure exit: back to the saved value when this call left it off.
    void restore(Body& body) const {
        if ((marker == 0 || marker == 1) && marker != saved)
            body.PostRestoreCommand(u"^C^CFILEDIA " + number_text(saved) + u" ");
    }
};

template <class Work>
bool file_operation(Body& body, const char16_t* name, FileDialogs& dialogs, Work&& work) {
    try {
        work();
        body.ClearError();
        return true;
    } catch (...) {
        body.fail_current(name);
        dialogs.restore(body);
        return false;
    }
}

}  // namespace

bool Body::acNew() {
    FileDialogs dialogs;
    return file_operation(*this, u"acNew", dialogs, [&] {
        send(*this, u"^C^C");
        dialogs.switch_off(*this, u"FILEDIA 0 ");
        if (send(*this, u"NEW ", u"*入力*") == -1) throw OperationFailure{kErrCommandFailed, idle_in(u"NEW")};
        send(*this, u".^M");
        dialogs.switch_back(*this);
    });
}

bool Body::acOpen(const std::u16string& OpenFullPath) {
    int16_t proxy = -1, filedia = -1;
    try {
        require_connection();
        check_path(OpenFullPath);
        // A drawing that is not there is reported before anything is typed.
        const std::u16string path = unquoted(OpenFullPath);
        if (absolute_path(path) && !drawing_file_link::stamp(path).exists &&
            !drawing_file_link::stamp(with_default_extension(path, u".dwg")).exists)
            throw OperationFailure{kErrCommandFailed, u"ファイルが見つかりませんでした。"};
        proxy = read_setting(*this, u"PROXYNOTICE");
        filedia = read_setting(*this, u"FILEDIA");
        if (proxy == 1) post(*this, u"PROXYNOTICE 0 ");
        if (filedia == 1) post(*this, u"FILEDIA 0 ");
        if (send(*this, u"OPEN ", u"*入力*") == -1) throw OperationFailure{kErrCommandFailed, idle_in(u"OPEN")};
        send(*this, quoted_path(OpenFullPath));
        post(*this, u"FILEDIA " + number_text(filedia) + u" ");
        post(*this, u"PROXYNOTICE " + number_text(proxy) + u" ");
        ClearError();
        return true;
    } catch (...) {
        fail_current(u"acOpen");
        if (filedia != -1) PostRestoreCommand(u"^C^CFILEDIA " + number_text(filedia) + u" ");
        if (proxy != -1) PostRestoreCommand(u"^C^CPROXYNOTICE " + number_text(proxy) + u" ");
        return false;
    }
}

bool Body::acSave() {
    FileDialogs dialogs;
    return file_operation(*this, u"acSave", dialogs, [&] {
        require_connection();
        const bool titled = leading_number(variable(*this, u"DWGTITLED")) != 0;
        dialogs.switch_off(*this, u"FILEDIA 0 ");
        if (send(*this, u"SAVE ", u"*名前*") == 0) {
            // The file that Enter keeps: the name the prompt offers.
            RefArg offered;
            std::u16string target;
            if (acGetDefaultValue(offered)) target = with_default_extension(trim(offered.out.raw_text()), u".dwg");
            const bool checked = absolute_path(target);
            const drawing_file_link::FileStamp before = checked ? drawing_file_link::stamp(target) : drawing_file_link::FileStamp{};
            if (send(*this, u"^M", u"*置き換え*") == 0) {
                // A titled drawing saves over its own file; the default name of an untitled one
                // may belong to another drawing, which is never replaced unasked.
                if (!titled) {
                    send(*this, u"^C^C");
                    throw OperationFailure{kErrCommandFailed,
                                           u"名前のない図面の既定のファイル「" + target +
                                               u"」が既に存在するため、保存しませんでした。acSaveAsで名前を指定してください。"};
                }
                send(*this, u"Y ");
            }
            if (checked && drawing_file_link::stamp(target) == before) throw OperationFailure{kErrCommandFailed, kSaveFailed};
        }
        dialogs.switch_back(*this);
    });
}

bool Body::acSaveAs(const std::u16string& SaveFullPath, const std::u16string& SaveOption) {
    (void)SaveOption;  // the CAD application's default format is always used
    FileDialogs dialogs;
    return file_operation(*this, u"acSaveAs", dialogs, [&] {
        require_connection();
        check_path(SaveFullPath);
        dialogs.switch_off(*this, u"FILEDIA 0 ");
        if (send(*this, u"SAVEAS ", u"*形式*") == -1) throw OperationFailure{kErrCommandFailed, idle_in(u"SAVEAS")};
        if (send(*this, u"^M", u"*名前*") == -1) throw OperationFailure{kErrCommandFailed, idle_in(u"SAVEAS")};
        const std::u16string target = with_default_extension(unquoted(SaveFullPath), u".dwg");
        const bool checked = absolute_path(target);
        const drawing_file_link::FileStamp before = checked ? drawing_file_link::stamp(target) : drawing_file_link::FileStamp{};
        if (send(*this, quoted_path(SaveFullPath), u"*置き換え*") == 0) send(*this, u"Y ");
        // A read-only or locked file is not written: that is no success.
        if (checked && drawing_file_link::stamp(target) == before) throw OperationFailure{kErrCommandFailed, kSaveFailed};
        dialogs.switch_back(*this);
    });
}

bool Body::acScript(const std::u16string& AcadCommand) {
    FileDialogs dialogs;
    return file_operation(*this, u"acScript", dialogs, [&] {
        require_connection();
        // Switched off transparently, so that a running command goes on.
        dialogs.switch_off(*this, u"'FILEDIA 0 ");
        const std::u16string script = GetTempFolder() + u"acScript.scr";
        // The script switches the file dialogs back on itself.
        drawing_file_link::write_text(script, (dialogs.saved == 1 ? u"'FILEDIA 1\r\n" : u"") + AcadCommand + u"\r\n");
        if (send(*this, u"'SCRIPT ", u"*入力*") == -1) throw OperationFailure{kErrCommandFailed, idle_in(u"SCRIPT")};
        post(*this, quoted_path(script));
    });
}

bool Body::acCopy() { return acScript(u"COPY"); }

}  // namespace tav
