// Reads arbitrary text as a catalogue reply, the way the server-call layer reads one that arrived: checked
// against the catalogue's form, then handed over parsed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "reader/TurnDirectoryService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto service = std::make_shared<TurnDirectoryService>();
    service->readReply(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& row : service->directoryList()) {
        if (!row) std::abort();
    }
    return 0;
}
