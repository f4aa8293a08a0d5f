// Selection filter: lines added to the CAD application's object selection filter dialog.
#include "automation/body.h"
#include "command/host_budget.h"
#include "operations/host_dialog.h"
#include "operations/host_dialog_link.h"
#include "platform/platform.h"

namespace tav {
namespace {

// Controls of the object selection filter dialog; they differ between the version classes.
struct FilterControls {
    const char16_t* title;
    int32_t list, type, x_operator, x_value, y_operator, y_value, z_operator, z_value, add, clear, apply;
};
constexpr FilterControls kFilter2000{u"ｵﾌﾞｼﾞｪｸﾄ選択ﾌｨﾙﾀ", 101, 104, 108, 110, 113, 115, 118, 120, 121, 126, 134};
constexpr FilterControls kFilter2004{u"オブジェクト選択フィルタ", 1017, 1003, 1026, 1005, 1009, 1006, 1010, 1007,
                                     1012, 1014, 1022};

constexpr int kClearAttempts = 10;

// CommandTimeOut set for one call and put back on every path.
class TimeOutOverride {
public:
    TimeOutOverride(ThreadState& state, int32_t value) : state_(state), saved_(state.CommandTimeOut) {
        state.CommandTimeOut = value;
    }
    ~TimeOutOverride() { state_.CommandTimeOut = saved_; }
    TimeOutOverride(const TimeOutOverride&) = delete;
    TimeOutOverride& operator=(const TimeOutOverride&) = delete;

private:
    ThreadState& state_;
    int32_t saved_;
};

}  // namespace

bool Body::acFilter(const std::u16string& ObjectType, const std::u16string& EvalX, const std::u16string& ValueX,
                    const std::u16string& EvalY, const std::u16string& ValueY, const std::u16string& EvalZ,
                    const std::u16string& ValueZ, bool CloseDialog) {
    return detail::run_letting_unexpected_through(*this, u"acFilter", [&] {
        require_connection();
        auto& clock = platform::clock();
        const bool c2000 = state().AcadVersion == 2000;
        const FilterControls& ids = c2000 ? kFilter2000 : kFilter2004;
        const std::u16string object_type = c2000 ? ObjectType : WidenKatakana(ObjectType);

        // One look for a dialog that an earlier call left open.
        uintptr_t dialog = 0;
        {
            TimeOutOverride once(state(), 0);
            dialog = FindDialogWindow(ids.title);
        }
        const bool fresh = dialog == 0;
        if (fresh) {
            error().ErrDetail = u"FILTERコマンド送信失敗";
            RefArg omitted;
            // Sent transparently, so that it also runs inside a command that asks for objects.
            if (!acSendCommand(u"'_FILTER", u"*_FILTER", omitted, true)) throw InnerFailure{};
            if (!acPostEnter(false, 500, false)) throw InnerFailure{};
            dialog = FindDialogWindow(ids.title);
            if (dialog == 0) detail::dialog_step_failed(u"FILTERダイアログの検索に失敗しました。");
        }
        // Every message to the dialog waits at most the time left of CommandTimeOut.
        const HostBudget budget(state(), state().CommandTimeOut);
        if (!dialog_link::activate(*this, dialog, state().CommandTimeOut))
            throw OperationFailure{kErrCommandFailed, std::u16string()};
        clock.sleep(50);

        // A dialog that was open already keeps its list: several calls build one filter.
        if (fresh) {
            const uintptr_t clear = GetDialogItem(dialog, ids.clear);
            if (clear == 0 || (dialog_link::window_style(clear) & dialog_link::kStyleDisabled) == 0) {
                bool emptied = false;
                for (int attempt = 0; attempt < kClearAttempts && !emptied; ++attempt) {
                    if (!ClickDialogButton(dialog, ids.clear, false))
                        detail::dialog_step_failed(u"「リスト解除」ボタンのクリックに失敗しました。");
                    emptied = GetListCount(dialog, ids.list) < 2;
                    if (!emptied) clock.sleep(100);
                }
                if (!emptied) detail::dialog_step_failed(u"「リスト解除」ボタンのクリックに失敗しました。");
            }
        }

        int32_t count = -1;
        if (!object_type.empty() && !SelectDialogItem(false, dialog, ids.type, object_type, true, count))
            detail::dialog_step_failed(u"オブジェクトタイプの選択に失敗しました。");
        clock.sleep(50);

        struct Axis {
            int32_t operator_id, value_id;
            const std::u16string& operator_text;
            const std::u16string& value_text;
            const char16_t* operator_failed;
            const char16_t* value_failed;
        };
        const Axis axes[] = {
            {ids.x_operator, ids.x_value, EvalX, ValueX, u"X評価式の選択に失敗しました。", u"X値の記入に失敗しました。"},
            {ids.y_operator, ids.y_value, EvalY, ValueY, u"Y評価式の選択に失敗しました。", u"Y値の記入に失敗しました。"},
            {ids.z_operator, ids.z_value, EvalZ, ValueZ, u"Z評価式の選択に失敗しました。", u"Z値の記入に失敗しました。"},
        };
        for (const Axis& axis : axes) {
            // The first operator that begins with the text.
            if (!axis.operator_text.empty() &&
                !SelectDialogItem(false, dialog, axis.operator_id, axis.operator_text, false, count))
                detail::dialog_step_failed(axis.operator_failed);
            if (!axis.value_text.empty() && !SetDialogText(dialog, axis.value_id, axis.value_text, false))
                detail::dialog_step_failed(axis.value_failed);
        }

        if (!ClickDialogButton(dialog, ids.add, true))
            detail::dialog_step_failed(u"「リストに追加」ボタンのクリックに失敗しました。");
        // Without the apply the dialog stays open with the new line in its list.
        if (CloseDialog && !ClickDialogButton(dialog, ids.apply, true))
            detail::dialog_step_failed(u"「適用」ボタンのクリックに失敗しました。");
    });
}

}  // namespace tav
