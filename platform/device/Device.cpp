#include "device/Device.h"

#include <sys/utsname.h>

namespace dev {

Device& Device::current() {
    static auto* device = new Device();
    return *device;
}

Device::Device() {
    utsname info{};
    if (uname(&info) == 0) {
        unameSysname_ = info.sysname;
        unameRelease_ = info.release;
        unameMachine_ = info.machine;
    }
}

void Device::configure(std::map<std::string, std::string> values) {
    std::lock_guard lock(mutex_);
    config_ = std::move(values);
}

std::string Device::value(const char* key, const std::string& fallback) const {
    std::lock_guard lock(mutex_);
    auto it = config_.find(key);
    return it == config_.end() ? fallback : it->second;
}

std::string Device::systemName() const {
    return value("systemName", unameSysname_);
}
std::string Device::systemVersion() const {
    return value("systemVersion", unameRelease_);
}
std::string Device::machine() const {
    return value("machine", unameMachine_);
}
std::string Device::wifiAddress() const {
    return value("wifiAddress", kDefaultWifiAddress);
}

}  // namespace dev
