/*
 * Checks how TurnDirectoryService asks for a page of a book's catalogue and what it keeps of the
 * XML that comes back. The fixture points the service at a loopback FixtureServer, and a recording
 * delegate notes how each request ended. A test sets the server's reply, fetches, spins until the
 * delegate has seen the end, then reads the service's attributes and rows. One service object
 * serves a whole test, so state left by an earlier reply is visible to a later one; the
 * replacement and failure tests depend on that.
 */
#include <gtest/gtest.h>

#include <memory>

#include "reader/TurnDirectoryService.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "tests/support/SpoiltReply.h"

namespace folia::test {
namespace {

const char* const kPath = "/reader/bc_chapter.php";

using Rows = std::vector<std::pair<std::string, std::string>>;

// Flattens the rows into id and title pairs, so that one comparison covers count, order and
// content.
Rows rowsOf(const TurnDirectoryService& service) {
    Rows rows;
    for (const auto& item : service.directoryList())
        rows.emplace_back(item->chapterId(), item->bookChapter());
    return rows;
}

class TurnDirectoryServiceTest : public ::testing::Test {
protected:
    TurnDirectoryServiceTest() {
        env.pointAt(server.port());
        service->setDelegate(delegate);
    }

    // The events are cleared before the request goes out, so what the delegate holds afterwards
    // belongs to this fetch and not to an earlier one in the same test.
    void fetch(const std::optional<std::string>& vid, int pageIndex = 1, int pageSize = 40) {
        delegate->events.clear();
        service->getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize("77", vid, pageIndex, pageSize);
        ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    }

    // The reply has to be in place before the fetch. The request carries no volume and takes the
    // defaults, page 1 of 40 rows.
    void answer(const std::string& body) {
        server.setReply(kPath, FixtureReply{200, body});
        fetch(std::nullopt);
    }

    // Members are destroyed in reverse order, so the fixture lets go of the service before the
    // delegate and the server it works with.
    ServiceTestEnv env;
    FixtureServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<TurnDirectoryService> service = std::make_shared<TurnDirectoryService>();
};

TEST_F(TurnDirectoryServiceTest, AsksForAPageWithTheVolumeOnlyWhenOneIsGiven) {
    server.setReply(kPath, FixtureReply{200, "<Chapters TotalCount=\"0\"/>"});
    // An empty volume gives the same query as none, while "0" is a real value and is sent.
    const struct {
        std::optional<std::string> vid;
        Fields fields;
    } cases[] = {
        {std::nullopt, {{"bookId", "77"}, {"pageIndex", "2"}, {"pagesize", "40"}}},
        {"", {{"bookId", "77"}, {"pageIndex", "2"}, {"pagesize", "40"}}},
        {"3", {{"bookId", "77"}, {"vid", "3"}, {"pageIndex", "2"}, {"pagesize", "40"}}},
        {"0", {{"bookId", "77"}, {"vid", "0"}, {"pageIndex", "2"}, {"pagesize", "40"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vid.value_or("(none)"));
        fetch(c.vid, 2, 40);
        const FixtureRequest got = server.lastRequest();
        EXPECT_EQ(got.method, "GET");
        EXPECT_EQ(got.path, kPath);
        // Must stay fatal: the prefix copy and the index below need at least one field beyond the
        // expected ones, so five when a volume is sent.
        ASSERT_GT(got.queryFields.size(), c.fields.size());
        EXPECT_EQ(Fields(got.queryFields.begin(), got.queryFields.begin() + c.fields.size()), c.fields);
        EXPECT_EQ(got.queryFields[c.fields.size()].first, "soft_id");
        EXPECT_EQ(delegate->events.back(), "finished 0");
    }
}

TEST_F(TurnDirectoryServiceTest, ReadsTheRootAttributesAndTheBookRowsInOrder) {
    // Only Book elements directly under the root count: the Note and the Book "y" inside Group
    // leave no row. Book 3 has no title, yet keeps its row with an empty one.
    answer(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Chapters GatherId=\"g1\" BookName=\"唐诗\" Vid=\"0\" TotalCount=\"3\" PageIndex=\"1\">"
        "<Book ChapterId=\"1\" BookChapter=\"第一卷 五言\"/><Note ChapterId=\"x\" BookChapter=\"x\"/>"
        "<Book ChapterId=\"2\" BookChapter=\"第二卷 七言\"/><Group><Book ChapterId=\"y\"/></Group>"
        "<Book ChapterId=\"3\"/></Chapters>");
    EXPECT_EQ(service->GatherId(), "g1");
    EXPECT_EQ(service->Vid(), "0");
    EXPECT_EQ(service->TotalCount(), "3");
    EXPECT_EQ(service->PageIndex(), "1");
    EXPECT_EQ(rowsOf(*service), (Rows{{"1", "第一卷 五言"}, {"2", "第二卷 七言"}, {"3", ""}}));
}

TEST_F(TurnDirectoryServiceTest, EachReplyReplacesTheRowsAndMissingAttributesReadEmpty) {
    answer(
        "<Chapters GatherId=\"g\" Vid=\"2\" TotalCount=\"1\" PageIndex=\"1\"><Book ChapterId=\"7701\" "
        "BookChapter=\"第一章\"/></Chapters>");
    answer("<Chapters TotalCount=\"0\"/>");
    EXPECT_EQ(service->GatherId(), "");
    EXPECT_EQ(service->Vid(), "");
    EXPECT_EQ(service->TotalCount(), "0");
    EXPECT_EQ(service->PageIndex(), "");
    EXPECT_TRUE(service->directoryList().empty());
}

// The total sizes the contents' pages: one that no catalogue can have reads as none, which the contents
// refuse; anything else is kept as sent.
TEST_F(TurnDirectoryServiceTest, ATotalThatIsNotACountReadsAsNone) {
    // 2147483647 is the largest signed 32-bit value and is kept; one more reads as empty. The last
    // case lies one below the smallest signed 64-bit value. "many" is no number at all and still
    // passes through unchanged.
    const struct {
        const char* sent;
        const char* kept;
    } cases[] = {{"85", "85"},
                 {"0", "0"},
                 {"2147483647", "2147483647"},
                 {"many", "many"},
                 {"2147483648", ""},
                 {"99999999999999999999", ""},
                 {"-1", ""},
                 {"-9223372036854775809", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        answer(std::string("<Chapters GatherId=\"\" Vid=\"0\" TotalCount=\"") + c.sent +
               "\" PageIndex=\"2\"><Book ChapterId=\"7741\" BookChapter=\"第41章\"/></Chapters>");
        EXPECT_EQ(service->TotalCount(), c.kept);
        EXPECT_EQ(service->PageIndex(), "2");
    }
}

TEST_F(TurnDirectoryServiceTest, AReplyThatIsNoCatalogueIsAFailureThatKeepsThePreviousPage) {
    answer(
        "<Chapters GatherId=\"\" Vid=\"\" TotalCount=\"2\" PageIndex=\"1\"><Book ChapterId=\"7701\" "
        "BookChapter=\"第一章\"/><Book ChapterId=\"7702\" BookChapter=\"第二章\"/></Chapters>");
    // A bare Chapters root fails for want of TotalCount, whereas the same element with a total of
    // 0 is a valid empty catalogue. The last body breaks off inside an attribute, after a readable
    // total of 2.
    for (const char* body : {"<html><body>502</body>", "not xml at all", kProxyErrorPage, "<Chapters/>",
                             "<root TotalCount=\"2\"/>", "<Chapters TotalCount=\"2\"><Book ChapterId=\"77"}) {
        SCOPED_TRACE(body);
        answer(body);
        EXPECT_EQ(delegate->events.back(), "failed 0");
        EXPECT_EQ(service->TotalCount(), "2");
        EXPECT_EQ(rowsOf(*service), (Rows{{"7701", "第一章"}, {"7702", "第二章"}}));
    }
    // An error status also ends in failure and leaves the two earlier rows standing.
    server.setReply(kPath, FixtureReply{404, "<Chapters/>"});
    fetch(std::nullopt);
    EXPECT_EQ(delegate->events.back(), "failed 0");
    EXPECT_EQ(service->directoryList().size(), 2u);
}

}  // namespace
}  // namespace folia::test
