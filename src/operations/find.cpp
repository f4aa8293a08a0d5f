// Find and replace: every occurrence of a text replaced through the CAD application's dialog.
#include <cmath>

#include "automation/body.h"
#include "command/host_budget.h"
#include "core/number_text.h"
#include "operations/host_dialog.h"
#include "operations/host_dialog_link.h"
#include "platform/platform.h"

namespace tav {
namespace {

// Controls of the find-and-replace dialog.
constexpr int32_t kClose = 1;
constexpr int32_t kFindText = 1001;
constexpr int32_t kReplaceText = 1002;
constexpr int32_t kReplaceAll = 1007;

}  // namespace

// Reads the number between a fixed start and the first 個. With a comma as the tenth character the
// number starts at index 10, otherwise at index 9. For example, a comma at index 9, "12" at 10 and
// 11 and the unit at 12 give substr(10, 2), so 12. If the unit is missing or stands before the
// start, the result is false and count keeps its value.
bool detail::replace_count_of(const std::u16string& status, int32_t& count) {
    const size_t comma_at = 10;
    const bool comma = status.size() >= comma_at &&
                       (status[comma_at - 1] == u',' || status[comma_at - 1] == u'、');
    const size_t f = comma ? comma_at : comma_at - 1;
    const size_t unit = status.find(u'個');
    if (unit == std::u16string::npos || unit + 1 <= f) return false;
    // Characters f + 1 to g - 1, 1-based: from index f up to the unit.
    const double value = std::nearbyint(leading_number(status.substr(f, unit - f)));
    // Written as a negated range test so that NaN is refused too; converting a value outside the
    // range to int32_t would be undefined.
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) return false;
    count = static_cast<int32_t>(value);
    return true;
}

bool Body::acFind(RefArg& retFindCount, const std::u16string& FindString, const std::u16string& ReplaceString) {
    return detail::run_letting_unexpected_through(*this, u"acFind", [&] {
        require_connection();
        auto& clock = platform::clock();
        // Set ahead of the two calls because the InnerFailure thrown for them carries no text of
        // its own.
        error().ErrDetail = u"FINDコマンドの送信に失敗しました。";
        RefArg omitted;
        if (!acSendCommand(u"_FIND", u"*FIND", omitted, true)) throw InnerFailure{};
        if (!acPostEnter(false, 500, false)) throw InnerFailure{};

        // The bar separates alternative titles, tried in this order on each pass.
        const uintptr_t dialog = FindDialogWindow(u"文字の検索/置換|検索と置換");
        if (dialog == 0) detail::dialog_step_failed(u"FINDダイアログの検索に失敗しました。");
        // Every message to the dialog waits at most the time left of CommandTimeOut.
        const HostBudget budget(state(), state().CommandTimeOut);
        if (!dialog_link::activate(*this, dialog, state().CommandTimeOut))
            detail::dialog_step_failed(u"FINDダイアログのアクティブ化に失敗しました。");
        clock.sleep(50);
        if (!SetDialogText(dialog, kFindText, FindString, false))
            detail::dialog_step_failed(u"検索文字列の記入に失敗しました。");
        if (!SetDialogText(dialog, kReplaceText, ReplaceString, false))
            detail::dialog_step_failed(u"置換文字列の記入に失敗しました。");
        // Both texts must be in place before this click. The last argument makes it wait until the
        // button is enabled.
        if (!ClickDialogButton(dialog, kReplaceAll, true))
            detail::dialog_step_failed(u"「すべて置換」ボタンのクリックに失敗しました。");
        int32_t count = 0;
        // The count comes from the dialog's own status text, so it has to be read before the
        // dialog is closed. It is also handed to the caller first, and so remains set if closing
        // fails.
        if (!ReadReplaceCount(dialog, count)) detail::dialog_step_failed(u"置換数の取得に失敗しました。");
        retFindCount.set(Value::int32(count));
        if (!ClickDialogButton(dialog, kClose, true))
            detail::dialog_step_failed(u"「閉じる」ボタンのクリックに失敗しました。");
    });
}

}  // namespace tav
