/*
 * Checks the codec's hex digests and password-derived keys against fixed expected strings, one
 * table row per input.
 */
#include <gtest/gtest.h>

#include <string>

#include "codec/Digest.h"

namespace {

TEST(DigestTest, GivesLowerCaseHexOfTheBytes) {
    const struct {
        // Held as std::string so the row built with an explicit length of 3 keeps its zero byte; a
        // char pointer would end that input after the a.
        std::string in;
        const char* md5;
        const char* sha1;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"书架", "0b6c0832f2a6919bc04d646ef80915c8", "f7d77d7da36326d6f2a4f55f120e2735d04a8798"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b",
         "4a3dec2d1f8245280855c42db0ee4239f917fdb8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codec::md5Hex(c.in), c.md5);
        EXPECT_EQ(codec::sha1Hex(c.in), c.sha1);
    }
}

TEST(DigestTest, DerivesPasswordKeysAsPbkdf2WithHmacSha256) {
    const struct {
        std::string password, salt;
        unsigned iterations;
        // Counted in bytes of key, so the hex string is twice as long: 32 gives 64 digits, 20
        // gives 40.
        size_t length;
        const char* key;
    } cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"密码", std::string(16, '\0'), 3, 20, "a34e63925a038a2b8ac41dc0c67830d7b3c6640c"},
    };
    // The iteration count differs in each row, so printing it tells which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(codec::pbkdf2Sha256Hex(c.password, c.salt, c.iterations, c.length), c.key) << c.iterations;
}

}  // namespace
