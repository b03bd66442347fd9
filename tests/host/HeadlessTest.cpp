// What a headless run sees does not depend on how busy the machine is: each run starts from the
// screen state at launch, and the driver's waits serve the network until what is in flight has
// arrived or is waiting for its peer, so a reply the server sends at once arrives within the step it
// was asked in, and one held back on the clock arrives when the clock passes its delay.
#include <gtest/gtest.h>

#include "host/Headless.h"
#include "net/HttpRequest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "ui/StatusBar.h"

namespace {

using folia::test::FixtureReply;
using folia::test::FixtureServer;

TEST(HeadlessTest, TheStatusBarIsAsAtLaunchWhateverAnEarlierRunLeft) {
    {
        host::Headless earlier;
        ui::StatusBar::shared().setHidden(false);
    }
    host::Headless headless;
    EXPECT_TRUE(ui::StatusBar::shared().isHidden());
}

TEST(HeadlessTest, AStepSeesEveryPromptReplyAndAHeldOneWhenTheClockPassesItsDelay) {
    folia::test::TempHome home;
    host::Headless headless;
    FixtureServer server;
    server.setReply("/now", FixtureReply{.body = "now"});
    server.setReply("/later", FixtureReply{.body = "later", .delay = 0.5});
    std::vector<std::string> arrived;
    std::vector<std::shared_ptr<net::HttpRequest>> requests;
    for (const char* path : {"/now", "/later", "/now"}) {
        auto request = net::HttpRequest::requestWithURL(server.url(path));
        request->setOnFinished([&](net::HttpRequest& r) { arrived.push_back(r.responseData()); });
        request->startAsynchronous();
        requests.push_back(request);
    }
    headless.driver().advance(0.01);
    EXPECT_EQ(arrived, (std::vector<std::string>{"now", "now"}));
    headless.driver().advance(0.48);
    EXPECT_EQ(arrived.size(), 2u);
    headless.driver().advance(0.02);
    EXPECT_EQ(arrived, (std::vector<std::string>{"now", "now", "later"}));
}

}  // namespace
