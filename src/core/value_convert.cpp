/*
 * Converts a Value to a double, an integer, a truth value or text, and reports failure by throwing
 * a ScriptError. The numeric conversions form a chain: to_int16 narrows the result of to_int32,
 * which rounds what to_double returns. Text is first checked by parse_numeric_text, and only then
 * is its value read.
 */
#include "value_convert.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/decimal.h"
#include "number_text.h"

namespace tav {

void throw_type_mismatch() { throw ScriptError(13, "型が一致しません。"); }
void throw_overflow() { throw ScriptError(6, "オーバーフローしました。"); }
void throw_subscript_out_of_range() { throw ScriptError(9, "インデックスが有効範囲にありません。"); }
void throw_invalid_argument() {
    throw ScriptError(5, "プロシージャの呼び出し、または引数が不正です。");
}

namespace {

bool blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\x3000'; }

// A text that is wholly a number (blanks around it allowed), as the script host converts it.
double parse_numeric_text(const std::u16string& s) {
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    // Blank text is a mismatch, whereas an Empty value converts to 0.
    if (b == e) throw_type_mismatch();
    const std::u16string t = s.substr(b, e - b);
    size_t i = 0;
    if (t[0] == u'&') {
        // At least one digit must follow the two-character prefix, so "&H" alone is rejected.
        if (t.size() < 3) throw_type_mismatch();
        const char16_t p = t[1];
        if (p != u'H' && p != u'h' && p != u'O' && p != u'o') throw_type_mismatch();
        for (size_t k = 2; k < t.size(); ++k) {
            const char16_t d = t[k];
            const bool ok = (p == u'H' || p == u'h')
                                ? ((d >= u'0' && d <= u'9') || (d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F'))
                                : (d >= u'0' && d <= u'7');
            if (!ok) throw_type_mismatch();
        }
        auto v = leading_number_checked(t);
        // The form has been checked above, so a missing result is reported as overflow.
        if (!v) throw_overflow();
        return *v;
    }
    if (t[i] == u'+' || t[i] == u'-') ++i;
    // A digit on either side of the point is enough: "5." and ".5" pass, "." does not. A second
    // point ends the loop and is rejected as a leftover below.
    bool digit = false, point = false;
    while (i < t.size()) {
        if (t[i] >= u'0' && t[i] <= u'9') digit = true;
        else if (t[i] == u'.' && !point) point = true;
        else break;
        ++i;
    }
    if (!digit) throw_type_mismatch();
    // D marks an exponent just as E does, and digits must follow: "1D3" passes, "1E" does not.
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
        bool ed = false;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') { ed = true; ++i; }
        if (!ed) throw_type_mismatch();
    }
    // Leftover characters, as in "12abc", make the whole text a mismatch.
    if (i != t.size()) throw_type_mismatch();
    auto v = leading_number_checked(t);
    if (!v) throw_overflow();
    return *v;
}

}  // namespace

double to_double(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
    case K::Empty: return 0;
    case K::Int16: case K::Int32: return static_cast<double>(v.raw_int());
    // True is stored as 1 but converts to -1.
    case K::Bool: return v.raw_bool() ? -1 : 0;
    case K::Single: case K::Double: case K::Date: return v.raw_double();
    case K::Currency: return static_cast<double>(v.raw_int()) / 10000.0;
    case K::Decimal: return decimal_to_double(v.raw_decimal());
    case K::Text: return parse_numeric_text(v.raw_text());
    case K::Null: throw ScriptError(94, "Null の使い方が不正です。");
    // Missing and Array end here.
    default: throw_type_mismatch();
    }
}

int32_t to_int32(const Value& v) {
    if (v.kind() == Value::Kind::Int16 || v.kind() == Value::Kind::Int32) return static_cast<int32_t>(v.raw_int());
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double d = std::nearbyint(to_double(v));  // default rounding mode: half to even
    // The range is tested after rounding, so 2147483647.4 still fits. The negated form also
    // rejects NaN, which fails both comparisons.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) throw_overflow();
    return static_cast<int32_t>(d);
}

int16_t to_int16(const Value& v) {
    const int32_t x = to_int32(v);
    if (x < -32768 || x > 32767) throw_overflow();
    return static_cast<int16_t>(x);
}

bool to_bool(const Value& v) {
    if (v.kind() == Value::Kind::Bool) return v.raw_bool();
    if (v.kind() == Value::Kind::Text) {
        std::u16string t;
        // Blanks are dropped everywhere, not just at the ends, and ASCII capitals lowered. Text
        // matching none of the words must be numeric, or to_double throws.
        for (char16_t c : v.raw_text())
            if (!blank(c)) t += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
        if (t == u"true" || t == u"#true#") return true;
        if (t == u"false" || t == u"#false#") return false;
    }
    return to_double(v) != 0;
}

std::u16string to_text(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
    case K::Empty: return u"";
    case K::Text: return v.raw_text();
    case K::Bool: return v.raw_bool() ? u"True" : u"False";
    case K::Int16: case K::Int32: {
        const std::string s = std::to_string(v.raw_int());
        return std::u16string(s.begin(), s.end());
    }
    case K::Single: {
        // Single precision keeps seven significant digits in its text form.
        char buf[32];
        // A Single is held as a double, so 0.1 would show stray digits; printing seven digits and
        // reading them back gives the double nearest 0.1.
        std::snprintf(buf, sizeof buf, "%.7G", v.raw_double());
        return format_number(std::strtod(buf, nullptr));
    }
    case K::Decimal: return decimal_to_text(v.raw_decimal());
    // A Date comes out as its day number, and a Currency stored as 12345 is formatted from 1.2345.
    case K::Double: case K::Date: case K::Currency:
        return format_number(to_double(v));
    case K::Null: throw ScriptError(94, "Null の使い方が不正です。");
    default: throw_type_mismatch();
    }
}

}  // namespace tav
