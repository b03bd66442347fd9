/*
 * Runs a service probe against a local HTTP server and checks what its delegate hears, what text
 * reaches parsing and how its addresses, form fields and cache keys are built. In the network
 * tests a reply is set for a path, a probe sends to it, and the test advances time until the
 * delegate or the parsed list shows the result. The address tests send nothing and compare
 * strings. The delegate, the server and the environment belong to the fixture, so tests that loop
 * over cases clear the delegate's events before each row.
 */
#include <gtest/gtest.h>

#include <memory>

#include "codec/Digest.h"
#include "codec/Escape.h"
#include "foundation/Paths.h"
#include "net/HttpRequest.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "ui/AlertView.h"

namespace folia::test {
namespace {

class ServiceBaseTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the server already has its port when the
    // environment is pointed at it.
    ServiceBaseTest() { env.pointAt(server.port()); }

    // The default handle is the 4 that ends the expected events, as in "finished 4". A probe made
    // with another handle would need other texts.
    std::shared_ptr<ServiceProbe> probe(int handle = 4) {
        auto service = std::make_shared<ServiceProbe>(handle);
        service->setDelegate(delegate);
        return service;
    }

    // Destruction runs in reverse order of declaration: the delegate pointer goes first, then the
    // server, and the environment last.
    ServiceTestEnv env;
    FixtureServer server;
    // AGoneDelegateIsNotCalled resets this pointer to make the delegate disappear, which works
    // only while nothing else shares ownership of it.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// One row of the reply table. contentType stands last because it has a default: a row that stops
// at outcome is sent with a header declaring UTF-8, and a row testing a missing or different
// charset must spell the header out.
struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    // What parseXML gets; nothing when it must not be called.
    std::optional<std::string> parsed;
    const char* outcome;
    std::string contentType = "text/xml; charset=utf-8";
};

// "登录成功" in GB18030.
const std::string kGb = "\xB5\xC7\xC2\xBC\xB3\xC9\xB9\xA6";

TEST_F(ServiceBaseTest, RepliesReachTheDelegateReadInTheirEncodingOrAsFailures) {
    // The declaration stays in the expected text unchanged, although the characters after it have
    // become UTF-8 by then.
    const std::string gbDeclared = "<?xml version=\"1.0\" encoding=\"GB18030\"?>";
    const ReplyCase cases[] = {
        {"plain", 200, "<a>书</a>", "<a>书</a>", "finished 4"},
        {"UTF-8 when nothing is declared", 200, "\xEF\xBB\xBF<a>书</a>", "\xEF\xBB\xBF<a>书</a>",
         "finished 4", "text/xml"},
        {"invalid bytes in the middle", 200, "<a>x\xFFy\xC0\xAFz</a>", std::nullopt, "failed 4"},
        {"GB18030 bytes declared UTF-8", 200, "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>" + kGb + "</a>",
         std::nullopt, "failed 4"},
        {"GB18030 bytes declared nowhere", 200, "<a>" + kGb + "</a>", std::nullopt, "failed 4", "text/xml"},
        {"GB18030 declared by the header", 200, "<a>" + kGb + "</a>", "<a>登录成功</a>", "finished 4",
         "text/xml; charset=GB18030"},
        {"GB18030 declared by the document", 200, gbDeclared + "<a>" + kGb + "</a>",
         gbDeclared + "<a>登录成功</a>", "finished 4", "text/xml"},
        {"GBK declared and not valid in it", 200, "<a>\xB5</a>", std::nullopt, "failed 4",
         "text/xml; charset=gbk"},
        {"only line breaks is parsed", 200, "\n\r\n\n", "\n\r\n\n", "finished 4"},
        {"leading and trailing breaks are kept", 200, "\n<a/>\n", "\n<a/>\n", "finished 4"},
        {"empty body", 200, "", std::nullopt, "failed 4"},
        {"nothing but invalid bytes", 200, "\xFF\xFE", std::nullopt, "failed 4"},
        {"last character cut off", 200, "<a>\xE4\xB9", std::nullopt, "failed 4"},
        {"error page", 404, "<html><body>Not Found</body></html>", std::nullopt, "failed 4"},
        {"server error", 500, "<root/>", std::nullopt, "failed 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row replaces the reply of the same path, so the rows have to run one after the
        // other, each to its end.
        server.setReply("/r.php", FixtureReply{c.status, c.body, c.contentType});
        // Events left from the row before would satisfy the check of the first event below, even
        // if this row never started.
        delegate->events.clear();
        // A new probe per row starts with an empty parsed list, so the size check below counts
        // this row's texts alone.
        auto service = probe();
        service->send(server.url("/r.php?x=1"));
        ASSERT_TRUE(advanceUntil([&] { return delegate->ended(); }));
        EXPECT_EQ(delegate->events.back(), c.outcome);
        EXPECT_EQ(delegate->events.front(), "started 4");
        if (c.parsed) {
            // The size is asserted, not merely expected, because the next line reads element 0.
            ASSERT_EQ(service->parsed.size(), 1u);
            EXPECT_EQ(service->parsed[0], *c.parsed);
        } else {
            EXPECT_TRUE(service->parsed.empty());
        }
    }
}

// Uses a limit of 2000 bytes with one body below it and one well above. The configuration is
// rebuilt with the running server's port, since use() is given a whole configuration and not just
// the limit.
TEST_F(ServiceBaseTest, AReplyPastTheConfiguredSizeIsAFailure) {
    auto config = sampleOperatorConfig("127.0.0.1:" + std::to_string(server.port()));
    config.serviceReplyMaxBytes = 2000;
    OperatorConfig::use(config);
    for (const auto& [size, outcome] :
         std::vector<std::pair<size_t, std::string>>{{1990, "finished 4"}, {5000, "failed 4"}}) {
        SCOPED_TRACE(size);
        // The tags "<a>" and "</a>" take 7 bytes, so size - 7 fills the body to exactly size: 1990
        // gives 1983 letters and 5000 gives 4993.
        server.setReply("/r.php", FixtureReply{200, "<a>" + std::string(size - 7, 'x') + "</a>"});
        delegate->events.clear();
        auto service = probe();
        service->send(server.url("/r.php?x=1"));
        ASSERT_TRUE(advanceUntil([&] { return delegate->ended(); }));
        EXPECT_EQ(delegate->events.back(), outcome);
    }
}

// The two addresses are identical but the reply changes in between. Both the request count and the
// second text would show a reply served from a cache.
TEST_F(ServiceBaseTest, TheSameRequestTwiceGoesToTheNetworkTwice) {
    server.setReply("/r.php", FixtureReply{200, "<a>1</a>"});
    auto service = probe();
    service->send(server.url("/r.php?x=1"));
    // Waits on the parsed list, because after the first reply the delegate has already ended and
    // could not tell when the second arrives.
    ASSERT_TRUE(advanceUntil([&] { return service->parsed.size() == 1; }));
    server.setReply("/r.php", FixtureReply{200, "<a>2</a>"});
    service->send(server.url("/r.php?x=1"));
    ASSERT_TRUE(advanceUntil([&] { return service->parsed.size() == 2; }));
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(service->parsed[1], "<a>2</a>");
}

// The second send comes before any time is advanced, so the first request is replaced before it is
// announced: one "started 4" is expected, not two.
TEST_F(ServiceBaseTest, ASecondRequestSilencesTheFirst) {
    FixtureReply slow{200, "<slow/>"};
    slow.delay = 0.3;
    server.setReply("/slow.php", slow);
    server.setReply("/fast.php", FixtureReply{200, "<fast/>"});
    auto service = probe();
    service->send(server.url("/slow.php?"));
    service->send(server.url("/fast.php?"));
    ASSERT_TRUE(advanceUntil([&] { return delegate->ended(); }));
    // The slow reply is due after 0.3, so waiting another 0.5 leaves room for a late call to show
    // up before the events are compared.
    advanceFor(0.5);
    EXPECT_EQ(service->parsed, std::vector<std::string>{"<fast/>"});
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"started 4", "finished 4"}));
}

TEST_F(ServiceBaseTest, AReleasedServiceCallsNothing) {
    FixtureReply slow{200, "<slow/>"};
    slow.delay = 0.2;
    server.setReply("/slow.php", slow);
    auto service = probe();
    service->send(server.url("/slow.php?"));
    // Drops the test's pointer while the reply is pending. Since no event at all is expected,
    // "started" must not be reported from within send either.
    service.reset();
    advanceFor(0.5);
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(ServiceBaseTest, AGoneDelegateIsNotCalled) {
    server.setReply("/r.php", FixtureReply{200, "<a/>"});
    auto service = probe();
    service->send(server.url("/r.php?"));
    delegate.reset();
    // The delegate pointer is null here, so the wait has to look at the probe. Parsing goes on
    // without a listener.
    ASSERT_TRUE(advanceUntil([&] { return !service->parsed.empty(); }));
}

TEST_F(ServiceBaseTest, FormFieldsMakeAPostWhoseBodyAndCacheKeyCarryEveryFieldInOrder) {
    server.setReply("/f.php", FixtureReply{200, "<ok/>"});
    auto service = probe();
    // The names are deliberately unsorted, b before a, so any reordering would show. Field a also
    // occurs in the address with another value.
    service->send(server.url("/f.php?a=1"), {{"b", "2"}, {"a", "x y"}, {"c", "书"}});
    const std::string url = service->request()->url();
    EXPECT_FALSE(service->dataParams().has_value());
    ASSERT_TRUE(advanceUntil([&] { return delegate->ended(); }));

    const FixtureRequest got = server.lastRequest();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.formFields, (Fields{{"b", "2"}, {"a", "x y"}, {"c", "书"}}));
    // The address keeps its own a=1 beside the form's a, and the common suffix follows it,
    // beginning with soft_id.
    EXPECT_EQ(got.queryFields.front(), (std::pair<std::string, std::string>{"a", "1"}));
    EXPECT_EQ(got.queryFields[1].first, "soft_id");

    // The request is given its folder by the key, but a form POST's reply is never kept: no folder.
    const std::string key = url + "?platform_n=(null)&b=2&a=x y&c=书";
    // The key is the full address with its suffix, then the fields with their values as given: "x
    // y" keeps its blank and "书" is not escaped.
    EXPECT_EQ(service->request()->downloadCacheFolder(),
              fnd::Paths::caches() / "ResponseCache" / codec::md5Hex(key));
    EXPECT_FALSE(fnd::Paths::exists(fnd::Paths::caches() / "ResponseCache" / codec::md5Hex(key)));
}

TEST_F(ServiceBaseTest, AGetHasNoFieldsAndACacheKeyEndingInNullTwice) {
    server.setReply("/g.php", FixtureReply{200, "<ok/>"});
    auto service = probe();
    service->send(server.url("/g.php?a=1"));
    const std::string url = service->request()->url();
    ASSERT_TRUE(advanceUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(server.lastRequest().method, "GET");
    // The folder is named by the key but never made: nothing is kept there.
    EXPECT_EQ(service->request()->downloadCacheFolder(),
              fnd::Paths::caches() / "ResponseCache" / codec::md5Hex(url + "?platform_n=(null)(null)"));
    // Looks at the whole cache folder, not just this key's, so it relies on the test starting
    // without one.
    EXPECT_FALSE(fnd::Paths::exists(fnd::Paths::caches() / "ResponseCache"));
}

TEST_F(ServiceBaseTest, TheUrlCarriesTheSuffixUnescaped) {
    auto service = probe();
    service->InitOptionURL("http://h/p.php?x=1");
    EXPECT_EQ(service->request()->url(), "http://h/p.php?x=1" + service->ThePostFix());
    // rfind with position 0 tests for a prefix. What follows sysname= is left open.
    EXPECT_EQ(service->ThePostFix().rfind("&soft_id=12&ver=130312&platform=ios&placeid=111111&sysname=", 0),
              0u);
}

TEST_F(ServiceBaseTest, HostRolesBuildTheCommonUrls) {
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    auto service = probe();
    service->InitCommonParamsWithURL("bc_storylist.php?a=1");
    EXPECT_EQ(service->request()->url(),
              "http://" + host + "/reader/bc_storylist.php?a=1" + service->ThePostFix());
    // One group is a single string with its hosts joined by underscores. returnUrl takes the
    // second of them, while the common address above used the server's own host.
    HostList::writeGroups({"zero.example_one.example_two.example_three.example"});
    const std::string file = service->returnUrl("bc_chapter_download.php?id=3");
    EXPECT_EQ(file, "http://one.example/reader/bc_chapter_download.php?id=3" + service->ThePostFix());
}

TEST_F(ServiceBaseTest, AQueryEscapesEveryValueAndKeepsTheOrderOfItsFields) {
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    auto service = probe();
    const QueryParams query = QueryParams()
                                  .add("a", "x&y=z#/.. 书")
                                  .addList("ids", "1,2&b=3,")
                                  .addGB18030("c", "中&")
                                  .add("empty", "");
    // Traced by field: a has its separators, slash and blank escaped while the dots stay; ids
    // keeps its commas, the trailing one too, but escapes & and =; c is escaped from its GB18030
    // bytes D6 D0; empty keeps its name and equals sign.
    const std::string text = "a=x%26y%3Dz%23%2F..%20%E4%B9%A6&ids=1,2%26b%3D3,&c=%D6%D0%26&empty=";
    EXPECT_EQ(query.text(), text);
    service->InitOptionURL("http://h/p.php", query);
    EXPECT_EQ(service->request()->url(), "http://h/p.php?" + text + service->ThePostFix());
    service->InitOptionURL("http://h/p.php", QueryParams());
    EXPECT_EQ(service->request()->url(), "http://h/p.php?" + service->ThePostFix())
        << "an address without fields is followed by the suffix's own \"&\"";
    service->InitCommonParamsWithURL("bc_storylist.php", query);
    EXPECT_EQ(service->request()->url(),
              "http://" + host + "/reader/bc_storylist.php?" + text + service->ThePostFix());
    HostList::writeGroups({"zero.example_one.example_two.example_three.example"});
    EXPECT_EQ(service->returnUrl("bc_chapter_download.php", query),
              "http://one.example/reader/bc_chapter_download.php?" + text + service->ThePostFix());
    EXPECT_EQ(service->returnPVUrl("http://h/reader_log.php", query),
              "http://h/reader_log.php?" + text + service->ThePostFix());
}

TEST_F(ServiceBaseTest, AMissingKeyAddsNoField) {
    auto service = probe();
    service->InitOptionURL("http://h/p.php?");
    service->addParamWithValue(std::nullopt, "v");
    EXPECT_FALSE(service->dataParams().has_value());
    EXPECT_TRUE(service->request()->postFields().empty());
    service->addParamWithValue(std::string("k"), "v");
    // The text begins with "&" even for the first field. An empty optional would compare unequal
    // here.
    EXPECT_EQ(service->dataParams(), "&k=v");
}

TEST_F(ServiceBaseTest, FailuresReachTheDelegate) {
    struct FailureCase {
        const char* name;
        FixtureReply reply;
        double timeout;
        net::ErrorKind kind;
    };
    FixtureReply slow{200, "<late/>"};
    // Longer than the row's time-out of 0.2, so the reply cannot arrive first.
    slow.delay = 1.0;
    FixtureReply dropped;
    dropped.drop = true;
    const FailureCase cases[] = {
        {"time-out", slow, 0.2, net::ErrorKind::TimedOut},
        {"dropped connection", dropped, 0, net::ErrorKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply("/x.php", c.reply);
        delegate->events.clear();
        auto service = probe();
        // With true no alert is raised, as the alert test below shows, so these failures leave no
        // alert open.
        service->setIsalert(true);
        service->setAlertstr("网络不给力");
        service->send(server.url("/x.php?"), {}, c.timeout);
        ASSERT_TRUE(advanceUntil([&] { return delegate->ended(); }));
        EXPECT_EQ(delegate->events.back(), "failed 4");
        EXPECT_TRUE(service->parsed.empty());
        // The kind is compared for the time-out row alone.
        if (c.kind == net::ErrorKind::TimedOut) {
            EXPECT_EQ(service->request()->errorKind(), c.kind);
        }
    }
}

std::vector<std::string> openAlertTexts() {
    std::vector<std::string> out;
    for (const auto& alert : ui::AlertView::openAlerts()) {
        out.push_back(alert->title() + "|" + alert->message() + "|" + alert->buttonTitleAtIndex(0));
    }
    return out;
}

// Open alerts are listed by the class, not by a service, so they outlast the probe that raised
// them and have to be closed between rows and at the end.
void closeAlerts() {
    for (const auto& alert : ui::AlertView::openAlerts())
        alert->dismissWithClickedButtonIndexAnimated(0, false);
}

TEST_F(ServiceBaseTest, OnlyAForegroundCallThatCannotConnectOrTimesOutRaisesItsAlert) {
    struct AlertCase {
        const char* name;
        // True marks a background call and keeps the alert away, the reverse of what the name
        // suggests.
        bool isalert;
        const char* alertstr;
        bool timeOut;  // else an error status
        bool alertShown;
    };
    // Each row after the first changes one condition of it: the background flag, the message, or
    // the kind of failure.
    const AlertCase cases[] = {
        {"time-out", false, "网络不给力", true, true},
        {"time-out of a background call", true, "网络不给力", true, false},
        {"time-out without a message", false, "", true, false},
        {"error status", false, "网络不给力", false, false},
    };
    FixtureReply slow{200, "<late/>"};
    slow.delay = 1.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        closeAlerts();
        server.setReply("/x.php", c.timeOut ? slow : FixtureReply{502, "<html/>"});
        delegate->events.clear();
        auto service = probe();
        service->setIsalert(c.isalert);
        service->setAlertstr(c.alertstr);
        service->send(server.url("/x.php?"), {}, c.timeOut ? 0.2 : 0);
        ASSERT_TRUE(advanceUntil([&] { return delegate->ended(); }));
        EXPECT_EQ(delegate->events.back(), "failed 4");
        if (c.alertShown) {
            EXPECT_EQ(openAlertTexts(), std::vector<std::string>{"温馨提示|网络不给力|知道了"});
        } else {
            EXPECT_TRUE(openAlertTexts().empty());
        }
    }
    closeAlerts();
}

TEST_F(ServiceBaseTest, ARefusedConnectionIsAFailure) {
    // Stopped before sending, while its url is still used to form an address nobody listens on.
    server.stop();
    auto service = probe();
    service->send(server.url("/x.php?"));
    ASSERT_TRUE(advanceUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events.back(), "failed 4");
    EXPECT_EQ(service->request()->errorKind(), net::ErrorKind::ConnectionFailure);
}

TEST_F(ServiceBaseTest, AUrlWithoutHostFailsWithoutAnException) {
    // With no host groups the common address has no host to use. The failure must still arrive
    // through the delegate.
    HostList::writeGroups({});
    auto service = probe();
    service->InitCommonParamsWithURL("bc_cover.php?bookid=1");
    service->sendPost();
    ASSERT_TRUE(advanceUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events.back(), "failed 4");
}

}  // namespace
}  // namespace folia::test
