#include <gtest/gtest.h>

#include <string>

#include "foundation/Md5.h"

namespace {

// The test suite of RFC 1321, and lengths on each side of the block and padding boundaries (a tail of
// 55 bytes takes the length in its own block, one of 56 needs a second), where a mistake in the padding
// shows.
TEST(Md5Test, DigestsMatchTheReferenceValues) {
    struct Case {
        std::string input;
        const char* md5;
    };
    const auto pattern = [](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7) % 256));
        return s;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {pattern(55), "8d24280288a696559fd8d5aa1b6d8c6e"},
        {pattern(56), "ef2c72b7254c92459e498eddd4ace573"},
        {pattern(63), "c4c8c6d513f4e1604eb18508a1769364"},
        {pattern(64), "a2fcb39a253b9b785b1f97518fa37683"},
        {pattern(65), "e49fe82d0bb12967a196c85de313e446"},
        {pattern(119), "1640deea49ebb258ec6ede18d4b2d2d7"},
        {pattern(120), "05f879f7b542a7ebf0605adff67d4423"},
    };
    for (const Case& c : cases) EXPECT_EQ(fnd::md5Hex(c.input), c.md5) << c.input.size() << " bytes";
}

}  // namespace
