// Clipboard text and the value conversions that script hosts lack.
#include <windows.h>
#include <oleauto.h>

#include "automation/body.h"
#include "com/variant.h"
#include "core/text.h"
#include "core/value_convert.h"
#include "platform/ansi.h"
#include "util/conversions.h"
#include "util/format_large.h"

namespace tav {
namespace {

constexpr int kFirstDaySunday = 1;     // vbSunday
constexpr int kFirstWeekJan1 = 1;      // vbFirstJan1

// Owns the clipboard while it is open.
class ClipboardLock {
public:
    ClipboardLock() {
        // Another program may hold the clipboard for a moment.
        for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
            open_ = OpenClipboard(nullptr) != FALSE;
            if (!open_) Sleep(10);
        }
    }
    ~ClipboardLock() {
        if (open_) CloseClipboard();
    }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;
    bool open() const { return open_; }

private:
    bool open_ = false;
};

std::u16string general_text(const Value& v) {
    if (v.kind() == Value::Kind::Date || v.is_array() || v.kind() == Value::Kind::Null) {
        VARIANT in;
        com::to_variant(v, &in);
        BSTR out = nullptr;
        const HRESULT hr = VarFormat(&in, nullptr, kFirstDaySunday, kFirstWeekJan1, 0, &out);
        VariantClear(&in);
        if (FAILED(hr)) return {};
        std::u16string text = com::from_bstr(out);
        SysFreeString(out);
        return text;
    }
    return to_text(v);
}

// Week of the year with weeks starting on Sunday and week 1 holding 1 January.
int week_of_year(double date) {
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st)) return 0;
    SYSTEMTIME jan1{};
    jan1.wYear = st.wYear;
    jan1.wMonth = 1;
    jan1.wDay = 1;
    double first = 0;
    if (!SystemTimeToVariantTime(&jan1, &first)) return 0;
    SYSTEMTIME normalised{};
    VariantTimeToSystemTime(first, &normalised);  // fills wDayOfWeek (0 = Sunday)
    const int day_of_year = static_cast<int>(date - first);
    return (day_of_year + normalised.wDayOfWeek) / 7 + 1;
}

// Replaces the week-of-year placeholder by its value as literal text, so the week rule
// above holds whatever the platform function makes of it.
std::u16string resolve_week_placeholder(const std::u16string& format, const Value& expression) {
    if (format.find(u"ww") == std::u16string::npos) return format;
    VARIANT in;
    com::to_variant(expression, &in);
    VARIANT date;
    VariantInit(&date);
    const HRESULT hr = VariantChangeType(&date, &in, 0, VT_DATE);
    VariantClear(&in);
    if (FAILED(hr)) return format;
    const int week = week_of_year(date.date);
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c == u'"') {
            const size_t end = format.find(u'"', i + 1);
            const size_t stop = end == std::u16string::npos ? format.size() : end + 1;
            out += format.substr(i, stop - i);
            i = stop - 1;
        } else if (c == u'\\' && i + 1 < format.size()) {
            out += format.substr(i, 2);
            ++i;
        } else if ((c == u'w' || c == u'W') && i + 1 < format.size() && (format[i + 1] == u'w' || format[i + 1] == u'W')) {
            const std::string digits = std::to_string(week);
            out += u'"';
            out += std::u16string(digits.begin(), digits.end());
            out += u'"';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The platform's formatting of one value; empty text when it fails.
std::u16string platform_format(const Value& expression, const std::u16string& format) {
    VARIANT in;
    com::to_variant(expression, &in);
    BSTR f = com::to_bstr(format);
    BSTR out = nullptr;
    const HRESULT hr = VarFormat(&in, f, kFirstDaySunday, kFirstWeekJan1, 0, &out);
    SysFreeString(f);
    VariantClear(&in);
    if (FAILED(hr)) return {};
    std::u16string text = com::from_bstr(out);
    SysFreeString(out);
    return text;
}

// The number a format would show, when the expression is one that converts to a double.
bool numeric_value(const Value& expression, double& x) {
    if (expression.is_array() || expression.kind() == Value::Kind::Date) return false;
    VARIANT in;
    com::to_variant(expression, &in);
    VARIANT number;
    VariantInit(&number);
    const HRESULT hr = VariantChangeType(&number, &in, 0, VT_R8);
    VariantClear(&in);
    if (FAILED(hr)) return false;
    x = number.dblVal;
    return true;
}

// The locale's thousands separator, as the platform's formatting uses it.
char16_t group_separator() {
    wchar_t sep[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, 8) < 2) return u',';
    return static_cast<char16_t>(sep[0]);
}

// Some platform versions fault on integer parts of several hundred digits: from a large
// magnitude on, the number's fifteen significant digits are formatted and the zeros that
// follow them are put in by the library.
std::optional<std::u16string> format_large_number(const Value& expression, const std::u16string& format) {
    double x = 0;
    if (!numeric_value(expression, x)) return std::nullopt;
    const auto stand_in = format_large::stand_in(x);
    if (!stand_in) return std::nullopt;
    if (format_large::unserved(format)) return std::u16string();
    const auto digits = format_large::digit_format(format);
    if (!digits) return std::nullopt;  // exponent, text and other named formats show no long digit run
    const std::u16string small = platform_format(Value::real(stand_in->value), *digits);
    if (small.empty()) return std::u16string();
    return format_large::widen(small, stand_in->extra_zeros, group_separator()).value_or(std::u16string());
}

}  // namespace

void Body::SetClipboardText(const std::u16string& ClipText) {
    ClipboardLock lock;
    if (!lock.open()) return;
    EmptyClipboard();
    const size_t bytes = (ClipText.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return;
    if (void* p = GlobalLock(memory)) {
        memcpy(p, ClipText.c_str(), bytes);
        GlobalUnlock(memory);
        if (SetClipboardData(CF_UNICODETEXT, memory)) return;  // the clipboard owns it now
    }
    GlobalFree(memory);
}

std::u16string Body::GetClipboardText() {
    ClipboardLock lock;
    if (!lock.open()) return {};
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return {};
    const auto* p = static_cast<const char16_t*>(GlobalLock(data));
    if (!p) return {};
    const size_t limit = GlobalSize(data) / sizeof(char16_t);
    size_t n = 0;
    while (n < limit && p[n]) ++n;
    std::u16string text(p, n);
    GlobalUnlock(data);
    return text;
}

std::u16string Body::vbFormat(const Value& Expression, const std::u16string& FormatString) {
    try {
        if (FormatString.empty()) return general_text(Expression);
        const Value value = Expression.is_missing() ? Value() : Expression;
        if (auto large = format_large_number(value, FormatString)) return *large;
        return platform_format(value, resolve_week_placeholder(FormatString, Expression));
    } catch (...) {
        return {};
    }
}

std::u16string Body::vbStrConv(const std::u16string& ConvString, const std::u16string& Conversion) {
    try {
        const auto plan = conversions::str_conv_plan(Conversion);
        if (!plan) return {};
        std::u16string text = ConvString;
        if (plan->code_page == conversions::StrConvPlan::CodePage::ToUnicode) {
            // One code unit per byte of the ANSI code page.
            std::string bytes;
            for (char16_t c : text) {
                if (c > 0xFF) return {};
                bytes += static_cast<char>(c);
            }
            text = from_ansi(bytes);
        }
        if (plan->characters != 0) {
            auto converted = str_conv(text, plan->characters);
            if (!converted) return {};
            text = std::move(*converted);
        }
        if (plan->code_page == conversions::StrConvPlan::CodePage::FromUnicode) {
            const std::string bytes = to_ansi(text);
            text.clear();
            for (char b : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(b));
        }
        return text;
    } catch (...) {
        return {};
    }
}

Value Body::vbVal(const std::u16string& ValString) {
    try {
        return conversions::vbVal(ValString);
    } catch (...) {
        return Value();
    }
}

}  // namespace tav
