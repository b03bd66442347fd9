/*
 * Exercises the stored list of server hosts: how a host is looked up by role, how a refresh reply
 * is parsed, checked and stored, and when the built-in list takes over. A reply travels from the
 * HTTP fixture or straight from a string into the parser, which writes the groups to a property
 * list file and the partner domains to the defaults. The tests then read both back. File and
 * defaults are shared state, so the cases seed them with recognisable old values before they
 * parse.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"
#include "service/GetUrlService.h"
#include "service/HostList.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

// Makes the parser callable from the tests, so replies can be fed in without a server.
class RefreshProbe : public GetUrlService {
public:
    using GetUrlService::parseXML;
};

// Reads the file directly instead of through the lookup code, so that writing is checked
// independently of it. A missing file, an unreadable one and one without a url array all come back
// as an empty list; an entry without a domain text shows up as a marker.
std::vector<std::string> storedGroups() {
    std::vector<std::string> out;
    const auto list = fnd::Plist::readFile(HostList::filePath());
    if (!list || !list->find("url") || !list->find("url")->arrayItems()) return out;
    for (const auto& group : *list->find("url")->arrayItems()) {
        const auto* domain = group.find("domain");
        out.push_back(domain && domain->string() ? *domain->string() : "<no domain>");
    }
    return out;
}

class HostListTest : public ::testing::Test {
protected:
    std::vector<std::string> builtIn() const { return OperatorConfig::current().hostGroups; }

    ServiceTestEnv env;
    std::shared_ptr<RefreshProbe> refresh = std::make_shared<RefreshProbe>();
};

TEST_F(HostListTest, HostOfRoleReadsTheFirstAlternativeOfTheFirstGroup) {
    EXPECT_EQ(HostList::hostOfRole(0), "");  // no file yet
    // In a group, "!" separates the alternatives and "_" separates the hosts of one alternative,
    // which are indexed by role. Role 1 is therefore "h1": first group, part before "!", second
    // host. The x and g hosts must never be returned here.
    HostList::writeGroups({"h0_h1_h2_h3!x0_x1_x2_x3", "g0_g1_g2_g3"});
    const std::pair<int, const char*> cases[] = {{0, "h0"}, {1, "h1"}, {2, "h2"},
                                                 {3, "h3"}, {4, ""},   {-1, ""}};
    for (const auto& [role, host] : cases) EXPECT_EQ(HostList::hostOfRole(role), host) << role;

    // A role beyond the hosts present gives an empty string, as do roles outside 0 to 3 above.
    HostList::writeGroups({"h0_h1"});
    EXPECT_EQ(HostList::hostOfRole(1), "h1");
    EXPECT_EQ(HostList::hostOfRole(2), "");
    HostList::writeGroups({});
    EXPECT_EQ(HostList::hostOfRole(0), "");
    // Content that cannot be parsed is treated like a missing file.
    fnd::Paths::atomicWrite(HostList::filePath(), "not a property list");
    EXPECT_EQ(HostList::hostOfRole(0), "");
}

TEST_F(HostListTest, SaveDefaultWritesTheBuiltInList) {
    refresh->saveDefaultUrl();
    EXPECT_EQ(storedGroups(), builtIn());
    // Role 2 is the third host, which shows that the written file can also be read by the lookup.
    EXPECT_EQ(HostList::hostOfRole(2), "c.example.com");
    EXPECT_EQ(refresh->dataFilePath(), (fnd::Paths::documents() / "url.plist").string());
}

// One reply and the state expected after it. Empty groups mean that the reply is refused and the
// built-in list is stored instead, not that the file ends up empty.
struct RefreshCase {
    const char* name;
    std::string reply;
    // Empty: the built-in list.
    std::vector<std::string> groups;
    std::vector<std::string> partners;
};

TEST_F(HostListTest, RefreshRepliesAndTheFileTheyLeave) {
    const std::string three =
        "<server domain=\"a0_a1_a2_a3\"/><server domain=\"b0_b1_b2_b3\"/>"
        "<server domain=\"c0_c1_c2_c3\"/>";
    // The servers of one group are joined with "!" and the groups keep their order, while partner
    // domains are gathered from blocks anywhere among them. Hosts are validated in the first
    // alternative, and one refusal there discards the reply: an empty first group loses the good
    // second one too. Later alternatives are stored as they came, even "x y".
    const RefreshCase cases[] = {
        {"two groups of three servers",
         "<list><group>" + three +
             "</group><group><server domain=\"d0.x_d1.x_d2.x_d3.x\"/>"
             "<server domain=\"e_e_e_e\"/><server domain=\"f_f_f_f\"/></group></list>",
         {"a0_a1_a2_a3!b0_b1_b2_b3!c0_c1_c2_c3", "d0.x_d1.x_d2.x_d3.x!e_e_e_e!f_f_f_f"},
         {}},
        {"partner blocks before, between and after the groups",
         "<r><squaredomains><squaredomain domain=\"p1.com\"/></squaredomains><group>" + three +
             "</group><squaredomains><squaredomain domain=\"p2.com\"/><squaredomain domain=\"p3.com\"/>"
             "</squaredomains><group><server domain=\"g_g_g_g\"/></group><squaredomains>"
             "<squaredomain domain=\"p4.com\"/></squaredomains></r>",
         {"a0_a1_a2_a3!b0_b1_b2_b3!c0_c1_c2_c3", "g_g_g_g"},
         {"p1.com", "p2.com", "p3.com", "p4.com"}},
        {"hosts with ports and numeric addresses",
         "<r><group><server domain=\"10.0.0.1:8080_api.example.com:80_10.0.0.2_x-y.example\"/></group></r>",
         {"10.0.0.1:8080_api.example.com:80_10.0.0.2_x-y.example"},
         {}},
        {"an HTML page", "<html><body><p>error</p></body></html>", {}, {}},
        {"not XML", "Service Unavailable", {}, {}},
        {"a group without servers first", "<r><group/><group>" + three + "</group></r>", {}, {}},
        {"a first alternative with a path in it",
         "<r><group><server domain=\"a/b_c_d_e\"/></group></r>",
         {},
         {}},
        {"a first alternative with a query in it",
         "<r><group><server domain=\"a?x=1_c_d_e\"/></group></r>",
         {},
         {}},
        {"a first alternative with credentials",
         "<r><group><server domain=\"u@evil_c_d_e\"/></group></r>",
         {},
         {}},
        {"a first alternative with a bad port",
         "<r><group><server domain=\"a:99999_c_d_e\"/></group></r>",
         {},
         {}},
        {"an empty domain", "<r><group><server domain=\"\"/></group></r>", {}, {}},
        {"a later alternative is stored as received",
         "<r><group><server domain=\"a_b_c_d\"/><server domain=\"x y\"/></group></r>",
         {"a_b_c_d!x y"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Old values go in before each case so that leftovers would show. A refused reply must
        // also replace the old list with the built-in one and clear the stale partner.
        HostList::writeGroups({"old0_old1_old2_old3"});
        fnd::Defaults::standard().setArray("squaredomainsGroup", {"stale.com"});
        refresh->parseXML(c.reply);
        EXPECT_EQ(storedGroups(), c.groups.empty() ? builtIn() : c.groups);
        EXPECT_EQ(fnd::Defaults::standard().arrayForKey("squaredomainsGroup"), c.partners);
    }
}

// The reply each start gets is mostly the list already kept: the file is then left alone, and only a
// list that differs is written.
TEST_F(HostListTest, TheSameListAgainLeavesTheFileAsItIs) {
    const std::string reply = "<r><group><server domain=\"a0_a1_a2_a3\"/></group></r>";
    // The inode number tells whether the file was written: a write puts a new file in place of the
    // old one, so an unchanged number means it was left alone. Zero stands for no file.
    const auto fileId = [] {
        struct stat st {};
        return ::stat(HostList::filePath().c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    refresh->parseXML(reply);
    const ino_t first = fileId();
    ASSERT_NE(first, ino_t(0));
    refresh->parseXML(reply);
    EXPECT_EQ(fileId(), first);
    EXPECT_EQ(storedGroups(), (std::vector<std::string>{"a0_a1_a2_a3"}));

    // A different list must reach the file, which also proves that the inode check above can
    // detect a write.
    refresh->parseXML("<r><group><server domain=\"b0_b1_b2_b3\"/></group></r>");
    EXPECT_NE(fileId(), first);
    EXPECT_EQ(storedGroups(), (std::vector<std::string>{"b0_b1_b2_b3"}));
    // A file that no longer reads as the list is written again, even for the same list.
    fnd::Paths::atomicWrite(HostList::filePath(), "not a property list");
    refresh->parseXML(reply);
    EXPECT_EQ(storedGroups(), (std::vector<std::string>{"a0_a1_a2_a3"}));
}

TEST_F(HostListTest, TheRefreshGoesToThePlatformHostAndTakesEffectForTheNextUrl) {
    FixtureServer server;
    // The address has to be set before the request is started below, since the service takes its
    // host from the configuration.
    env.pointAt(server.port());
    server.setReply("/android/appinfo.php", FixtureReply{200,
                                                         "<r><group><server domain=\"n0_n1_n2_n3\"/></group>"
                                                         "<squaredomains><squaredomain domain=\"p.com\"/>"
                                                         "</squaredomains></r>"});
    auto service = std::make_shared<GetUrlService>();
    service->setIsalert(true);
    service->getUrl();
    // No delegate is set, so the wait watches the stored list itself until the new host appears.
    ASSERT_TRUE(spinUntil([&] { return HostList::hostOfRole(0) == "n0"; }));
    const FixtureRequest got = server.lastRequest();
    EXPECT_EQ(got.method, "GET");
    // Guards the two index accesses that follow. The request's own field comes first, then the
    // device suffix beginning with soft_id.
    ASSERT_GE(got.queryFields.size(), 2u);
    EXPECT_EQ(got.queryFields[0], (std::pair<std::string, std::string>{"req_type", "serverlist"}));
    EXPECT_EQ(got.queryFields[1].first, "soft_id");
    EXPECT_EQ(fnd::Defaults::standard().arrayForKey("squaredomainsGroup"), std::vector<std::string>{"p.com"});
}

TEST_F(HostListTest, AnErrorStatusLeavesTheListAsItWas) {
    FixtureServer server;
    env.pointAt(server.port());
    // The list is remembered as found, so the comparison holds whether or not a file exists at
    // this point.
    const std::vector<std::string> before = storedGroups();
    fnd::Defaults::standard().setArray("squaredomainsGroup", {"kept.com"});
    // The body is HTML on purpose. With status 200 it would be parsed, refused and replaced by the
    // built-in list, clearing the partners; the error status must keep it from the parser, so both
    // stores stay untouched.
    server.setReply("/android/appinfo.php", FixtureReply{500, "<html>oops</html>"});
    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = std::make_shared<GetUrlService>();
    service->setDelegate(delegate);
    service->getUrl();
    ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events.back(), "failed 0");
    EXPECT_EQ(storedGroups(), before);
    EXPECT_EQ(fnd::Defaults::standard().arrayForKey("squaredomainsGroup"),
              std::vector<std::string>{"kept.com"});
}

TEST(HostListGetUrlServiceTest, AcceptsHostNamesAndAddressesWithAnOptionalPort) {
    // Labels must be non-empty and must not begin or end with a hyphen. A port, if given, lies
    // between 1 and 65535, so 0, 65536 and a bare colon fail. A purely numeric name must be a full
    // IPv4 address with parts up to 255, which rules out "1.2.3". Bracketed IPv6 addresses and
    // non-ASCII names are refused.
    const std::pair<const char*, bool> cases[] = {
        {"example.com", true},  {"a", true},       {"127.0.0.1", true}, {"127.0.0.1:8080", true},
        {"my-host.cn:1", true}, {"", false},       {"-a.com", false},   {"a-.com", false},
        {"a..b", false},        {"a.com:", false}, {"a.com:0", false},  {"a.com:65536", false},
        {"256.1.1.1", false},   {"1.2.3", false},  {"a b", false},      {"a/b", false},
        {"a@b", false},         {"a#b", false},    {"[::1]", false},    {"a.com:80:90", false},
        {"例子.cn", false},
    };
    for (const auto& [host, valid] : cases) EXPECT_EQ(GetUrlService::isValidHost(host), valid) << host;
}

}  // namespace
}  // namespace folia::test
