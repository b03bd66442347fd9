#include "codec/Digest.h"

// The one-shot digest functions, not the EVP interface: the first EVP digest of a process fetches the
// algorithm from the library's provider, over a millisecond at every launch (the device identifier is
// hashed before the first request), where these need no set-up at all.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#include <openssl/sha.h>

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
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5_CTX context;
    if (MD5_Init(&context) != 1 || MD5_Update(&context, bytes.data(), bytes.size()) != 1 ||
        MD5_Final(digest, &context) != 1) {
        return {};
    }
    return hex(digest, sizeof digest);
}

std::string sha1Hex(std::string_view bytes) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA_CTX context;
    if (SHA1_Init(&context) != 1 || SHA1_Update(&context, bytes.data(), bytes.size()) != 1 ||
        SHA1_Final(digest, &context) != 1) {
        return {};
    }
    return hex(digest, sizeof digest);
}

}  // namespace codec
