/*
 * Computes each decimal operation exactly on integers of any size and rounds only when the result
 * is packed back into 96 bits. Operands are unpacked by magnitude and, for sums and comparisons,
 * brought to a common scale by align. Sums, products, parsed text and doubles then reach fit,
 * which chooses the scale and rounds; division searches for its scale itself, because a quotient
 * may have no finite decimal form. Both ways end in make, which packs the limbs and drops the sign
 * of a zero. The functions share no changing state, so they can be called in any order.
 */
#include "core/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/value_convert.h"

namespace tav {
namespace {

constexpr int kMaxScale = 28;

[[noreturn]] void throw_division_by_zero() { throw ScriptError(11, "0 で除算しました。"); }

// The ideographic space U+3000 counts as blank here, beside the ASCII blanks and line ends.
bool blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\x3000'; }

// Unsigned integer of any size: 32-bit limbs, least significant first, no leading zero limbs.
class BigUInt {
public:
    BigUInt() = default;
    // Zero becomes an empty limb list, the one form of zero that is_zero and compare recognise.
    explicit BigUInt(uint64_t x) {
        while (x != 0) {
            limbs_.push_back(static_cast<uint32_t>(x));
            x >>= 32;
        }
    }
    // The resize keeps the low limbs and fills gaps with zeros: lo = 0 and hi = 1 give the limbs
    // 0, 0, 1. The top limb is then non-zero, so no trim is needed.
    static BigUInt magnitude(const Decimal& d) {
        BigUInt r(d.lo);
        if (d.hi != 0) {
            r.limbs_.resize(3, 0);
            r.limbs_[2] = d.hi;
        }
        return r;
    }
    // n must not be negative. 10^9 is the largest power of ten in 32 bits, so n = 20 multiplies by
    // 10^9 twice and then by small[2] = 100.
    static BigUInt pow10(int n) {
        BigUInt r(1);
        for (; n >= 9; n -= 9) r.mul_small(1000000000u);
        static const uint32_t small[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        r.mul_small(small[n]);
        return r;
    }
    // Like pow10, in steps of the largest power of five that fits 32 bits; the rest is at most
    // 5^12 = 244140625, which p holds.
    static BigUInt pow5(int n) {
        BigUInt r(1);
        for (; n >= 13; n -= 13) r.mul_small(1220703125u);  // 5^13
        uint32_t p = 1;
        while (n-- > 0) p *= 5;
        r.mul_small(p);
        return r;
    }

    bool is_zero() const { return limbs_.empty(); }
    bool is_odd() const { return !limbs_.empty() && (limbs_[0] & 1u) != 0; }
    // Counting limbs is enough only because leading zero limbs are trimmed after each operation
    // that can create them.
    bool fits_96() const { return limbs_.size() <= 3; }
    uint32_t hi32() const { return limbs_.size() > 2 ? limbs_[2] : 0; }
    uint64_t lo64() const {
        uint64_t v = limbs_.empty() ? 0 : limbs_[0];
        if (limbs_.size() > 1) v |= static_cast<uint64_t>(limbs_[1]) << 32;
        return v;
    }

    void mul_small(uint32_t m) {
        uint64_t carry = 0;
        for (uint32_t& l : limbs_) {
            // A full product plus the carry stays below 2^64, so t cannot wrap.
            const uint64_t t = static_cast<uint64_t>(l) * m + carry;
            l = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
        trim();
    }
    void add_small(uint32_t a) {
        uint64_t carry = a;
        // Runs only as far as the carry does. A carry past the top limb, or any non-zero a added
        // to an empty zero, appends a limb.
        for (size_t i = 0; carry != 0; ++i) {
            if (i == limbs_.size()) limbs_.push_back(0);
            const uint64_t t = static_cast<uint64_t>(limbs_[i]) + carry;
            limbs_[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
    }
    // Divides in place and returns the remainder.
    uint32_t div_small(uint32_t d) {
        uint64_t rem = 0;
        for (size_t i = limbs_.size(); i-- > 0;) {
            // rem is below d, so t / d fits in 32 bits; this is why the limbs are taken from the
            // top down.
            const uint64_t t = (rem << 32) | limbs_[i];
            limbs_[i] = static_cast<uint32_t>(t / d);
            rem = t % d;
        }
        trim();
        return static_cast<uint32_t>(rem);
    }
    void add(const BigUInt& b) {
        if (limbs_.size() < b.limbs_.size()) limbs_.resize(b.limbs_.size(), 0);
        uint64_t carry = 0;
        for (size_t i = 0; i < limbs_.size(); ++i) {
            const uint64_t t = static_cast<uint64_t>(limbs_[i]) + (i < b.limbs_.size() ? b.limbs_[i] : 0) + carry;
            limbs_[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
    }
    // Requires *this >= b.
    void sub(const BigUInt& b) {
        // The borrow left after the top limb is dropped, so a smaller *this would silently wrap;
        // callers compare first.
        int64_t borrow = 0;
        for (size_t i = 0; i < limbs_.size(); ++i) {
            int64_t t = static_cast<int64_t>(limbs_[i]) - (i < b.limbs_.size() ? b.limbs_[i] : 0) - borrow;
            borrow = t < 0 ? 1 : 0;
            if (t < 0) t += static_cast<int64_t>(1) << 32;
            limbs_[i] = static_cast<uint32_t>(t);
        }
        trim();
    }
    static BigUInt mul(const BigUInt& a, const BigUInt& b) {
        BigUInt r;
        if (a.is_zero() || b.is_zero()) return r;
        r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
        for (size_t i = 0; i < a.limbs_.size(); ++i) {
            uint64_t carry = 0;
            for (size_t j = 0; j < b.limbs_.size(); ++j) {
                // The largest case, (2^32-1)^2 + 2*(2^32-1), is exactly 2^64-1, so the sum just
                // fits.
                const uint64_t t = static_cast<uint64_t>(a.limbs_[i]) * b.limbs_[j] + r.limbs_[i + j] + carry;
                r.limbs_[i + j] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            // No earlier row has reached this limb, so the carry is stored rather than added.
            r.limbs_[i + b.limbs_.size()] = static_cast<uint32_t>(carry);
        }
        r.trim();
        return r;
    }
    static int compare(const BigUInt& a, const BigUInt& b) {
        // More limbs means a larger value only while neither number has leading zero limbs.
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }
    // Schoolbook binary division; d must not be zero.
    static void divmod(const BigUInt& n, const BigUInt& d, BigUInt& q, BigUInt& r) {
        if (compare(n, d) < 0) {
            q = BigUInt();
            r = n;
            return;
        }
        if (d.limbs_.size() == 1) {
            q = n;
            r = BigUInt(q.div_small(d.limbs_[0]));
            return;
        }
        // q and r must be other objects than n and d, as they are overwritten while n and d are
        // still read. Each round brings the next bit of n into r; r was below d, so 2r + 1 is
        // below 2d and one subtraction at most restores that.
        q.limbs_.assign(n.limbs_.size(), 0);
        r = BigUInt();
        for (size_t i = n.limbs_.size() * 32; i-- > 0;) {
            r.shift_left_one();
            if ((n.limbs_[i / 32] >> (i % 32)) & 1u) {
                if (r.limbs_.empty()) r.limbs_.push_back(0);
                r.limbs_[0] |= 1u;
            }
            if (compare(r, d) >= 0) {
                r.sub(d);
                q.limbs_[i / 32] |= 1u << (i % 32);
            }
        }
        q.trim();
    }
    std::string digits() const {
        if (is_zero()) return "0";
        BigUInt t = *this;
        std::string out;
        while (!t.is_zero()) {
            uint32_t chunk = t.div_small(1000000000u);
            for (int k = 0; k < 9; ++k) {
                out += static_cast<char>('0' + chunk % 10);
                chunk /= 10;
                // Each chunk but the topmost must give all nine digits, zeros included. 1000000005
                // gives the chunk 5, written as 500000000, then the chunk 1; reversed, that is the
                // number again.
                if (t.is_zero() && chunk == 0) break;
            }
        }
        std::reverse(out.begin(), out.end());
        return out;
    }

private:
    void shift_left_one() {
        uint32_t carry = 0;
        for (uint32_t& l : limbs_) {
            const uint32_t next = l >> 31;
            l = (l << 1) | carry;
            carry = next;
        }
        if (carry != 0) limbs_.push_back(carry);
    }
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

    std::vector<uint32_t> limbs_;
};

// n / d rounded half to even.
BigUInt round_divide(const BigUInt& n, const BigUInt& d) {
    BigUInt q, r;
    BigUInt::divmod(n, d, q, r);
    // Comparing twice the remainder with d finds the half without fractions. 5 / 2 leaves q = 2
    // and a tie, and the even 2 stays; 7 / 2 leaves q = 3 and a tie, and goes up to 4.
    BigUInt twice = r;
    twice.add(r);
    const int c = BigUInt::compare(twice, d);
    if (c > 0 || (c == 0 && q.is_odd())) q.add_small(1);
    return q;
}

// n / 10^k rounded half to even, by digits: everything below the last dropped digit only
// tells whether the rest is zero.
BigUInt round_pow10(BigUInt n, int k) {
    if (k == 0) return n;
    static const uint32_t small[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    bool rest = false;
    int below = k - 1;
    for (; below >= 9; below -= 9) rest |= n.div_small(1000000000u) != 0;
    if (below > 0) rest |= n.div_small(small[below]) != 0;
    // n now holds only the kept digits, so is_odd tests the last of them. 12500 with k = 3 ties
    // and stays at 12; 12501 has a non-zero rest and becomes 13.
    const uint32_t digit = n.div_small(10);
    if (digit > 5 || (digit == 5 && (rest || n.is_odd()))) n.add_small(1);
    return n;
}

// The caller checks fits_96 first, since limbs above the third are ignored here, and passes a
// scale from 0 to 28.
Decimal make(const BigUInt& m, int scale, bool negative) {
    Decimal d;
    d.hi = m.hi32();
    d.lo = m.lo64();
    d.scale = static_cast<uint8_t>(scale);
    d.negative = negative && !m.is_zero();
    return d;
}

// The decimal nearest to n * 10^-scale: the scale is lowered (rounding half to even)
// only as far as the 28-place limit and the 96-bit magnitude require.
Decimal fit(BigUInt n, int scale, bool negative) {
    if (scale < 0) {
        n = BigUInt::mul(n, BigUInt::pow10(-scale));
        scale = 0;
    }
    // Each k rounds the untouched n again, because rounding an already rounded value could go
    // wrong at a tie. The size is tested after rounding, which may itself carry past 96 bits. 2^96
    // at scale 1 fails for k = 0, and k = 1 gives 7922816251426433759354395034 at scale 0.
    for (int k = std::max(0, scale - kMaxScale); k <= scale; ++k) {
        const BigUInt q = round_pow10(n, k);
        if (q.fits_96()) return make(q, scale - k, negative);
    }
    throw_overflow();
}

// Magnitudes of a and b brought to the larger of their scales.
void align(const Decimal& a, const Decimal& b, BigUInt& ma, BigUInt& mb, int& scale) {
    // Raising the smaller scale is exact, while lowering the larger could lose digits: 1.5 and
    // 0.25 become 150 and 25 at scale 2.
    scale = std::max(a.scale, b.scale);
    ma = BigUInt::mul(BigUInt::magnitude(a), BigUInt::pow10(scale - a.scale));
    mb = BigUInt::mul(BigUInt::magnitude(b), BigUInt::pow10(scale - b.scale));
}

}  // namespace

bool decimal_is_zero(const Decimal& d) { return d.hi == 0 && d.lo == 0; }

Decimal decimal_from_int(int64_t x) {
    Decimal d;
    d.negative = x < 0;
    // Negating as unsigned also covers the smallest int64_t, whose magnitude 2^63 has no positive
    // int64_t.
    d.lo = d.negative ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
    return d;
}

Decimal decimal_from_double(double x) {
    if (!std::isfinite(x)) throw_overflow();
    const bool negative = std::signbit(x);
    const double a = std::fabs(x);
    if (a >= 79228162514264337593543950336.0) throw_overflow();  // 2^96
    // Zero has to leave here as well: with a zero mantissa the loop that strips even factors would
    // not end.
    if (a < 1e-29) return Decimal{};                             // rounds to 0 at 28 places
    int exp = 0;
    const double m = std::frexp(a, &exp);
    // m lies in [0.5, 1), so m * 2^53 is a whole number and the cast loses nothing; a equals mant
    // * 2^e.
    uint64_t mant = static_cast<uint64_t>(std::ldexp(m, 53));
    int e = exp - 53;
    // Removing factors of two keeps the power of five small: 0.5 ends as mant = 1, e = -1, and so
    // as 5 at scale 1.
    while ((mant & 1u) == 0) {
        mant >>= 1;
        ++e;
    }
    BigUInt n(mant);
    if (e >= 0) {
        // At most 31 bits a step, since shifting a 32-bit value by 32 is undefined.
        for (; e > 0; e -= std::min(e, 31)) n.mul_small(1u << std::min(e, 31));
        return fit(n, 0, negative);
    }
    // mant * 2^e = mant * 5^-e / 10^-e
    return fit(BigUInt::mul(n, BigUInt::pow5(-e)), -e, negative);
}

Decimal decimal_parse(const std::u16string& text) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && blank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Significant digits; more than any result can hold are cut, and a cut non-zero tail
    // is kept as one final 1 so that rounding still sees it.
    constexpr size_t kKeep = 40;
    std::string digits;
    int64_t places = 0;  // value = digits * 10^-places
    bool any_digit = false, point = false, tail = false;
    for (; i < n; ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            any_digit = true;
            // Leading zeros are not stored, but those after the point still count as places:
            // "0.05" gives digits "5" and places 2.
            if (digits.empty() && c == u'0') {
                if (point) ++places;
            } else if (digits.size() < kKeep) {
                digits += static_cast<char>(c);
                if (point) ++places;
            } else {
                if (c != u'0') tail = true;
                // A cut digit before the point still makes the number ten times larger, hence one
                // place fewer.
                if (!point) --places;
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any_digit) throw_type_mismatch();
    int64_t exponent = 0;
    if (i < n && (text[i] == u'E' || text[i] == u'e' || text[i] == u'D' || text[i] == u'd')) {
        ++i;
        bool exp_negative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            exp_negative = text[i] == u'-';
            ++i;
        }
        bool exp_digit = false;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            exp_digit = true;
            // Further digits are read but no longer added, so a long exponent cannot overflow; the
            // limits below decide its outcome.
            if (exponent < 1000000) exponent = exponent * 10 + (text[i] - u'0');
        }
        if (!exp_digit) throw_type_mismatch();
        if (exp_negative) exponent = -exponent;
    }
    while (i < n && blank(text[i])) ++i;
    if (i != n) throw_type_mismatch();
    // Zero ends here whatever its exponent or sign, but only after the whole text has proved well
    // formed.
    if (digits.empty()) return Decimal{};
    if (tail) {
        digits += '1';
        ++places;
    }
    // "1.5E3" has digits "15", places 1 and exponent 3, so scale is -2 and fit multiplies by 100.
    // The two limits that follow also leave scale between -28 and 70, which makes the cast to int
    // valid and keeps the powers of ten small.
    const int64_t scale = places - exponent;
    const int64_t length = static_cast<int64_t>(digits.size());
    if (scale - length > kMaxScale + 1) return Decimal{};  // below 1E-29
    if (length - scale > 29) throw_overflow();             // 1E+29 or more

    BigUInt m;
    for (char c : digits) {
        m.mul_small(10);
        m.add_small(static_cast<uint32_t>(c - '0'));
    }
    const Decimal d = fit(m, static_cast<int>(scale), negative);
    // Trailing zeros after the point are not kept.
    BigUInt r = BigUInt::magnitude(d);
    int s = d.scale;
    while (s > 0 && !r.is_zero()) {
        // Divides a copy, because a non-zero remainder means that r must stay as it is. "1.500"
        // goes from 1500 at scale 3 to 15 at scale 1.
        BigUInt t = r;
        if (t.div_small(10) != 0) break;
        r = t;
        --s;
    }
    return make(r, r.is_zero() ? 0 : s, negative);
}

double decimal_to_double(const Decimal& d) {
    if (decimal_is_zero(d)) return 0.0;
    // Integer digits with a decimal exponent need no locale's decimal point.
    const std::string t = BigUInt::magnitude(d).digits() + "e-" + std::to_string(d.scale);
    const double v = std::strtod(t.c_str(), nullptr);
    return d.negative ? -v : v;
}

std::u16string decimal_to_text(const Decimal& d) {
    std::string s = BigUInt::magnitude(d).digits();
    if (d.scale > 0) {
        // Pads so that a digit stands before the point: 9 at scale 4 becomes "00009", then
        // "0.0009".
        if (s.size() <= d.scale) s.insert(0, d.scale + 1 - s.size(), '0');
        s.insert(s.size() - d.scale, 1, '.');
        while (s.back() == '0') s.pop_back();
        // The point stopped the loop above, so zeros of the whole part survive: "10.0" becomes
        // "10." and then "10".
        if (s.back() == '.') s.pop_back();
    }
    if (d.negative && s != "0") s.insert(0, 1, '-');
    return std::u16string(s.begin(), s.end());
}

Decimal decimal_add(const Decimal& a, const Decimal& b) {
    BigUInt ma, mb;
    int scale = 0;
    align(a, b, ma, mb, scale);
    if (a.negative == b.negative) {
        ma.add(mb);
        return fit(ma, scale, a.negative);
    }
    // With unlike signs the smaller magnitude is taken from the larger, as sub requires, and the
    // larger one gives the sign.
    if (BigUInt::compare(ma, mb) >= 0) {
        ma.sub(mb);
        return fit(ma, scale, a.negative);
    }
    mb.sub(ma);
    return fit(mb, scale, b.negative);
}

Decimal decimal_subtract(const Decimal& a, const Decimal& b) {
    Decimal nb = b;
    nb.negative = !b.negative;
    return decimal_add(a, nb);
}

Decimal decimal_multiply(const Decimal& a, const Decimal& b) {
    // The scales may add up to 56; fit brings the product back to 28 places or fewer.
    return fit(BigUInt::mul(BigUInt::magnitude(a), BigUInt::magnitude(b)), a.scale + b.scale,
               a.negative != b.negative);
}

Decimal decimal_divide(const Decimal& a, const Decimal& b) {
    if (decimal_is_zero(b)) throw_division_by_zero();
    const bool negative = a.negative != b.negative;
    // a / b = (A * 10^sb) / (B * 10^sa); at scale s the magnitude is that times 10^s.
    const BigUInt num = BigUInt::mul(BigUInt::magnitude(a), BigUInt::pow10(b.scale));
    const BigUInt den = BigUInt::mul(BigUInt::magnitude(b), BigUInt::pow10(a.scale));
    const int first = std::max(0, a.scale - b.scale);
    int best = -1;
    // Looks for the smallest scale with an exact quotient: 1 / 8 leaves a remainder at scales 0 to
    // 2 and returns 125 at scale 3. Once q outgrows 96 bits, larger scales only make it bigger. If
    // the first scale fails already, best stays -1 and the division ends in the overflow.
    for (int s = first; s <= kMaxScale; ++s) {
        BigUInt q, r;
        BigUInt::divmod(BigUInt::mul(num, BigUInt::pow10(s)), den, q, r);
        if (!q.fits_96()) break;
        if (r.is_zero()) return make(q, s, negative);
        best = s;
    }
    // Inexact: as many places as fit, rounded; a carry out of 96 bits costs one place.
    for (int s = best; s >= 0; --s) {
        // Starts from the exact fraction again at each scale, so the result is rounded once: 2 / 3
        // gets 28 places ending in 7.
        const BigUInt q = round_divide(BigUInt::mul(num, BigUInt::pow10(s)), den);
        if (q.fits_96()) return make(q, s, negative);
    }
    throw_overflow();
}

int decimal_compare(const Decimal& a, const Decimal& b) {
    // A zero has sign 0 whatever its flag, so -0 equals 0 and unlike signs are settled without
    // scaling.
    const int sa = decimal_is_zero(a) ? 0 : (a.negative ? -1 : 1);
    const int sb = decimal_is_zero(b) ? 0 : (b.negative ? -1 : 1);
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    BigUInt ma, mb;
    int scale = 0;
    align(a, b, ma, mb, scale);
    // Multiplying by the sign turns the order round for negatives: -2 against -1 compares as 1,
    // then gives -1.
    return BigUInt::compare(ma, mb) * sa;
}

}  // namespace tav
