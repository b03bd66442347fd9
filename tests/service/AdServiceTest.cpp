/*
 * Drives the ad service against a local HTTP fixture and checks what it asks for, what it keeps
 * from the XML reply and what it writes to the defaults. The fixture class points the
 * configuration at the server, then its helper queues a reply, starts the request and spins until
 * the recording delegate reports an end, so the assertions that follow see a settled service. The
 * remaining tests need no server: they pin the integer comparison of texts and the hardware name
 * table through plain case lists.
 */
#include <gtest/gtest.h>

#include <memory>

#include "device/Device.h"
#include "foundation/Defaults.h"
#include "service/AdService.h"
#include "service/Hardware.h"
#include "service/NumericComparision.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

class AdServiceTest : public ::testing::Test {
protected:
    // Members are built in declaration order before this body runs, so the server already has its
    // port when the configuration is pointed at it.
    AdServiceTest() {
        env.pointAt(server.port());
        ad->setDelegate(delegate);
    }

    // May be called repeatedly in one test. The events are cleared before the start, because an
    // end recorded by the previous call would satisfy the wait at once and the assertions would
    // read the old state.
    void answer(const std::string& body) {
        server.setReply("/android/ad.php", FixtureReply{200, body});
        delegate->events.clear();
        ad->adStart();
        ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    }

    ServiceTestEnv env;
    FixtureServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<AdService> ad = std::make_shared<AdService>();
};

TEST_F(AdServiceTest, AsksThePlatformHostWithTheDeviceSuffixAndStoresTheDay) {
    EXPECT_EQ(ad->handle(), 0);
    answer("<root/>");
    const FixtureRequest request = server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/android/ad.php");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // soft_id appears twice: once among the request's own fields and once as the first field of
    // the device suffix.
    EXPECT_EQ(request.query.rfind("banner=1&soft_id=12&placeid=111111&soft_id=12&ver=130312&platform=ios", 0),
              0u)
        << request.query;
    EXPECT_EQ(request.query, "banner=1&soft_id=12&placeid=111111" + ad->ThePostFix());
    const auto day = fnd::Defaults::standard().dateForKey("daykey");
    ASSERT_TRUE(day);
    // The stored day is the test clock's wall time, compared with a tolerance of one second.
    EXPECT_NEAR(*day, ServiceTestEnv::kWallStart, 1.0);
    EXPECT_EQ(delegate->events.back(), "finished 0");
}

TEST_F(AdServiceTest, TheLastAdWinsAndAnAbsentAttributeClearsItsField) {
    answer(R"(<root><ad status="1" type="img" content="a.png" link="http://a/" list_type="2" ratio="0.5"/>)"
           R"(<ad status="0" content="b.png" link="http://b/" list_type="3"/></root>)");
    // The second ad has neither type nor ratio, so "img" and "0.5" from the first must not
    // survive. show_type is filled from the list_type attribute.
    EXPECT_EQ(ad->status(), "0");
    EXPECT_EQ(ad->type(), std::nullopt);
    EXPECT_EQ(ad->content(), "b.png");
    EXPECT_EQ(ad->link(), "http://b/");
    EXPECT_EQ(ad->ratio(), std::nullopt);
    EXPECT_EQ(ad->show_type(), "3");

    // A reply without an ad, or not XML at all, changes nothing.
    answer("<root><banner/></root>");
    answer("not xml");
    EXPECT_EQ(ad->status(), "0");
    EXPECT_EQ(ad->content(), "b.png");
    EXPECT_EQ(ad->show_type(), "3");
}

TEST(AdServiceNumericComparisionTest, ComparesTheIntegerValuesOfTexts) {
    struct Case {
        const char* receiver;
        const char* other;
        ComparisonResult expected;
    };
    // Leading blanks are skipped and reading stops at the first non-digit, so " 12abc" counts as
    // 12. A text without a leading number counts as 0, which puts "" above "-1". Values too large
    // for an int stop at its maximum, so 99999999999 equals 2147483647.
    const Case cases[] = {
        {"9", "10", ComparisonResult::OrderedAscending},
        {"10", "9", ComparisonResult::OrderedDescending},
        {"007", "7", ComparisonResult::OrderedSame},
        {"-3", "2", ComparisonResult::OrderedAscending},
        {" 12abc", "12", ComparisonResult::OrderedSame},
        {"abc", "0", ComparisonResult::OrderedSame},
        {"", "-1", ComparisonResult::OrderedDescending},
        {"abc", "1", ComparisonResult::OrderedAscending},
        {"99999999999", "2147483647", ComparisonResult::OrderedSame},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(intCompare(c.receiver, c.other), c.expected) << c.receiver << " vs " << c.other;
    }
}

TEST(AdServiceHardwareTest, NamesTheKnownIdentifiersOnly) {
    struct Case {
        const char* machine;
        bool tablet;
        const char* name;
        bool microphone;
    };
    // The tablet flag decides the name for i386. Identifiers outside the table, the empty one
    // included, give an empty name and no microphone.
    const Case cases[] = {
        {"iPhone1,1", false, "iPhone 1", true},
        {"iPhone1,2", false, "iPhone 3G", true},
        {"iPhone2,1", false, "iPhone 3GS", true},
        {"iPhone3,1", false, "iPhone 4", true},
        {"iPod1,1", false, "iPod Touch 1", false},
        {"iPod2,1", false, "iPod Touch 2", false},
        {"iPad1,1", true, "iPad 1", false},
        {"i386", false, "iPhone Simulator", false},
        {"i386", true, "iPad Simulator", false},
        {"iPhone5,2", false, "", false},
        {"x86_64", false, "", false},
        {"", false, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hardware::nameOfPlatform(c.machine, c.tablet), c.name) << c.machine;
        EXPECT_EQ(Hardware::hasMicrophoneOf(c.machine), c.microphone) << c.machine;
    }
}

TEST(AdServiceHardwareTest, TheDeviceAnswersNoIdentifierSoNoNameAndNoMicrophone) {
    // Even with a machine fact configured, the platform query stays empty, and the name and
    // microphone answers follow from that.
    dev::Device::current().configure({{"machine", "iPhone1,1"}});
    EXPECT_EQ(Hardware::platform(), "");
    EXPECT_EQ(Hardware::platformString(), "");
    EXPECT_FALSE(Hardware::hasMicrophone());
    // The device object is shared by the whole process, so the facts are emptied again for later
    // tests.
    dev::Device::current().configure({});
}

}  // namespace
}  // namespace folia::test
