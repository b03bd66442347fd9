#pragma once
// The usage report and the crash log.
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class UsageArea {
public:
    static void install(Router& router, SampleContext& context);
};

}  // namespace sample
