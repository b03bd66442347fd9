// The category tab on the headless host: the list of a category by kind and filter, paging by itself
// and by pulling, the drawer, taps on rows, the re-tap and failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "bookstore/SortViewController.h"
#include "frame/BCTab.h"
#include "frame/BCTabBar.h"
#include "host/Driver.h"
#include "tests/bookstore/BookstoreTestBase.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"

namespace {

using folia::test::BookstoreTestBase;

// Builds a list reply with count books numbered upward from from, so page(41, 40, 300, 8) holds
// books 41 to 80. The total and page count are only written into the root attributes and need not
// agree with the books present, which lets page(1, 12, 50, 5) stand for a first page shorter than
// the list. The empty imgurl gives these rows no cover address.
std::string page(int from, int count, int total, int pages) {
    std::string out =
        "<root TotalCount=\"" + std::to_string(total) + "\" pageCount=\"" + std::to_string(pages) + "\">";
    for (int i = from; i < from + count; ++i) {
        const std::string n = std::to_string(i);
        out += "<Book BookName=\"书" + n + "\" BookId=\"" + n +
               "\" Groom=\"5\" size=\"1000\" BookDescribe=\"简介" + n + "\" imgurl=\"\"/>";
    }
    return out + "</root>";
}

class SortViewControllerTest : public BookstoreTestBase {
protected:
    // Fill sortPages before calling this, because the first list request is answered while it
    // runs. ASSERT_TRUE returns from the function it stands in, so the helper must be void and
    // hands the screen over through the member.
    void open() {
        start();
        selectTab(1);
        screen = std::dynamic_pointer_cast<SortViewController>(stack(1)->viewControllers()[0]);
        ASSERT_TRUE(screen);
        advance(1);
    }
    // These three give one query field of each list request so far, oldest first. They are not
    // reset between steps, so a test compares the whole history or looks at back().
    std::vector<std::string> items() const { return sent("/reader/bc_storylist.php", "item"); }
    std::vector<std::string> cids() const { return sent("/reader/bc_storylist.php", "cid"); }
    std::vector<std::string> pages() const { return sent("/reader/bc_storylist.php", "pageIndex"); }
    // This is the table's row count, not the number of cells on the screen.
    int rows() const { return screen->mytableview()->numberOfRowsInSection(0); }
    std::shared_ptr<SortViewController> screen;
};

TEST_F(SortViewControllerTest, StartsOnTheFirstCategoryWithFortyRowsAndPagesOnByPulling) {
    sortPages = {{"1", page(1, 40, 300, 8)}, {"2", page(41, 40, 300, 8)}};
    // Page p starts at book 40 * (p - 1) + 1, so page 3 starts at 81.
    for (int p = 3; p <= 8; ++p) sortPages[std::to_string(p)] = page(40 * (p - 1) + 1, 40, 300, 8);
    open();
    EXPECT_EQ(items(), std::vector<std::string>{"newupdate"});
    EXPECT_EQ(cids(), std::vector<std::string>{"1"});
    EXPECT_EQ(rows(), 40);
    EXPECT_TRUE(screen->refreshHeaderView());
    EXPECT_TRUE(driver().findByText("书1"));
    EXPECT_TRUE(driver().findByText("1000字"));
    pullUp(*screen->mytableview());
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rows(), 80);
    // Six more pulls ask for pages 3 to 8. Page 8 is the last by pageCount, and after it the
    // footer must be gone so that no further pull can ask for page 9.
    for (int p = 3; p <= 8; ++p) pullUp(*screen->mytableview());
    EXPECT_EQ(pages().back(), "8");
    EXPECT_FALSE(screen->refreshHeaderView());
}

TEST_F(SortViewControllerTest, AShortFirstPageAsksTheNextAtOnce) {
    sortPages = {{"1", page(1, 12, 50, 5)}, {"2", page(13, 12, 50, 5)}};
    open();
    // No pull was made: the 12 rows of page 1 were enough to make the screen ask for page 2. The
    // chain then rests at 24 rows and leaves page 3 unasked, although the reply counts five pages.
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rows(), 24);
}

TEST_F(SortViewControllerTest, ASmallTotalRemovesTheFooterAndAnEmptyListSaysSo) {
    sortPages = {{"1", page(1, 5, 35, 1)}};
    open();
    EXPECT_FALSE(screen->refreshHeaderView());
    EXPECT_EQ(rows(), 5);

    // With no page left to serve, the repeated request brings no books. That must give the alert
    // and also drop the five rows of the earlier reply.
    sortPages.clear();
    selectTab(1);  // the re-tap asks page 1 again
    advance(1);
    auto alerts = driver().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "抱歉！相关作品未找到..");
    driver().pressAlertButton("确定");
    EXPECT_EQ(rows(), 0);
}

TEST_F(SortViewControllerTest, KindsFollowNewestOrHottestAndTheFilter) {
    sortPages = {{"1", page(1, 40, 300, 8)}};
    open();
    ASSERT_TRUE(driver().tapText("最热"));
    advance(1);
    ASSERT_TRUE(driver().tapText("分类"));
    advance(0.5);
    ASSERT_TRUE(screen->drawer());
    ASSERT_TRUE(driver().tapText("完结"));
    advance(1);
    ASSERT_TRUE(driver().tapText("最新"));
    advance(1);
    ASSERT_TRUE(driver().tapText("连载"));
    advance(1);
    // The item depends on both the order and the filter. Hottest alone sends collection and with
    // the finished filter allclick; going back to newest keeps that filter and sends
    // finish_newbook. The ongoing filter under newest sends newupdate, the same as no filter.
    // Opening the drawer adds no entry.
    EXPECT_EQ(items(), (std::vector<std::string>{"newupdate", "collection", "allclick", "finish_newbook",
                                                 "newupdate"}));
    // The open drawer takes 65 points from the top of the list: y goes from 40 to 105 and the
    // height from 326 to 261. The bottom edge stays at 366 in both states.
    EXPECT_EQ(screen->mytableview()->frame(), gfx::Rect(0, 105, 320, 261));
    ASSERT_TRUE(driver().tapText("分类"));
    advance(0.5);
    EXPECT_EQ(screen->mytableview()->frame(), gfx::Rect(0, 40, 320, 326));
}

TEST_F(SortViewControllerTest, AMainCategoryResetsTheChildAndTheFilter) {
    sortPages = {{"1", page(1, 40, 300, 8)}};
    open();
    ASSERT_TRUE(driver().tapText("分类"));
    advance(0.5);
    ASSERT_TRUE(driver().tapText("仙侠修真"));
    advance(1);
    ASSERT_TRUE(driver().tapText("完结"));
    advance(1);
    ASSERT_TRUE(driver().tapText("言情"));
    advance(1);
    // The child category sends 6, and choosing a filter keeps it. The main category then sends its
    // own 19, and the last item is newupdate again because the filter was dropped with the child.
    EXPECT_EQ(cids(), (std::vector<std::string>{"1", "6", "6", "19"}));
    EXPECT_EQ(items(), (std::vector<std::string>{"newupdate", "newupdate", "finish_newbook", "newupdate"}));
    // The open drawer now lists the children of "言情".
    EXPECT_TRUE(driver().findByText("穿越小说"));
    EXPECT_FALSE(driver().findByText("仙侠修真"));
    ASSERT_TRUE(driver().tapText("综合"));
    advance(1);
    EXPECT_EQ(cids().back(), "40");
    ASSERT_TRUE(driver().tapText("网游小说"));
    advance(1);
    // The main category and this child of it both send 40.
    EXPECT_EQ(cids().back(), "40");
    EXPECT_EQ(screen->childLocalNameIdArr()[3].size(), 15u);
}

TEST_F(SortViewControllerTest, ARowIsMadeAndItsCoverAskedForWhenItComesIntoView) {
    // The reply is built here because page() leaves imgurl empty, and this test needs an address
    // for each cover.
    std::string reply = "<root TotalCount=\"40\" pageCount=\"1\">";
    for (int i = 1; i <= 40; ++i) {
        const std::string n = std::to_string(i);
        reply += "<Book BookName=\"书" + n + "\" BookId=\"" + n +
                 "\" Groom=\"5\" size=\"1000\" BookDescribe=\"简介" + n + "\" imgurl=\"" +
                 server_.url("/cover/" + n + ".png") + "\"/>";
    }
    sortPages = {{"1", reply + "</root>"}};
    open();
    // Collects the cover paths the server has received up to the call, so the two snapshots show
    // what the scrolling added.
    auto coversAsked = [&] {
        std::vector<std::string> out;
        for (const auto& r : server_.requests())
            if (r.path.starts_with("/cover/")) out.push_back(r.path);
        return out;
    };
    EXPECT_EQ(rows(), 40);
    const auto first = coversAsked();
    EXPECT_NE(std::find(first.begin(), first.end(), "/cover/1.png"), first.end());
    // All 40 rows are counted at once, yet only the covers of rows near the top may be asked for.
    // Asking for all of them on loading would break this limit.
    EXPECT_LT(first.size(), 10u);
    EXPECT_EQ(std::find(first.begin(), first.end(), "/cover/36.png"), first.end());
    // Rows count from zero, so row 35 holds book 36, whose cover had not been asked for before.
    ASSERT_TRUE(tapRow(*screen->mytableview(), 35));
    advance(1);
    const auto later = coversAsked();
    EXPECT_NE(std::find(later.begin(), later.end(), "/cover/36.png"), later.end());
    ASSERT_TRUE(coverPageOn(1));
    EXPECT_EQ(coverPageOn(1)->entry.bookId, "36");
}

TEST_F(SortViewControllerTest, ANewListLetsGoOfTheRowsTheOldOneShowed) {
    sortPages = {{"1", page(1, 40, 300, 8)}};
    open();
    // Weak pointers leave the ownership with the table; shared ones would keep the cells alive and
    // the last check could not succeed.
    std::vector<std::weak_ptr<ui::TableViewCell>> shown;
    for (const auto& cell : screen->mytableview()->visibleCells()) shown.push_back(cell);
    ASSERT_FALSE(shown.empty());
    // Scrolled out of view, a row keeps its cell for when it comes back.
    driver().drag({160, 400}, {160, 100}, 0.3);
    advance(2);
    EXPECT_FALSE(shown.front().expired());
    for (int round = 0; round < 3; ++round) {
        selectTab(1);  // the re-tap asks page 1 again and shows a new list
        advance(1);
    }
    ASSERT_EQ(rows(), 40);
    EXPECT_TRUE(driver().findByText("书1"));
    // The new list shows the same books, but in other cells: none of the first ones may still be
    // held.
    for (const auto& cell : shown) EXPECT_TRUE(cell.expired());
}

TEST_F(SortViewControllerTest, ARowOpensItsCoverPage) {
    sortPages = {{"1", page(1, 40, 300, 8)}};
    open();
    ASSERT_TRUE(tapRow(*screen->mytableview(), 2));
    advance(1);
    auto cover = coverPageOn(1);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->entry.bookId, "3");
    EXPECT_EQ(cover->entry.bookName, "书3");
    EXPECT_EQ(cover->entry.fromeWhere, "3");
}

TEST_F(SortViewControllerTest, APullDuringTheAutomaticChainNeitherSkipsNorCancels) {
    // Page 1 holds 12 books: page 2 follows at once, and the server holds its reply back for 8 s of
    // the clock (less than a request's time-out).
    sortPages = {{"1", page(1, 12, 300, 8)}, {"2", page(13, 40, 300, 8)}, {"3", page(53, 40, 300, 8)}};
    // Replaces the handler for this path so that page 2 alone can be delayed. It reads sortPages
    // at the time of each request and answers a page that is not in the map with an empty root.
    server_.setHandler("/reader/bc_storylist.php", [this](const folia::test::FixtureRequest& r) {
        std::string p;
        for (auto& [k, v] : r.queryFields)
            if (k == "pageIndex") p = v;
        folia::test::FixtureReply reply{200, sortPages.count(p) ? sortPages[p] : "<root/>"};
        if (p == "2") reply.delay = 8;
        return reply;
    });
    open();
    ASSERT_EQ(pages(), (std::vector<std::string>{"1", "2"}));
    // open() lets about a second pass, less than the delay of 8, so page 2 has been asked for and
    // its reply is still held.
    ASSERT_EQ(server_.heldCount(), 1u);
    // The footer's own question says a page is loading.
    EXPECT_TRUE(*screen->egoRefreshTableHeaderDataSourceIsLoading(*screen->refreshHeaderView()));
    // A pull while page 2 is on its way asks nothing more and leaves page 2 coming.
    pullUp(*screen->mytableview());
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(*screen->egoRefreshTableHeaderDataSourceIsLoading(*screen->refreshHeaderView()));
    advance(8);
    EXPECT_EQ(server_.heldCount(), 0u);
    // The 12 books of page 1 and the 40 of page 2. A cancelled request would leave 12, and a pull
    // kept for later would add page 3 to the history below.
    EXPECT_EQ(rows(), 52);
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(*screen->egoRefreshTableHeaderDataSourceIsLoading(*screen->refreshHeaderView()));
}

TEST_F(SortViewControllerTest, AFailureEmptiesTheListAndSaysSo) {
    sortPages = {{"1", page(1, 40, 300, 8)}};
    open();
    failing = true;
    driver().tap(shell()->tabBar()->tabs()[1]);
    advance(0.3);
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    // The 40 rows shown before the failure must not stay under the message.
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(screen->refreshHeaderView());
}

TEST_F(SortViewControllerTest, AClosedDrawerIsGoneAndATapWhereItsFiltersWereReachesTheRowBelow) {
    sortPages = {{"1", page(1, 40, 300, 8)}};
    open();
    ASSERT_TRUE(driver().tapText("分类"));
    advance(0.5);
    auto filter = driver().findByText("完结");
    ASSERT_TRUE(filter);
    // Taken while the drawer is open, since the filter can no longer be found once it has closed.
    const gfx::Point where = driver().screenRect(*filter).center();
    ASSERT_TRUE(driver().tapText("分类"));
    advance(0.5);
    for (const char* name : {"全部", "完结", "连载", "架空历史"})
        EXPECT_FALSE(driver().findByText(name)) << name;
    // The history only grows, so an unchanged size after the tap shows that no list request was
    // sent.
    const size_t asked = items().size();
    driver().tap(where);
    advance(1);
    EXPECT_EQ(items().size(), asked);  // no filter was chosen
    ASSERT_TRUE(coverPageOn(1));
    EXPECT_EQ(coverPageOn(1)->entry.bookId, "1");
    // The tap opened a cover page, which has to go before the list screen can be used again.
    stack(1)->popViewControllerAnimated(false);
    advance(0.5);
    // Opened again, it is whole and works.
    ASSERT_TRUE(driver().tapText("分类"));
    advance(0.5);
    ASSERT_TRUE(driver().tapText("连载"));
    advance(1);
    EXPECT_EQ(items().back(), "newupdate");
    EXPECT_EQ(items().size(), asked + 1);
}

TEST_F(SortViewControllerTest, AReplyThatIsNotXmlIsAFailureThatARetapAsksAgain) {
    // Markup that is cut off is a failed reply, unlike a readable reply without books, so the
    // nothing-found alert must stay away.
    sortPages = {{"1", "<html><body>busy"}};
    open();
    EXPECT_TRUE(driver().alerts().empty());  // not "nothing found"
    EXPECT_EQ(rows(), 0);
    driver().tap(shell()->tabBar()->tabs()[1]);
    advance(0.3);
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_TRUE(driver().alerts().empty());
    sortPages = {{"1", page(1, 40, 300, 8)}};
    advance(1.5);
    selectTab(1);
    advance(1);
    EXPECT_EQ(rows(), 40);
    EXPECT_TRUE(driver().findByText("书1"));
}

TEST_F(SortViewControllerTest, TheLastRowScrollsWhollyIntoViewAboveTheTabStrip) {
    sortPages = {{"1", page(1, 25, 25, 1)}};
    open();
    ASSERT_EQ(rows(), 25);
    // The second pass goes on from the first: the list is already at its end when the drawer opens
    // and makes it shorter.
    for (const bool drawerOpen : {false, true}) {
        SCOPED_TRACE(drawerOpen ? "drawer open" : "drawer closed");
        if (drawerOpen) {
            ASSERT_TRUE(driver().tapText("分类"));
            advance(0.5);
        }
        auto& list = *screen->mytableview();
        // Each drag moves up 300 points and gets two seconds to come to rest; twelve of them are
        // meant to reach the end of the list.
        for (int i = 0; i < 12; ++i) {
            driver().drag({160, 400}, {160, 100}, 0.3);
            advance(2);
        }
        auto last = list.cellForRowAtIndexPath({0, 24});
        ASSERT_TRUE(last);
        const double tabTop = driver().screenRect(*shell()->tabBar()).y();
        // Both edges are compared in screen coordinates, with 0.01 allowed for rounding.
        EXPECT_LE(last->convertRectToView(last->bounds(), nullptr).maxY(), tabTop + 0.01);
    }
}

}  // namespace
