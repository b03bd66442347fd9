#pragma once
// What every area of the sample server shares: the operator's values and the address it serves on.
#include <atomic>
#include <string>

#include "SampleOperator.h"

namespace sample {

struct SampleContext {
    SampleOperator op;
    std::atomic<int> port{0};

    // "127.0.0.1:PORT", the host every role points at.
    std::string host() const { return "127.0.0.1:" + std::to_string(port.load()); }
};

}  // namespace sample
