// The comment list as the reader reaches it from the cover page: pages of 40, the footer button, the
// pull-down reload and its thresholds, the empty list, failures and the way back.
#include "tests/book/CommunityTestEnv.h"

namespace folia::test {
namespace {

// Listing and posting share one address on the server, so the request helpers are given "see" to
// pick out the list's own requests.
class MoreCommentViewControllerTest : public CommunityTest {
protected:
    // From the cover page's "浏览更多评论" to the list's first reply.
    std::shared_ptr<MoreCommentViewController> openList() {
        openCover();
        EXPECT_TRUE(tapMoreComments());
        EXPECT_TRUE(waitForTop<MoreCommentViewController>());
        auto list = top<MoreCommentViewController>();
        EXPECT_TRUE(waitForRequests("/reader/bc_bbs.php", 1, "see"));
        // A first reply with comments puts the table into the view, while an empty one raises an
        // alert. Waiting for either lets the same helper open both kinds of list.
        EXPECT_TRUE(spinUntil(
            [&] { return list->myTabView()->superview() != nullptr || !driver().alerts().empty(); }));
        arrive();
        return list;
    }
    // Scrolls to the end of the list, as the reader would, and taps the footer's button.
    bool tapFooter(MoreCommentViewController& list) {
        auto& table = *list.myTabView();
        // The button has to be on screen to be tapped. A list shorter than the table would give a
        // negative offset, which max turns into 0; content 3000 high in a table of 486 scrolls to
        // 2514.
        table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().height())});
        return driver().tap(list.footView()->subviews().front());
    }
    int rows(MoreCommentViewController& list) { return list.myTabView()->numberOfRowsInSection(0); }
};

// The first page holds ids 100 down to 61 out of a total of 45 comments, the second the remaining
// 5 from id 60 on. The total in the reply decides whether the footer stays.
TEST_F(MoreCommentViewControllerTest, ListsTheFirstPageAndTheFooterAsksForTheNextAfterTheLastRow) {
    setPage("1", commentPage(100, 40, 45));
    setPage("2", commentPage(60, 5, 45));
    auto list = openList();
    ASSERT_TRUE(list);
    auto first = requestsTo("/reader/bc_bbs.php", "see").at(0);
    EXPECT_EQ(field(first, "bid"), "42");
    EXPECT_EQ(field(first, "bbs_num"), "40");
    // The first page is asked for with an empty id, as there is no row yet to continue after.
    EXPECT_EQ(field(first, "bbsid"), "");
    EXPECT_EQ(field(first, "bbs_rand_num"), "1");
    EXPECT_EQ(rows(*list), 40);
    // With the footer showing the table is 486 high. Once the footer is hidden the table takes
    // over its 35 points, giving the 521 checked at the end.
    EXPECT_EQ(list->myTabView()->frame(), (gfx::Rect{0, -70, 320, 486}));
    EXPECT_FALSE(list->footView()->isHidden());
    EXPECT_TRUE(list->refreshHeaderView());
    EXPECT_EQ(list->refreshHeaderView()->statusLabel()->text(), "下拉即可刷新...");
    EXPECT_TRUE(driver().findByText("第100条评论"));
    EXPECT_TRUE(driver().findByText("书友 : 友100"));
    EXPECT_TRUE(driver().findByText("25-12-18 12:00")) << "the reply's time in local time";

    ASSERT_TRUE(tapFooter(*list));
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 2, "see"));
    arrive();
    auto next = requestsTo("/reader/bc_bbs.php", "see").at(1);
    // The next page is anchored to the last row, 100 - 40 + 1 = 61, and carries its page number
    // alongside.
    EXPECT_EQ(field(next, "bbsid"), "61") << "the last row's id";
    EXPECT_EQ(field(next, "bbs_rand_num"), "2");
    EXPECT_EQ(rows(*list), 45);
    EXPECT_EQ(list->currentPageIndex(), 2);
    EXPECT_TRUE(list->footView()->isHidden()) << "all 45 are shown";
    EXPECT_EQ(list->myTabView()->frame(), (gfx::Rect{0, -70, 320, 521}));
}

// The second page is asked for three times: it fails on the network, then comes back unreadable,
// then arrives empty. The first two must leave the footer usable for another try; the third ends
// the paging.
TEST_F(MoreCommentViewControllerTest, APageThatAddsNothingHidesTheFooterAndFailuresKeepTheRows) {
    setPage("1", commentPage(100, 40, 90));
    auto list = openList();
    ASSERT_TRUE(list);
    // Set after the first page has arrived, so the failure hits the further page and there are
    // rows to keep.
    failing = true;
    ASSERT_TRUE(tapFooter(*list));
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 2, "see"));
    ASSERT_TRUE(spinUntil([&] { return !panelText().empty(); }));
    EXPECT_EQ(panelText(), "哎呀，网络好像有问题");
    // The index moves on with a page that arrives, not with the request, so the next tap asks for
    // page 2 again and skips nothing.
    EXPECT_EQ(list->currentPageIndex(), 1) << "the failed page is asked again next time";
    EXPECT_FALSE(list->indic()->isAnimating());
    EXPECT_EQ(rows(*list), 40);
    failing = false;
    // Gives the panel time to go. Otherwise the wait after the next failure would be satisfied by
    // the old message.
    headless.clock().advance(2);

    // A reply that is not XML is a failure too, and adds nothing.
    setPage("2", "<html>502 Bad Gateway");
    ASSERT_TRUE(tapFooter(*list));
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 3, "see"));
    ASSERT_TRUE(spinUntil([&] { return !panelText().empty(); }));
    EXPECT_EQ(panelText(), "哎呀，网络好像有问题");
    EXPECT_EQ(rows(*list), 40);
    headless.clock().advance(2);

    // No rows but a total of 90: going by the total alone, 40 of 90 would keep the footer and the
    // reader could tap it forever.
    setPage("2", commentPage(60, 0, 90));
    ASSERT_TRUE(tapFooter(*list));
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 4, "see"));
    arrive();
    EXPECT_EQ(rows(*list), 40);
    EXPECT_TRUE(list->footView()->isHidden()) << "nothing new although the total is larger";
}

// Runs every kind of failure against a freshly opened list, all from the same cover page.
TEST_F(MoreCommentViewControllerTest, AFailedFirstPageLeavesAnEmptyPageThatAPullReloads) {
    const std::string hint = "加载失败，下拉即可重试";
    auto hintShown = [&] {
        auto view = driver().findByText(hint);
        return view && driver().isOnScreen(*view);
    };
    openCover();
    for (Breakage b : kBreakages) {
        SCOPED_TRACE(nameOf(b));
        breakage = b;
        // Counted anew for each round, as the requests of earlier rounds stay on record.
        const size_t asked = requestsTo("/reader/bc_bbs.php", "see").size();
        ASSERT_TRUE(tapMoreComments());
        ASSERT_TRUE(waitForTop<MoreCommentViewController>());
        auto list = top<MoreCommentViewController>();
        ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", asked + 1, "see"));
        letFail(b);
        EXPECT_TRUE(spinUntil(hintShown)) << "the page says how to ask again";
        EXPECT_TRUE(driver().findByText("评论")) << "and keeps its title";
        // The table is normally added with the first reply. After a failure it has to be there as
        // well, or there would be nothing to pull.
        ASSERT_TRUE(list->myTabView()->superview()) << "the table is there to pull";
        EXPECT_TRUE(list->footView()->isHidden()) << "no further page of nothing";

        breakage = Breakage::None;
        setPage("1", commentPage(100, 5, 5));
        // Five points past the reload threshold of 65.
        pullDownAndRelease(*list->myTabView(), 70);
        ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", asked + 2, "see"));
        arrive(1);
        EXPECT_EQ(rows(*list), 5);
        EXPECT_TRUE(driver().findByText("第100条评论"));
        EXPECT_FALSE(hintShown());
        // The header must leave its loading state when the reload is done.
        EXPECT_EQ(list->refreshHeaderView()->state(), EGORefreshTableDownOull::Normal);

        // The next round starts by tapping the cover page's button, so that page has to be on top
        // again.
        nav->popToViewControllerAnimated(page, false);
        settle();
        headless.clock().advance(2);
    }
}

// The three pulls send two requests: 64 points none, the long drag the second in total, and
// exactly 65 the third.
TEST_F(MoreCommentViewControllerTest, PullingDown65PointsReloadsTheFirstPageAnd64DoesNot) {
    setPage("1", commentPage(100, 40, 90));
    auto list = openList();
    ASSERT_TRUE(list);
    auto& table = *list->myTabView();

    pullDownAndRelease(table, 64);
    // Time for a wrongly sent request to show up before the count is taken.
    headless.clock().advance(1);
    arrive();
    EXPECT_EQ(requestsTo("/reader/bc_bbs.php", "see").size(), 1u) << "64 points do nothing";

    const gfx::Rect r = driver().screenRect(table);
    // Held down at the end of the drag, so the changed text can be read before lift() starts the
    // reload.
    driver().dragPath({{160, r.y() + 120}, {160, r.y() + 150}, {160, r.y() + 150 + 160}}, 0.3, true);
    EXPECT_LT(table.contentOffset().y, -65);
    EXPECT_EQ(list->refreshHeaderView()->statusLabel()->text(), "松开即可刷新...");
    driver().lift();
    headless.clock().advance(1);
    arrive();

    // Set after the second request has been served, so the three rows can come only from the pull
    // of exactly 65 points.
    setPage("1", commentPage(120, 3, 3));
    // The reply is held a moment, so the header is seen loading while it is on its way.
    pageDelay = 0.5;
    pullDownAndRelease(table, 65);
    EXPECT_EQ(list->refreshHeaderView()->state(), EGORefreshTableDownOull::Loading);
    pageDelay = 0;
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 3, "see"));
    arrive(1);
    auto reload = requestsTo("/reader/bc_bbs.php", "see").back();
    EXPECT_EQ(field(reload, "bbsid"), "");
    EXPECT_EQ(field(reload, "bbs_rand_num"), "1");
    // Three, not 43: a reload starts the list over instead of adding to it.
    EXPECT_EQ(rows(*list), 3) << "the first page replaces the rows";
    EXPECT_EQ(list->refreshHeaderView()->state(), EGORefreshTableDownOull::Normal);
    EXPECT_TRUE(list->footView()->isHidden());
}

// The order matters here: page 2 is asked for first but answered last, after the reload has
// already replaced the rows it was meant to follow.
TEST_F(MoreCommentViewControllerTest, AReloadWhileAFurtherPageIsInFlightDiscardsThatPage) {
    setPage("1", commentPage(100, 40, 90));
    setPage("2", commentPage(60, 40, 90));
    auto list = openList();
    ASSERT_TRUE(list);
    // Holds back replies to further pages while the first page still gets through.
    further.close();
    ASSERT_TRUE(tapFooter(*list));
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 2, "see"));
    setPage("1", commentPage(130, 40, 90));
    pullDownAndRelease(*list->myTabView(), 80);
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 3, "see"));
    arrive();
    // Page 2 is let go only now, with the reloaded rows in place.
    further.open();
    arrive(1);
    arrive(1);
    // Appending the late page would give 80 rows and move the index to 2.
    EXPECT_EQ(rows(*list), 40) << "the reload's rows only, nothing appended";
    EXPECT_TRUE(driver().findByText("第130条评论"));
    EXPECT_EQ(list->currentPageIndex(), 1);
    // The spinner was started for page 2, whose reply is thrown away, so the reload has to leave
    // it stopped too.
    EXPECT_FALSE(list->indic()->isAnimating());
}

// The two alert buttons lead in opposite directions: confirming opens the editor for the same
// book, cancelling leaves the list altogether.
TEST_F(MoreCommentViewControllerTest, AnEmptyListOffersToWriteOrToGoBack) {
    setPage("1", commentPage(0, 0, 0));
    auto list = openList();
    ASSERT_TRUE(list);
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "还没评论，赶紧抢沙发吧!");
    EXPECT_EQ(driver().alerts()[0].buttons, (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    ASSERT_TRUE(waitForTop<WriteViewController>());
    EXPECT_EQ(top<WriteViewController>()->bookId(), "42");

    nav->popViewControllerAnimated(false);
    settle();
    list->myTabView()->reloadData();
    // The still empty list is asked for again, which brings the alert back for the second button.
    pullDownAndRelease(*list->myTabView(), 70);
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 2, "see"));
    ASSERT_TRUE(spinUntil([&] { return !driver().alerts().empty(); }));
    ASSERT_TRUE(driver().pressAlertButton("取消"));
    settle();
    EXPECT_EQ(nav->topViewController(), page) << "back on the cover page";
}

// The stack is cover page, editor, list. Both of the list's buttons look at what lies below it:
// write reuses the editor found there, back passes over it.
TEST_F(MoreCommentViewControllerTest, BackSkipsTheEditorBelowAndWritePopsBackToIt) {
    setPage("1", commentPage(100, 3, 3));
    openCover();
    ASSERT_TRUE(driver().tap(page->writeSomeThingButton()));
    ASSERT_TRUE(waitForTop<WriteViewController>());
    auto editor = top<WriteViewController>();
    // The editor opens the list as it does after a post.
    ScreenRegistry::push(nav.get(), screen::CommentList{"42"});
    ASSERT_TRUE(waitForTop<MoreCommentViewController>());
    auto list = top<MoreCommentViewController>();
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 1, "see"));
    arrive();
    ASSERT_TRUE(driver().tap(list->navigationItem()->rightBarButtonItem()->customView()));
    settle();
    // Compares the controllers themselves, so a second, newly made editor would fail.
    EXPECT_EQ(nav->topViewController(), editor) << "write pops back to the editor below";
    // The list was popped on the way to the editor, so a new one is pushed for the back button.
    ScreenRegistry::push(nav.get(), screen::CommentList{"42"});
    ASSERT_TRUE(waitForTop<MoreCommentViewController>());
    ASSERT_TRUE(
        driver().tap(top<MoreCommentViewController>()->navigationItem()->leftBarButtonItem()->customView()));
    settle();
    EXPECT_EQ(nav->topViewController(), page) << "back lands on the cover page";
}

TEST_F(MoreCommentViewControllerTest, ServiceReadsEveryInfosElementAndStartsEachReplyEmpty) {
    // One service is used for all the replies, so that anything carried over from one to the next
    // shows.
    MoreCommentService probe;
    probe.parseXML(
        "<r><BbsInfos BbsSum=\"9\"><Bbs UserName=\"a\" BbsContent=\"x\" BbsTime=\"1\" "
        "BbsId=\"7\"/></BbsInfos>"
        "<BbsInfos BbsSum=\"12\"><Bbs BbsId=\"8\"/></BbsInfos></r>");
    ASSERT_EQ(probe.commentList.size(), 2u);
    // Comments are gathered from both elements, but the total is overwritten by each, so the last
    // one counts.
    EXPECT_EQ(probe.totalCount, "12");
    // A missing attribute stays unset and is not the same as an empty text.
    EXPECT_EQ(probe.commentList[1]->bbsContent, std::nullopt);
    probe.parseXML("<r/>");
    EXPECT_TRUE(probe.commentList.empty());
    EXPECT_EQ(probe.totalCount, "12") << "no BbsInfos leaves the total";
    probe.parseXML("<r><BbsInfos/></r>");
    // The element is there but has no sum, and that does clear the total, unlike a reply without
    // the element.
    EXPECT_EQ(probe.totalCount, std::nullopt);
    probe.parseXML("not xml");
    EXPECT_TRUE(probe.commentList.empty());
    EXPECT_FALSE(probe.replyParsed);
}

}  // namespace
}  // namespace folia::test
