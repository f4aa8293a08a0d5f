#include "errors.h"

#include <new>
#include <string>

#include "core/value_convert.h"

namespace tav {
namespace {

std::u16string from_utf8(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
        else if ((c >> 3) == 30) { cp = c & 0x07; len = 4; }
        else { out += u'?'; ++i; continue; }
        if (i + len > s.size()) { out += u'?'; break; }
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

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
        try {
            throw;
        } catch (const ScriptError& e) {
            number = e.number();
            description = from_utf8(e.what());
        } catch (const AutomationError& e) {
            number = (static_cast<uint32_t>(e.hresult()) & 0xFFFF0000u) == 0x800A0000u ? (e.hresult() & 0xFFFF)
                                                                                     : e.hresult();
            description = e.description();
        } catch (const std::bad_alloc&) {
            number = 7;
            description = u"メモリが不足しています。";
        } catch (const std::exception& e) {
            number = 51;
            description = u"内部エラーです。(" + from_utf8(e.what()) + u")";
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
