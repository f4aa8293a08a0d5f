#include "number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tav {

std::string format_number_ascii(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
    if (x == 0) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", x);
    std::string s(buf);
    // %G keeps trailing zeros only in the exponent form's mantissa when '#' is given; it is not,
    // so only the exponent needs shaping: "1E-05" stays, "1.5E+15" stays.
    const auto e = s.find('E');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        char sign = exp[0];
        std::string digits = exp.substr(1);
        while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
        s = mant + "E" + sign + digits;
    }
    return s;
}

std::u16string format_number(double x) {
    const std::string a = format_number_ascii(x);
    return std::u16string(a.begin(), a.end());
}

namespace {

// Blanks, tabs and line feeds only: a carriage return ends the number like any other character.
bool skippable(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

}  // namespace

std::optional<double> leading_number_checked(const std::u16string& text) {
    // Collect the characters of the number, skipping blanks wherever they stand.
    size_t i = 0;
    const size_t n = text.size();
    auto next = [&]() -> char16_t {
        while (i < n && skippable(text[i])) ++i;
        return i < n ? text[i] : u'\0';
    };
    char16_t c = next();
    if (c == u'&') {
        size_t save = i;
        ++i;
        char16_t p = next();
        int base = 0;
        if (p == u'H' || p == u'h') base = 16;
        else if (p == u'O' || p == u'o') base = 8;
        if (base == 0) { i = save; return 0.0; }
        ++i;
        uint64_t v = 0;
        int digits = 0;
        for (;;) {
            char16_t d = next();
            int dv = -1;
            if (d >= u'0' && d <= u'9') dv = d - u'0';
            else if (base == 16 && d >= u'a' && d <= u'f') dv = d - u'a' + 10;
            else if (base == 16 && d >= u'A' && d <= u'F') dv = d - u'A' + 10;
            if (dv < 0 || dv >= base) break;
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(dv);
            if (v > 0xFFFFFFFFull) return std::nullopt;
            ++digits;
            ++i;
        }
        if (digits == 0) return 0.0;
        // Hexadecimal and octal literals are 16-bit or 32-bit signed, as the script host reads them.
        if (v <= 0xFFFF && digits <= (base == 16 ? 4 : 6)) return static_cast<double>(static_cast<int16_t>(v));
        return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    }
    std::string num;
    if (c == u'+' || c == u'-') { num += static_cast<char>(c); ++i; }
    bool any_digit = false, point = false;
    for (;;) {
        char16_t d = next();
        if (d >= u'0' && d <= u'9') { num += static_cast<char>(d); any_digit = true; ++i; }
        else if (d == u'.' && !point) { num += '.'; point = true; ++i; }
        else break;
    }
    if (!any_digit) return 0.0;
    char16_t e = next();
    if (e == u'E' || e == u'e' || e == u'D' || e == u'd') {
        size_t save = i;
        ++i;
        std::string ex = "E";
        char16_t s = next();
        if (s == u'+' || s == u'-') { ex += static_cast<char>(s); ++i; }
        bool exp_digit = false;
        for (;;) {
            char16_t d = next();
            if (d >= u'0' && d <= u'9') { ex += static_cast<char>(d); exp_digit = true; ++i; }
            else break;
        }
        if (exp_digit) num += ex;
        else i = save;
    }
    const double v = std::strtod(num.c_str(), nullptr);
    if (std::isinf(v)) return std::nullopt;
    return v;
}

double leading_number(const std::u16string& text) {
    return leading_number_checked(text).value_or(0.0);
}

}  // namespace tav
