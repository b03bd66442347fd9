#pragma once
// What the reply fuzzers share: a service made once that reads every input through its own reply
// reader, as a screen's service reads each later reply.
#include <memory>
#include <string>

namespace folia::fuzz {

// Opens a service's reply reader to the fuzzer.
template <class Service>
class Feeder : public Service {
public:
    using Service::parseXML;
};

template <class Service>
Feeder<Service>& feed(const std::string& text) {
    static const auto service = std::make_shared<Feeder<Service>>();
    service->parseXML(text);
    return *service;
}

}  // namespace folia::fuzz
