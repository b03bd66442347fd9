#pragma once
// What every service test stands on: a fresh home and settings, the manual clock, the sample
// operator's configuration, fixed device facts, and a host list pointing every role at a loopback port.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "device/Device.h"
#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "service/HostList.h"
#include "service/OperatorConfig.h"
#include "tests/support/TempHome.h"

namespace folia::test {

inline OperatorConfig sampleOperatorConfig(const std::string& platformHost = "127.0.0.1:9") {
    OperatorConfig config;
    config.hostGroups = {
        "a.example.com_b.example.com_c.example.com_d.example.com!1.2.3.4_1.2.3.5_1.2.3.6_1.2.3.7"};
    config.platformHost = platformHost;
    config.signingSecret = "5f0c2a9b7d4e8163a2b9c0d1e7f64a38";
    config.enc.positions = {11, 8, 12, 9, 10};
    config.enc.multiplier = 47353;
    config.enc.substitute = 918273645;
    config.partnerHost = "127.0.0.1";
    return config;
}

inline std::map<std::string, std::string> sampleDeviceFacts() {
    return {{"systemName", "iPhone OS"},
            {"systemVersion", "6.1"},
            {"machine", "iPhone5,2"},
            {"wifiAddress", "0a:1b:2c:3d:4e:5f"}};
}

// Takes the operator configuration a server writes (a plist's text) as the app's own, and saves the
// host list it names as the default one, as a launch does with the configuration file it is given.
inline void useOperatorPlist(const std::string& plistText) {
    std::string error;
    auto config = OperatorConfig::fromPlistText(plistText, &error);
    EXPECT_TRUE(config) << error;
    if (config) OperatorConfig::use(*config);
    HostList::saveDefault();
}

class ServiceTestEnv {
public:
    // 2025-12-18 08:00:12.5 in Shanghai: an exact number of milliseconds.
    static constexpr double kWallStart = 1766016012.5;

    ServiceTestEnv() : clock_(kWallStart) {
        fnd::Defaults::resetStandard();
        OperatorConfig::use(sampleOperatorConfig());
        dev::Device::current().configure(sampleDeviceFacts());
    }
    ~ServiceTestEnv() {
        fnd::Defaults::resetStandard();
        OperatorConfig::reset();
        dev::Device::current().configure({});
    }

    // Every role at 127.0.0.1:port, the platform host as well.
    void pointAt(int port) {
        const std::string host = "127.0.0.1:" + std::to_string(port);
        HostList::writeGroups({host + "_" + host + "_" + host + "_" + host});
        OperatorConfig::use(sampleOperatorConfig(host));
    }

    fnd::ManualClockScope& clock() { return clock_; }

private:
    TempHome home_;
    fnd::ManualClockScope clock_;
};

}  // namespace folia::test
