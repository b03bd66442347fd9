// Cleans arbitrary bytes and checks what the cleaner promises: nothing is lost but what it reports,
// what it keeps is clean, and clean text survives the trip through UTF-16.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/Utf8.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const codec::CleanResult cleaned = codec::cleanUTF8(bytes);
    require(cleaned.text.size() + cleaned.droppedBytes == size);
    require(cleaned.droppedBytes != 0 || (!cleaned.incompleteAtEnd && cleaned.text == bytes));

    const codec::CleanResult again = codec::cleanUTF8(cleaned.text);
    require(again.text == cleaned.text && again.droppedBytes == 0 && !again.incompleteAtEnd);
    require(codec::utf8(codec::utf16(cleaned.text)) == cleaned.text);

    const std::u16string replaced = codec::utf16(bytes);
    require(codec::cleanUTF8(codec::utf8(replaced)).droppedBytes == 0);

    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    require(codec::cleanUTF8(codec::utf8(units)).droppedBytes == 0);
    return 0;
}
