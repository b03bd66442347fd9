#pragma once
// The usage counters: screens count an action with sharedPVService()->setPV("param_tch_ios1_06").
// Counts live in the settings store; once 30 actions have gathered, the counters are reported to the
// usage endpoint from a background thread. An answered report takes away the counts it carried, so
// actions counted while it was in flight stay; at most one report is in flight. Destroying the service
// (the app quitting) ends a report in flight at once; its counts stay stored for the next report.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/BlockingGet.h"
#include "service/ServiceBase.h"

class PVService : public ServiceBase {
public:
    // The one shared counter (main thread only).
    static std::shared_ptr<PVService> sharedPVService();

    PVService() = default;
    ~PVService() override;

    void setPV(const std::string& key);
    bool reportInFlight() const { return inFlight_; }

    // The keys reported, in report order: "param_tch1", "param_tch2", then the two series.
    static const std::vector<std::string>& reportedKeys();

    std::string className() const override { return "PVService"; }

private:
    using Counts = std::map<std::string, long long>;
    void pvStart(const std::string& url, Counts carried);
    // `carried` is empty when the report got no answer.
    void pvFinish(const Counts* carried);

    bool inFlight_ = false;
    std::thread worker_;
    std::shared_ptr<net::BlockingCancel> cancel_ = std::make_shared<net::BlockingCancel>();
};
