/*
 * Maps failures to what a script can see: a message per code, a run-time error number with
 * description, or an HRESULT. Both translators rethrow the exception in flight and sort it by
 * type, and exception_to_hresult falls back on describe_current_exception for whatever is not an
 * AutomationError.
 */
#include "errors.h"

#include <new>
#include <string>

#include "core/text.h"
#include "core/value_convert.h"

namespace tav {
namespace {

// Digits and the minus sign are ASCII, so widening each char gives correct UTF-16.
std::u16string decimal_text(int64_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

}  // namespace

const char16_t* error_message(int32_t code) {
    switch (code) {
    case kErrCancelled: return u"ユーザーによりキャンセルされました。";
    case kErrSearchFailed: return u"AutoCADを検索中にエラーが発生しました。";
    case kErrNoHost: return u"AutoCADが起動していないか、応答がありません。";
    case kErrTimeOut: return u"待機時間内に指定した応答がありませんでした。";
    case kErrCommandFailed: return u"コマンド実行エラーが発生しました。";
    case kErrUndefined: return u"DLL未定義のエラーが発生しました。";
    default: return nullptr;
    }
}

NotAvailable::NotAvailable(const std::u16string& member)
    : AutomationError(static_cast<int32_t>(0x800A01B6),  // run-time error 438 family
                      member + u" はこのバージョンのTavolinではまだ使用できません。") {}

void describe_current_exception(int32_t& number, std::u16string& description) noexcept {
    try {
        // The outer try catches a failure while the description itself is built, such as a lack of
        // memory; the caller then gets 51 with no text. AutomationError and bad_alloc must be
        // caught ahead of std::exception, their base, or they would be reported as 51.
        try {
            throw;
        } catch (const ScriptError& e) {
            number = e.number();
            description = utf8_to_u16(e.what());
        } catch (const AutomationError& e) {
            // An HRESULT in the 0x800A range is cut to its low word: 0x800A01B6 gives 438. Others
            // are passed on whole.
            number = (static_cast<uint32_t>(e.hresult()) & 0xFFFF0000u) == 0x800A0000u ? (e.hresult() & 0xFFFF)
                                                                                     : e.hresult();
            description = e.description();
        } catch (const std::bad_alloc&) {
            number = 7;
            description = u"メモリが不足しています。";
        } catch (const std::exception& e) {
            number = 51;
            description = u"内部エラーです。(" + utf8_to_u16(e.what()) + u")";
        } catch (...) {
            number = 51;
            description = u"内部エラーです。";
        }
    } catch (...) {
        number = 51;
        description.clear();
    }
}

std::u16string vb_error_detail(int32_t number, const std::u16string& description) {
    return u"[VbErrNo." + decimal_text(number) + u"]" + description;
}

void exception_to_hresult(int32_t& hresult, std::u16string& description) noexcept {
    try {
        try {
            throw;
        } catch (const AutomationError& e) {
            hresult = e.hresult();
            description = e.description();
        } catch (...) {
            int32_t number = 0;
            describe_current_exception(number, description);
            // Script run-time errors travel as 0x800A0000 plus their number.
            hresult = (number > 0 && number < 0x10000) ? static_cast<int32_t>(0x800A0000u | number) : number;
        }
    } catch (...) {
        hresult = static_cast<int32_t>(0x8000FFFF);  // E_UNEXPECTED
        description.clear();
    }
}

}  // namespace tav
