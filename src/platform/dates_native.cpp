/*
 * Formats a date serial by splitting it into whole days and seconds, turning the days into a
 * calendar date and joining the parts that are present.
 */
#include <cmath>
#include <cstdio>

#include "core/value_convert.h"
#include "platform/dates.h"

namespace tav::platform {
namespace {

// Civil date of a day count from 1970-01-01 (proleptic Gregorian calendar).
void civil(long long days, long long& y, unsigned& m, unsigned& d) {
    // Moves day 0 to 0000-03-01, so that a leap day ends its year and needs no special case.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

// The range test is negated so that NaN also throws overflow.
std::u16string date_text(double serial) {
    // Dates run from 100-01-01 to 9999-12-31; the fraction is the time whatever the sign.
    if (!(serial > -657435.0 && serial < 2958466.0)) throw_overflow();
    double whole = std::trunc(serial);
    long long seconds = std::llround(std::fabs(serial - whole) * 86400.0);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, which becomes 0 with whole 2,
    // printed as 1900/01/01. Negative serials carry away from zero.
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += serial < 0 ? -1 : 1;
    }
    char buf[64];
    std::string text;
    if (whole != 0) {
        long long y;
        unsigned m, d;
        civil(static_cast<long long>(whole) - 25569, y, m, d);  // 1899-12-30 is day -25569
        std::snprintf(buf, sizeof buf, "%04lld/%02u/%02u", y, m, d);
        text = buf;
    }
    // Serial 0 has neither date nor time, so it prints 0:00:00 rather than nothing.
    if (seconds != 0 || whole == 0) {
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
        if (!text.empty()) text += ' ';
        text += buf;
    }
    return std::u16string(text.begin(), text.end());
}

}  // namespace tav::platform
