#pragma once
// The account host's endpoints: the guest join, which hands out a new account per device.
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class AccountArea {
public:
    static void install(Router& router, SampleContext& context);
};

}  // namespace sample
