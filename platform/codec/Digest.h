#pragma once
// Message digests as lower-case hexadecimal text: request signatures, cache keys, device identifier, and
// keys derived from passwords for storing them.
#include <string>
#include <string_view>

namespace codec {

std::string md5Hex(std::string_view bytes);
std::string sha1Hex(std::string_view bytes);
// PBKDF2 with HMAC-SHA256 (RFC 8018): `length` bytes of key from a password and a salt.
std::string pbkdf2Sha256Hex(std::string_view password, std::string_view salt, unsigned iterations,
                            size_t length);

}  // namespace codec
