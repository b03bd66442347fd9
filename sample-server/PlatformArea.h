#pragma once
// The fixed platform host's endpoints: the host-list refresh, which points every role at this server,
// and the version check, which answers the version code the server was started with.
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class PlatformArea {
public:
    static void install(Router& router, SampleContext& context);
};

}  // namespace sample
