// Decodes arbitrary bytes as a package file and checks the payload against the file's length: the
// signature and one filler byte per full block are all that is dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "reader/ReadLocalService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const auto payload = ReadLocalService::decodePackage(in);
    const bool signed_ = size >= ReadLocalService::kSignatureLength &&
                         std::string_view(reinterpret_cast<const char*>(data),
                                          ReadLocalService::kSignatureLength) == ReadLocalService::kSignature;
    if (payload.has_value() != signed_) std::abort();
    if (!payload) return 0;
    const size_t body = size - ReadLocalService::kSignatureLength;
    const size_t step = ReadLocalService::kBlockLength + 1;
    const size_t expected =
        body / step * ReadLocalService::kBlockLength + std::min(body % step, ReadLocalService::kBlockLength);
    if (payload->size() != expected) std::abort();
    return 0;
}
