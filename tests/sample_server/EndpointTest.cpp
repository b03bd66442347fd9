/*
 * Starts a sample server for each test, sends it the app's requests over the loopback address and
 * compares the XML replies with what the server's own library holds. The fixture's constructor
 * points the operator configuration at the server's port and stores a user; get makes the raw
 * exchange, and xmlOf adds the checks that every XML reply must pass. Following and collecting go
 * through the app's own services, with a shared delegate telling when a request has ended. Most
 * tests finish with expectNoProblems, which turns whatever the server logged as a problem into
 * test failures.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AreaSupport.h"
#include "SampleServer.h"
#include "codec/Escape.h"
#include "foundation/Defaults.h"
#include "service/HostList.h"
#include "service/OperatorConfig.h"
#include "service/ServiceBase.h"
#include "shelf/CollectionService.h"
#include "shelf/SubscribeService.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/RawHttp.h"
#include "tests/support/Spin.h"
#include "xml/XmlDocument.h"

namespace folia::test {
namespace {

// status stays 0 when the answer is not HTTP/1.1 or its header block is incomplete. head holds the
// status line and headers without the closing blank line.
struct Reply {
    int status = 0;
    std::string head;
    std::string body;
};

// The endpoints of the sample server as the app's requests reach them: every request carries the
// app's own device suffix, and every reply must be well-formed.
class SampleServerEndpointTest : public ::testing::Test {
protected:
    // The server must be running before the plist is made, since the plist needs its port. The
    // stored userid is the same 8000101 that kCoverQuery sends, so what the services record for
    // the user can be looked up in that user's cover reply.
    SampleServerEndpointTest() {
        server.log().setSink([](const std::string&) {});
        port = server.start(0);
        useOperatorPlist(server.op().configPlist(port));
        fnd::Defaults::standard().setString("userid", "8000101");
        fnd::Defaults::standard().setString("session", "0123456789abcdef0123456789abcdef");
    }

    // A GET of the path and query with the device suffix appended.
    Reply get(const std::string& pathAndQuery, bool suffix = true) {
        ServiceBase base;
        const std::string target = pathAndQuery + (suffix ? base.getSnc() : "");
        const std::string raw =
            rawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        Reply reply;
        const size_t end = raw.find("\r\n\r\n");
        // "HTTP/1.1 " is nine characters long, so the three digits of the status begin at offset
        // 9.
        if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return reply;
        reply.status = std::stoi(raw.substr(9, 3));
        reply.head = raw.substr(0, end);
        reply.body = raw.substr(end + 4);
        return reply;
    }

    // The reply's document, which must parse and say it is UTF-8 XML.
    xml::Document xmlOf(const std::string& pathAndQuery) {
        // These checks are EXPECTs because the function returns a value: a bad reply is reported
        // with its path, and the caller still receives the document.
        const Reply reply = get(pathAndQuery);
        EXPECT_EQ(reply.status, 200) << pathAndQuery;
        // The declaration must stand at the very first byte, so even a blank line before it fails.
        EXPECT_EQ(reply.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << pathAndQuery;
        auto doc = xml::Document::parse(reply.body);
        EXPECT_TRUE(doc.root()) << pathAndQuery << "\n" << reply.body.substr(0, 300);
        return doc;
    }

    // Covers everything logged since the server started or the log was last cleared, with one
    // failure for each entry.
    void expectNoProblems() {
        for (const auto& problem : server.log().allProblems()) ADD_FAILURE() << problem;
    }

    size_t count(const xml::Element& parent, const char* name) {
        size_t n = 0;
        for ([[maybe_unused]] const auto& child : parent.children(name)) ++n;
        return n;
    }

    const sample::Library& library() { return server.library(); }

    // Declared first, so the environment is in place before the server is built and goes away
    // after it.
    ServiceTestEnv env;
    sample::SampleServer server;
    int port = 0;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// Begins with & because it is always appended after a bookId. Its bbs_num=8 is the limit behind
// the count of Bbs elements checked below, and its user id is replaced by another in the follow
// test.
const char* const kCoverQuery =
    "&fr_cover_type=1&user_id=8000101&session=s&bbs=pinglun&bbs_num=8&bbs_rand_num=1&lastchaps=1&ItemCount=3"
    "&keyword=keyword";

TEST_F(SampleServerEndpointTest, EveryCoverReplyDescribesItsBookAndItsPictureIsServed) {
    for (const auto& book : library().books()) {
        // Takes five-digit ids beginning with 1: 10001 is checked, 20001 is passed over.
        if (book.id.size() != 5 || book.id[0] != '1') continue;  // the featured books
        SCOPED_TRACE(book.id);
        const auto doc = xmlOf("/reader/bc_cover.php?bookId=" + book.id + kCoverQuery);
        const auto root = doc.root();
        EXPECT_EQ(root.child("BookName").text(), book.name);
        EXPECT_EQ(root.child("BookId").text(), book.id);
        EXPECT_EQ(root.child("Author").text(), book.author);
        EXPECT_EQ(root.child("AuthorId").text(), book.authorId);
        EXPECT_EQ(root.child("BookType").text(), book.finished ? "完结" : "连载");
        EXPECT_EQ(root.child("NickName").text(), book.childName);
        EXPECT_EQ(root.child("ChapteridFirst").text(), sample::Library::chapterId(book, 1));
        // Dated from the headless app's start, so that a headless cover page shows how long ago.
        EXPECT_EQ(root.child("UpdateTime").text(), sample::dateTimeText(book.updateTime));
        // An update later than the headless start would make the age on the cover page negative.
        EXPECT_LT(book.updateTime, sample::Library::kHeadlessStart);
        EXPECT_EQ(root.child("collection").text(), "0");
        EXPECT_FALSE(root.child("SubscriptionId"));
        const auto latest = root.child("LastedChapters").child("Chapter");
        EXPECT_EQ(latest.attribute("chapterindex"), std::to_string(book.chapters));
        EXPECT_EQ(latest.attribute("chapterid"), sample::Library::chapterId(book, book.chapters));
        // The box shows "第N章" of the index above the title: the title is the chapter's name alone.
        EXPECT_EQ(latest.attribute("chaptertitle"), library().chapterName(book, book.chapters));
        EXPECT_EQ(latest.attribute("chaptertitle").find("第" + std::to_string(book.chapters) + "章"),
                  std::string::npos);
        EXPECT_EQ(count(root.child("KeyWords"), "KeyWord"), book.tags.size());
        const auto comments = library().comments(book.id);
        // The attribute counts all of the book's comments while the elements stop at the requested
        // eight: a book with 12 comments says 12 and carries 8.
        EXPECT_EQ(root.child("BbsInfos").attribute("ItemCount_sum"), std::to_string(comments.size()));
        EXPECT_EQ(count(root.child("BbsInfos"), "Bbs"), std::min<size_t>(8, comments.size()));

        const std::string url = root.child("ImageExists").text();
        const std::string prefix = "http://127.0.0.1:" + std::to_string(port);
        // Must stop the test on failure, because the substr below would throw on a URL shorter
        // than the prefix.
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        const Reply picture = get(url.substr(prefix.size()), false);
        EXPECT_EQ(picture.status, 200);
        EXPECT_NE(picture.head.find("Content-Type: image/png"), std::string::npos);
        // The picture is compared byte for byte with the library's own, so serving another book's
        // cover would fail.
        EXPECT_EQ(picture.body, library().coverPicture(book));
    }
    EXPECT_EQ(get("/covers/99.png", false).status, 404);
    // The check below compares the whole problem list with a single entry, so whatever the
    // requests above logged has to go first.
    server.log().clear();
    // An unknown book is answered with an empty book and logged.
    EXPECT_FALSE(xmlOf(std::string("/reader/bc_cover.php?bookId=77") + kCoverQuery).root().child("BookName"));
    EXPECT_EQ(server.log().allProblems(), std::vector<std::string>{"/reader/bc_cover.php: no such book"});
}

// Follows and collects through the app's services, then reads the result back from the cover
// reply, once as the same user and once as another.
TEST_F(SampleServerEndpointTest, FollowAndCollectStateIsKeptPerUserAndShownInTheCoverReply) {
    auto follow = std::make_shared<SubscribeService>();
    follow->setDelegate(delegate);
    follow->addSubscribeWithBookId("10001");
    ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    ASSERT_EQ(follow->addResult(), "1");
    auto collect = std::make_shared<CollectionService>();
    collect->setDelegate(delegate);
    // The delegate is shared by both services and still holds the end of the follow. Unless it is
    // cleared, the next wait returns at once and addResult is read too early. The same holds
    // before every later request.
    delegate->events.clear();
    collect->collectionWithBookid("10001");
    ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    ASSERT_EQ(collect->addResult(), "100");

    auto mine = xmlOf(std::string("/reader/bc_cover.php?bookId=10001") + kCoverQuery).root();
    // The cover reply must give the very ids the services received, since cancelling a collection
    // is done by that id.
    EXPECT_EQ(mine.child("SubscriptionId").text(), *follow->subId());
    EXPECT_EQ(mine.child("collection").text(), "1");
    EXPECT_EQ(mine.child("ColId").text(), *collect->colid());
    std::string other = kCoverQuery;
    // Only the user id changes, seven digits for seven. The second user must see neither the
    // follow nor the collection.
    other.replace(other.find("8000101"), 7, "8000102");
    auto theirs = xmlOf("/reader/bc_cover.php?bookId=10001" + other).root();
    EXPECT_FALSE(theirs.child("SubscriptionId"));
    EXPECT_EQ(theirs.child("collection").text(), "0");

    // The follow that would pass ten books is refused.
    for (const char* id : {"10002", "10003", "10004", "10005", "10006", "10007", "10008", "10009", "10010"}) {
        delegate->events.clear();
        follow->addSubscribeWithBookId(id);
        ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
        EXPECT_EQ(follow->addResult(), "1") << id;
    }
    delegate->events.clear();
    // 10001 and the nine books of the loop make ten follows, all answered "1". This is the
    // eleventh, and it is refused with "2".
    follow->addSubscribeWithBookId("20001");
    ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(follow->addResult(), "2");

    delegate->events.clear();
    // Cancelling takes the collection's id, not the book's, and the next cover reply must show the
    // book as not collected.
    collect->cancleCollectionwithColId(*collect->colid());
    ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(xmlOf(std::string("/reader/bc_cover.php?bookId=10001") + kCoverQuery)
                  .root()
                  .child("collection")
                  .text(),
              "0");
    expectNoProblems();
}

// The catalogue roads of the cover page: a flat catalogue of three pages, a volume of more than one
// page, a volume list of two pages; and packages labelled with the chapters they hold.
TEST_F(SampleServerEndpointTest, CataloguesComeFlatOrInVolumesPageByPage) {
    // volumes says whether the reply must carry a GatherId, which a flat catalogue leaves empty.
    // total counts the rows of the whole list asked for, whether chapters or volumes, and rows
    // only those on this page.
    struct Case {
        const char* query;
        bool volumes;
        const char* vid;
        const char* total;
        size_t rows;
        std::string firstId;  // of the page's first row
    };
    // With 30 rows to a page, 72 chapters fill two pages and leave 12 for the third, which starts
    // at chapter 61. Volume 2 of 10001 holds the 36 chapters 25 to 60, so its second page starts
    // at 55 and has 6 rows. The 31 volumes of 10003 leave one for page 2, and the last volume
    // holds chapters 121 to 124. A chapter id is the book id followed by the chapter in four
    // digits.
    const Case cases[] = {
        {"bookId=10002&pageIndex=1", false, "0", "72", 30, "100020001"},
        {"bookId=10002&pageIndex=3", false, "0", "72", 12, "100020061"},
        {"bookId=10001&pageIndex=1", true, "0", "4", 4, "1"},
        {"bookId=10001&pageIndex=1&vid=2", true, "2", "36", 30, "100010025"},
        {"bookId=10001&pageIndex=2&vid=2", true, "2", "36", 6, "100010055"},
        {"bookId=10003&pageIndex=2", true, "0", "31", 1, "31"},
        {"bookId=10003&pageIndex=1&vid=31", true, "31", "4", 4, "100030121"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        auto root = xmlOf(std::string("/reader/bc_chapter.php?pagesize=30&") + c.query).root();
        EXPECT_EQ(root.attribute("GatherId").empty(), !c.volumes);
        EXPECT_EQ(root.attribute("Vid"), c.vid);
        EXPECT_EQ(root.attribute("TotalCount"), c.total);
        EXPECT_EQ(count(root, "Book"), c.rows);
        // In a list of volumes ChapterId holds the volume's number, such as "31", in place of a
        // chapter id.
        EXPECT_EQ(root.child("Book").attribute("ChapterId"), c.firstId);
    }
    // The only row on page 2 is volume 31, which is index 30 in the library's list.
    EXPECT_EQ(xmlOf("/reader/bc_chapter.php?pagesize=30&bookId=10003&pageIndex=2")
                  .root()
                  .child("Book")
                  .attribute("BookChapter"),
              library().book("10003")->volumes[30].title);

    // A package holds thirty chapters and the last one whatever remains: 96 chapters give three
    // full packages and 91 to 96. A book that ends exactly at chapter 30 gets one package and no
    // empty second.
    const std::pair<const char*, std::vector<std::string>> packageCases[] = {
        {"10001", {"第1-30章", "第31-60章", "第61-90章", "第91-96章"}},
        {"10003", {"第1-30章", "第31-60章", "第61-90章", "第91-120章", "第121-124章"}},
        {"10011", {"第1-30章"}},
        {"10010", {"第1-8章"}},
    };
    for (const auto& [id, labels] : packageCases) {
        SCOPED_TRACE(id);
        auto packages =
            xmlOf(std::string("/reader/bc_down_chapters.php?bookId=") + id + "&pageIndex=1&pagesize=10000")
                .root();
        EXPECT_EQ(packages.attribute("TotalCount"), std::to_string(labels.size()));
        std::vector<std::string> shown;
        for (const auto& package : packages.children("Chapters")) {
            // Ids count from 1 in reply order. shown has not yet grown by this package, hence the
            // + 1.
            EXPECT_EQ(package.attribute("id"), std::to_string(shown.size() + 1));
            shown.push_back(package.attribute("Description"));
        }
        EXPECT_EQ(shown, labels);
    }
    expectNoProblems();
}

// Asks in both directions: which lists hold a book, then which books one of those lists holds.
TEST_F(SampleServerEndpointTest, BookListsHoldingABookAndOneListsBooks) {
    auto lists = xmlOf("/reader/bc_yelist.php?bookId=10001&pageIndex=1").root().child("SCBL");
    const auto holding = library().listsWith("10001");
    EXPECT_EQ(lists.attribute("BookListCount"), std::to_string(holding.size()));
    ASSERT_EQ(count(lists, "SCBLItem"), holding.size());
    const auto item = lists.child("SCBLItem");
    // The first item must be the library's first holding list. Attribute names are matched letter
    // for letter as the reply spells them, SCBLItmeId included.
    EXPECT_EQ(item.attribute("SCBLItmeId"), holding[0]->id);
    EXPECT_EQ(item.attribute("SCBLItemName"), holding[0]->name);
    EXPECT_FALSE(item.attribute("SCBLItemBookdes").empty());

    auto list = xmlOf("/reader/bc_yelist.php?act=info&yelistid=" + holding[0]->id).root();
    EXPECT_EQ(list.attribute("SCBLItemName"), holding[0]->name);
    EXPECT_EQ(list.attribute("SCBLItemCount"), std::to_string(holding[0]->books.size()));
    ASSERT_EQ(count(list, "SCBLItemChild"), holding[0]->books.size());
    for (const auto& child : list.children("SCBLItemChild"))
        EXPECT_TRUE(library().book(child.attribute("BookId")));

    // A book that is in no list still gets the SCBL element, with a count of 0.
    auto none = xmlOf("/reader/bc_yelist.php?bookId=10004&pageIndex=1").root().child("SCBL");
    EXPECT_EQ(none.attribute("BookListCount"), "0");
    expectNoProblems();
}

TEST_F(SampleServerEndpointTest, CommentsPageOnAPostedOneComesFirstAndTheWallShowsThemAll) {
    // Taken before anything is posted, because the later count is expected to be one higher.
    const size_t total = library().comments("10001").size();
    auto first = xmlOf("/reader/bc_bbs.php?bid=10001&bbs=see&bbs_num=40&bbsid=&bbs_rand_num=1")
                     .root()
                     .child("BbsInfos");
    EXPECT_EQ(first.attribute("BbsSum"), std::to_string(total));
    ASSERT_EQ(count(first, "Bbs"), 40u);
    std::string last;
    for (const auto& bbs : first.children("Bbs")) last = bbs.attribute("BbsId");
    // The next page is asked for by the id of the last comment already shown, which is not
    // repeated: after 40 comments the page opens with index 40, the forty-first.
    auto second = xmlOf("/reader/bc_bbs.php?bid=10001&bbs=see&bbs_num=40&bbsid=" + last + "&bbs_rand_num=2")
                      .root()
                      .child("BbsInfos");
    ASSERT_EQ(count(second, "Bbs"), 40u);
    EXPECT_EQ(second.child("Bbs").attribute("BbsId"), library().comments("10001")[40].id);

    // Text the editor escaped arrives whole, and the reply escapes it again.
    const std::string text = "好看 & \"精彩\" <真的>";
    // Unescaped, the & in the text would end the content parameter early. The check further down
    // compares the parsed attribute with the original text, so both the request's and the reply's
    // escaping must be right.
    auto posted = xmlOf("/reader/bc_bbs.php?bid=10001&bbs=pinglun&content=" + codec::escapeQueryValue(text) +
                        "&userid=8000101")
                      .root();
    EXPECT_EQ(posted.attribute("code"), "1");
    auto now = xmlOf("/reader/bc_bbs.php?bid=10001&bbs=see&bbs_num=40&bbsid=&bbs_rand_num=1")
                   .root()
                   .child("BbsInfos");
    EXPECT_EQ(now.attribute("BbsSum"), std::to_string(total + 1));
    EXPECT_EQ(now.child("Bbs").attribute("BbsContent"), text);
    EXPECT_EQ(now.child("Bbs").attribute("UserName"), "书友8000101");
    // Dated on the library's clock, as the library's own comments are, not by the wall clock.
    const long long postedAt = library().comments("10001").front().time;
    EXPECT_GE(postedAt, sample::Library::kHeadlessStart);
    EXPECT_LE(postedAt, library().now());
    expectNoProblems();

    // Two encoded spaces, which are blank once decoded, and a text of 301 letters are both refused
    // with code "0". They come after expectNoProblems, so this test does not say whether a refusal
    // is logged.
    for (const std::string& content : {std::string("%20%20"), std::string(301, 'a')}) {
        EXPECT_EQ(xmlOf("/reader/bc_bbs.php?bid=10001&bbs=pinglun&content=" + content + "&userid=8000101")
                      .root()
                      .attribute("code"),
                  "0");
    }

    // Reads the wall from time 0, each batch starting at the last Time seen, until one comes back
    // empty. Times may not run backwards across batches. The total must equal the library's count,
    // the comment posted above included, so one lost or repeated at a batch boundary shows. Ten
    // batches of 100 are the most this loop can read.
    size_t seen = 0;
    std::string start = "0";
    long long previous = 0;
    for (int batch = 0; batch < 10; ++batch) {
        auto wall = xmlOf("/reader/comment/bc_reader_comment_wall.php?starttime=" + start +
                          "&pagesize=100&user_id=8000101")
                        .root();
        size_t n = 0;
        for (const auto& c : wall.children("Comment")) {
            ++n;
            EXPECT_GE(std::stoll(c.attribute("Time")), previous);
            previous = std::stoll(c.attribute("Time"));
            start = c.attribute("Time");
            EXPECT_TRUE(library().book(c.attribute("BookId")));
            EXPECT_FALSE(c.attribute("Content").empty());
        }
        EXPECT_LE(n, 100u);
        seen += n;
        if (n == 0) break;
    }
    EXPECT_EQ(seen, library().allComments().size());
}

// More than eight works are required first, so that there are at least three pages. The page count
// rounds up: 9 works give (9 + 3) / 4 = 3.
TEST_F(SampleServerEndpointTest, AnAuthorsWorksComeFourToAPage) {
    const auto works = library().worksOf("506");
    ASSERT_GT(works.size(), 8u);
    auto first = xmlOf("/qxso_author_production.php?authorid=506&test=test&pageindex=1").root();
    EXPECT_EQ(first.attribute("authorName"), "风起时");
    EXPECT_EQ(first.attribute("totalCount"), std::to_string(works.size()));
    EXPECT_EQ(first.attribute("totalPage"), std::to_string((works.size() + 3) / 4));
    ASSERT_EQ(count(first, "Book"), 4u);
    EXPECT_EQ(first.child("Book").attribute("id"), works[0]->id);
    EXPECT_EQ(first.child("Book").attribute("src"), "160");
    // Another source's works carry their source id.
    bool other = false;
    // One work with the other source id anywhere on the first page is enough.
    for (const auto& book :
         xmlOf("/qxso_author_production.php?authorid=503&test=test&pageindex=1").root().children("Book"))
        other |= book.attribute("src") == "23";
    EXPECT_TRUE(other);
    expectNoProblems();
}

// A word many titles share finds more books than one page of results holds, and the author of the
// first book has more works than one page of them.
TEST_F(SampleServerEndpointTest, ACommonWordFindsBooksOverPagesAndAnAuthorsWorksPage) {
    const auto search = [&](int page) {
        return xmlOf("/qxso_search_interface.php?keyword=" + codec::escapeQueryValue("神") +
                     "&pagesize=12&pageindex=" + std::to_string(page) + "&action=bookname");
    };
    const auto first = search(1);
    // booksNum counts the matches on all pages, not the books in this reply, so it may exceed the
    // page size of 12.
    EXPECT_GT(std::stoi(first.root().attribute("booksNum")), 12);
    EXPECT_EQ(count(first.root(), "Book"), 12u);
    EXPECT_GT(count(search(2).root(), "Book"), 0u);

    const std::string author = library().book("10001")->authorId;
    auto works = xmlOf("/qxso_author_production.php?authorid=" + author + "&test=test&pageindex=2").root();
    EXPECT_GE(std::stoi(works.attribute("totalPage")), 2);
    // A full second page means that the author has at least eight works.
    EXPECT_EQ(count(works, "Book"), 4u);
    expectNoProblems();
}

// Section types decide what an item is: in type "1" a bid names a book list, in the others a book.
// The banner, type "2", must come first, and at least one section of books and one of book lists
// must follow it.
TEST_F(SampleServerEndpointTest, TheHomePageHasItsBannerThenBookAndBookListSections) {
    auto root = xmlOf("/reader/bc_reader_iphone_index.php?recommendType=newRecommend").root();
    std::vector<std::string> types;
    for (const auto& books : root.children("Books")) {
        types.push_back(books.attribute("type"));
        EXPECT_FALSE(books.attribute("typeName").empty());
        if (books.attribute("type") == "1") {
            for (const auto& item : books.children("Bookitem"))
                EXPECT_TRUE(library().bookList(item.attribute("bid")));
            EXPECT_GT(count(books, "Bookitem"), 0u);
        } else {
            EXPECT_GT(count(books, "Book"), 0u);
            for (const auto& book : books.children("Book")) {
                const sample::Book* held = library().book(book.attribute("bid"));
                ASSERT_TRUE(held);
                // Every book shown in a section or the banner must be one for which the library's
                // own() is true.
                EXPECT_TRUE(held->own());
                // The book sections give each book's word count, not its chapter count.
                if (books.attribute("type") == "0") {
                    EXPECT_EQ(book.attribute("number"), std::to_string(held->size)) << held->id;
                }
            }
        }
    }
    // Stops the test when sections are missing, because types[0] and the searches from begin() + 1
    // need a list that is not empty.
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types[0], "2");
    EXPECT_NE(std::find(types.begin() + 1, types.end(), "0"), types.end());
    EXPECT_NE(std::find(types.begin() + 1, types.end(), "1"), types.end());
    expectNoProblems();
}

// First pages through one main category, then checks for several kinds of list that every book
// belongs to the category and has the expected state.
TEST_F(SampleServerEndpointTest, CategoryListsByMainOrChildCategoryKindAndPage) {
    auto page1 =
        xmlOf(
            "/reader/"
            "bc_storylist.php?pagesize=40&PageType=catagory&item=newupdate&cid=1&pageIndex=1&need_more=2")
            .root();
    const int total = std::stoi(page1.attribute("TotalCount"));
    EXPECT_GT(total, 40);
    // Rounds up, so 41 books make two pages. The total was checked to exceed 40, which is what
    // gives page 2 something to show.
    EXPECT_EQ(page1.attribute("pageCount"), std::to_string((total + 39) / 40));
    EXPECT_EQ(count(page1, "Book"), 40u);
    auto page2 =
        xmlOf(
            "/reader/"
            "bc_storylist.php?pagesize=40&PageType=catagory&item=newupdate&cid=1&pageIndex=2&need_more=2")
            .root();
    // The second page is full or holds the remainder: with 65 books it has 25.
    EXPECT_EQ(count(page2, "Book"), static_cast<size_t>(std::min(40, total - 40)));

    struct Case {
        const char* item;
        const char* cid;
        int finished;  // 1 finished only, 0 running only, -1 both
    };
    for (const Case& c :
         {Case{"finish_newbook", "6", 1}, Case{"serialize_hotbook", "6", 0}, Case{"allclick", "40", 1},
          Case{"collection", "19", -1}, Case{"newupdate", "122", -1}}) {
        SCOPED_TRACE(std::string(c.item) + " " + c.cid);
        auto root = xmlOf(std::string("/reader/bc_storylist.php?pagesize=40&PageType=catagory&item=") +
                          c.item + "&cid=" + c.cid + "&pageIndex=1&need_more=2")
                        .root();
        size_t n = 0;
        for (const auto& book : root.children("Book")) {
            ++n;
            const sample::Book* b = library().book(book.attribute("BookId"));
            ASSERT_TRUE(b);
            // cid may name a main or a child category, and the request does not say which, so a
            // match on either side is right.
            EXPECT_TRUE(b->mainCid == c.cid || b->childCid == c.cid);
            if (c.finished >= 0) {
                EXPECT_EQ(b->finished, c.finished == 1);
            }
            // The parent name is always that of the main category, even when the list was asked
            // for by a child category.
            EXPECT_EQ(book.attribute("ParentTypeName"), b->mainName);
        }
        EXPECT_GT(n, 0u);
        // Ties the rows on the first page to the total the reply claims: all of them up to 40, and
        // 40 beyond that.
        EXPECT_EQ(n, std::min<size_t>(40, std::stoul(root.attribute("TotalCount"))));
    }
    expectNoProblems();
}

// Covers the search page from hot words through suggestions to the three kinds of search, told
// apart by action.
TEST_F(SampleServerEndpointTest, HotWordsSuggestionsAndSearchesByNameAuthorAndTag) {
    auto hot = xmlOf("/reader/bc_search_interface.php?hotsearch_book=hotsearch_book&pageIndex=1&pageCount=20")
                   .root();
    EXPECT_EQ(count(hot.child("DetailBooks"), "DetailBook"), 20u);

    // Returns all suggested titles in reply order, so the comparisons below also fail on an extra
    // suggestion, not only on a missing one.
    const auto suggest = [&](const std::string& key) {
        std::vector<std::string> titles;
        for (const auto& item : xmlOf("/qxso_capacityword.php?test=test&key=" + codec::escapeQueryValue(key))
                                    .root()
                                    .children("item"))
            titles.push_back(item.attribute("title"));
        return titles;
    };
    EXPECT_EQ(suggest("青云"), std::vector<std::string>{"青云山下"});
    EXPECT_EQ(suggest("寒江"), std::vector<std::string>{"寒江雪"});
    // A key made of the query's own delimiters arrives as text only because it is escaped, and it
    // matches no title.
    EXPECT_TRUE(suggest("&=?").empty());

    const auto search = [&](const std::string& keyword, const char* action, int page = 1) {
        return xmlOf("/qxso_search_interface.php?keyword=" + codec::escapeQueryValue(keyword) +
                     "&pagesize=12&pageindex=" + std::to_string(page) + "&action=" + action);
    };
    auto byName = search("青云", "bookname").root();
    EXPECT_EQ(byName.attribute("booksNum"), "1");
    EXPECT_EQ(byName.child("Book").attribute("bookId"), "10001");
    EXPECT_EQ(byName.child("Book").attribute("src"), "160");
    // src tells the sources apart: the match above carries 160 and this one 23.
    EXPECT_EQ(search("山海", "bookname").root().child("Book").attribute("src"), "23");
    // Names of the shorter books share characters: a search pages on.
    auto many = search("龙", "bookname").root();
    EXPECT_GT(std::stoi(many.attribute("booksNum")), 6);

    auto author = search("寒江雪", "author").root();
    ASSERT_EQ(count(author, "Author"), 1u);
    EXPECT_EQ(author.child("Author").attribute("authorId"), "503");
    EXPECT_EQ(author.child("Author").attribute("worksNum"), std::to_string(library().worksOf("503").size()));

    // hastag is "1" only for the search by tag; the search by name below must say "0".
    auto tag = search("武侠", "booktag").root();
    EXPECT_EQ(tag.attribute("hastag"), "1");
    ASSERT_GT(count(tag, "Book"), 0u);
    EXPECT_NE(tag.child("Book").attribute("tags").find("武侠"), std::string::npos);
    EXPECT_EQ(search("青云", "bookname").root().attribute("hastag"), "0");
    // The name has a single match, so page 2 lies past the end. It is answered with no books, and
    // the check that follows shows that this is not logged as a problem.
    EXPECT_EQ(count(search("青云", "bookname", 2).root(), "Book"), 0u);
    expectNoProblems();
}

}  // namespace
}  // namespace folia::test
