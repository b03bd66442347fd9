#include "codec/Digest.h"

// The digests come from the small hash library, not from the TLS library: the process never maps the
// TLS library unless it meets an https URL.
#include <nettle/md5.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha1.h>

#include <vector>

namespace codec {
namespace {

std::string hex(const unsigned char* digest, size_t length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    unsigned char digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    return hex(digest, sizeof digest);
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
    std::vector<unsigned char> key(length);
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), iterations,
                       salt.size(), reinterpret_cast<const uint8_t*>(salt.data()), length, key.data());
    return hex(key.data(), key.size());
}

}  // namespace codec
