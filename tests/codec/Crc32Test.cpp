/*
 * Compares codec::crc32 with zlib's result for the same bytes, over fixed values, short runs at
 * many offsets and a run of about 3 MiB. A running value can be passed in, so the tests also check
 * that a checksum can be continued.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>

#include "codec/Crc32.h"

namespace {

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

uint32_t zlibCrc(uint32_t crc, const std::string& bytes, size_t from, size_t size) {
    return static_cast<uint32_t>(::crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data() + from), size));
}

TEST(Crc32Test, KnownValues) {
    EXPECT_EQ(codec::crc32(0, "", 0), 0u);
    // The usual check value of CRC-32 for these nine digits, independent of zlib.
    EXPECT_EQ(codec::crc32(0, "123456789", 9), 0xCBF43926u);
    const std::string zeros(4096, '\0');
    EXPECT_EQ(codec::crc32(0, zeros.data(), zeros.size()), zlibCrc(0, zeros, 0, zeros.size()));
}

// Every length around the folding steps (64 bytes, then 16), at every alignment, continued from a
// running value, gives zlib's value.
TEST(Crc32Test, MatchesZlibAtEveryLengthAndAlignment) {
    const std::string bytes = randomBytes(700, 1);
    for (size_t from = 0; from < 16; ++from) {
        // The end stays within 600 bytes, so offset 0 reaches size 600 and offset 15 reaches 585.
        for (size_t size = 0; from + size <= 600; ++size) {
            for (uint32_t start : {0u, 0x12345678u}) {
                ASSERT_EQ(codec::crc32(start, bytes.data() + from, size), zlibCrc(start, bytes, from, size))
                    << "from " << from << " size " << size << " start " << start;
            }
        }
    }
}

TEST(Crc32Test, LongRunsAndPiecesAgree) {
    const std::string bytes = randomBytes((size_t{3} << 20) + 13, 2);
    const uint32_t whole = codec::crc32(0, bytes.data(), bytes.size());
    EXPECT_EQ(whole, zlibCrc(0, bytes, 0, bytes.size()));
    // Continued over uneven pieces, as an entry inflated in pieces is checked.
    uint32_t pieces = 0;
    // The steps grow as 1, 10, 37, 118. The position moves by the old step before the next is
    // computed, and min cuts the last piece to what is left.
    for (size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 + 7) {
        const size_t n = std::min(step, bytes.size() - at);
        pieces = codec::crc32(pieces, bytes.data() + at, n);
    }
    EXPECT_EQ(pieces, whole);
}

}  // namespace
