// The collections screen on the headless host: the list from the server, opening a collected book,
// removing one on the server's word.
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "service/SingletonState.h"
#include "shelf/HistoryBooksViewController.h"
#include "store/data.h"
#include "tests/app/AppTestBase.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"

namespace {

using folia::test::FixtureReply;
using folia::test::FixtureRequest;

// Minimal page pushed when a cover is requested; it keeps only the id, so a test can read which
// book was opened.
class CoverPage : public ui::ViewController {
public:
    std::string bookId;
};

// The two books differ in every field, so a text found on screen points to one row. The time is in
// epoch seconds: 1766016012 is 2025-12-18 08:00:12 in Shanghai, the text the list test looks for.
const char* kTwoBooks =
    "<root code=\"100\"><ColBook bookid=\"71\" bookname=\"山海\" author=\"甲\" time=\"1766016012\" "
    "booktype=\"玄幻\" "
    "ColId=\"c71\"/><ColBook bookid=\"72\" bookname=\"长河\" author=\"乙\" time=\"1735574400\" "
    "booktype=\"都市\" ColId=\"c72\"/></root>";

class HistoryBooksViewControllerTest : public AppTestBase {
protected:
    void SetUp() override {
        defaults().setString("userid", "55");
        defaults().setString("six_lead", "NO");
        // The reply strings and the failing flag are read at each request, so a test can set them
        // any time before the request they should affect.
        server_.setHandler("/reader/bc_user_collection.php", [this](const FixtureRequest& r) {
            // Logging comes before the failure check, so a request answered with 500 is still
            // recorded.
            for (auto& [k, v] : r.queryFields)
                if (k == "action") actions.push_back(v);
            if (failing) return FixtureReply{500, "x"};
            // Looks at the action just logged, so a request must carry one: back() on an empty
            // vector is undefined.
            if (actions.back() == "batch_plus_minus") return FixtureReply{200, listReply};
            return FixtureReply{200, removeReply};
        });
        nav = launchIntoTab(3);
        ASSERT_TRUE(nav);
        shell = AppDelegate::currentAppdelegate()->tabbarController();
        // Turns a cover request into the page above, carrying the requested book id across for the
        // test to check.
        ScreenRegistry::install<screen::CoverPage>([](const screen::CoverPage& cover) {
            auto page = ui::make<CoverPage>();
            page->bookId = cover.bookId;
            return page;
        });
    }
    // The registry is static, so a builder left installed would carry over into the next test.
    void TearDown() override { ScreenRegistry::reset(); }

    // Each call pushes a new controller, then runs the clock so that the push and the list request
    // can finish.
    void open(double wait = 1) {
        screen = ui::make<HistoryBooksViewController>();
        nav->pushViewControllerAnimated(screen, true);
        advance(wait);
    }
    std::shared_ptr<ui::TableViewCell> row(int i) { return screen->table()->cellForRowAtIndexPath({0, i}); }
    // Drags 70 points left along the row's middle, then taps the delete button this reveals. The
    // row is fetched again after the drag, since its state has changed. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void swipeDelete(int i) {
        auto r = driver().screenRect(*row(i));
        driver().drag({r.x() + 250, r.center().y}, {r.x() + 180, r.center().y}, 0.2);
        advance(0.3);
        auto cell = row(i);
        ASSERT_TRUE(cell && cell->showingDeleteConfirmation());
        EXPECT_TRUE(driver().tap(cell->deleteConfirmationButton()));
        advance(1);
    }

    std::string listReply = kTwoBooks;
    std::string removeReply = "<root code=\"100\"/>";
    bool failing = false;
    std::vector<std::string> actions;
    std::shared_ptr<BCTabBarController> shell;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<HistoryBooksViewController> screen;
};

TEST_F(HistoryBooksViewControllerTest, ListsTheCollectedBooksInReplyOrder) {
    open();
    EXPECT_EQ(screen->title(), "我的收藏");
    EXPECT_EQ(actions, std::vector<std::string>{"batch_plus_minus"});
    ASSERT_EQ(screen->table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(screen->table()->rectForRowAtIndexPath({0, 1}).height(), 65);
    EXPECT_TRUE(driver().findByText("山海"));
    EXPECT_TRUE(driver().findByText("类别 : 玄幻"));
    EXPECT_TRUE(driver().findByText("作者 : 乙"));
    EXPECT_TRUE(driver().findByText("2025-12-18 08:00:12"));
    // The week-based year: 31 December 2024 falls in the first week of 2025.
    EXPECT_TRUE(driver().findByText("2025-12-31 00:00:00"));
    EXPECT_TRUE(screen->nullviewAlert()->isHidden());
    EXPECT_FALSE(driver().isOnScreen(*shell->tabBar()));
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(),
              "HistoryBooksViewController_viewDidAppear");
}

TEST_F(HistoryBooksViewControllerTest, AnEmptyCollectionShowsOnlyTheTwoLineNotice) {
    listReply = "<root code=\"100\"/>";
    open();
    EXPECT_TRUE(driver().findByText("还没有收藏的书?\n快去封面收藏吧!"));
    EXPECT_FALSE(driver().isOnScreen(*screen->table()));
}

TEST_F(HistoryBooksViewControllerTest, TappingARowOpensTheCoverPageAndComingBackFetchesAgain) {
    open();
    ASSERT_TRUE(driver().tapText("长河"));
    advance(1);
    auto page = std::dynamic_pointer_cast<CoverPage>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bookId, "72");
    // The selection must be cleared once the tap has been handled.
    EXPECT_FALSE(screen->table()->indexPathForSelectedRow());
    nav->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(actions, (std::vector<std::string>{"batch_plus_minus", "batch_plus_minus"}));
}

TEST_F(HistoryBooksViewControllerTest, ARemovalTheServerConfirmsDropsTheRowAndTheLocalCollectionId) {
    // With a single book, its removal empties the list, so the notice can be checked too.
    listReply =
        "<root code=\"100\"><ColBook bookid=\"71\" bookname=\"山海\" author=\"甲\" time=\"1\" "
        "booktype=\"玄幻\" "
        "ColId=\"c71\"/></root>";
    open();
    data store;
    // Seeds the local id under the user set in SetUp; without it the "0" read back later would not
    // prove that the removal cleared anything.
    store.setBookIdUserIdWithColId(std::string("71"), std::string("55"), std::string("c71"));
    swipeDelete(0);
    EXPECT_EQ(server_.lastRequest().query.find("col_id=c71") != std::string::npos, true);
    // Despite its name, this holds the collection id c71, not the book id 71.
    EXPECT_EQ(screen->del_bookid(), "c71");
    EXPECT_TRUE(screen->sourceArray().empty());
    EXPECT_EQ(store.getRealCollectionDataWithBookIdAndUserId(std::string("71"), std::string("55")), "0");
    EXPECT_TRUE(driver().findByText("还没有收藏的书?\n快去封面收藏吧!"));
}

TEST_F(HistoryBooksViewControllerTest, ARemovalWithAnyOtherCodeKeepsTheRowsAndSaysSo) {
    // Only code 100 counts as success, so both 1 and 0 must leave the two rows in place.
    for (std::string code : {"1", "0"}) {
        removeReply = "<root code=\"" + code + "\"/>";
        open();
        swipeDelete(1);
        auto alerts = driver().alerts();
        ASSERT_EQ(alerts.size(), 1u) << code;
        EXPECT_EQ(alerts[0].title, "温馨提示");
        EXPECT_EQ(alerts[0].message, "删除失败");
        // The alert is dismissed and the screen popped so that the second round starts with no
        // alert and counts exactly one.
        driver().pressAlertButton("确定");
        EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 2) << code;
        nav->popViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(HistoryBooksViewControllerTest, AFailedListShowsTheErrorPanelAndNeitherTableNorNotice) {
    failing = true;
    open(0.6);
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    // The table is out of the view tree altogether, not merely hidden.
    EXPECT_FALSE(screen->table()->superview());
    // A failed fetch must not look like an empty collection.
    EXPECT_TRUE(screen->nullviewAlert()->isHidden());
}

}  // namespace
