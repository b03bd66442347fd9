/*
 * Answers questions about the device from a map of configured strings, falling back to uname
 * results or fixed defaults for absent keys. The uname values are taken once in the constructor,
 * while the map can be replaced at any time; a mutex guards it, and the getters go through value()
 * to read it.
 */
#include "device/Device.h"

#include <sys/utsname.h>

#include "foundation/Plist.h"

namespace dev {

Device& Device::current() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static auto* device = new Device();
    return *device;
}

Device::Device() {
    utsname info{};
    if (uname(&info) == 0) {
        unameSysname_ = info.sysname;
        unameRelease_ = info.release;
    }
}

void Device::configure(std::map<std::string, std::string> values) {
    std::lock_guard lock(mutex_);
    config_ = std::move(values);
}

std::string Device::value(const char* key, const std::string& fallback) const {
    std::lock_guard lock(mutex_);
    auto it = config_.find(key);
    // Returns a copy made under the lock, so a later configure cannot invalidate it. A key
    // configured as an empty string counts as present and hides the fallback.
    return it == config_.end() ? fallback : it->second;
}

std::string Device::systemName() const {
    return value("systemName", unameSysname_);
}
std::string Device::systemVersion() const {
    return value("systemVersion", unameRelease_);
}
std::string Device::machine() const {
    return value("machine", kDefaultMachine);
}
std::string Device::wifiAddress() const {
    return value("wifiAddress", kDefaultWifiAddress);
}
bool Device::opensURLs() const {
    return value("opensURLs", "YES") != "NO";
}

bool Device::configureFromFile(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        return false;
    };
    auto root = fnd::Plist::readFile(file);
    if (!root || !root->isDict()) return fail("not a property-list dictionary");
    // Values gather here and are applied in one step at the end, so a failure halfway changes
    // nothing.
    std::map<std::string, std::string> values;
    if (const fnd::PlistValue* device = root->find("device")) {
        if (!device->isDict()) return fail("\"device\" is not a dictionary");
        for (const char* key : {"systemName", "systemVersion", "machine", "wifiAddress"}) {
            const fnd::PlistValue* v = device->find(key);
            if (!v) continue;
            if (!v->string()) return fail(std::string("device ") + key + " is not a string");
            values[key] = *v->string();
        }
        if (const fnd::PlistValue* opens = device->find("opensURLs")) {
            // Tests that the value is a boolean, not that it is true: false passes and is stored
            // as "NO".
            if (!opens->boolean()) return fail("device opensURLs is not a boolean");
            values["opensURLs"] = *opens->boolean() ? "YES" : "NO";
        }
    }
    configure(std::move(values));
    return true;
}

}  // namespace dev
