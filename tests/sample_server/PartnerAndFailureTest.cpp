/*
 * Sends plain HTTP requests to a sample server and checks the HTML pages it serves and the
 * failures it can be told to give. PartnerAreaTest starts a server inside the test process; its
 * tests fetch a page with get, pull the links out with addresses and follow some of them. The
 * server's log is a second result beside the reply: problems pile up in it, so a test checks that
 * there are none before it sends a request meant to be wrong. The failure tests parse rules on
 * their own first, then run them in a server here and in a child process.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "FailureRules.h"
#include "PartnerArea.h"
#include "SampleServer.h"
#include "codec/Escape.h"
#include "service/ServiceBase.h"
#include "tests/sample_server/ServerProcess.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/RawHttp.h"
#include "xml/XmlDocument.h"

namespace folia::test {
namespace {

struct Reply {
    int status = 0;
    std::string head;
    std::string body;
};

// A status of 0 means no usable reply: the text did not start as HTTP/1.1 or its head was not
// complete. The test of the endpoint that does not answer relies on this.
Reply get(int port, const std::string& target, double seconds = 5.0) {
    const std::string raw = rawExchange(
        port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", seconds);
    Reply reply;
    const size_t end = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return reply;
    // "HTTP/1.1 " is nine characters long, so the code is the three characters at offset 9:
    // "HTTP/1.1 302 Found" gives 302.
    reply.status = std::stoi(raw.substr(9, 3));
    reply.head = raw.substr(0, end);
    reply.body = raw.substr(end + 4);
    return reply;
}

// The value of every href="..." (or src="...") of a page, with the entities it was escaped with decoded.
std::vector<std::string> addresses(const std::string& html, const char* attribute) {
    std::vector<std::string> out;
    // The attribute name goes into the pattern as it is, so it must hold no regex metacharacters.
    const std::regex pattern(std::string(attribute) + "=\"([^\"]*)\"");
    // The iterator refers to html and pattern without copying them, so both must outlive the loop;
    // a temporary regex would not do.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern); it != std::sregex_iterator();
         ++it) {
        std::string value = (*it)[1];
        // Searching on from at + 1 steps over the ampersand just written, so one level of escaping
        // is undone: "a&amp;b" becomes "a&b", while "&amp;amp;" becomes "&amp;" and stays so.
        for (size_t at = value.find("&amp;"); at != std::string::npos; at = value.find("&amp;", at + 1))
            value.replace(at, 5, "&");
        out.push_back(value);
    }
    return out;
}

class PartnerAreaTest : public ::testing::Test {
protected:
    PartnerAreaTest() {
        // Dropping the lines does not drop the problems: allProblems still returns them.
        server.log().setSink([](const std::string&) {});
        // Port 0 lets the system pick a free port, and start returns the one it got.
        port = server.start(0);
    }

    void expectNoProblems() {
        for (const auto& problem : server.log().allProblems()) ADD_FAILURE() << problem;
    }

    // Declared before the server, so the environment is set up before the server exists and
    // outlives it.
    ServiceTestEnv env;
    sample::SampleServer server;
    int port = 0;
};

TEST_F(PartnerAreaTest, ABookPageOfAnotherSourceLinksToEveryKindOfAddress) {
    const sample::Book& book = *server.library().book("10012");
    // The page must be of a source other than 160, or its links could not fall into both own and
    // other addresses.
    ASSERT_EQ(book.source, "23");
    const Reply reply = get(port, sample::PartnerArea::bookPage(book) + "&session=s");
    ASSERT_EQ(reply.status, 200);
    EXPECT_NE(reply.head.find("text/html"), std::string::npos);
    EXPECT_NE(reply.body.find(book.name), std::string::npos);

    // Each link adds the kinds it matches. Repeats collapse and a link that matches none is passed
    // over, so the comparison at the end fails when a kind is missing.
    std::set<std::string> kinds;
    for (const auto& href : addresses(reply.body, "href")) {
        const bool own = href.find("sourceid=160") != std::string::npos;
        if (own && href.find("ct=def&ac=show") != std::string::npos) kinds.insert("own book");
        if (own && href.find("ct=book&ac=in") != std::string::npos) kinds.insert("own chapter");
        if (!own && href.find("ct=book&ac=in") != std::string::npos)
            kinds.insert("other source's reading page");
        // The partner's domain is this same server under the name localhost, while get connects as
        // 127.0.0.1.
        if (href.rfind("http://localhost:" + std::to_string(port) + "/", 0) == 0)
            kinds.insert("partner domain");
        if (href == sample::PartnerArea::kForeignLink) kinds.insert("foreign");
        if (href.rfind("/go.php?", 0) == 0) {
            kinds.insert("redirect");
            const Reply moved = get(port, href);
            EXPECT_EQ(moved.status, 302);
            const size_t at = moved.head.find("Location: ");
            ASSERT_NE(at, std::string::npos);
            // "Location: " is ten characters, so the value starts at + 10 and runs to the line's
            // end. If it is the last header, the head holds no further CRLF; the length is then
            // huge and substr stops at the end of the head.
            const std::string target = moved.head.substr(at + 10, moved.head.find("\r\n", at) - at - 10);
            EXPECT_NE(target.find("sourceid=160"), std::string::npos) << target;
            EXPECT_EQ(get(port, target).status, 200);
        }
    }
    const auto frames = addresses(reply.body, "src");
    // Fatal on a mismatch, because frames[0] is read next.
    ASSERT_EQ(frames.size(), 1u);
    kinds.insert("frame");
    EXPECT_EQ(get(port, frames[0]).status, 200);
    EXPECT_NE(reply.body.find("<form action=\"/\""), std::string::npos);
    EXPECT_EQ(kinds, (std::set<std::string>{"own book", "own chapter", "other source's reading page",
                                            "partner domain", "foreign", "redirect", "frame"}));
    expectNoProblems();

    // The redirect stays on the site.
    EXPECT_EQ(get(port, "/go.php?to=" + codec::escapeQueryValue("http://www.example.com/")).status, 404);
    // This target starts with a slash, yet a browser takes it for another host, so looking for a
    // leading slash would not be enough to refuse it.
    EXPECT_EQ(get(port, "/go.php?to=" + codec::escapeQueryValue("//www.example.com/")).status, 404);
}

TEST_F(PartnerAreaTest, ReadingAndSearchPagesServeTheLibrary) {
    const sample::Library& library = server.library();
    const sample::Book& book = *library.book("10012");
    const Reply chapter = get(port, sample::PartnerArea::readingPage(book, 2));
    ASSERT_EQ(chapter.status, 200);
    const std::string text = library.chapterText(book, 2);
    // The text parts its paragraphs with <br> and the page wraps them in <p>, so the first
    // paragraph is what precedes the first <br>, or the whole text when there is none.
    EXPECT_NE(chapter.body.find("<p>" + text.substr(0, text.find("<br>")) + "</p>"), std::string::npos);
    const auto links = addresses(chapter.body, "href");
    EXPECT_NE(std::find(links.begin(), links.end(), sample::PartnerArea::readingPage(book, 1)), links.end());
    EXPECT_NE(std::find(links.begin(), links.end(), sample::PartnerArea::readingPage(book, 3)), links.end());

    const Reply search = get(port, sample::PartnerArea::searchPage("寒江雪") + "&session=s&searchver=1.1");
    ASSERT_EQ(search.status, 200);
    const auto found = addresses(search.body, "href");
    for (const auto* work : library.worksOf("503")) {
        // The decoded addresses are compared with bookPage's plain ones; still escaped, their
        // ampersands would not match.
        EXPECT_NE(std::find(found.begin(), found.end(), sample::PartnerArea::bookPage(*work)), found.end())
            << work->id;
    }
    // An empty keyword gets a page like any other search and logs no problem.
    EXPECT_EQ(get(port, "/?ct=sch&ac=in&keyword=").status, 200);
    expectNoProblems();

    EXPECT_EQ(get(port, "/i.php?ct=def&ac=show&bid=77&sourceid=23").status, 404);
    EXPECT_EQ(get(port, "/i.php?ct=book&ac=in&bid=10012&chapterid=1&sourceid=23").status, 404);
    // One problem for each of the two 404 requests above, which is why the check for none comes
    // before them.
    EXPECT_EQ(server.log().allProblems().size(), 2u);
}

TEST_F(PartnerAreaTest, AnAddressTheAppRewroteMustCarryASoundSuffix) {
    ServiceBase base;
    const sample::Book& book = *server.library().book("10012");
    EXPECT_EQ(
        get(port, sample::PartnerArea::bookPage(book) + base.getSnc() + "&session=s&searchver=1.1").status,
        200);
    expectNoProblems();
    // The page is served all the same; an unsound suffix shows in the log alone. The first test
    // sends a session without imei and logs nothing, so it is the imei given here that brings the
    // check about.
    EXPECT_EQ(get(port, sample::PartnerArea::bookPage(book) + "&imei=0&session=s").status, 200);
    EXPECT_FALSE(server.log().allProblems().empty());
}

TEST(FailureRulesTest, TheEndpointSyntaxNamesAPathItsLastPartOrAQueryField) {
    struct Case {
        const char* text;
        bool valid;
        const char* path;
        const char* query;  // name=value
        sample::FailMode mode;
    };
    // The mode is what follows the last "=". "bc_bbs.php?bbs=pinglun=nonxml" leaves the field
    // bbs=pinglun, but "x.php?bbs=500" leaves a field name without a value and is refused, as are
    // an unknown mode, a missing mode and an empty path.
    const Case cases[] = {
        {"bc_cover.php=500", true, "bc_cover.php", "", sample::FailMode::Status500},
        {"/reader/bc_chapter.php=empty", true, "/reader/bc_chapter.php", "", sample::FailMode::Empty},
        {"bc_bbs.php?bbs=pinglun=nonxml", true, "bc_bbs.php", "bbs=pinglun", sample::FailMode::NotXml},
        {"i.php=never", true, "i.php", "", sample::FailMode::Never},
        {"bc_cover.php=404", false, "", "", {}},
        {"bc_cover.php", false, "", "", {}},
        {"=500", false, "", "", {}},
        {"x.php?bbs=500", false, "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto rule = sample::FailRule::parse(c.text);
        ASSERT_EQ(rule.has_value(), c.valid);
        if (!rule) continue;
        EXPECT_EQ(rule->path, c.path);
        EXPECT_EQ(rule->queryName.empty() ? "" : rule->queryName + "=" + rule->queryValue, c.query);
        EXPECT_EQ(rule->mode, c.mode);
    }
    sample::SampleRequest request;
    request.path = "/reader/bc_bbs.php";
    request.query = {{"bbs", "see"}};
    EXPECT_TRUE(sample::FailRule::parse("bc_bbs.php=500")->matches(request));
    EXPECT_TRUE(sample::FailRule::parse("/reader/bc_bbs.php=500")->matches(request));
    EXPECT_FALSE(sample::FailRule::parse("bc_bbs.php?bbs=pinglun=500")->matches(request));
    // A bare name must equal the whole last part of the path, not just its tail, and a name with a
    // leading slash must equal the whole path.
    EXPECT_FALSE(sample::FailRule::parse("bbs.php=500")->matches(request));
    EXPECT_FALSE(sample::FailRule::parse("/bc_bbs.php=500")->matches(request));
}

TEST(FailureRulesTest, EachModeAnswersItsWayAndOtherEndpointsStayWhole) {
    ServiceTestEnv env;
    sample::ServerOptions options;
    for (const char* rule :
         {"bc_cover.php=500", "bc_chapter.php=empty", "bc_yelist.php=nonxml", "i.php=never"})
        options.failures.push_back(*sample::FailRule::parse(rule));
    sample::SampleServer server(sample::SampleOperator{}, options);
    std::vector<std::string> lines;
    std::mutex linesMutex;
    // The server calls this while it handles requests, so the sink and the test both take
    // linesMutex to reach lines.
    server.log().setSink([&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    const int port = server.start(0);
    ASSERT_GT(port, 0);

    const Reply status = get(port, "/reader/bc_cover.php?bookId=10001");
    EXPECT_EQ(status.status, 500);
    const Reply empty = get(port, "/reader/bc_chapter.php?bookId=10001");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, "");
    const Reply notXml = get(port, "/reader/bc_yelist.php?bookId=10001&pageIndex=1");
    EXPECT_EQ(notXml.status, 200);
    EXPECT_FALSE(notXml.body.empty());
    EXPECT_FALSE(xml::Document::parse(notXml.body).root());
    // No answer at all while the server runs.
    EXPECT_EQ(get(port, "/i.php?ct=def&ac=show&bid=10012&sourceid=23", 0.5).status, 0);

    const Reply whole = get(port, "/reader/bc_down_chapters.php?bookId=10001&pageIndex=1&pagesize=10000");
    EXPECT_EQ(whole.status, 200);
    EXPECT_TRUE(xml::Document::parse(whole.body).root());
    std::lock_guard lock(linesMutex);
    // The requests were sent one after another, so the lines stand in that order. Index 3 is the
    // request without an answer: it is logged although no reply went out.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[0].find("GET /reader/bc_cover.php: "), std::string::npos);
    EXPECT_NE(lines[0].find("[failed on purpose: 500]"), std::string::npos);
    EXPECT_NE(lines[3].find("[failed on purpose: never]"), std::string::npos);
    EXPECT_EQ(lines[4].find("failed on purpose"), std::string::npos);
    // Stopping the server ends the request that was never answered.
}

// The program takes its failures from the command line.
TEST(FailureRulesTest, TheProgramAnswersANamedEndpointWithItsFailure) {
    // The arguments reach the program without a shell, so the "?" needs no quoting.
    ServerProcess server({"--fail", "bc_cover.php=500", "--fail", "bc_bbs.php?bbs=see=empty"});
    const int port = server.port;
    ASSERT_GT(port, 0);

    EXPECT_EQ(get(port, "/reader/bc_cover.php?bookId=10001").status, 500);
    const Reply see = get(port, "/reader/bc_bbs.php?bid=10001&bbs=see&bbs_num=40&bbsid=&bbs_rand_num=1");
    EXPECT_EQ(see.status, 200);
    EXPECT_EQ(see.body, "");
    // The same path with another bbs value gets its normal reply, so the rule's query field counts
    // as well as its path.
    const Reply post = get(port, "/reader/bc_bbs.php?bid=10001&bbs=pinglun&content=x&userid=1");
    EXPECT_TRUE(xml::Document::parse(post.body).root()) << post.body;
}

}  // namespace
}  // namespace folia::test
