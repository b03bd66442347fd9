// Every endpoint of the sample server, reached with the request the app sends it, answers XML that a
// strict parser takes as a well-formed document: one declaration, at the start, and nothing a lenient
// reader would have to forgive.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AppRequest.h"
#include "FailureRules.h"
#include "SampleServer.h"
#include "UserState.h"
#include "codec/Digest.h"
#include "tests/service/ServiceTestEnv.h"

namespace folia::test {
namespace {

// What a conforming parser finds wrong with the text as a document; empty when it is well-formed.
std::string wellFormednessError(const std::string& text) {
    // The encoding passed here takes precedence over the one a document declares, so every text is
    // read as UTF-8. An Expat parser holds the state of a single document, hence a fresh one for
    // each call.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    std::string error;
    // The last argument marks this as the final piece of input. With 0 there, an unclosed "<root>"
    // or an empty text would not be an error yet, since the rest could still arrive. The length
    // parameter is an int, so the text has to fit in one.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR) {
        // The code and the position are read out of the parser, so the message is put together
        // before the parser is freed. Expat counts lines from 1 and columns from 0.
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                std::to_string(XML_GetCurrentColumnNumber(parser));
    }
    // Reached on success and on error alike; the message is a string of its own and outlives the
    // parser.
    XML_ParserFree(parser);
    return error;
}

// The reply tests below trust an empty result to mean well-formed, so the helper is tried here on
// known good and known bad texts. One that returned an empty string for everything would otherwise
// let them pass.
TEST(WellFormednessCheckTest, TellsADocumentFromTextALenientReaderForgives) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    EXPECT_EQ(wellFormednessError(declaration + "<root a=\"1\"><b/></root>\n"), "");
    EXPECT_EQ(wellFormednessError("<root/>"), "");
    // In order: a second declaration after the start, a root left open, a bare ampersand in an
    // attribute, two roots, and no document at all. The last two are spelled as std::string
    // because the elements of a braced list in a range-for must share one type.
    for (const std::string& bad :
         {declaration + declaration + "<root/>\n", declaration + "<root>",
          declaration + "<root a=\"1 & 2\"/>", std::string("<a/><b/>"), std::string()}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(wellFormednessError(bad), "");
    }
}

// An aggregate filled by position in walk, so the order of the fields matters and new ones belong
// at the end with a default. A picture call writes {}, false, true to get past form and refused to
// plain.
struct Call {
    // The endpoint as the router names it.
    const char* endpoint;
    const char* method;
    // The path and query, before the app's device suffix.
    std::string target;
    // Form fields in the app's order, the signature where the app adds it.
    AppForm form = {};
    // A request the server refuses on purpose (a wrong password, a bad token): problems are logged.
    bool refused = false;
    // Loaded as a picture or a web page, without the device suffix.
    bool plain = false;
};

// Goes with the demo user's id in the calls that carry a session. One bookroom call sends "wrong"
// in its place and is marked as refused.
const std::string kDemoSession = "5d3b1c0e7a9f4268b1d2c3e4f5a69788";

// The guest the walk's join makes is the first the server hands out.
const std::string kGuest = "8000101";

// The calls form a script to be sent in order to one freshly started server. The join comes first
// because later calls use the guest it makes; both logins come before the demo password is
// changed; the SMS is marked received between the two binding checks. The library must hold at
// least one book list, since the id of the first is taken with front().
std::vector<Call> walk(const sample::Library& library) {
    const std::string demo = sample::UserState::kDemoUserid;
    // Starts with an ampersand, so it can only follow a target that already has a query parameter.
    // Calls that place other parameters between the user and the session spell both out instead.
    const std::string shelf = "&user_id=" + demo + "&session=" + kDemoSession;
    const std::string postTime = "1766016012500";
    // The MD5 is taken over the hex text of the SHA-1, not over its raw bytes, and the SHA-1 over
    // the time followed directly by the user id. The time is fixed, so the token is the same on
    // each run. The two refused bookroom calls each change one thing from the accepted one: the
    // token or the session.
    const std::string postToken = codec::md5Hex(codec::sha1Hex(postTime + demo));
    std::string series1;
    // Joins the numbers with underscores and none in front of the first: this gives "0_1_2" and so
    // on up to 29, thirty values, and the loop below stops at 25 for twenty-six.
    for (int i = 0; i < 30; ++i) series1 += (i ? "_" : "") + std::to_string(i);
    std::string series2;
    for (int i = 0; i < 26; ++i) series2 += (i ? "_" : "") + std::to_string(i);
    // An endpoint may appear several times to draw different answers from it. Some values carry
    // characters that XML must escape: the nickname has angle brackets, an ampersand and quotes,
    // the comment has the same as %3C, %26, %22 and %3E, and the tag ends in an ampersand and "lt"
    // without a semicolon. A reply that echoed one of them raw would fail the parser.
    return {
        {"GET /android/appinfo.php?req_type=serverlist", "GET", "/android/appinfo.php?req_type=serverlist"},
        {"GET /android/appinfo.php?req_type=update", "GET", "/android/appinfo.php?req_type=update"},
        // The account host: a guest joins, the demo account's profile, login and edits.
        {"POST /appapi/login_server/app_member_login_server.php",
         "POST",
         "/appapi/login_server/app_member_login_server.php?token=(null)",
         {{"", "key"}, {"imei", "0123456789abcdef0123456789abcdef"}}},
        {"POST /appapi/login_server/app_member_login_server.php",
         "POST",
         "/appapi/login_server/app_member_login_server.php?token=(null)",
         {{"imei", "unsigned"}},
         true},
        {"POST /reader/bc_reader_bookroom.php",
         "POST",
         "/reader/bc_reader_bookroom.php?user_id=" + demo + "&session=" + kDemoSession,
         {{"PostTime", postTime}, {"PostToken", postToken}}},
        {"POST /reader/bc_reader_bookroom.php",
         "POST",
         "/reader/bc_reader_bookroom.php?user_id=" + demo + "&session=" + kDemoSession,
         {{"PostTime", postTime}, {"PostToken", "0"}},
         true},
        {"POST /reader/bc_reader_bookroom.php",
         "POST",
         "/reader/bc_reader_bookroom.php?user_id=" + demo + "&session=wrong",
         {{"PostTime", postTime}, {"PostToken", postToken}},
         true},
        {"POST /appapi/login_server/app_login_server.php",
         "POST",
         "/appapi/login_server/app_login_server.php?token=(null)",
         {{"", "md5_key"},
          {"imei", "device"},
          {"mobile", sample::UserState::kDemoPhone},
          {"pwd", "654321"},
          {"type", "1"},
          {"forwhere", "sf"},
          {"sn", "ios_sn"}}},
        {"POST /appapi/login_server/app_login_server.php",
         "POST",
         "/appapi/login_server/app_login_server.php?token=(null)",
         {{"", "md5_key"},
          {"imei", "device"},
          {"mobile", sample::UserState::kDemoPhone},
          {"pwd", sample::UserState::kDemoPassword},
          {"type", "1"},
          {"forwhere", "sf"},
          {"sn", "ios_sn"}}},
        {"POST /appapi/qxuser/qxuser_edit_info_server.php",
         "POST",
         "/appapi/qxuser/qxuser_edit_info_server.php?",
         {{"", "key"}, {"userid", demo}, {"nickname", "<书友 & \"朋友\">"}, {"gender", "2"}}},
        {"POST /appapi/qxuser/qxuser_edit_info_server.php",
         "POST",
         "/appapi/qxuser/qxuser_edit_info_server.php?",
         {{"", "key"}, {"userid", demo}, {"birthday", "1990"}},
         true},
        {"POST /appapi/qxuser/qxuser_edit_info_server.php",
         "POST",
         "/appapi/qxuser/qxuser_edit_info_server.php?",
         {{"", "key"}, {"userid", "1"}, {"nickname", "x"}}},
        {"POST /appapi/qxuser/qxuser_upd_pwd_server.php",
         "POST",
         "/appapi/qxuser/qxuser_upd_pwd_server.php?",
         {{"", "key"}, {"userid", demo}, {"pwd_old", "wrong"}, {"pwd_new", "654321"}}},
        {"POST /appapi/qxuser/qxuser_upd_pwd_server.php",
         "POST",
         "/appapi/qxuser/qxuser_upd_pwd_server.php?",
         {{"", "key"},
          {"userid", demo},
          {"pwd_old", sample::UserState::kDemoPassword},
          {"pwd_new", "654321"}}},
        // The guest binds a phone: a code, the SMS marked received, the binding checked twice.
        {"POST /appapi/qxuser/qxuser_user_actcode_server.php",
         "POST",
         "/appapi/qxuser/qxuser_user_actcode_server.php?",
         {{"", "key"}, {"userid", kGuest}}},
        {"POST /appapi/qxuser/qxuser_mobile_bd_server.php",
         "POST",
         "/appapi/qxuser/qxuser_mobile_bd_server.php?",
         {{"", "key"}, {"userid", kGuest}}},
        {"GET /sample/sms_received", "GET", "/sample/sms_received?userid=" + kGuest},
        {"POST /appapi/qxuser/qxuser_mobile_bd_server.php",
         "POST",
         "/appapi/qxuser/qxuser_mobile_bd_server.php?",
         {{"", "key"}, {"userid", kGuest}}},
        {"POST /appapi/qxuser/qxuser_app_new_send.php",
         "POST",
         "/appapi/qxuser/qxuser_app_new_send.php?",
         {{"", "key"}, {"userid", "1"}},
         true},
        {"POST /appapi/qxuser/qxuser_app_send.php",
         "POST",
         "/appapi/qxuser/qxuser_app_send.php?",
         {{"", "key"}, {"mobile", "0123456789abcdef0123456789abcdef"}, {"type", "2"}}},
        {"POST /appapi/qxuser/qxuser_user_email_server.php",
         "POST",
         "/appapi/qxuser/qxuser_user_email_server.php?",
         {{"pwd", "secret"}, {"", "key"}, {"email", "guest@example.com"}, {"userid", kGuest}}},
        {"POST /appapi/qxuser/qxuser_email_bd_server.php",
         "POST",
         "/appapi/qxuser/qxuser_email_bd_server.php?",
         {{"", "key"}, {"email", "guest@example.com"}, {"userid", demo}}},
        {"POST /appapi/qxuser/qxuser_email_upd_pwd_server.php",
         "POST",
         "/appapi/qxuser/qxuser_email_upd_pwd_server.php?",
         {{"", "key"}, {"email", "guest@example.com"}}},
        {"GET /reader/bc_bbs_fankui_interface.php", "GET",
         "/reader/bc_bbs_fankui_interface.php?bbs=fankui&content=good&contact=qq" + shelf},
        {"GET /reader/reader_log.php", "GET",
         "/reader/reader_log.php?param_tch1=1&param_tch2=2&Param_tch_ios1=" + series1 +
             "&Param_tch_ios2=" + series2},
        {"POST /reader/crash_info_log.php",
         "POST",
         "/reader/crash_info_log.php?error_class=CoverViewController",
         {{"error_info", "timeout"}}},
        // The book pages and the community.
        {"GET /reader/bc_cover.php", "GET",
         "/reader/bc_cover.php?bookId=10001&fr_cover_type=1" + shelf +
             "&bbs=pinglun&bbs_num=8&bbs_rand_num=1&lastchaps=1&ItemCount=3&keyword=keyword"},
        {"GET /reader/bc_cover.php",
         "GET",
         "/reader/bc_cover.php?bookId=77&fr_cover_type=1" + shelf +
             "&bbs=pinglun&bbs_num=8&bbs_rand_num=1&lastchaps=1&ItemCount=3&keyword=keyword",
         {},
         true},
        {"GET /reader/bc_yelist.php?act=info", "GET",
         "/reader/bc_yelist.php?act=info&yelistid=" + library.bookLists().front().id},
        {"GET /reader/bc_yelist.php", "GET", "/reader/bc_yelist.php?bookId=10001&pageIndex=1"},
        {"GET /reader/bc_bbs.php?bbs=pinglun", "GET",
         "/reader/"
         "bc_bbs.php?bid=10001&bbs=pinglun&content=%3C%E5%A5%BD%E4%B9%A6%20%26%20%22%E5%A5%BD%22%3E&userid=" +
             demo},
        {"GET /reader/bc_bbs.php?bbs=pinglun",
         "GET",
         "/reader/bc_bbs.php?bid=10001&bbs=pinglun&content=&userid=" + demo,
         {},
         true},
        {"GET /reader/bc_bbs.php?bbs=see", "GET",
         "/reader/bc_bbs.php?bid=10001&bbs=see&bbs_num=40&bbsid=&bbs_rand_num=1"},
        {"GET /qxso_author_production.php", "GET",
         "/qxso_author_production.php?authorid=503&test=test&pageindex=1"},
        {"GET /reader/comment/bc_reader_comment_wall.php", "GET",
         "/reader/comment/bc_reader_comment_wall.php?starttime=0&pagesize=20&user_id=" + demo},
        {"GET /reader/tag/bc_book_alttag.php", "GET", "/reader/tag/bc_book_alttag.php?bid=10001" + shelf},
        {"GET /reader/tag/bc_book_iwatch.php?hastag=true", "GET",
         "/reader/tag/bc_book_iwatch.php?bid=10001" + shelf + "&tag=%E7%83%AD%E8%A1%80%20%26lt&hastag=true"},
        {"GET /reader/tag/bc_book_iwatch.php?scores", "GET",
         "/reader/tag/bc_book_iwatch.php?user_id=" + demo + "&bid=10001&scores=6&session=" + kDemoSession},
        {"GET /reader/bc_search.php", "GET",
         "/reader/bc_search.php?action=name&show_cover=1&keyword=%E9%9D%92"},
        {"GET /reader/bc_search.php", "GET", "/reader/bc_search.php?action=author&keyword=%E6%9E%97"},
        {"GET /reader/bc_search.php", "GET", "/reader/bc_search.php?action=works&show_cover=1&author_id=503"},
        // The reader and the shelf.
        {"GET /reader/bc_showchapter.php", "GET",
         "/reader/"
         "bc_showchapter.php?bookId=10001&chapterid=100010001&tag=np&encrypt=1&PageSize=4000&user_id=" +
             demo},
        {"GET /reader/bc_chapter.php", "GET", "/reader/bc_chapter.php?pagesize=30&bookId=10003&pageIndex=2"},
        {"GET /covers/*", "GET", "/covers/10001.png", {}, false, true},
        {"GET /reader/bc_down_chapters.php", "GET",
         "/reader/bc_down_chapters.php?bookId=10001&pageIndex=1&pagesize=10000"},
        {"GET /reader/bc_chapter_download.php", "GET",
         "/reader/bc_chapter_download.php?bid=10001&zid=1&znum=30&vs=1.0"},
        {"GET /reader/bc_reader_update_remind.php?act=add", "GET",
         "/reader/bc_reader_update_remind.php?act=add&bid=10001" + shelf},
        {"GET /reader/bc_reader_update_remind.php?act=list", "GET",
         "/reader/bc_reader_update_remind.php?act=list" + shelf},
        {"GET /reader/bc_reader_update_remind.php?act=ilook", "GET",
         "/reader/bc_reader_update_remind.php?act=ilook&user_id=" + demo +
             "&bid=10001&session=" + kDemoSession},
        {"GET /reader/bc_reader_update_remind.php?act=minus", "GET",
         "/reader/bc_reader_update_remind.php?act=minus&user_id=" + demo + "&id=1&session=" + kDemoSession},
        {"GET /reader/bc_user_collection.php?action=plus", "GET",
         "/reader/bc_user_collection.php?action=plus&bookid=10002" + shelf},
        {"GET /reader/bc_user_collection.php?action=batch_plus_minus", "GET",
         "/reader/bc_user_collection.php?action=batch_plus_minus" + shelf},
        {"GET /reader/bc_user_collection.php?action=minus", "GET",
         "/reader/bc_user_collection.php?action=minus&col_id=2" + shelf},
        {"GET /reader/bc_get_bookinfos.php", "GET", "/reader/bc_get_bookinfos.php?bookId=10001%2C10002"},
        {"GET /reader/tag/bc_book_iwatch.php", "GET",
         "/reader/tag/bc_book_iwatch.php?user_id=" + demo + "&bid=10003&session=" + kDemoSession},
        {"GET /reader/tag/bc_book_userlook.php", "GET",
         "/reader/tag/bc_book_userlook.php?user_id=" + demo + "&session=" + kDemoSession},
        {"GET /reader/tag/bc_book_deliwatch_book.php", "GET",
         "/reader/tag/bc_book_deliwatch_book.php?bid=10003" + shelf},
        // The bookstore.
        {"GET /reader/bc_reader_iphone_index.php", "GET",
         "/reader/bc_reader_iphone_index.php?recommendType=newRecommend"},
        {"GET /reader/bc_storylist.php", "GET",
         "/reader/"
         "bc_storylist.php?pagesize=40&PageType=catagory&item=newupdate&cid=1&pageIndex=1&need_more=2"},
        {"GET /reader/bc_search_interface.php?hotsearch_book=hotsearch_book", "GET",
         "/reader/bc_search_interface.php?hotsearch_book=hotsearch_book&pageIndex=1&pageCount=20"},
        {"GET /qxso_capacityword.php", "GET", "/qxso_capacityword.php?test=test&key=%E9%9D%92"},
        {"GET /qxso_search_interface.php", "GET",
         "/qxso_search_interface.php?keyword=%E9%9D%92&pagesize=20&pageindex=1&action=bookname"},
        // The partner site's pages are HTML; they are walked so that none is missed.
        {"GET /i.php?ct=def", "GET", "/i.php?ct=def&ac=show&bid=10012&sourceid=23", {}, false, true},
        {"GET /i.php?ct=book",
         "GET",
         "/i.php?ct=book&ac=in&bid=10012&chapterid=100120001&sourceid=23",
         {},
         false,
         true},
        {"GET /", "GET", "/?ct=sch&ac=in&keyword=%E9%9D%92", {}, false, true},
        {"GET /ad.php", "GET", "/ad.php", {}, false, true},
        {"GET /go.php", "GET", "/go.php?to=/ad.php", {}, false, true},
    };
}

// GoogleTest builds a new fixture for each test, so the password, guest and shelf changes of one
// walk do not reach the next. A test has to call start before it uses server or send; this is not
// done in SetUp because each test brings its own failure rules.
class WellFormedReplyTest : public ::testing::Test {
protected:
    void start(std::vector<sample::FailRule> failures) {
        sample::ServerOptions options;
        // The rules have to be in the options before these are moved into the server on the next
        // line.
        options.failures = std::move(failures);
        server = std::make_unique<sample::SampleServer>(sample::SampleOperator{}, std::move(options));
        // Drops the lines the server would print. The walk reads problems from the log's own
        // record through allProblems, so it does not depend on the sink.
        server->log().setSink([](const std::string&) {});
        // Port 0 leaves the choice of port open; the number returned is the one that send and the
        // plist use from here on.
        port = server->start(0);
        ASSERT_GT(port, 0);
        // The plist is built from the port, so it can only be made once the server has started.
        useOperatorPlist(server->op().configPlist(port));
    }

    // The last argument is the reverse of plain: a call that leaves plain at its default goes out
    // with the device suffix, while pictures and web pages go without it.
    AppReply send(const Call& call) {
        return sendAsApp(port, call.method, call.target, call.form, !call.plain);
    }

    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "text/xml; charset=utf-8" counts as XML and "text/html" does not.
    static bool isXml(const AppReply& exchange) { return exchange.contentType.rfind("text/xml", 0) == 0; }

    // Declared before the server, so it is set up first and, as members are destroyed in reverse
    // order, outlives it.
    ServiceTestEnv env;
    // Null until start has run.
    std::unique_ptr<sample::SampleServer> server;
    int port = 0;
};

TEST_F(WellFormedReplyTest, EveryXmlReplyOfEveryEndpointIsAWellFormedDocument) {
    start({});
    const std::vector<Call> calls = walk(server->library());
    // Holds strings rather than the pointers from Call, so labels are compared by their text, and
    // the repeated calls to an endpoint fold into one entry.
    std::set<std::string> walked;
    for (const Call& call : calls) walked.insert(call.endpoint);
    // Runs from the router's list to the walk, so an endpoint added to the server fails here until
    // walk has a call for it. The check does not stop at the first gap, so one run names every
    // endpoint left out.
    for (const std::string& endpoint : server->router().endpoints())
        EXPECT_TRUE(walked.count(endpoint)) << endpoint << " is not walked";

    size_t xmlReplies = 0;
    for (const Call& call : calls) {
        SCOPED_TRACE(call.target);
        // Ties the problems read below to this call alone. Without it, what a refused call logged
        // would still be there for the next call, which expects none.
        server->log().clear();
        const AppReply reply = send(call);
        // Ends the whole test instead of going on, as later calls build on the state that earlier
        // ones left in the server.
        ASSERT_NE(reply.status, 0);
        const auto problems = server->log().allProblems();
        // Refusals are checked in both directions: a call marked refused must log something and
        // any other must log nothing. A refused call then goes on to the XML checks like the rest.
        if (call.refused) {
            EXPECT_FALSE(problems.empty());
        } else {
            // GoogleTest evaluates the streamed part only when the expectation fails, which here
            // means the list has an entry, so front() is not called on an empty one.
            EXPECT_TRUE(problems.empty()) << problems.front();
        }
        // HTML pages and pictures leave the loop here, after their status and log have been
        // checked, and are not counted.
        if (!isXml(reply)) continue;
        ++xmlReplies;
        // Needed besides the parser, which also accepts a document with no declaration, such as
        // "<root/>". The "<" that ends the prefix requires markup right after the newline, with no
        // blank line or stray text between.
        EXPECT_EQ(reply.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<", 0), 0u) << reply.body;
        EXPECT_EQ(wellFormednessError(reply.body), "") << reply.body;
    }
    // Most endpoints answer XML: a walk that found few would have misread the replies' types.
    EXPECT_GT(xmlReplies, calls.size() / 2);
}

// The failures an end-to-end run asks for are the ones it gets, each alone in its reply, while the
// endpoints not told to fail keep answering well-formed documents.
TEST_F(WellFormedReplyTest, FailuresAskedForAreAnsweredAsAskedAndTheRestStayWellFormed) {
    // One row serves both sides: text is parsed into the rule given to the server, and the other
    // fields are the reply expected in return.
    struct Rule {
        const char* text;
        int status;
        const char* contentType;
        const char* body;
    };
    // The rows differ in how they name the endpoint (a bare file name, a full path, a name with a
    // query) as well as in the failure: an error status with HTML, an empty body, and plain text
    // sent as text/xml.
    const Rule rules[] = {
        {"app_login_server.php=500", 500, "text/html", "<html><body>500 Internal Server Error</body></html>"},
        {"/reader/bc_cover.php=empty", 200, "text/xml", ""},
        {"bc_bbs.php?bbs=pinglun=nonxml", 200, "text/xml", "服务器维护中，请稍后再试。"},
    };
    std::vector<sample::FailRule> failures;
    // The result of parse is dereferenced unchecked, so each text in the table has to be one that
    // parse accepts.
    for (const Rule& rule : rules) failures.push_back(*sample::FailRule::parse(rule.text));
    start(failures);
    std::set<std::string> failed;
    // The refused mark plays no part here, since the log is not read: a call a rule applies to
    // must get the rule's reply whether or not it would have been refused.
    for (const Call& call : walk(server->library())) {
        SCOPED_TRACE(call.target);
        const AppReply reply = send(call);
        ASSERT_NE(reply.status, 0);
        // A target without a query, such as "/ad.php", is kept whole, because substr with npos as
        // its length runs to the end.
        const std::string path = call.target.substr(0, call.target.find('?'));
        const Rule* rule = nullptr;
        // Works out from the rule's text which rule should apply, apart from the server's own
        // matching. The loop does not stop at a match, so a later rule would win; the three rules
        // name different paths, so no call meets two of them.
        for (const Rule& r : rules) {
            const std::string ruleText = r.text;
            // Cuts at the last equals sign because the query can hold one too:
            // "bc_bbs.php?bbs=pinglun=nonxml" gives "bc_bbs.php?bbs=pinglun", where the first sign
            // would leave "bc_bbs.php?bbs".
            const std::string ruleEndpoint = ruleText.substr(0, ruleText.rfind('='));
            const std::string rulePath = ruleEndpoint.substr(0, ruleEndpoint.find('?'));
            // The slash in front makes a bare name match a whole last segment: "bc_bbs.php" fits
            // "/reader/bc_bbs.php". A rule written with its full path matches through the equality
            // instead.
            const bool pathMatches = path == rulePath || path.ends_with("/" + rulePath);
            // A rule without a query takes any call to its path. Otherwise its query must occur
            // somewhere in the target, so "bbs=pinglun" picks the comment posts, while the
            // "bbs=see" call to the same path has to answer normally.
            const bool queryMatches =
                ruleEndpoint.find('?') == std::string::npos ||
                call.target.find(ruleEndpoint.substr(ruleEndpoint.find('?') + 1)) != std::string::npos;
            if (pathMatches && queryMatches) rule = &r;
        }
        // Replies under a rule are kept away from the parser: the empty body and the plain text
        // both claim to be text/xml and would fail it.
        if (rule) {
            failed.insert(rule->text);
            EXPECT_EQ(reply.status, rule->status);
            // Compared as a prefix, so a charset after the type is allowed; the body below must
            // match in full, with nothing added around it.
            EXPECT_EQ(reply.contentType.rfind(rule->contentType, 0), 0u) << reply.contentType;
            EXPECT_EQ(reply.body, rule->body);
        } else if (isXml(reply)) {
            EXPECT_EQ(wellFormednessError(reply.body), "") << reply.body;
        }
    }
    // Shows that each rule was put to use. Six calls fall under the three rules, two for each, and
    // the set counts a rule once; a rule that no call reached would leave it short of 3.
    EXPECT_EQ(failed.size(), std::size(rules));
}

}  // namespace
}  // namespace folia::test
