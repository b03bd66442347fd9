// What the application keeps of the account across a launch: a guest join answered after a login
// keeps the login's account, and a binding poll an earlier run left under way counts as given up.
#include "tests/account/AccountOnScreen.h"

namespace {

using namespace accounttest;

class AccountStateTest : public AccountOnScreen {};

TEST_F(AccountStateTest, AGuestJoinAnsweredAfterALoginKeepsTheLoggedInAccount) {
    server_.setReply(
        "/appapi/login_server/app_member_login_server.php",
        FixtureReply{200, R"(<root><Lottery userid="8000200" session="g" nickname="游客"/></root>)"});
    defaults().setString("six_lead", "NO");
    launch();
    // The login's account is stored before the join's answer is read.
    defaults().setString("userid", "8000001");
    defaults().setString("session", "logged-in");
    ASSERT_TRUE(waitForRequest("/appapi/login_server/app_member_login_server.php"));
    advance(3.2);
    EXPECT_EQ(defaults().stringForKey("userid"), "8000001");
    EXPECT_EQ(defaults().stringForKey("session"), "logged-in");
}

TEST_F(AccountStateTest, AGuestJoinWithNothingStoredStoresTheGuest) {
    server_.setReply(
        "/appapi/login_server/app_member_login_server.php",
        FixtureReply{200, R"(<root><Lottery userid="8000200" session="g" nickname="游客"/></root>)"});
    defaults().setString("six_lead", "NO");
    launch();
    ASSERT_TRUE(waitForRequest("/appapi/login_server/app_member_login_server.php"));
    EXPECT_EQ(defaults().stringForKey("userid"), "8000200");
}

TEST_F(AccountStateTest, ABindingPollLeftDoingCountsAsGivenUpAtLaunch) {
    defaults().setString("receiveState", "doing");
    defaults().setString("userid", "1");
    defaults().setString("six_lead", "NO");
    launch();
    EXPECT_EQ(defaults().stringForKey("receiveState"), "faild");
}

}  // namespace
