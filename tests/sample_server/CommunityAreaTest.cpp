// The community endpoints of the sample server: candidate tags, saving tags and scores beside the
// shelf's record on the same script, the searches, and the wall's titles and addresses.
#include <gtest/gtest.h>

#include "SampleServer.h"
#include "codec/Escape.h"
#include "service/HostList.h"
#include "service/OperatorConfig.h"
#include "service/ServiceBase.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/RawHttp.h"
#include "xml/XmlDocument.h"

namespace folia::test {
namespace {

// Each test gets a fresh fixture and so a fresh server: tags, scores and looked-at books build up
// within one test and never reach the next.
class CommunityEndpoints : public ::testing::Test {
protected:
    CommunityEndpoints() {
        server.log().setSink([](const std::string&) {});
        port = server.start(0);
        useOperatorPlist(server.op().configPlist(port));
    }

    // Sends a GET with the device suffix and returns the root of the parsed body. Each document
    // stays in docs until the test ends, so a returned element never outlasts the document it came
    // from.
    xml::Element root(const std::string& pathAndQuery) {
        ServiceBase base;
        const std::string raw =
            rawExchange(port, "GET " + pathAndQuery + base.getSnc() +
                                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        const size_t end = raw.find("\r\n\r\n");
        docs.push_back(xml::Document::parse(end == std::string::npos ? "" : raw.substr(end + 4)));
        EXPECT_TRUE(docs.back().root()) << pathAndQuery;
        return docs.back().root();
    }
    size_t problems() { return server.log().allProblems().size(); }

    ServiceTestEnv env;
    sample::SampleServer server;
    int port = 0;
    std::vector<xml::Document> docs;
};

// One script does three jobs, told apart by the parameters: tag saves tags, scores saves a score,
// and neither records that the book was looked at. Code "1" means accepted and "0" refused.
TEST_F(CommunityEndpoints, TagsAndScoresAreKeptAndRefusedWhenOutOfBounds) {
    auto candidates = root("/reader/tag/bc_book_alttag.php?bid=10001&user_id=8000101&session=s");
    EXPECT_FALSE(candidates.child("item").attribute("title").empty());
    // Three tags parted by spaces. The & in the last must be escaped, or the query would end the
    // value at "a".
    const std::string tags = "好看 热血 a&b";
    EXPECT_EQ(root("/reader/tag/bc_book_iwatch.php?bid=10001&user_id=8000101&tag=" +
                   codec::escapeQueryValue(tags) + "&hastag=true&session=s")
                  .attribute("code"),
              "1");
    // This single tag is eleven characters long and is refused.
    EXPECT_EQ(root("/reader/tag/bc_book_iwatch.php?bid=10001&user_id=8000101&tag=" +
                   codec::escapeQueryValue("十一个字的标签太长了啊") + "&hastag=true&session=s")
                  .attribute("code"),
              "0");
    EXPECT_EQ(
        root("/reader/tag/bc_book_iwatch.php?user_id=8000101&bid=10001&scores=6&session=s").attribute("code"),
        "1");
    // An empty scores value is still a score and is refused, unlike a request with no scores
    // parameter, which is the shelf's record checked below.
    for (const char* bad : {"7", "12", "x", ""})
        EXPECT_EQ(root(std::string("/reader/tag/bc_book_iwatch.php?user_id=8000101&bid=10001&scores=") + bad +
                       "&session=s")
                      .attribute("code"),
                  "0")
            << bad;
    // The shelf's record of a looked-at book still answers on the same script.
    EXPECT_EQ(root("/reader/tag/bc_book_iwatch.php?user_id=8000101&bid=10001&session=s").attribute("code"),
              "1");
    EXPECT_EQ(
        root("/reader/tag/bc_book_userlook.php?user_id=8000101&session=s").child("item").attribute("bookid"),
        "10001");
}

// Keywords and expected ids are taken from the library's first book, so the test does not depend
// on which book that is. A keyword that matches nothing is answered with a count of 0 and is not
// logged as a problem.
TEST_F(CommunityEndpoints, SearchesFindBooksAuthorsAndWorksInPages) {
    const auto& book = server.library().books().front();
    auto byName =
        root("/reader/bc_search.php?action=name&show_cover=1&keyword=" + codec::escapeQueryValue(book.name) +
             "&pagesize=20&page=1");
    EXPECT_EQ(byName.child("Book").attribute("BookId"), book.id);
    EXPECT_EQ(byName.attribute("TotalPage"), "1");
    auto byAuthor =
        root("/reader/bc_search.php?action=author&keyword=" + codec::escapeQueryValue(book.author) +
             "&pagesize=20&page=1");
    EXPECT_EQ(byAuthor.child("Book").attribute("AuthorId"), book.authorId);
    auto works =
        root("/reader/bc_search.php?action=works&show_cover=1&author_id=" + book.authorId + "&page=1");
    EXPECT_EQ(works.attribute("TotalCount"), std::to_string(server.library().worksOf(book.authorId).size()));
    auto none = root("/reader/bc_search.php?action=name&show_cover=1&keyword=zzzz&pagesize=20&page=1");
    EXPECT_EQ(none.attribute("TotalCount"), "0");
    EXPECT_EQ(problems(), 0u);
}

// Walks the wall in batches of up to 100, each starting at the Time of the last comment read. The
// final check holds only if five batches are enough to reach the newest comment.
TEST_F(CommunityEndpoints, TheWallCarriesTitlesAndAddressesAndGoesOnFromATime) {
    bool title = false, address = false;
    std::string start = "0", last;
    for (int batch = 0; batch < 5; ++batch) {
        auto wall =
            root("/reader/comment/bc_reader_comment_wall.php?starttime=" + start + "&pagesize=100&user_id=1");
        for (const auto& c : wall.children("Comment")) {
            title = title || c.attribute("Content").find("《") != std::string::npos;
            address = address || c.attribute("Content").find("http://") != std::string::npos;
            last = c.attribute("Time");
        }
        // An empty batch leaves last as it was, equal to start, which ends the walk. last is still
        // empty only if the very first batch brought nothing.
        if (last.empty() || last == start) break;
        start = last;
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(address);
    // starttime is exclusive: asking from the newest comment's own time must not return that
    // comment again.
    EXPECT_FALSE(
        root("/reader/comment/bc_reader_comment_wall.php?starttime=" + last + "&pagesize=100&user_id=1")
            .child("Comment"))
        << "nothing after the newest";
}

}  // namespace
}  // namespace folia::test
