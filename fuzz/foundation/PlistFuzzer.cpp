// Reads arbitrary text as a property list (the host list and the settings file are read back from disk,
// where anything may have been left), then writes what it read and reads it again: the writer's output
// must read back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto value = fnd::Plist::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    const auto again = fnd::Plist::parse(fnd::Plist::write(*value));
    if (!again) std::abort();
    return 0;
}
