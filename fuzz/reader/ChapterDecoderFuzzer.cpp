// Decodes arbitrary text as an online chapter's content and checks that the result is UTF-8 and no
// longer than three bytes for every four characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "codec/Utf8.h"
#include "reader/ReadOnLineService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string rotated = ReadOnLineService::ROT13(text);
    if (rotated.size() != size || ReadOnLineService::ROT13(rotated) != text) std::abort();
    const std::string decoded = ReadOnLineService::decodeChapterContent(text);
    if (decoded.size() > size / 4 * 3 + 2) std::abort();
    if (decoded.find('\0') != std::string::npos) std::abort();
    if (codec::cleanUTF8(decoded).droppedBytes != 0) std::abort();
    return 0;
}
