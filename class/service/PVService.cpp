/*
 * Counts actions in the settings store and, once enough have gathered, reports them from a worker
 * thread. A count and the running sum rise together; at the threshold a snapshot of them goes into
 * the report's URL and travels with the worker. The worker only fetches and then posts to the main
 * run loop, where the snapshot is subtracted if an answer came. Counters and the in-flight flag
 * are therefore touched on the main thread alone.
 */
#include "service/PVService.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Defaults.h"
#include "foundation/RunLoop.h"
#include "net/BlockingGet.h"
#include "service/HostList.h"

namespace {

// Raised by every action beside its own key, and carried in the snapshot so that an answered
// report lowers it too.
const char* const kSum = "param_sum";

// Numbers from 1 with at least two digits: "param_tch_ios1_" and 2 give "param_tch_ios1_01" and
// "param_tch_ios1_02".
std::vector<std::string> series(const char* prefix, int count) {
    std::vector<std::string> keys;
    for (int i = 1; i <= count; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "%s%02d", prefix, i);
        keys.emplace_back(key);
    }
    return keys;
}

// A zero count is still written, so each number keeps its place: counts 3, 0, 5 give "3_0_5".
// Every key must be in the map, as at() throws otherwise.
std::string joined(const std::vector<std::string>& keys, const std::map<std::string, long long>& counts) {
    std::string out;
    for (const auto& key : keys) {
        if (!out.empty()) out += "_";
        out += std::to_string(counts.at(key));
    }
    return out;
}

}  // namespace

std::shared_ptr<PVService> PVService::sharedPVService() {
    static std::shared_ptr<PVService> shared = std::make_shared<PVService>();
    return shared;
}

PVService::~PVService() {
    // Cancelling first keeps the join from waiting out the request; a thread still joinable when
    // destroyed would end the program.
    cancel_->cancel();
    if (worker_.joinable()) worker_.join();
}

const std::vector<std::string>& PVService::reportedKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all{"param_tch1", "param_tch2"};
        for (auto& key : series("param_tch_ios1_", 30)) all.push_back(std::move(key));
        for (auto& key : series("param_tch_ios2_", 26)) all.push_back(std::move(key));
        return all;
    }();
    return keys;
}

void PVService::setPV(const std::string& key) {
    fnd::Defaults& defaults = fnd::Defaults::standard();
    const long long sum = defaults.integerForKey(kSum) + 1;
    defaults.setInteger(kSum, sum);
    defaults.setInteger(key, defaults.integerForKey(key) + 1);
    // After a report without an answer the sum stays at 30 or more, so the next action tries
    // again.
    if (sum < 30 || inFlight_) return;

    Counts carried;
    carried[kSum] = sum;
    for (const auto& reported : reportedKeys()) carried[reported] = defaults.integerForKey(reported);
    static const std::vector<std::string> ios1 = series("param_tch_ios1_", 30);
    static const std::vector<std::string> ios2 = series("param_tch_ios2_", 26);
    const std::string url = returnPVUrl("http://" + HostList::hostOfRole(1) + "/reader/reader_log.php",
                                        QueryParams()
                                            .add("param_tch1", std::to_string(carried["param_tch1"]))
                                            .add("param_tch2", std::to_string(carried["param_tch2"]))
                                            .add("Param_tch_ios1", joined(ios1, carried))
                                            .add("Param_tch_ios2", joined(ios2, carried)));
    pvStart(url, std::move(carried));
}

void PVService::pvStart(const std::string& url, Counts carried) {
    // The previous worker has already posted its result by now, but its thread must be joined
    // before worker_ can be assigned.
    if (worker_.joinable()) worker_.join();
    inFlight_ = true;
    // A strong reference could leave the worker as last owner, and the destructor would then join
    // its own thread.
    std::weak_ptr<PVService> weakSelf = sharedAs<PVService>();
    worker_ = std::thread([url, weakSelf, cancel = cancel_, carried = std::move(carried)]() mutable {
        const net::BlockingResponse response = net::blockingGet(url, 15, cancel.get());
        const bool answered = response.ok && response.status < 400 && !response.body.empty();
        fnd::RunLoop::main().post([weakSelf, answered, carried = std::move(carried)] {
            if (auto self = weakSelf.lock()) self->pvFinish(answered ? &carried : nullptr);
        });
    });
}

void PVService::pvFinish(const Counts* carried) {
    inFlight_ = false;
    if (!carried) return;
    fnd::Defaults& defaults = fnd::Defaults::standard();
    for (const auto& [key, count] : *carried) {
        // With 30 carried and 33 stored by now, 3 remain; a stored count that has become smaller
        // than the carried one stops at 0.
        defaults.setInteger(key, std::max(0LL, defaults.integerForKey(key) - count));
    }
}
