#pragma once
// MD5 (RFC 1321) as lower-case hexadecimal text, for names and keys that other systems compute the same
// way (cache file names, request signatures); never for anything that has to resist an attacker.
#include <string>
#include <string_view>

namespace fnd {

std::string md5Hex(std::string_view bytes);

}  // namespace fnd
