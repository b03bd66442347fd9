#pragma once
// Facts about the device the app reports to its servers and its screens test. They come from the app's
// configuration file (its "device" dictionary); what it leaves out is answered honestly from the host
// (uname), except the machine identifier, which defaults to a phone's ("iPhone4,1", so that the screens
// that send text messages find a phone, and this platform's composer can send: it writes the home's
// outbox), and the Wi-Fi hardware address, which is a fixed placeholder rather than any real card's.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace dev {

class Device {
public:
    static Device& current();

    // Keys "systemName", "systemVersion", "machine", "wifiAddress", "opensURLs" ("YES" or "NO");
    // replaces any earlier configuration.
    void configure(std::map<std::string, std::string> values);
    // Configures from the "device" dictionary of a property-list file (the operator configuration):
    // its string values, and "opensURLs" as a boolean. A file without the dictionary configures nothing
    // but the defaults. False, with the reason in `error` and the configuration left as it was, when the
    // file cannot be read or the dictionary holds a value of another kind.
    bool configureFromFile(const std::filesystem::path& file, std::string* error = nullptr);

    std::string systemName() const;     // default: uname sysname, e.g. "Linux"
    std::string systemVersion() const;  // default: uname release
    std::string machine() const;        // default: "iPhone4,1"
    std::string wifiAddress() const;    // default: "02:00:00:00:00:00"
    // Whether a URL the app asks the system to open is answered as opened; default YES.
    bool opensURLs() const;
    bool isPad() const { return false; }

    static constexpr const char* kDefaultWifiAddress = "02:00:00:00:00:00";
    static constexpr const char* kDefaultMachine = "iPhone4,1";

private:
    Device();
    std::string value(const char* key, const std::string& fallback) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::string> config_;
    std::string unameSysname_, unameRelease_;
};

}  // namespace dev
