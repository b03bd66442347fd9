/*
 * Sends one error report to the fixture server and checks how its two texts are split: the reason
 * travels in the POST body, the breadcrumb in the query ahead of the device suffix.
 */
#include <gtest/gtest.h>

#include <memory>

#include "service/LogService.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

TEST(LogServiceTest, PostsTheReasonWithTheEscapedBreadcrumbToRoleZero) {
    ServiceTestEnv env;
    FixtureServer server;
    env.pointAt(server.port());
    server.setReply("/reader/crash_info_log.php", FixtureReply{200, "<ok/>"});

    auto log = std::make_shared<LogService>();
    log->setIsalert(true);
    log->postLogError_class("Signal 11 was raised.", "TurnPageVC_jumpToIndex&x=1 书");
    // Without a delegate, the arrival of the request is the signal to wait for.
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 1; }));

    const FixtureRequest got = server.lastRequest();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.formFields, (Fields{{"error_info", "Signal 11 was raised."}}));
    ASSERT_FALSE(got.queryFields.empty());
    EXPECT_EQ(got.queryFields[0],
              (std::pair<std::string, std::string>{"error_class", "TurnPageVC_jumpToIndex&x=1 书"}));
    EXPECT_EQ(got.queryFields[1].first, "soft_id");
    // The raw query shows the escaping that the decoded fields hide: an unescaped "&" would end
    // the breadcrumb early, and the Chinese character becomes its three UTF-8 bytes.
    EXPECT_EQ(got.query.rfind("error_class=TurnPageVC_jumpToIndex%26x%3D1%20%E4%B9%A6&soft_id=12", 0), 0u);
}

}  // namespace
}  // namespace folia::test
