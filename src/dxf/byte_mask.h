// Bytes of a block found as a bit mask, for the line scans of the DXF readers.
//
// A block is as many bytes as a register has bits: 64, or 32 on 32-bit machines
// (TAV_DXF_MASK32 picks the 32-bit form anywhere, TAV_DXF_NO_SIMD the code without SSE2, for
// their tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if !defined(TAV_DXF_NO_SIMD) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define TAV_DXF_SSE2 1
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

}  // namespace tav::dxf::detail
