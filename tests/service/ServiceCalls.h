#pragma once
// Every call the app makes of its servers, once: how to make the service and send its request with a
// given value, and the path the request goes to. The tests that read requests back or answer them with
// spoilt replies take their calls from here by name and add what they expect of each.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "service/ServiceBase.h"
#include "service/ServiceDelegate.h"

namespace folia::test {

struct ServiceCall {
    const char* name;
    // Makes the service, hands it the delegate and sends the request, with the value in every field the
    // caller fills. The caller keeps the service for as long as the call runs.
    std::function<std::shared_ptr<ServiceBase>(const std::string& value, std::weak_ptr<ServiceDelegate>)>
        send;
    std::string path;
};

// The call of that name; throws std::out_of_range for a name the catalogue does not hold, so a table
// that names a call wrongly fails instead of leaving its row out.
const ServiceCall& serviceCall(std::string_view name);

}  // namespace folia::test
