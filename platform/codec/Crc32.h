#pragma once
// CRC-32 of zip archives and gzip streams (the reflected polynomial 0xEDB88320), the same value zlib's
// crc32() gives, continued from `crc` (0 to start). Long runs are folded sixteen bytes at a time with
// the processor's carry-less multiply where it has one: checking each unpacked chapter costs a small
// part of inflating it.
#include <cstddef>
#include <cstdint>

namespace codec {

uint32_t crc32(uint32_t crc, const void* data, size_t size);

}  // namespace codec
