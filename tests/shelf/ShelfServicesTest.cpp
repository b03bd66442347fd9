/*
 * Checks the shelf's services from both ends: the request each call sends, and what parseXML makes
 * of a reply. The request tests run calls through the fixture server, wait for the recording
 * delegate to see the end, then inspect the last request received. The reply tests need no server:
 * they feed XML straight to a service, often several documents in a row, because what survives
 * from the previous reply is part of the contract. Where a service handles several kinds of reply,
 * the kind has to be set before parsing, as a request would have done.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Defaults.h"
#include "net/HttpRequest.h"
#include "shelf/BookMarkService.h"
#include "shelf/CollectionService.h"
#include "shelf/DownLoadDirectoryService.h"
#include "shelf/LookHistoryService.h"
#include "shelf/SeenService.h"
#include "shelf/SubscribeService.h"
#include "tests/shelf/ShelfServiceEnv.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

// One row of the request table: how to start a call and what the server must then have received.
struct CallCase {
    // Also the key by which answerTo() picks the reply, so renaming a row can change its answer.
    const char* name;
    // Starts the request and returns the service, so that the caller can keep it alive until the
    // reply has arrived.
    std::function<std::shared_ptr<ServiceBase>()> call;
    const char* path;
    // The query up to the device suffix.
    std::string query;
    // The number the delegate reports with the end of the call, as in "finished 20".
    int handle;
};

class ShelfServicesTest : public ShelfServiceTest {
protected:
    // Every service reports to the fixture's single delegate, which is why the tests run one call
    // at a time.
    template <class S>
    std::shared_ptr<S> make() {
        auto service = std::make_shared<S>();
        service->setDelegate(delegate);
        return service;
    }

    // The expected queries copy user and session while the table is being built, so both must be
    // set before this is called. A test that changes them gets a fresh table from the next call.
    std::vector<CallCase> calls() {
        return {
            {"package list",
             [this] {
                 auto s = make<DownLoadDirectoryService>();
                 s->getDirectoryPage("77", "1");
                 return s;
             },
             "/reader/bc_down_chapters.php", "bookId=77&pageIndex=1&pagesize=10000", 20},
            {"follow",
             [this] {
                 auto s = make<SubscribeService>();
                 s->addSubscribeWithBookId("77");
                 return s;
             },
             "/reader/bc_reader_update_remind.php", "act=add&bid=77&user_id=" + user + "&session=" + session,
             14},
            {"unfollow",
             [this] {
                 auto s = make<SubscribeService>();
                 s->delSubscribeWithBookId("s9");
                 return s;
             },
             "/reader/bc_reader_update_remind.php", "act=minus&user_id=" + user + "&id=s9&session=" + session,
             14},
            {"followed list",
             [this] {
                 auto s = make<SubscribeService>();
                 s->getAllSubscribeBooks();
                 return s;
             },
             "/reader/bc_reader_update_remind.php", "act=list&user_id=" + user + "&session=" + session, 14},
            {"updates seen",
             [this] {
                 auto s = make<SubscribeService>();
                 s->cancleUpdateWithBookId("77");
                 return s;
             },
             "/reader/bc_reader_update_remind.php",
             "act=ilook&user_id=" + user + "&bid=77&session=" + session, 14},
            {"collect",
             [this] {
                 auto s = make<CollectionService>();
                 s->collectionWithBookid("77");
                 return s;
             },
             "/reader/bc_user_collection.php",
             "action=plus&bookid=77&user_id=" + user + "&session=" + session, 15},
            {"remove from collection",
             [this] {
                 auto s = make<CollectionService>();
                 s->cancleCollectionwithColId("c5");
                 return s;
             },
             "/reader/bc_user_collection.php",
             "action=minus&col_id=c5&user_id=" + user + "&session=" + session, 15},
            {"collection list",
             [this] {
                 auto s = make<CollectionService>();
                 s->getAllCollections();
                 return s;
             },
             "/reader/bc_user_collection.php",
             "action=batch_plus_minus&user_id=" + user + "&session=" + session, 15},
            {"chapter counts",
             [this] {
                 auto s = make<BookMarkService>();
                 s->getAllNewMark("77,78");
                 return s;
             },
             "/reader/bc_get_bookinfos.php", "bookId=77,78", 2},
            {"seen",
             [this] {
                 auto s = make<SeenService>();
                 s->getData("77");
                 return s;
             },
             "/reader/tag/bc_book_iwatch.php", "user_id=" + user + "&bid=77&session=" + session, 9},
            {"look history",
             [this] {
                 auto s = make<LookHistoryService>();
                 s->getAllHistoryBooks();
                 return s;
             },
             "/reader/tag/bc_book_userlook.php", "user_id=" + user + "&session=" + session, 0},
            {"look history delete",
             [this] {
                 auto s = make<LookHistoryService>();
                 s->deleteBooks("77,78");
                 return s;
             },
             "/reader/tag/bc_book_deliwatch_book.php", "bid=77,78&user_id=" + user + "&session=" + session,
             0},
        };
    }

    // A reply of the kind each call is answered with: the calls are followed to their end.
    static std::string answerTo(const std::string& call) {
        if (call == "package list") return R"(<Root PageIndex="1" TotalCount="0" BookId="77"/>)";
        if (call == "follow" || call == "unfollow") return "<root><state>1</state></root>";
        // Matches by substring, so it covers "collect", "remove from collection" and "collection
        // list" together.
        if (call.find("collect") != std::string::npos) return R"(<root code="100"/>)";
        if (call == "look history") return "<tagItems/>";
        if (call == "look history delete") return R"(<root code="1"/>)";
        // Left for the followed list, updates seen, chapter counts and seen: an empty root is
        // enough to finish them.
        return "<root/>";
    }

    // Runs the whole table in the current account state. The ASSERT inside leaves only this
    // helper, at the first call that does not end, and the calling test carries on after it.
    void expectEveryCallSent() {
        for (const auto& c : calls()) {
            SCOPED_TRACE(c.name);
            // The reply has to be in place before the call starts, since the request goes out from
            // within c.call().
            server.setReply(c.path, FixtureReply{200, answerTo(c.name)});
            // Clearing events and requests makes the last of each belong to this row and not to
            // the one before.
            delegate->events.clear();
            server.clearRequests();
            // Held until the end of the loop body, so the service outlives its own request.
            auto service = c.call();
            ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
            EXPECT_EQ(delegate->events.back(), "finished " + std::to_string(c.handle));
            const FixtureRequest got = server.lastRequest();
            EXPECT_EQ(got.method, "GET");
            EXPECT_EQ(got.path, c.path);
            EXPECT_TRUE(got.formFields.empty());
            // The 9 is the length of "&soft_id=". For "bookId=77,78", 12 characters long, the
            // first 21 are compared; this proves that nothing stands between the expected fields
            // and the device suffix, whose value is left open. A query that is too short gives a
            // shorter string and fails.
            EXPECT_EQ(got.query.substr(0, c.query.size() + 9), c.query + "&soft_id=") << got.query;
        }
    }

    // The account as it must appear in the query, already escaped, not as it is stored.
    std::string user;
    std::string session;
};

// A plus sign left bare in a query can be read as a space, so the stored "ab+c" must travel as
// "ab%2Bc".
TEST_F(ShelfServicesTest, EveryCallCarriesTheStoredAccountEscaped) {
    fnd::Defaults::standard().setString("userid", "8000123");
    fnd::Defaults::standard().setString("session", "ab+c");
    user = "8000123";
    session = "ab%2Bc";
    expectEveryCallSent();
}

TEST_F(ShelfServicesTest, WithoutAnAccountTheCallsCarryTheGuestIdAndANullSession) {
    // With nothing stored, the id falls back to 8000000 and the session is sent as the text
    // "(null)", its parentheses escaped.
    user = "8000000";
    session = "%28null%29";
    expectEveryCallSent();
    // Stored but empty values differ from missing ones: the empty id still falls back to the guest
    // id, so user stays as it is, while the empty session is sent empty.
    fnd::Defaults::standard().setString("userid", "");
    fnd::Defaults::standard().setString("session", "");
    session = "";
    expectEveryCallSent();
}

// Ids come from replies: one that carries query syntax must stay one value of its own field.
TEST_F(ShelfServicesTest, IdsFromRepliesAreEscapedInTheirField) {
    // Like CallCase but without a handle, because only the request matters here. Each query ends
    // with the name of the next field, which shows where the escaped value stops.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ServiceBase>()> call;
        const char* path;
        std::string query;
    };
    // Inside a value, & becomes %26, = becomes %3D, # becomes %23 and a space becomes %20. Commas
    // stay as they are because they separate the ids of a list: "77,7 8&x=1," is sent as
    // "77,7%208%26x%3D1,", with its trailing comma kept.
    const std::vector<Case> cases = {
        {"package list",
         [this] {
             auto s = make<DownLoadDirectoryService>();
             s->getDirectoryPage("77&pagesize=1", "1#x");
             return s;
         },
         "/reader/bc_down_chapters.php", "bookId=77%26pagesize%3D1&pageIndex=1%23x&pagesize=10000&soft_id="},
        {"chapter counts",
         [this] {
             auto s = make<BookMarkService>();
             s->getAllNewMark("77,7 8&x=1,");
             return s;
         },
         "/reader/bc_get_bookinfos.php", "bookId=77,7%208%26x%3D1,&soft_id="},
        {"look history delete",
         [this] {
             auto s = make<LookHistoryService>();
             s->deleteBooks("77,78&user_id=1");
             return s;
         },
         "/reader/tag/bc_book_deliwatch_book.php", "bid=77,78%26user_id%3D1&user_id="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(c.path, FixtureReply{200, "<root/>"});
        delegate->events.clear();
        server.clearRequests();
        auto service = c.call();
        // Waits for either kind of end, since the outcome of the call is not what is tested.
        ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
        const FixtureRequest got = server.lastRequest();
        EXPECT_EQ(got.path, c.path);
        EXPECT_EQ(got.query.substr(0, c.query.size()), c.query) << got.query;
    }
}

TEST_F(ShelfServicesTest, AFailedCallReachesTheOwnerByHandleAndChangesNothing) {
    auto follow = make<SubscribeService>();
    // A known earlier value, so that a change made by the failed call would show.
    follow->setSubId(std::string("old"));
    // The body would count as a success if it were read. Status 500 alone must keep it from the
    // parser, which is why addResult() is still unset at the end.
    server.setReply("/reader/bc_reader_update_remind.php",
                    FixtureReply{500, "<root><state>1</state></root>"});
    follow->addSubscribeWithBookId("77");
    ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events.back(), "failed 14");
    EXPECT_EQ(follow->subId(), "old");
    EXPECT_FALSE(follow->addResult());
}

TEST(ShelfServicesRepliesTest, ThePackageListReadsTheRootsOwnChaptersOnly) {
    // Only Chapters elements directly under the root count, so id 9 inside Other is skipped and
    // the list holds 1 and 2.
    DownLoadDirectoryService service;
    service.parseXML(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Root PageIndex=\"1\" TotalCount=\"2\" BookId=\"77\">"
        "<Chapters id=\"1\" Description=\"第1-30章\" url=\"http://cdn/771.flb\"/>"
        "<Other><Chapters id=\"9\"/></Other>"
        "<Chapters id=\"2\" Description=\"第31-60章\" url=\"\"/></Root>");
    EXPECT_EQ(service.pageIndex(), "1");
    EXPECT_EQ(service.totalCount(), "2");
    EXPECT_EQ(service.itemId(), "77");
    ASSERT_EQ(service.array().size(), 2u);
    EXPECT_EQ(service.array()[0]->itemId(), "1");
    EXPECT_EQ(service.array()[0]->itemTitle(), "第1-30章");
    EXPECT_EQ(service.array()[0]->imgurl(), "http://cdn/771.flb");
    EXPECT_EQ(service.array()[1]->itemId(), "2");
    // An attribute that is present but empty gives an empty string; a missing one gives no value,
    // as the title further down shows.
    EXPECT_EQ(service.array()[1]->imgurl(), "");

    // A readable reply replaces everything: root attributes it lacks are cleared, not carried over
    // from the reply before.
    service.parseXML("<Root><Chapters id=\"5\"/></Root>");
    EXPECT_FALSE(service.pageIndex());
    EXPECT_FALSE(service.totalCount());
    EXPECT_FALSE(service.itemId());
    ASSERT_EQ(service.array().size(), 1u);
    EXPECT_FALSE(service.array()[0]->itemTitle());

    // Text that does not parse leaves the previous list of one entry alone, whether it is empty,
    // cut off or not XML at all.
    for (const char* bad : {"not xml", "", "<Root"}) {
        SCOPED_TRACE(bad);
        service.parseXML(bad);
        EXPECT_EQ(service.array().size(), 1u);
    }
    // A well-formed root without chapters is a real answer and empties the list.
    service.parseXML("<Root PageIndex=\"1\"/>");
    EXPECT_TRUE(service.array().empty());
}

TEST(ShelfServicesRepliesTest, TheFollowedListPutsBooksWithUpdatesFirst) {
    SubscribeService service;
    // Stands in for the list request, which would otherwise choose how the reply is read.
    service.setWhich(SubscribeService::kList);
    service.parseXML(
        "<root><Item id=\"s1\" bookid=\"1\" bookTitle=\"一\" updateChapter=\"第1章\" isUpdate=\"0\"/>"
        "<Item id=\"s2\" bookid=\"2\" bookTitle=\"二\" updateChapter=\"第2章\" isUpdate=\"1\"/>"
        "<Item id=\"s3\" bookid=\"3\" bookTitle=\"三\" isUpdate=\"0\"/></root>");
    ASSERT_EQ(service.dataArray().size(), 3u);
    // Books with isUpdate 1 move to the front and the others keep their reply order, so 1, 2, 3
    // becomes 2, 1, 3.
    EXPECT_EQ(service.dataArray()[0]->itemId(), "2");
    EXPECT_EQ(service.dataArray()[1]->itemId(), "1");
    EXPECT_EQ(service.dataArray()[2]->itemId(), "3");
    EXPECT_EQ(service.updater_number(), 1);
    // The subscription's own id lands in bagid and the book's id in itemId; the latest chapter
    // goes to bagname and the update flag to islook.
    EXPECT_EQ(service.dataArray()[0]->bagid(), "s2");
    EXPECT_EQ(service.dataArray()[0]->itemTitle(), "二");
    EXPECT_EQ(service.dataArray()[0]->bagname(), "第2章");
    EXPECT_EQ(service.dataArray()[0]->islook(), 1);
    EXPECT_FALSE(service.dataArray()[2]->bagname());

    // An unreadable reply keeps the list, while an empty root clears both the list and the update
    // count.
    service.parseXML("not xml");
    EXPECT_EQ(service.dataArray().size(), 3u);
    service.parseXML("<root/>");
    EXPECT_TRUE(service.dataArray().empty());
    EXPECT_EQ(service.updater_number(), 0);
}

TEST(ShelfServicesRepliesTest, FollowRepliesKeepEarlierResultsWhenAnElementIsMissing) {
    SubscribeService service;
    service.setWhich(SubscribeService::kAdd);
    service.parseXML("<root><state>1</state><SubscriptionId>s7</SubscriptionId></root>");
    EXPECT_EQ(service.addResult(), "1");
    EXPECT_EQ(service.subId(), "s7");
    // No SubscriptionId in this reply, so the id from the first one stays, while the state is
    // overwritten.
    service.parseXML("<root><state>2</state></root>");
    EXPECT_EQ(service.addResult(), "2");
    EXPECT_EQ(service.subId(), "s7");
    // A state element without text is still present, so it overwrites the result with an empty
    // string.
    service.parseXML("<root><state></state></root>");
    EXPECT_EQ(service.addResult(), "");

    // In this mode the state goes to delResult(), and a reply without one leaves the earlier "1"
    // standing.
    service.setWhich(SubscribeService::kDel);
    service.parseXML("<root><state>1</state></root>");
    EXPECT_EQ(service.delResult(), "1");
    service.parseXML("<root/>");
    EXPECT_EQ(service.delResult(), "1");

    // A reply to the seen call touches neither result: the id stays "s7" although the document
    // carries another.
    service.setWhich(SubscribeService::kSeen);
    service.parseXML("<root><state>0</state><SubscriptionId>x</SubscriptionId></root>");
    EXPECT_EQ(service.subId(), "s7");
    EXPECT_EQ(service.delResult(), "1");
}

TEST(ShelfServicesRepliesTest, CollectRepliesClearAMissingCodeAndListTheBooks) {
    CollectionService service;
    // No kind has been set yet, so a new service reads its first reply as the answer to an add.
    service.parseXML("<root code=\"100\" ColId=\"c1\"/>");
    EXPECT_EQ(service.addResult(), "100");
    EXPECT_EQ(service.colid(), "c1");
    // Unlike the follow replies above, a missing attribute here clears the earlier value, so an
    // old "100" cannot pass for the result of a later call.
    service.parseXML("<root/>");
    EXPECT_FALSE(service.addResult());
    EXPECT_FALSE(service.colid());
    service.parseXML("garbage");
    EXPECT_FALSE(service.addResult());

    // The same code attribute now fills delResult(), and is cleared in the same way when absent.
    service.setWhich(CollectionService::kRemove);
    service.parseXML("<root code=\"1\"/>");
    EXPECT_EQ(service.delResult(), "1");
    service.parseXML("<root/>");
    EXPECT_FALSE(service.delResult());

    service.setWhich(CollectionService::kList);
    service.parseXML(
        "<root><ColBook bookid=\"7\" bookname=\"书\" author=\"某\" time=\"1766016012\" booktype=\"玄幻\" "
        "ColId=\"c7\"/><Other/><ColBook bookid=\"8\"/></root>");
    // The Other element between the two books is skipped and leaves no gap in the list.
    ASSERT_EQ(service.dataArray().size(), 2u);
    const auto& first = service.dataArray()[0];
    EXPECT_EQ(first->itemId(), "7");
    EXPECT_EQ(first->itemTitle(), "书");
    EXPECT_EQ(first->authorname(), "某");
    // The time is kept as the text that was sent, without conversion.
    EXPECT_EQ(first->tag(), "1766016012");
    EXPECT_EQ(first->booktype(), "玄幻");
    EXPECT_EQ(first->bagid(), "c7");
    EXPECT_FALSE(service.dataArray()[1]->bagid());
    service.parseXML("<root/>");
    EXPECT_TRUE(service.dataArray().empty());
}

TEST(ShelfServicesRepliesTest, ChapterCountsComeFromEachBookInOrder) {
    BookMarkService service;
    service.parseXML(
        "<root><Book><NumChapter>120</NumChapter></Book><Book><NumChapter>0</NumChapter></Book>"
        "<Book><NumChapter>35</NumChapter></Book></root>");
    ASSERT_EQ(service.markArray().size(), 3u);
    EXPECT_EQ(service.markArray()[0]->chapternumber, 120);
    EXPECT_EQ(service.markArray()[1]->chapternumber, 0);
    EXPECT_EQ(service.markArray()[2]->chapternumber, 35);
    // The marks carry no book id, so a caller can only match them to books by position in the list
    // it asked for.
    EXPECT_FALSE(service.markArray()[0]->bookid);

    // A count that is missing, empty or not a number reads as 0, but its book still gets an entry;
    // dropping it would shift every later count onto the wrong book.
    service.parseXML(
        "<root><Book/><Book><NumChapter></NumChapter></Book><Book><NumChapter>x</NumChapter></Book></root>");
    ASSERT_EQ(service.markArray().size(), 3u);
    for (const auto& mark : service.markArray()) EXPECT_EQ(mark->chapternumber, 0);
    service.parseXML("no root");
    EXPECT_EQ(service.markArray().size(), 3u);
    service.parseXML("<root/>");
    EXPECT_TRUE(service.markArray().empty());
}

TEST(ShelfServicesRepliesTest, TheLookHistoryIsReadByTheLastRequestsKind) {
    LookHistoryService service;
    EXPECT_EQ(service.handle(), 0);
    EXPECT_FALSE(service.sucess());
    service.setType(LookHistoryService::kList);
    service.parseXML(
        "<tagItems><item bookid=\"7\" title=\"书\" imageurl=\"http://i/7.jpg\" number=\"3\" tag=\"都市\"/>"
        "<item bookid=\"8\"/></tagItems>");
    ASSERT_EQ(service.bookArray().size(), 2u);
    EXPECT_EQ(service.bookArray()[0]->itemId(), "7");
    EXPECT_EQ(service.bookArray()[0]->itemTitle(), "书");
    EXPECT_EQ(service.bookArray()[0]->imgurl(), "http://i/7.jpg");
    EXPECT_EQ(service.bookArray()[0]->groom(), "3");
    EXPECT_EQ(service.bookArray()[0]->booktype(), "都市");
    EXPECT_FALSE(service.bookArray()[1]->itemTitle());
    // In list mode this document is a list without items, so it empties the books, and its code
    // "1" does not touch sucess().
    service.parseXML("<root code=\"1\"/>");
    EXPECT_TRUE(service.bookArray().empty());
    EXPECT_FALSE(service.sucess());

    service.setType(LookHistoryService::kDelete);
    // The rows run on one service, so each starts from the result of the row before. A row giving
    // true precedes each other case, which makes a reset to false visible and shows that
    // unreadable text keeps the true. The code is compared exactly: " 1" with a leading space is
    // not a success.
    const struct {
        const char* reply;
        bool sucess;
    } deletes[] = {{"<root code=\"1\"/>", true},  {"<root code=\"0\"/>", false},
                   {"<root code=\"1\"/>", true},  {"<root/>", false},
                   {"<root code=\"1\"/>", true},  {"not xml", true},
                   {"<root code=\" 1\"/>", false}};
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.reply);
        service.parseXML(d.reply);
        EXPECT_EQ(service.sucess(), d.sucess);
    }
}

}  // namespace
}  // namespace folia::test
