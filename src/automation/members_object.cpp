// Members that belong to the object as a whole.
#include "automation/body.h"
#include "core/value_convert.h"
#include "platform/platform.h"

namespace tav {
namespace {

constexpr char16_t kVersion[] = u"320";
constexpr char16_t kTitle[] = u"Tavolin";
constexpr uint32_t kWarning = 48;

}  // namespace

// Holds the base plus the code: for kErrNoHost, -2147221504 + 1002 = -2147220502. Reading it
// clears nothing, and every Body of the thread sees the same value.
int32_t Body::get_ErrNumber() { return state().error.ErrNumber; }
std::u16string Body::get_ErrSource() { return state().error.ErrSource; }
std::u16string Body::get_ErrDescription() { return state().error.ErrDescription; }
std::u16string Body::get_ErrDetail() { return state().error.ErrDetail; }

int32_t Body::get_CommandTimeOut() { return state().CommandTimeOut; }
// All negative values are stored as -1, so readers meet a single negative value; 0 is kept.
void Body::put_CommandTimeOut(int32_t value) { state().CommandTimeOut = value < 0 ? -1 : value; }

std::u16string Body::get_Version() { return kVersion; }

bool Body::CheckVersion(RefArg& VersionString) {
    const Value& v = VersionString.current();
    std::u16string required;
    if (v.is_text()) {
        required = v.raw_text();
    } else if (v.is_number()) {
        // A number compares by its text form, so 310 and 310.5 compare as "310" and "310.5".
        required = to_text(v);
    } else if (v.is_empty() || v.is_missing()) {
        // With no version given the text stays empty, which sorts before any other, so the check
        // passes.
        required.clear();
    } else {
        required = to_text(v);
    }
    // Compares text unit by unit, not by numeric value. "310.5" passes because 1 sorts before 2,
    // while "320.5" fails because it is longer with the same beginning.
    const bool ok = required <= std::u16string(kVersion);
    if (!ok) {
        const std::u16string text = u"Tavolin.DLLのバージョンが低いため、このコマンドを実行出来ません。\r\n"
                                    u" このシステムに登録されているバージョン=" + std::u16string(kVersion) +
                                    u"\r\n この外部コマンドが要求するバージョン=" + required;
        platform::boxes().message_box(0, text, kTitle, kWarning);
    }
    return ok;
}

void Body::ShowError() {
    const ErrorState& e = state().error;
    if (e.ErrNumber == 0) return;
    std::u16string text = e.ErrDescription + u"\r\n Source\uFF1A" + e.ErrSource;
    if (!e.ErrDetail.empty()) text += u"\r\n Detail\uFF1A" + e.ErrDetail;
    // This copy of the shared_ptr keeps the dialog object alive while the message box is open.
    auto builder = state().builder;
    // Remembers whether the dialog was visible, so that a dialog already hidden is not brought up
    // afterwards.
    const bool hidden = builder && builder->dialog_visible();
    if (hidden) builder->hide();
    platform::boxes().message_box(0, text, kTitle, kWarning);
    if (hidden && builder) builder->show_again();
}

// Only raises the thread's shared flag; constructing another Body on the thread lowers it again.
void Body::Terminate() { state().TerminateRequested = true; }

}  // namespace tav
