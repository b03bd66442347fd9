#pragma once
// What the reply fuzzers share: a service made once that reads every input as a reply that arrived is
// read (checked against the service's form, then handed over parsed), as a screen's service reads each
// later reply.
#include <memory>
#include <string>

namespace folia::fuzz {

// A service of the kind, for the fuzzer alone.
template <class Service>
class Feeder : public Service {};

template <class Service>
Feeder<Service>& feed(const std::string& text) {
    static const auto service = std::make_shared<Feeder<Service>>();
    service->readReply(text);
    return *service;
}

}  // namespace folia::fuzz
