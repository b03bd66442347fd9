// Reads arbitrary text as a push payload, the way a payload from the driver, a script or the local
// push socket reaches the application.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto value = fnd::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (value) {
        if (const auto* aps = value->find("aps")) (void)aps->find("badge");
    }
    return 0;
}
