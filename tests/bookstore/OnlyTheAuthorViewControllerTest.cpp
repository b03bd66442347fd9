// The author's works on the headless host, reached from an author result: pages asked by themselves
// while the list is short, the footer, the empty list, what a work opens and the back guard.
#include <gtest/gtest.h>

#include "book/OnlyTheAuthorViewController.h"
#include "bookstore/SearchResultViewController.h"
#include "bookstore/SourceViewController.h"
#include "host/Driver.h"
#include "tests/bookstore/BookstoreTestBase.h"
#include "ui/TableView.h"

namespace {

using folia::test::BookstoreTestBase;

// Drives the list of one author's works against scripted replies: a test fills authorPages, keyed
// by page number, with what works() builds, and open() walks to the list through a real author
// search. The replies go in before open(), because the first page is asked while the list opens.
// open() also sets screen, which the row and footer checks read. The tests then compare the
// requests that went out, through pages(), with the rows the table holds.
std::string works(int from, int count, const std::string& totalPage, const std::string& src = "160") {
    // totalCount is 99 whatever count is, so it never agrees with the works served; the limit the
    // tests vary is totalPage.
    std::string out = "<root totalCount=\"99\" totalPage=\"" + totalPage + "\" authorName=\"山海客\">";
    // Ids run on from the given start, so works(3, 2, "3") gives works 3 and 4 and pages do not
    // overlap. A count of 0 leaves a well-formed root with no Book in it.
    for (int i = from; i < from + count; ++i) {
        const std::string n = std::to_string(i);
        // The order id, des, src matters: the cover page test finds one work by exactly that run
        // of text.
        out += "<Book name=\"作品" + n + "\" status=\"连载中\" id=\"" + n + "\" des=\"简介\" src=\"" + src +
               "\"/>";
    }
    return out + "</root>";
}

class OnlyTheAuthorViewControllerTest : public BookstoreTestBase {
protected:
    void SetUp() override {
        BookstoreTestBase::SetUp();
        defaults().setString("ispost_token", "1");
        // Seven authors, of whom the first alone has a name and a number of works. Its id 88 is
        // what the requests for works must carry as authorid.
        resultPages = {
            {"author/1",
             "<root hastag=\"0\"><Author authorId=\"88\" authorName=\"山海客\" worksNum=\"9\"/>"
             "<Author authorId=\"89\"/><Author authorId=\"90\"/><Author authorId=\"91\"/>"
             "<Author authorId=\"92\"/><Author authorId=\"93\"/><Author authorId=\"94\"/></root>"}};
    }
    // Searches authors and taps the first.
    void open() {
        start();
        auto results = ui::make<SearchResultViewController>();
        results->setKeyWord("山海");
        stack(0)->pushViewControllerAnimated(results, false);
        advance(1.5);
        // resultPages holds an author reply and none for book names, so the first search ends in
        // this alert, which is closed before the kind is switched.
        driver().pressAlertButton("确定");  // no books by that name
        ASSERT_TRUE(driver().tapText("作者"));
        advance(1.5);
        ASSERT_TRUE(tapRow(*results->searchResultTab(), 0));
        advance(1.5);
        screen = std::dynamic_pointer_cast<OnlyTheAuthorViewController>(top(0));
        ASSERT_TRUE(screen);
    }
    // Page numbers in the order they were sent, repeats included, so a page asked again shows up
    // as "1", "1".
    std::vector<std::string> pages() const { return sent("/qxso_author_production.php", "pageindex"); }
    int rows() const { return screen->myTabView()->numberOfRowsInSection(0); }
    std::shared_ptr<OnlyTheAuthorViewController> screen;
};

TEST_F(OnlyTheAuthorViewControllerTest, ShortPagesAreAskedInARowUpToTheLastPage) {
    // The list grows to 2 and then 4 works, still short enough to ask on by itself. After page 3
    // it is the page count that ends the fetching.
    authorPages = {{"1", works(1, 2, "3")}, {"2", works(3, 2, "3")}, {"3", works(5, 2, "3")}};
    open();
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(sent("/qxso_author_production.php", "authorid"), (std::vector<std::string>{"88", "88", "88"}));
    EXPECT_EQ(rows(), 6);
    // With the last page in, the footer is gone, as there is nothing left to pull for.
    EXPECT_FALSE(screen->refreshHeaderView());
    EXPECT_EQ(screen->title(), "作者-山海客");
    EXPECT_TRUE(driver().findByText("作品1"));
    EXPECT_TRUE(driver().findByText("连载中"));
    EXPECT_FALSE(driver().isOnScreen(*shell()->tabBar()));
}

TEST_F(OnlyTheAuthorViewControllerTest, MorePagesComeByPullingUntilTheLast) {
    // Page p holds works 4p-3 to 4p: page 1 has 1 to 4, page 5 has 17 to 20.
    for (int p = 1; p <= 5; ++p) authorPages[std::to_string(p)] = works(4 * p - 3, 4, "5");
    open();
    // Four rows are too few and page 2 is asked unprompted; eight are enough, so page 3 waits for
    // a pull.
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rows(), 8);
    ASSERT_TRUE(screen->refreshHeaderView());
    pullUp(*screen->myTabView());
    EXPECT_EQ(pages().back(), "3");
    EXPECT_EQ(rows(), 12);
    pullUp(*screen->myTabView());
    // The second of these two pulls brings page 5, the last, and with it the footer goes.
    pullUp(*screen->myTabView());
    EXPECT_EQ(pages().back(), "5");
    EXPECT_FALSE(screen->refreshHeaderView());
}

TEST_F(OnlyTheAuthorViewControllerTest, AnEmptyPageStopsTheAutomaticFetchWhateverThePageCount) {
    // The replies claim nine pages, but page 2 has no works. Two rows are still a short list, so a
    // fetch guided by length and page count alone would go on to page 3.
    authorPages = {{"1", works(1, 2, "9")}, {"2", works(3, 0, "9")}};
    open();
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rows(), 2);
}

TEST_F(OnlyTheAuthorViewControllerTest, NoWorksAlertAndTheButtonGoesBack) {
    authorPages = {{"1", works(1, 0, "0")}};
    open();
    auto alerts = driver().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "抱歉！作者作品未找到..");
    EXPECT_EQ(screen->title(), "作者-山海客");
    driver().pressAlertButton("确定");
    advance(1);
    // The alert's button leaves the empty list itself; no tap on the back button is needed.
    EXPECT_NE(top(0), screen);
}

TEST_F(OnlyTheAuthorViewControllerTest, OwnWorksOpenTheCoverPageAndOthersThePartnerPage) {
    std::string reply = works(1, 7, "1");
    const std::string second = "id=\"2\" des=\"简介\" src=\"160\"";
    // Only work 2 gets another source; its id in the searched text keeps the other six at 160.
    // Were the text not found, find would return npos and replace would throw std::out_of_range.
    reply.replace(reply.find(second), second.size(), "id=\"2\" des=\"简介\" src=\"23\"");
    authorPages = {{"1", reply}};
    open();
    ASSERT_TRUE(tapRow(*screen->myTabView(), 0));
    advance(1);
    auto cover = coverPageOn(0);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->entry.bookId, "1");
    EXPECT_EQ(cover->entry.bookName, "作品1");
    stack(0)->popViewControllerAnimated(false);
    advance(0.5);
    ASSERT_TRUE(tapRow(*screen->myTabView(), 1));
    advance(1);
    auto partner = std::dynamic_pointer_cast<SourceViewController>(top(0));
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->sourceId(), "23");
    EXPECT_EQ(partner->bookId_(), "2");
    // The title is the fixed one for search results, although the page was opened from an author's
    // list.
    EXPECT_EQ(partner->title(), "搜索结果");
}

// The partner page of a work from elsewhere is asked of the screen registry, like every other screen.
TEST_F(OnlyTheAuthorViewControllerTest, AWorkFromElsewhereOpensThePartnerPageThroughTheRegistry) {
    authorPages = {{"1", works(1, 7, "1", "23")}};
    open();
    std::vector<std::string> asked;
    // Made outside the factory so that the screen on top can be compared with this very object.
    auto made = ui::make<ui::ViewController>();
    ScreenRegistry::install<screen::SourcePage>([&](const screen::SourcePage& request) {
        asked.push_back(request.bookId + " " + request.sourceId + " " + request.authorName);
        return made;
    });
    ASSERT_TRUE(tapRow(*screen->myTabView(), 2));
    advance(1);
    // Row 2 is work 3. The request's authorName field carries the title for the page, not the
    // author's name.
    EXPECT_EQ(asked, (std::vector<std::string>{"3 23 搜索结果"}));
    EXPECT_EQ(top(0), made);
}

TEST_F(OnlyTheAuthorViewControllerTest, TheBackGuardReturnsToTheRootFromADeepStack) {
    authorPages = {{"1", works(1, 7, "1")}};
    open();
    auto nav = stack(0);
    auto views = nav->viewControllers();
    while (views.size() < 10) views.insert(views.begin() + 1, ui::make<ui::ViewController>());
    nav->setViewControllers(views);
    advance(0.5);
    // The count belongs to the class, not to one screen, so the test sets its own start. At 2, a
    // back tap pops one screen, ten to nine, and raises the count to 3; at 3, the next tap goes to
    // the root.
    OnlyTheAuthorViewController::setNav1count(2);
    auto back = screen->navigationItem()->leftBarButtonItem()->customView();
    ASSERT_TRUE(driver().tap(back));
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 9u);
    EXPECT_EQ(OnlyTheAuthorViewController::nav1count(), 3);

    views = nav->viewControllers();
    // The popped list is put back on top, so the second tap starts from ten screens again and only
    // the count differs.
    views.push_back(screen);
    nav->setViewControllers(views);
    advance(0.5);
    ASSERT_TRUE(driver().tap(back));
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(OnlyTheAuthorViewControllerTest, AReplyThatIsNotXmlIsAFailureThatAPullAsksAgain) {
    authorPages = {{"1", "<html><body>busy"}};
    open();
    EXPECT_TRUE(driver().alerts().empty());  // not "no works found"
    EXPECT_EQ(top(0), screen);
    ASSERT_TRUE(screen->refreshHeaderView());
    // Lets the first failure's panel go, so the one found after the pull belongs to the second
    // failure.
    advance(1.5);
    // A short wait, since the panel is gone again after about a second.
    pullUp(*screen->myTabView(), 0.3);
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_TRUE(driver().alerts().empty());
    authorPages = {{"1", works(1, 8, "2")}, {"2", works(9, 8, "2")}};
    advance(1.5);
    pullUp(*screen->myTabView());
    // The third request for page 1 is the one that gets works. Eight rows fill the list, so page 2
    // is not asked until the next pull.
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(rows(), 8);
    EXPECT_TRUE(driver().findByText("作品1"));
    // A further page that failed is asked again too, not skipped.
    failing = true;
    pullUp(*screen->myTabView());
    failing = false;
    advance(1.5);
    pullUp(*screen->myTabView());
    // The failed request did not move the page on: 2 is asked twice, and its eight works make 16
    // rows.
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "1", "1", "2", "2"}));
    EXPECT_EQ(rows(), 16);
}

// A first page that failed leaves the list empty: the words on it say that a pull asks again, and the
// works that come take them away.
TEST_F(OnlyTheAuthorViewControllerTest, AListLeftEmptyByAFailureSaysThatAPullAsksAgain) {
    const char* const words = "加载失败，请上拉重试";
    authorPages = {{"1", "<html><body>busy"}};
    open();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(driver().findByText(words));
    // The footer has to outlast the failure, as pulling it is the way to ask again.
    ASSERT_TRUE(screen->refreshHeaderView());
    advance(1.5);
    // Eight works on the only page, so one pull both fills the list and ends the paging.
    authorPages = {{"1", works(1, 8, "1")}};
    pullUp(*screen->myTabView());
    EXPECT_EQ(rows(), 8);
    EXPECT_FALSE(driver().findByText(words));
    EXPECT_TRUE(driver().findByText("作品1"));
}

}  // namespace
