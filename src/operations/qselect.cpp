// Quick select: the CAD application's quick-select dialog filled in and applied.
#include "automation/body.h"
#include "command/host_budget.h"
#include "core/number_text.h"
#include "operations/host_dialog.h"
#include "operations/host_dialog_link.h"
#include "platform/platform.h"

namespace tav {
namespace {

// Controls of the quick-select dialog.
constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;
constexpr int32_t kScope = 1001;
// Object type and properties each have two possible controls; the second id is used when the first
// is not visible.
constexpr int32_t kObjectType = 1002;
constexpr int32_t kObjectTypeOther = 1003;
constexpr int32_t kProperties = 1009;
constexpr int32_t kPropertiesOther = 1011;
constexpr int32_t kOperator = 1010;
// The value controls lie in the range from kFirstValue to kLastValue. kValueEdit, inside that
// range, takes typed text; the others take a list item.
constexpr int32_t kFirstValue = 1019;
constexpr int32_t kValueEdit = 1024;
constexpr int32_t kLastValue = 1028;
constexpr int32_t kInclude = 1013;
constexpr int32_t kExclude = 1014;
constexpr int32_t kAppend = 1036;

// Pause between dialog steps, giving the dialog time to react to one change before the next.
constexpr uint32_t kSettle = 20;

// A step that failed: its detail with code 1004.
[[noreturn]] void fail(const char16_t* detail) { detail::dialog_step_failed(detail); }

}  // namespace

// Starts the command, fills the dialog from the top down, presses OK and reads the count from the
// history. The order matters: the object type determines which properties are listed, and the
// property determines the operators and the value control. Empty ObjectType, Property_, Eval or
// Value_ leaves that control as the dialog shows it.
bool Body::acQSelect(RefArg& retSelCount, bool ScopeAll, const std::u16string& ObjectType,
                     const std::u16string& Property_, const std::u16string& Eval, const std::u16string& Value_,
                     int32_t OptionButtonIndex, bool CheckBoxValue, bool DebugMode) {
    // Tells the last handler whether an unexpected failure came before or after the connection
    // check, which decides how it is reported.
    bool connected = false;
    try {
        if (!CheckConnection(true)) throw InnerFailure{};
        connected = true;
        auto& clock = platform::clock();
        const std::u16string scope = ScopeAll ? u"図面全体" : u"現在の選択";

        // Set ahead of the step, so that an unexpected failure that brings no detail of its own is
        // reported with this one.
        error().ErrDetail = u"QSELECTコマンドの送信に失敗しました。";
        if (!acEscapeCommand()) throw InnerFailure{};
        RefArg omitted;
        // Waits for the echoed command name instead of the prompt, and the Enter is posted
        // separately: the command cannot return to the prompt until its dialog has been filled in
        // and closed below.
        if (!acSendCommand(u"_QSELECT", u"*_QSELECT", omitted, true)) throw InnerFailure{};
        if (!acPostEnter(false, 500, false)) throw InnerFailure{};

        std::u16string object_type = ObjectType;
        std::u16string property = Property_;
        uintptr_t dialog = 0;
        // Version 2000 shows the title in half-width katakana. For other versions the title is
        // full-width, and the caller's object type and property are widened to match the list
        // entries.
        if (state().AcadVersion == 2000) {
            dialog = FindDialogWindow(u"ｸｲｯｸ選択");
        } else {
            dialog = FindDialogWindow(u"クイック選択");
            object_type = WidenKatakana(object_type);
            property = WidenKatakana(property);
        }
        if (dialog == 0) fail(u"QSELECTダイアログの検索に失敗しました。");
        {
            // Every message to the dialog waits at most the time left of CommandTimeOut.
            const HostBudget budget(state(), state().CommandTimeOut);
            if (!dialog_link::activate(*this, dialog, state().CommandTimeOut))
                fail(u"QSELECTダイアログのアクティブ化に失敗しました。");
            clock.sleep(kSettle);

            if (!SetDialogCheck(dialog, kAppend, CheckBoxValue ? 1 : 0))
                fail(u"「現在の選択セットに追加」チェックボックスの設定に失敗しました。");
            clock.sleep(kSettle);
            // 0 means include; every other index means exclude.
            if (OptionButtonIndex != 0) {
                if (!ClickDialogButton(dialog, kExclude, true))
                    fail(u"「新しい選択セットから除外する」オプションの選択に失敗しました。");
            } else if (!ClickDialogButton(dialog, kInclude, true)) {
                fail(u"「新しい選択セットに含める」オプションの選択に失敗しました。");
            }

            // With the append box ticked the scope is left untouched.
            if (!CheckBoxValue) {
                // Receives the number of items in the list, which tells a missing current
                // selection from a scope text that was not found.
                int32_t count = -1;
                if (!SelectDialogItem(false, dialog, kScope, scope, false, count)) {
                    // One item only: there is no current selection to apply the filter to.
                    if (!ScopeAll && count == 1) {
                        // The dialog is closed before returning, since the command would otherwise
                        // stay open. The result is a success with a count of 0.
                        if (!ClickDialogButton(dialog, kCancel, true)) fail(u"「キャンセル」ボタンのクリックに失敗しました。");
                        retSelCount.set(Value::int16(0));
                        // Also removes the step detail that was set in advance above.
                        ClearError();
                        return true;
                    }
                    fail(u"「適用先」に該当する項目がありませんでした。");
                }
                clock.sleep(kSettle);
            }

            int32_t count = -1;
            if (!object_type.empty()) {
                const int32_t id = detail::control_visible(*this, dialog, kObjectType) ? kObjectType : kObjectTypeOther;
                if (!SelectDialogItem(false, dialog, id, object_type, false, count))
                    fail(u"「オブジェクトタイプ」に該当する項目がありませんでした。");
                clock.sleep(kSettle);
            }
            if (!property.empty()) {
                const int32_t id = detail::control_visible(*this, dialog, kProperties) ? kProperties : kPropertiesOther;
                if (!SelectDialogItem(true, dialog, id, property, false, count))
                    fail(u"「プロパティ」に該当する項目がありませんでした。");
                clock.sleep(kSettle);
            }
            if (!Eval.empty() && !SelectDialogItem(false, dialog, kOperator, Eval, false, count))
                fail(u"「演算子」に該当する項目がありませんでした。");

            clock.sleep(kSettle);
            // Stands for the two failures below that are thrown without a detail; a value missing
            // from its list reports its own.
            error().ErrDetail = u"「値」の記入に失敗しました。";
            if (!Value_.empty()) {
                // The property chose the value control: the one visible now.
                clock.process_messages();
                int32_t id = 0;
                // Stops at the first visible control: if 1019 to 1023 are hidden and 1024 is
                // visible, id becomes 1024 and the value is typed. An id still 0 means that none
                // is visible.
                for (int32_t candidate = kFirstValue; candidate <= kLastValue && id == 0; ++candidate)
                    if (detail::control_visible(*this, dialog, candidate)) id = candidate;
                if (id == 0) throw OperationFailure{kErrCommandFailed, {}};
                if (id == kValueEdit) {
                    if (!SetDialogText(dialog, kValueEdit, Value_, false)) throw OperationFailure{kErrCommandFailed, {}};
                } else if (!SelectDialogItem(false, dialog, id, Value_, true, count)) {
                    fail(u"「値」に該当する項目がありませんでした。");
                }
            }

            // The filled dialog stays on screen for the script's author.
            if (DebugMode) fail(u"DebugMode引数にTrueが指定されています。");
            // Not reached in debug mode, so the dialog then stays open and the operation returns
            // false.
            if (!ClickDialogButton(dialog, kOk, true)) fail(u"「OK」ボタンクリック失敗");
        }

        RefArg none;
        // The count is in the history only after the command has finished and the prompt is back.
        if (!acWaitPrompt(u"", none, true)) throw InnerFailure{};
        RefArg history;
        RefArg cancelled;
        if (!acGetHistory(history, u"_QSELECT", cancelled, false)) throw InnerFailure{};
        // The count opens the line after the echo: line breaks before it are skipped too.
        const std::u16string& after = history.out.raw_text();
        const size_t first = after.find_first_not_of(u" \t\r\n");
        // For "\r\n12 ..." the search gives position 2 and the number read is 12; a history
        // holding nothing but blanks counts as 0.
        retSelCount.set(Value::real(first == std::u16string::npos ? 0 : leading_number(after.substr(first))));
        ClearError();
        return true;
    } catch (const OperationFailure& f) {
        SetError(f.code);
        if (f.detail) error().ErrDetail = *f.detail;
    } catch (const InnerFailure&) {
    } catch (...) {
        // Unexpected failures after the connection check keep the detail of the step.
        if (connected) SetError(kErrCommandFailed);
        else set_unexpected_failure();
    }
    // Reached from each handler above; after an InnerFailure the error state of the called
    // operation is kept and only the name is added.
    AddErrorSource(u"acQSelect");
    return false;
}

}  // namespace tav
