/*
 * Checks the sample server from three sides: its request checks called directly, the configuration
 * it writes, and the app's own services talking to it over HTTP. The direct tests take a request
 * that passes, alter one thing and expect one problem. The round-trip fixture starts a server,
 * then points the app at it with the plist that the server writes for its port. Services answer
 * later, so each test waits with spinUntil before it reads the delegate, the stored defaults or
 * the server's log.
 */
#include <gtest/gtest.h>

#include <memory>

#include "RequestChecks.h"
#include "SampleServer.h"
#include "account/JoinService.h"
#include "codec/Digest.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "service/GetUrlService.h"
#include "service/HostList.h"
#include "service/LogService.h"
#include "service/PVService.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/RawHttp.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

// Builds a request that passes both the suffix and the signature check. One timestamp goes into
// enc, key and timestamp, since enc and key are both derived from it; changing it in one place
// alone would break the request.
sample::SampleRequest goodRequest(const sample::SampleOperator& op) {
    const std::string ts = "1766016012500";
    sample::SampleRequest r;
    r.method = "GET";
    r.path = "/x.php";
    r.query = {{"soft_id", "12"},
               {"ver", "130312"},
               {"platform", "ios"},
               {"placeid", "111111"},
               {"sysname", "iPhone_OS"},
               {"sysvers", "6.1"},
               {"mod", ""},
               {"imei", codec::md5Hex("0A:1B:2C:3D:4E:5F")},
               {"enc", op.encPrefix(ts) + ts}};
    // The key is the MD5 of the secret followed by the timestamp, in that order. It stands first
    // in the form, and the wrong-key test below alters it by that index.
    r.form = {{"key", codec::md5Hex(op.signingSecret + ts)}, {"timestamp", ts}};
    return r;
}

// Replaces the first field of that name, or removes it when value is empty as an optional; an
// empty string is a value and is stored. A name that is not there changes nothing.
void setQuery(sample::SampleRequest& r, const std::string& name, const std::optional<std::string>& value) {
    for (auto it = r.query.begin(); it != r.query.end(); ++it) {
        if (it->first != name) continue;
        if (value) {
            it->second = *value;
        } else {
            // Erasing invalidates the iterator, so the function returns without stepping it again.
            r.query.erase(it);
        }
        return;
    }
}

TEST(SampleServerChecksTest, FindWhatIsWrongWithARequest) {
    const sample::SampleOperator op;
    // The unaltered request must pass, or the cases below would prove nothing about the field they
    // change.
    EXPECT_TRUE(sample::RequestChecks::suffix(goodRequest(op), op).empty());
    EXPECT_TRUE(sample::RequestChecks::signature(goodRequest(op), op, "key").empty());

    struct Case {
        const char* name;
        const char* field;
        std::optional<std::string> value;
        const char* problem;
    };
    // Neighbouring literals join into one string. "00000" and the 13-digit time make 18
    // characters, the right length with a wrong value; "3477" and the time make 17, so the length
    // itself is reported.
    const Case cases[] = {
        {"wrong check value", "enc",
         "00000"
         "1766016012500",
         "check value enc is wrong"},
        {"short check value", "enc",
         "3477"
         "1766016012500",
         "check value enc has 17 characters"},
        {"no check value", "enc", std::nullopt, "missing enc"},
        {"other client", "soft_id", "13", "soft_id is \"13\""},
        {"no system name", "sysname", std::nullopt, "missing sysname"},
        {"identifier not a digest", "imei", "02:00:00:00:00:00", "imei is not an MD5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = goodRequest(op);
        setQuery(r, c.field, c.value);
        const auto problems = sample::RequestChecks::suffix(r, op);
        // Exactly one: a single bad field must not set off complaints about the others.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }

    auto wrongKey = goodRequest(op);
    wrongKey.form[0].second = codec::md5Hex("another secret1766016012500");
    const auto problems = sample::RequestChecks::signature(wrongKey, op, "key");
    ASSERT_EQ(problems.size(), 1u);
    // Problems go to the log, so their text must not give the signing secret away.
    EXPECT_EQ(problems[0].find(op.signingSecret), std::string::npos);
    EXPECT_FALSE(sample::RequestChecks::signature(goodRequest(op), op, "md5_key").empty());
    // The second argument is how many numbers must be joined by underscores: "0_12_3" has three,
    // "0_12_" ends in an empty one and "0_12" has two.
    EXPECT_TRUE(sample::RequestChecks::isNumberList("0_12_3", 3));
    EXPECT_FALSE(sample::RequestChecks::isNumberList("0_12_", 3));
    EXPECT_FALSE(sample::RequestChecks::isNumberList("0_12", 3));
}

TEST(SampleServerConfigTest, TheShippedConfigurationIsTheSampleServersOn18080) {
    std::string shipped;
    ASSERT_TRUE(fnd::Paths::readFile(FOLIA_SOURCE_DIR "/resources/config.plist", shipped));
    // The texts must be equal to the byte, so a change to configPlist or to the shipped file has
    // to be made in both.
    EXPECT_EQ(shipped, sample::SampleOperator{}.configPlist(18080));
    // The partner is named as its own pages name it.
    const auto config = OperatorConfig::fromPlistText(shipped);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->partnerName, "书海阁");
    EXPECT_EQ(config->partnerName, sample::SampleOperator{}.partnerName);
    // The book-page notice names the partner beside the search's own name: the two differ, so that
    // the notice names each once.
    const std::string notice = "将跳转至" + config->partnerName + "(QX搜小说)去阅读该书";
    // The inner find gives the first place and the outer one searches on from the byte after it,
    // so npos means that the name occurs once.
    EXPECT_EQ(notice.find(config->partnerName, notice.find(config->partnerName) + 1), std::string::npos);
    EXPECT_EQ(notice.find("搜小说", notice.find("搜小说") + 1), std::string::npos);
}

// A server stopped at once after it started (before its thread has begun to listen) stops, rather
// than leaving the listener blocked for ever.
TEST(SampleServerLifetimeTest, StopsCleanlyHoweverSoonAfterItStarted) {
    // Whether stop comes before the listening begins depends on timing, so one round could miss
    // the case; twenty give it more chances.
    for (int i = 0; i < 20; ++i) {
        sample::SampleServer server;
        server.log().setSink([](const std::string&) {});
        ASSERT_GT(server.start(0), 0);
        server.stop();
    }
    sample::SampleServer never;
    never.stop();  // never started
}

// The app's own services against a running sample server, configured by what the server writes.
class SampleServerRoundTripTest : public ::testing::Test {
protected:
    // The server must be started first, since the plist it writes holds the port.
    SampleServerRoundTripTest() {
        server.log().setSink([](const std::string&) {});
        port = server.start(0);
        useOperatorPlist(server.op().configPlist(port));
    }

    ServiceTestEnv env;
    sample::SampleServer server;
    int port = 0;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(SampleServerRoundTripTest, RepliesGoOutUncompressedEvenToAClientThatAcceptsCompression) {
    const std::string reply = rawExchange(port,
                                          "GET /nothing.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                          "Accept-Encoding: gzip, br\r\nConnection: close\r\n\r\n");
    const size_t headEnd = reply.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << reply;
    EXPECT_EQ(reply.substr(0, headEnd).find("Content-Encoding"), std::string::npos) << reply;
    // An exact match also shows that nothing but the page itself follows the head.
    EXPECT_EQ(reply.substr(headEnd + 4), "<html><body>404 Not Found</body></html>");
}

TEST_F(SampleServerRoundTripTest, TheGuestJoinIsAcceptedAndStoresTheAccount) {
    ASSERT_GT(port, 0);
    auto join = std::make_shared<JoinService>();
    join->setDelegate(delegate);
    join->applyJoinFromFunc("AppDelegate");
    ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events.back(), "finished 7");
    // Compared with an empty list rather than tested with empty(), so a failure prints the
    // problems.
    EXPECT_EQ(server.log().allProblems(), std::vector<std::string>{});
    const auto userid = fnd::Defaults::standard().stringForKey("userid");
    ASSERT_TRUE(userid);
    EXPECT_FALSE(userid->empty());
    EXPECT_EQ(fnd::Defaults::standard().stringForKey("session")->size(), 32u);
    EXPECT_EQ(fnd::Defaults::standard().stringForKey("nickname"), "书友" + *userid);
}

TEST_F(SampleServerRoundTripTest, AWrongSecretIsLoggedAndStoresNothing) {
    // Just the app's side changes: a copy of the current configuration gets another secret and is
    // put in use before the service signs, while the server keeps its own.
    OperatorConfig config = OperatorConfig::current();
    config.signingSecret = "00000000000000000000000000000000";
    OperatorConfig::use(config);
    auto join = std::make_shared<JoinService>();
    join->setDelegate(delegate);
    join->applyJoinFromFunc("AppDelegate");
    ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    const auto problems = server.log().allProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("signature"), std::string::npos);
    EXPECT_FALSE(fnd::Defaults::standard().stringForKey("userid"));
}

TEST_F(SampleServerRoundTripTest, RefreshUsageReportAndCrashLogAreAccepted) {
    auto refresh = std::make_shared<GetUrlService>();
    refresh->setDelegate(delegate);
    refresh->getUrl();
    ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events.back(), "finished 0");
    EXPECT_EQ(HostList::hostOfRole(3), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(fnd::Defaults::standard().arrayForKey("squaredomainsGroup"),
              (std::vector<std::string>{"127.0.0.1", "localhost"}));

    auto pv = std::make_shared<PVService>();
    // The 30 calls take the two names in turn, 15 each, and lead to one report, which is the
    // second entry in the server's log.
    for (int i = 0; i < 30; ++i) pv->setPV(i % 2 ? "param_tch_ios1_18" : "param_tch_ios2_01");
    ASSERT_TRUE(spinUntil([&] { return !pv->reportInFlight(); }));
    // The running count is back at zero once the report has been taken.
    EXPECT_EQ(fnd::Defaults::standard().integerForKey("param_sum"), 0);

    auto log = std::make_shared<LogService>();
    log->setIsalert(true);
    log->postLogError_class("Signal 11 was raised.", "TurnPageViewController");
    // This service has no delegate here, so the wait watches the server instead: the refresh, the
    // usage report and this log make three entries.
    ASSERT_TRUE(spinUntil([&] { return server.log().entries().size() == 3; }));

    EXPECT_EQ(server.log().allProblems(), std::vector<std::string>{});
    const auto entries = server.log().entries();
    EXPECT_EQ(entries[1].path, "/reader/reader_log.php");
    EXPECT_EQ(entries[2].path, "/reader/crash_info_log.php");
    // The form holds the error text and nothing else; the class name passed above is not among its
    // fields.
    EXPECT_EQ(entries[2].form, (codec::FormFields{{"error_info", "Signal 11 was raised."}}));
}

}  // namespace
}  // namespace folia::test
