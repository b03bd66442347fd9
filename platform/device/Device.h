#pragma once
// Facts about the device the app reports to its servers. They come from the app's configuration; what
// it leaves out is answered honestly from the host (uname), except the Wi-Fi hardware address, which is
// a fixed placeholder rather than any real card's address.
#include <map>
#include <mutex>
#include <string>

namespace dev {

class Device {
public:
    static Device& current();

    // Keys "systemName", "systemVersion", "machine", "wifiAddress"; replaces any earlier configuration.
    void configure(std::map<std::string, std::string> values);

    std::string systemName() const;     // default: uname sysname, e.g. "Linux"
    std::string systemVersion() const;  // default: uname release
    std::string machine() const;        // default: uname machine, e.g. "x86_64"
    std::string wifiAddress() const;    // default: "02:00:00:00:00:00"
    bool isPad() const { return false; }

    static constexpr const char* kDefaultWifiAddress = "02:00:00:00:00:00";

private:
    Device();
    std::string value(const char* key, const std::string& fallback) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::string> config_;
    std::string unameSysname_, unameRelease_, unameMachine_;
};

}  // namespace dev
