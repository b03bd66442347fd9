/*
 * Runs a real JoinService against a local fixture server and checks three things: the request it
 * sends, the account it leaves in the standard defaults, and the event its delegate hears. A test
 * scripts the server's reply first and then calls join(), which returns once the delegate reports
 * an end, so the checks after it need no waiting of their own. The defaults and SingletonState are
 * shared by the whole process, so tests seed or clear the values they depend on before joining.
 */
#include <gtest/gtest.h>

#include <memory>

#include "account/JoinService.h"
#include "codec/Digest.h"
#include "foundation/Defaults.h"
#include "service/SingletonState.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "tests/support/SpoiltReply.h"

namespace folia::test {
namespace {

const char* const kPath = "/appapi/login_server/app_member_login_server.php";

// The optional keeps a missing key apart from a stored empty text, which the empty nickname case
// depends on.
std::optional<std::string> setting(const char* key) {
    return fnd::Defaults::standard().stringForKey(key);
}

class JoinServiceTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the server already has its port when env is
    // pointed at it.
    JoinServiceTest() { env.pointAt(server.port()); }

    void join() {
        // Old events go first, so that events.back() after a join belongs to that join.
        delegate->events.clear();
        service = std::make_shared<JoinService>();
        service->setDelegate(delegate);
        service->applyJoinFromFunc("AppDelegate");
        ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    }

    ServiceTestEnv env;
    FixtureServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<JoinService> service;
};

TEST_F(JoinServiceTest, SendsTheSignedJoinToTheAccountHost) {
    server.setReply(kPath, FixtureReply{200, "<root/>"});
    // A different value beforehand proves that the join itself writes error_class.
    SingletonState::sharedStateInstance().setError_class("SomewhereElse");
    join();
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "AppDelegate");
    EXPECT_EQ(service->handle(), 7);

    const FixtureRequest got = server.lastRequest();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, kPath);
    // No token stored: the URL carries the text "(null)".
    ASSERT_GE(got.queryFields.size(), 2u);
    EXPECT_EQ(got.queryFields[0], (std::pair<std::string, std::string>{"token", "(null)"}));
    EXPECT_EQ(got.queryFields[1].first, "soft_id");
    // The count is asserted before the fields are indexed, because a shorter form would be read
    // past its end.
    ASSERT_EQ(got.formFields.size(), 3u);
    EXPECT_EQ(got.formFields[0].first, "key");
    EXPECT_EQ(got.formFields[1], (std::pair<std::string, std::string>{"timestamp", "1766016012500"}));
    // The key is the digest of a fixed text followed directly by the timestamp, so the timestamp
    // field and the key must be made from the same reading of the clock.
    EXPECT_EQ(got.formFields[0].second, codec::md5Hex("5f0c2a9b7d4e8163a2b9c0d1e7f64a38"
                                                      "1766016012500"));
    EXPECT_EQ(got.formFields[2],
              (std::pair<std::string, std::string>{"imei", codec::md5Hex("0A:1B:2C:3D:4E:5F")}));
}

TEST_F(JoinServiceTest, CarriesTheStoredPushToken) {
    fnd::Defaults::standard().setString("token", "a1b2c3");
    server.setReply(kPath, FixtureReply{200, "<root/>"});
    join();
    EXPECT_EQ(server.lastRequest().queryFields[0], (std::pair<std::string, std::string>{"token", "a1b2c3"}));
}

struct ReplyCase {
    const char* name;
    std::string reply;
    // The three stored values, or nothing stored.
    std::optional<std::array<std::string, 3>> stored;
    // What the delegate hears: a reply that is not the server's is a failed call.
    const char* heard = "finished 7";
};

// Finishing and storing are separate outcomes. A well-formed reply that lacks the nickname, or
// whose element is spelt lottery, still ends as "finished 7" but stores nothing, while text that
// does not parse, or has another root, ends as "failed 7".
TEST_F(JoinServiceTest, StoresTheAccountOnlyWhenTheReplyCarriesAllThree) {
    const ReplyCase cases[] = {
        {"all three", "<root><Lottery userid=\"8000123\" session=\"s3ss\" nickname=\"书友\"/></root>",
         std::array<std::string, 3>{"8000123", "s3ss", "书友"}},
        {"an empty nickname is stored",
         "<root><Lottery userid=\"8000124\" session=\"t\" nickname=\"\"/></root>",
         std::array<std::string, 3>{"8000124", "t", ""}},
        {"no nickname", "<root><Lottery userid=\"8000125\" session=\"u\"/></root>", std::nullopt},
        {"element named otherwise", "<root><lottery userid=\"1\" session=\"2\" nickname=\"3\"/></root>",
         std::nullopt},
        {"not XML", "Service Unavailable", std::nullopt, "failed 7"},
        {"a proxy's page", kProxyErrorPage, std::nullopt, "failed 7"},
        {"cut short", "<root><Lottery userid=\"8000126\" session=\"v\" nickname=\"书", std::nullopt,
         "failed 7"},
        {"another root", "<Lottery userid=\"8000127\" session=\"w\" nickname=\"x\"/>", std::nullopt,
         "failed 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Defaults& d = fnd::Defaults::standard();
        // Without the removal, the 8000124 stored by the second case would still be there when the
        // third expects nothing.
        d.removeObjectForKey("userid");
        d.removeObjectForKey("session");
        d.removeObjectForKey("nickname");
        server.setReply(kPath, FixtureReply{200, c.reply});
        join();
        EXPECT_EQ(delegate->events.back(), c.heard);
        if (c.stored) {
            EXPECT_EQ(setting("userid"), (*c.stored)[0]);
            EXPECT_EQ(setting("session"), (*c.stored)[1]);
            EXPECT_EQ(setting("nickname"), (*c.stored)[2]);
        } else {
            // The three values are stored together or not at all: the reply without a nickname has
            // a userid and a session, and neither may be kept.
            EXPECT_FALSE(setting("userid"));
            EXPECT_FALSE(setting("session"));
            EXPECT_FALSE(setting("nickname"));
        }
    }
}

// The first failure has a complete account in its body, so the 500 status alone must stop it from
// being stored. The second is a 200 with an empty body.
TEST_F(JoinServiceTest, AFailedJoinKeepsTheEarlierAccount) {
    fnd::Defaults::standard().setString("userid", "42");
    fnd::Defaults::standard().setString("session", "old");
    const FixtureReply failures[] = {
        FixtureReply{500, "<root><Lottery userid=\"1\" session=\"2\" nickname=\"3\"/></root>"},
        FixtureReply{200, ""}};
    for (const auto& reply : failures) {
        server.setReply(kPath, reply);
        join();
        EXPECT_EQ(delegate->events.back(), "failed 7");
        EXPECT_EQ(setting("userid"), "42");
        EXPECT_EQ(setting("session"), "old");
        // No nickname was seeded, so finding one would mean that part of the failed reply was
        // stored.
        EXPECT_FALSE(setting("nickname"));
    }
}

}  // namespace
}  // namespace folia::test
