/*
 * Checks where dev::Device takes its facts from: the host, built-in defaults, a map of values
 * given to configure, or the device dictionary of a configuration file. The tests work on the one
 * shared object that current() returns, so what one of them configures would be seen by the next
 * if it were not cleared in between.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <fstream>

#include "device/Device.h"
#include "tests/support/TempHome.h"

namespace {

class DeviceTest : public ::testing::Test {
protected:
    // An empty map drops the configured values and brings the defaults back.
    void TearDown() override { dev::Device::current().configure({}); }
    dev::Device& device_ = dev::Device::current();
};

TEST_F(DeviceTest, UnconfiguredFactsComeFromTheHostExceptTheMachineAndTheHardwareAddress) {
    device_.configure({});
    utsname host{};
    ASSERT_EQ(uname(&host), 0);
    EXPECT_EQ(device_.systemName(), host.sysname);
    EXPECT_EQ(device_.systemVersion(), host.release);
    EXPECT_EQ(device_.machine(), "iPhone4,1") << "a phone, whose text-message composer works";
    EXPECT_EQ(device_.wifiAddress(), "02:00:00:00:00:00");
    EXPECT_TRUE(device_.opensURLs());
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

    // The new map replaces the old one whole and is not merged into it: the hardware address and
    // system name set above are gone, and their defaults answer again.
    device_.configure({{"machine", "iPod4,1"}});
    EXPECT_EQ(device_.machine(), "iPod4,1");
    EXPECT_EQ(device_.wifiAddress(), "02:00:00:00:00:00");
    utsname host{};
    ASSERT_EQ(uname(&host), 0);
    EXPECT_EQ(device_.systemName(), host.sysname);
}

TEST_F(DeviceTest, TheConfigurationFilesDeviceDictionaryConfiguresTheFacts) {
    folia::test::TempHome home;
    auto file = home.path() / "config.plist";
    // Writes a property list that holds platformHost in each case, followed by the part under
    // test.
    auto write = [&](const std::string& dict) {
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>platformHost</key><string>h</string>"
                            << dict << "</dict></plist>\n";
    };
    struct Case {
        std::string dict;
        // Three refusals follow from a wrong type: an integer as machine, a string as opensURLs,
        // and a string in place of the device dictionary.
        bool ok;
        std::string machine;
        bool opens;
    } cases[] = {
        {"", true, "iPhone4,1", true},
        {"<key>device</key><dict><key>machine</key><string>iPod4,1</string>"
         "<key>opensURLs</key><false/></dict>",
         true, "iPod4,1", false},
        {"<key>device</key><dict><key>machine</key><integer>4</integer></dict>", false, "x", true},
        {"<key>device</key><dict><key>opensURLs</key><string>NO</string></dict>", false, "x", true},
        {"<key>device</key><string>iPhone</string>", false, "x", true},
    };
    for (const auto& c : cases) {
        // Sets a machine that no file names, so the outcome can be told apart: "x" remains after a
        // refused file, while a file without a device dictionary is accepted and brings back
        // "iPhone4,1".
        device_.configure({{"machine", "x"}});
        write(c.dict);
        std::string error;
        EXPECT_EQ(device_.configureFromFile(file, &error), c.ok) << c.dict;
        // The error text is filled exactly when the file is refused.
        EXPECT_EQ(error.empty(), c.ok) << error;
        EXPECT_EQ(device_.machine(), c.machine) << c.dict << ": a refused file leaves the configuration";
        // A refused file shows true here because the map set above has no opensURLs, which then
        // takes its default, even after the case that turned it off.
        EXPECT_EQ(device_.opensURLs(), c.opens) << c.dict;
    }
    std::string error;
    EXPECT_FALSE(device_.configureFromFile(home.path() / "missing.plist", &error));
    // The message for a file that cannot be read has to name it.
    EXPECT_NE(error.find("missing.plist"), std::string::npos);
}

}  // namespace
