// Bytes of a block found as a bit mask, for the line scans of the DXF readers, and the short
// copies of their writers.
//
// A block is as many bytes as a register has bits: 64, or 32 on 32-bit machines
// (TAV_DXF_MASK32 picks the 32-bit form anywhere, TAV_DXF_NO_SIMD the code without SSE2, for
// their tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#if !defined(TAV_DXF_NO_SIMD) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define TAV_DXF_SSE2 1
#endif
// The block passes have a second form for processors with AVX2, chosen at run time.
#if defined(TAV_DXF_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define TAV_DXF_AVX2 1
#define TAV_DXF_TARGET_AVX2 __attribute__((target("avx2,popcnt")))
#endif

namespace tav::dxf::detail {

#ifdef TAV_DXF_MASK32
using BlockMask = uint32_t;
#else
using BlockMask = std::conditional_t<(sizeof(void*) >= 8), uint64_t, uint32_t>;
#endif
constexpr size_t kBlockBytes = 8 * sizeof(BlockMask);

inline uint64_t to_little(uint64_t w) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap64(w);
#else
    return w;
#endif
}

// The bytes equal to c in the block at p.
inline BlockMask byte_mask(const char* p, char c) {
    BlockMask m = 0;
#ifdef TAV_DXF_SSE2
    const __m128i v = _mm_set1_epi8(c);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 4
#endif
    for (size_t k = 0; k < kBlockBytes / 16; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        m |= static_cast<BlockMask>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, v)))) << (16 * k);
    }
#else
    // Eight bytes at a time: the high bit of each byte equal to c, gathered into one byte.
    const uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(c);
    for (size_t k = 0; k < kBlockBytes / 8; ++k) {
        uint64_t w;
        std::memcpy(&w, p + 8 * k, 8);
        w = to_little(w) ^ pattern;
        const uint64_t nonzero = ((w & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | w;
        const uint64_t zero = ~nonzero & 0x8080808080808080ull;
        m |= static_cast<BlockMask>(((zero >> 7) * 0x0102040810204080ull) >> 56) << (8 * k);
    }
#endif
    return m;
}

// The index of the lowest set bit; x is not 0.
inline unsigned low_bit(uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
    return static_cast<unsigned>(__builtin_ctzll(x));
#else
    unsigned n = 0;
    while (!(x & 1)) {
        x >>= 1;
        ++n;
    }
    return n;
#endif
}
inline unsigned low_bit(uint32_t x) {
#if defined(__GNUC__) || defined(__clang__)
    return static_cast<unsigned>(__builtin_ctz(x));
#else
    return low_bit(static_cast<uint64_t>(x));
#endif
}

// The index of the highest set bit; x is not 0.
inline unsigned high_bit(uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
    return 63u - static_cast<unsigned>(__builtin_clzll(x));
#else
    unsigned n = 63;
    while (!(x >> n)) --n;
    return n;
#endif
}

// The CRs of a block, and its '0's with a blank or a line end before them and a blank or a
// CR after them: the candidates for a code line "0". carry: the byte before the block may
// precede such a '0' (kept up to date from block to block where SSE2 is not used); at_start:
// the block starts the buffer, which counts as a line start. The 16 bytes behind the block
// must be readable, and unless at_start the byte before it.
struct ZeroCandidates {
    BlockMask cr, candidates;
};
#if defined(__GNUC__) || defined(__clang__)
__attribute__((always_inline))
#endif
inline ZeroCandidates zero_candidates(const char* p, BlockMask& carry, bool at_start) {
#ifdef TAV_DXF_SSE2
    // The bytes before and after each byte come from loads one byte off.
    (void)carry;
    const __m128i c_cr = _mm_set1_epi8('\r'), c_zero = _mm_set1_epi8('0'), c_blank = _mm_set1_epi8(' ');
    BlockMask cr = 0, candidates = 0;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 4
#endif
    for (int k = 0; k < static_cast<int>(kBlockBytes / 16); ++k) {
        const char* q = p + 16 * k;
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i before = k == 0 && at_start
                                   ? _mm_or_si128(_mm_slli_si128(x, 1), _mm_cvtsi32_si128('\r'))
                                   : _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 1));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
        // Bytes up to the blank: blanks, line ends, and a few others the full check turns down.
        const __m128i before_ok = _mm_cmpeq_epi8(_mm_min_epu8(before, c_blank), before);
        const __m128i after_ok = _mm_cmpeq_epi8(_mm_min_epu8(after, c_blank), after);
        const __m128i cand = _mm_and_si128(_mm_cmpeq_epi8(x, c_zero), _mm_and_si128(before_ok, after_ok));
        cr |= static_cast<BlockMask>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, c_cr)))) << (16 * k);
        candidates |= static_cast<BlockMask>(static_cast<unsigned>(_mm_movemask_epi8(cand))) << (16 * k);
    }
    return {cr, candidates};
#else
    (void)at_start;
    const BlockMask cr = byte_mask(p, '\r'), zero = byte_mask(p, '0'), blank = byte_mask(p, ' '),
                    lf = byte_mask(p, '\n');
    const BlockMask before_ok = static_cast<BlockMask>(((blank | cr | lf) << 1) | carry);
    const char next = p[kBlockBytes];
    const BlockMask after_ok = static_cast<BlockMask>(
        ((blank | cr) >> 1) | (static_cast<BlockMask>(next == ' ' || next == '\r') << (kBlockBytes - 1)));
    carry = static_cast<BlockMask>(((blank | cr | lf) >> (kBlockBytes - 1)) & 1);
    return {cr, static_cast<BlockMask>(zero & before_ok & after_ok)};
#endif
}

#ifdef TAV_DXF_AVX2
// Whether the AVX2 forms are used: the processor and the system have AVX2 (and POPCNT).
bool avx2_scans();
// Turns them off, or on again where they are available; for tests of the other form.
void set_avx2_scans(bool on);

// zero_candidates() 32 bytes at a time.
TAV_DXF_TARGET_AVX2 inline ZeroCandidates zero_candidates_avx2(const char* p, BlockMask& carry, bool at_start) {
    if (at_start) return zero_candidates(p, carry, true);
    const __m256i c_cr = _mm256_set1_epi8('\r'), c_zero = _mm256_set1_epi8('0'), c_blank = _mm256_set1_epi8(' ');
    BlockMask cr = 0, candidates = 0;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 2
#endif
    for (int k = 0; k < static_cast<int>(kBlockBytes / 32); ++k) {
        const char* q = p + 32 * k;
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q - 1));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
        const __m256i before_ok = _mm256_cmpeq_epi8(_mm256_min_epu8(before, c_blank), before);
        const __m256i after_ok = _mm256_cmpeq_epi8(_mm256_min_epu8(after, c_blank), after);
        const __m256i cand = _mm256_and_si256(_mm256_cmpeq_epi8(x, c_zero), _mm256_and_si256(before_ok, after_ok));
        cr |= static_cast<BlockMask>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, c_cr))))
              << (32 * k);
        candidates |= static_cast<BlockMask>(static_cast<uint32_t>(_mm256_movemask_epi8(cand))) << (32 * k);
    }
    return {cr, candidates};
}

// byte_mask() 32 bytes at a time.
TAV_DXF_TARGET_AVX2 inline BlockMask byte_mask_avx2(const char* p, char c) {
    const __m256i v = _mm256_set1_epi8(c);
    BlockMask m = 0;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 2
#endif
    for (int k = 0; k < static_cast<int>(kBlockBytes / 32); ++k) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
        m |= static_cast<BlockMask>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, v)))) << (32 * k);
    }
    return m;
}
#endif

// Whether the candidate '0' at q stands alone between blanks on its line, a line that starts
// at `start` or after a line end behind it. Yes: the line starts at `begin` and the CR at `cr`
// ends it. Unknown: the line's end is not in [q, end - 1) (its LF may still be to come).
enum class ZeroLine : uint8_t { No, Yes, Unknown };
inline ZeroLine zero_code_line(const char* buf, size_t start, size_t q, size_t end, size_t& begin, size_t& cr) {
    size_t b = q;
    while (b > start && buf[b - 1] == ' ') --b;
    if (!(b == start || buf[b - 1] == '\r' || (buf[b - 1] == '\n' && b - 1 > start && buf[b - 2] == '\r')))
        return ZeroLine::No;
    size_t e = q + 1;
    while (e < end && buf[e] == ' ') ++e;
    if (e + 1 >= end) return ZeroLine::Unknown;
    if (buf[e] != '\r') return ZeroLine::No;
    begin = b;
    cr = e;
    return ZeroLine::Yes;
}

// The first and the last sizeof(W) bytes of n (sizeof(W) <= n <= 2 * sizeof(W)), both
// loaded before either is stored.
template <class W>
inline void copy_ends(char* d, const char* s, size_t n) {
    W a, b;
    std::memcpy(&a, s, sizeof a);
    std::memcpy(&b, s + n - sizeof b, sizeof b);
    std::memcpy(d, &a, sizeof a);
    std::memcpy(d + n - sizeof b, &b, sizeof b);
}

// Copies n bytes between buffers that do not overlap, in moves of up to 32 bytes, the last
// of them overlapping the one before: the system's memcpy is a call, and some (Wine's
// msvcrt) move the unaligned head and tail of every copy with string instructions, which
// are slow on some processors.
inline void copy_bytes(char* d, const char* s, size_t n) {
    struct Bytes16 {
        uint64_t w[2];
    };
    if (n > 32) {
        const size_t last = n - 32;
        for (size_t i = 0; i < last; i += 32) copy_ends<Bytes16>(d + i, s + i, 32);
        copy_ends<Bytes16>(d + last, s + last, 32);
    } else if (n >= 16) copy_ends<Bytes16>(d, s, n);
    else if (n >= 8) copy_ends<uint64_t>(d, s, n);
    else if (n >= 4) copy_ends<uint32_t>(d, s, n);
    else if (n > 0) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

// Equality of two byte ranges, the short ones (names, codes) without a call.
inline bool same_bytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() > 16) return std::memcmp(a.data(), b.data(), a.size()) == 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Bits set (no popcount instruction is assumed).
inline unsigned bit_count(uint32_t v) {
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0Fu;
    return (v * 0x01010101u) >> 24;
}
inline unsigned bit_count(uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((v * 0x0101010101010101ull) >> 56);
}

// The mask forms of the block passes, for the loops written once for both.
struct Sse2Masks {
    static BlockMask bytes(const char* p, char c) { return byte_mask(p, c); }
    static ZeroCandidates zero(const char* p, BlockMask& carry, bool at_start) {
        return zero_candidates(p, carry, at_start);
    }
    static unsigned count(BlockMask m) { return bit_count(m); }
};
#ifdef TAV_DXF_AVX2
// Only for functions made with TAV_DXF_TARGET_AVX2 that have them inlined (flatten).
struct Avx2Masks {
    TAV_DXF_TARGET_AVX2 static BlockMask bytes(const char* p, char c) { return byte_mask_avx2(p, c); }
    TAV_DXF_TARGET_AVX2 static ZeroCandidates zero(const char* p, BlockMask& carry, bool at_start) {
        return zero_candidates_avx2(p, carry, at_start);
    }
    TAV_DXF_TARGET_AVX2 static unsigned count(BlockMask m) { return static_cast<unsigned>(__builtin_popcountll(m)); }
};
#endif

}  // namespace tav::dxf::detail
