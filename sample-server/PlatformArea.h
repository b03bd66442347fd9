#pragma once
// The fixed platform host's endpoints: the host-list refresh, which points every role at this server.
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class PlatformArea {
public:
    static void install(Router& router, SampleContext& context);
};

}  // namespace sample
