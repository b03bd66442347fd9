#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "device/Device.h"

namespace {

class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override { dev::Device::current().configure({}); }
    dev::Device& device_ = dev::Device::current();
};

TEST_F(DeviceTest, UnconfiguredFactsComeFromTheHostExceptTheHardwareAddress) {
    device_.configure({});
    utsname host{};
    ASSERT_EQ(uname(&host), 0);
    EXPECT_EQ(device_.systemName(), host.sysname);
    EXPECT_EQ(device_.systemVersion(), host.release);
    EXPECT_EQ(device_.machine(), host.machine);
    EXPECT_EQ(device_.wifiAddress(), "02:00:00:00:00:00");
    EXPECT_FALSE(device_.isPad());
}

TEST_F(DeviceTest, ConfiguredValuesWinAndAReconfigurationReplacesThem) {
    device_.configure({{"systemName", "iPhone OS"},
                       {"systemVersion", "6.1.2"},
                       {"machine", "iPhone3,1"},
                       {"wifiAddress", "A4:B1:97:0C:12:3F"}});
    EXPECT_EQ(device_.systemName(), "iPhone OS");
    EXPECT_EQ(device_.systemVersion(), "6.1.2");
    EXPECT_EQ(device_.machine(), "iPhone3,1");
    EXPECT_EQ(device_.wifiAddress(), "A4:B1:97:0C:12:3F");

    device_.configure({{"machine", "iPod4,1"}});
    EXPECT_EQ(device_.machine(), "iPod4,1");
    EXPECT_EQ(device_.wifiAddress(), "02:00:00:00:00:00");
    utsname host{};
    ASSERT_EQ(uname(&host), 0);
    EXPECT_EQ(device_.systemName(), host.sysname);
}

}  // namespace
