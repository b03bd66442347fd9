#pragma once
// Remote notifications stand-in. Registering gives a device token: 32 random bytes as 64 hex digits,
// made once and kept in the home ("push-token"). Payloads arrive from the driver, the script runner or
// `folia-reader --push JSON`, which hands the JSON to the running instance over a local socket in the
// home ("push.sock"); each reaches the delivery handler on the main run loop.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/PlistValue.h"

namespace dev {

class Push {
public:
    using Handler = std::function<void(const fnd::PlistValue& payload)>;

    static Push& shared();

    // The token of this install (made on first use).
    std::string deviceToken();
    void setDeliveryHandler(Handler handler) { handler_ = std::move(handler); }
    // Hands a JSON payload to the delivery handler; false when it is not a JSON object.
    bool deliverJSON(const std::string& json);
    void deliver(const fnd::PlistValue& payload);

    // Listens on the home's socket for payloads from `folia-reader --push`; false when it cannot.
    bool startListening();
    void stopListening();
    // Sends one payload to the running instance of the same home; false when none listens.
    static bool sendToRunningInstance(const std::string& json);
    static std::filesystem::path socketPath();
    // Where the device token is kept, in the home.
    static std::filesystem::path tokenPath();

private:
    Handler handler_;
    std::shared_ptr<class PushSocketSource> source_;
};

}  // namespace dev
