// The cover page's book-lists and catalogue tabs, reached by their tab buttons, and the more book lists,
// answered by replies that do not parse: each is a failure shown with the network's error and words
// saying how to ask again, and asking again brings what the server has; a reply that really lists
// nothing still shows the tab's "none".
#include <gtest/gtest.h>

#include "book/MoreBookListViewController.h"
#include "tests/book/CommunityTestEnv.h"
#include "tests/support/Gestures.h"
#include "tests/support/SpoiltReply.h"

namespace folia::test {
namespace {

constexpr const char* kNetwork = "哎呀，网络好像有问题";

std::string listsOf(int count) {
    std::string out = "<root><SCBL BookListCount=\"" + std::to_string(count) + "\">";
    for (int i = 0; i < count; ++i)
        out += "<SCBLItem SCBLItemName=\"单" + std::to_string(i) + "\" SCBLItmeId=\"L" + std::to_string(i) +
               "\" SCBLItemCount=\"3\" SCBLItemDescribe=\"说明\" SCBLItemBookdes=\"好书\"/>";
    return out + "</SCBL></root>";
}

std::string chapters(int count) {
    std::string out = "<Chapters GatherId=\"\" TotalCount=\"" + std::to_string(count) + "\">";
    for (int i = 1; i <= count; ++i)
        out +=
            "<Book ChapterId=\"c" + std::to_string(i) + "\" BookChapter=\"第" + std::to_string(i) + "章\"/>";
    return out + "</Chapters>";
}

class CoverRepliesTest : public CommunityTest {
protected:
    CoverRepliesTest() {
        server.setHandler("/reader/bc_yelist.php", [this](const FixtureRequest& request) {
            const std::string good =
                field(request, "act") == "info" ? listInfoReply.get() : bookListsReply.get();
            if (spoilLists) return spoilt(good, spoil);
            return reply(good);
        });
        server.setHandler("/reader/bc_chapter.php", [this](const FixtureRequest& request) {
            const std::string good = catalogueOf(field(request, "vid") + "/" + field(request, "pageIndex"));
            if (spoilCatalogue) return spoilt(good, spoil);
            return reply(good);
        });
    }

    // Taps a tab of the cover page and lets its reply, or its failure, come.
    void tapTabAndWait(int tag) {
        const size_t before = server.requestCount();
        tapTab(tag);
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before; }));
        arrive(kShortBodyStall + 0.1);
        dismissGuides();
    }
    bool shows(const std::string& text) {
        auto view = driver().findByText(text);
        return view && driver().isOnScreen(*view);
    }
    // Lets the error panel fade.
    void letPanelGo() { headless.clock().advance(2); }

    std::atomic<bool> spoilLists = false, spoilCatalogue = false;
    std::atomic<Spoil> spoil = Spoil::NotXml;
};

// A book-lists reply that does not parse shows the network's error and then words saying that a tap on
// the tab asks again, not "暂无书单..". The tap asks again; the lists that come replace the words.
TEST_F(CoverRepliesTest, BookListsThatDoNotComeSayThatTappingTheTabAsksAgain) {
    const char* const words = "加载失败，请再次点击“书单”重试";
    bookListsReply = listsOf(2);
    openFromShelf();
    spoilLists = true;
    for (Spoil broken : kBrokenReplies) {
        SCOPED_TRACE(nameOf(broken));
        spoil = broken;
        tapTabAndWait(444);
        EXPECT_TRUE(shows(kNetwork));
        letPanelGo();
        EXPECT_TRUE(shows(words));
        EXPECT_FALSE(shows("暂无书单.."));
    }
    spoilLists = false;
    tapTabAndWait(444);
    EXPECT_TRUE(shows("来自 : 单0"));
    EXPECT_TRUE(shows("来自 : 单1"));
    EXPECT_FALSE(shows(words));
    EXPECT_FALSE(shows(kNetwork));
}

// Lists that the server says are none show "暂无书单.." and nothing of a failure.
TEST_F(CoverRepliesTest, BookListsTheServerSaysAreNoneShowNoBookLists) {
    bookListsReply = listsOf(0);
    openFromShelf();
    tapTabAndWait(444);
    EXPECT_FALSE(shows(kNetwork));
    EXPECT_TRUE(shows("暂无书单.."));
    EXPECT_FALSE(shows("加载失败，请再次点击“书单”重试"));
}

// A catalogue reply that does not parse, and one that is an empty document naming no total, shows the
// network's error and the row saying that a tap on it asks again; the tap brings the chapters.
TEST_F(CoverRepliesTest, ACatalogueThatDoesNotComeIsAFailureWhoseRowAsksAgain) {
    const char* const words = "加载失败，请点击此处重试";
    setCatalogue("/1", chapters(3));
    openFromShelf();
    spoilCatalogue = true;
    spoil = kSpoils[0];
    tapTabAndWait(222);
    for (size_t i = 0; i < std::size(kSpoils); ++i) {
        SCOPED_TRACE(nameOf(kSpoils[i]));
        EXPECT_TRUE(shows(kNetwork));
        letPanelGo();
        ASSERT_TRUE(shows(words));
        EXPECT_EQ(mainRows(), 1);
        spoilCatalogue = i + 1 < std::size(kSpoils);
        if (spoilCatalogue) spoil = kSpoils[i + 1];
        const size_t before = server.requestCount();
        ASSERT_TRUE(driver().tapText(words));
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before; }));
        arrive(kShortBodyStall + 0.1);
        dismissGuides();
    }
    EXPECT_EQ(mainRows(), 3);
    EXPECT_TRUE(shows("  第1章"));
    EXPECT_FALSE(shows(words));
    EXPECT_FALSE(shows(kNetwork));
}

// A catalogue the server says is empty lists nothing and shows nothing of a failure.
TEST_F(CoverRepliesTest, ACatalogueTheServerSaysIsEmptyListsNothing) {
    setCatalogue("/1", chapters(0));
    openFromShelf();
    tapTabAndWait(222);
    EXPECT_FALSE(shows(kNetwork));
    EXPECT_FALSE(shows("加载失败，请点击此处重试"));
    EXPECT_EQ(mainRows(), 0);
}

class MoreBookListRepliesTest : public CoverRepliesTest {
protected:
    // No screen opens the more book lists: they are pushed on the cover page's stack as an opener would.
    void openMoreBookLists() {
        const size_t before = requestsTo("/reader/bc_yelist.php").size();
        ScreenRegistry::push(nav.get(), screen::MoreBookLists{"42"});
        lists = top<MoreBookListViewController>();
        ASSERT_TRUE(lists);
        ASSERT_TRUE(waitForRequests("/reader/bc_yelist.php", before + 1));
        // Past the push and a short body's stall, within the error panel's second.
        arrive(kShortBodyStall + 0.1);
    }
    // Pulls the list up past its end and lets the page asked for come.
    void pullForMore() {
        const size_t before = requestsTo("/reader/bc_yelist.php").size();
        pullUpPastTheEnd(driver(), *lists->mytableview(), 0.1);
        ASSERT_TRUE(waitForRequests("/reader/bc_yelist.php", before + 1));
        arrive(kShortBodyStall + 0.1);
    }
    std::string lastPageAsked() { return field(requestsTo("/reader/bc_yelist.php").back(), "pageIndex"); }

    std::shared_ptr<MoreBookListViewController> lists;
};

// A first page that does not come leaves the list on screen with the words saying that a pull asks
// again, not a blank page; the pull asks the first page again and the lists replace the words.
TEST_F(MoreBookListRepliesTest, AFirstPageThatDoesNotComeSaysThatAPullAsksAgain) {
    const char* const words = "加载失败，请上拉重试";
    bookListsReply = listsOf(2);
    openCover();
    for (Spoil broken : kBrokenReplies) {
        SCOPED_TRACE(nameOf(broken));
        spoilLists = true;
        spoil = broken;
        openMoreBookLists();
        EXPECT_TRUE(shows(kNetwork));
        EXPECT_TRUE(shows(words));
        EXPECT_TRUE(driver().alerts().empty());
        letPanelGo();
        spoilLists = false;
        pullForMore();
        EXPECT_EQ(lastPageAsked(), "1");
        EXPECT_TRUE(shows("单0"));
        EXPECT_TRUE(shows("单1"));
        EXPECT_FALSE(shows(words));
        nav->popToViewControllerAnimated(page, false);
        settle();
    }
}

// A later page that does not come leaves the lists shown and the footer ready: the next pull asks that
// page again.
TEST_F(MoreBookListRepliesTest, ALaterPageThatDoesNotComeIsAskedAgainByTheNextPull) {
    bookListsReply = listsOf(21);
    openCover();
    openMoreBookLists();
    ASSERT_EQ(lists->dataArr().size(), 21u);
    spoilLists = true;
    spoil = Spoil::Cut;
    pullForMore();
    EXPECT_EQ(lastPageAsked(), "2");
    EXPECT_TRUE(shows(kNetwork));
    EXPECT_EQ(lists->dataArr().size(), 21u);
    letPanelGo();
    spoilLists = false;
    bookListsReply = listsOf(22);
    pullForMore();
    EXPECT_EQ(lastPageAsked(), "2");
    EXPECT_EQ(lists->dataArr().size(), 43u);
}

// A book the server says has no lists alerts "此书暂无书单", as before any failure.
TEST_F(MoreBookListRepliesTest, ABookWithNoListsSaysSo) {
    bookListsReply = listsOf(0);
    openCover();
    openMoreBookLists();
    EXPECT_FALSE(shows(kNetwork));
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "此书暂无书单");
}

}  // namespace
}  // namespace folia::test
