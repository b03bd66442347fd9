#pragma once
// A service that sends what a test tells it and keeps every text it was given to parse, and a
// delegate that records its callbacks in order.
#include <string>
#include <utility>
#include <vector>

#include "foundation/Object.h"
#include "net/HttpRequest.h"
#include "service/ServiceBase.h"
#include "service/ServiceDelegate.h"

namespace folia::test {

class ServiceProbe : public ServiceBase {
public:
    explicit ServiceProbe(int handle = 0) { setHandle(handle); }

    void send(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields = {},
              double timeout = 0) {
        InitOptionURL(url);
        for (const auto& [key, value] : fields) addParamWithValue(key, value);
        if (timeout > 0) request()->setTimeOutSeconds(timeout);
        sendPost();
    }

    std::vector<std::string> parsed;

protected:
    void parseXML(const std::string& text) override { parsed.push_back(text); }
};

class RecordingDelegate : public fnd::Object, public ServiceDelegate {
public:
    void serviceStarted(int handle) override { events.push_back("started " + std::to_string(handle)); }
    void serviceFinished(int handle) override { events.push_back("finished " + std::to_string(handle)); }
    void serviceFailed(int handle) override { events.push_back("failed " + std::to_string(handle)); }

    bool ended() const {
        for (const auto& e : events) {
            if (e.rfind("finished", 0) == 0 || e.rfind("failed", 0) == 0) return true;
        }
        return false;
    }

    std::vector<std::string> events;
};

}  // namespace folia::test
