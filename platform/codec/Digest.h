#pragma once
// Message digests as lower-case hexadecimal text: request signatures, cache keys, device identifier.
#include <string>
#include <string_view>

namespace codec {

std::string md5Hex(std::string_view bytes);
std::string sha1Hex(std::string_view bytes);

}  // namespace codec
