#include "codec/Crc32.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FOLIA_CRC32_FOLD 1
#endif

namespace codec {
namespace {

uint32_t crc32Table(uint32_t crc, const unsigned char* data, size_t size) {
    while (size > 0) {
        // zlib takes its length in chunks it can count.
        const size_t chunk = size < (size_t{1} << 30) ? size : size_t{1} << 30;
        crc = static_cast<uint32_t>(::crc32_z(crc, data, chunk));
        data += chunk;
        size -= chunk;
    }
    return crc;
}

#ifdef FOLIA_CRC32_FOLD

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// A lane moved on by the distance the constant k stands for, and added to the next bytes there.
__attribute__((target("pclmul,sse4.1"))) inline __m128i foldInto(__m128i lane, __m128i k, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// Folds `size` bytes (at least 64, a multiple of 16) into the running remainder `crc`, which is
// taken and given back without the final inversion. Four 128-bit lanes are folded 64 bytes at a time,
// then into one lane, reduced to 64 bits and to the 32-bit remainder by Barrett reduction, all in the
// bit-reflected domain; the constants are powers of x modulo the polynomial.
__attribute__((target("pclmul,sse4.1"))) uint32_t fold(const unsigned char* data, size_t size, uint32_t crc) {
    alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};

    __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(data + 16), x3 = load(data + 32), x4 = load(data + 48);
    data += 64;
    size -= 64;

    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    for (; size >= 64; data += 64, size -= 64) {
        x1 = foldInto(x1, k, load(data));
        x2 = foldInto(x2, k, load(data + 16));
        x3 = foldInto(x3, k, load(data + 32));
        x4 = foldInto(x4, k, load(data + 48));
    }

    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = foldInto(x1, k, x2);
    x1 = foldInto(x1, k, x3);
    x1 = foldInto(x1, k, x4);
    for (; size >= 16; data += 16, size -= 16) x1 = foldInto(x1, k, load(data));

    // 128 bits to 64.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x);

    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x = _mm_clmulepi64_si128(_mm_and_si128(x, low32), k, 0x00);
    x1 = _mm_xor_si128(x1, x);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool canFold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}

#endif

}  // namespace

uint32_t crc32(uint32_t crc, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
#ifdef FOLIA_CRC32_FOLD
    if (size >= 64 && canFold()) {
        const size_t folded = size & ~size_t{15};
        crc = ~fold(bytes, folded, ~crc);
        bytes += folded;
        size -= folded;
    }
#endif
    return crc32Table(crc, bytes, size);
}

}  // namespace codec
