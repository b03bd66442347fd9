// Reads arbitrary text as a catalogue reply, the way the server-call layer hands it over.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "reader/TurnDirectoryService.h"

namespace {

class Reader : public TurnDirectoryService {
public:
    using TurnDirectoryService::parseXML;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto service = std::make_shared<Reader>();
    service->parseXML(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& row : service->directoryList()) {
        if (!row) std::abort();
    }
    return 0;
}
