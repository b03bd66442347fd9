/*
 * Turns bytes into digests and password-derived keys, written as hexadecimal text. SHA-1 and
 * PBKDF2 fill a raw byte buffer that one shared helper spells out, while the MD5 text comes
 * ready-made from the foundation.
 */
#include "codec/Digest.h"

// SHA-1 and PBKDF2 come from the small hash library; MD5 is the foundation's, which the network layer
// names its image cache files with.
#include <nettle/pbkdf2.h>
#include <nettle/sha1.h>

#include <vector>

#include "foundation/Md5.h"

namespace codec {
namespace {

std::string hex(const unsigned char* digest, size_t length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // High half first, so the byte 0xA7 gives a7; unsigned bytes keep both indexes within 0 to
        // 15.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
    return fnd::md5Hex(bytes);
}

std::string sha1Hex(std::string_view bytes) {
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    unsigned char digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    return hex(digest, sizeof digest);
}

std::string pbkdf2Sha256Hex(std::string_view password, std::string_view salt, unsigned iterations,
                            size_t length) {
    // The length counts raw bytes, so 32 gives 64 characters of text; PBKDF2 needs at least one
    // iteration.
    std::vector<unsigned char> key(length);
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), iterations,
                       salt.size(), reinterpret_cast<const uint8_t*>(salt.data()), length, key.data());
    return hex(key.data(), key.size());
}

}  // namespace codec
