// The package list screen: packages two to a row with their stored states, the load-more footer, a
// download started after the confirmation, and the quota panel when the store is full.
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "frame/BCTabBarController.h"
#include "shelf/DownloadDirectoryViewController.h"
#include "shelf/FileDownload2.h"
#include "store/data.h"
#include "tests/app/AppTestBase.h"
#include "tests/support/Gestures.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace {

using folia::test::FixtureReply;
using folia::test::FixtureRequest;
using folia::test::pullUpPastTheEnd;

// Builds one page of the list. The total is given apart from the number of packages, so a short
// page can claim that many more exist. Package 3 alone can carry a URL of its own; the others
// leave it empty, which makes the screen build one.
std::string listReply(int pageIndex, int totalCount, int packages, const std::string& urlOfThird = "") {
    std::string xml = "<Root PageIndex=\"" + std::to_string(pageIndex) + "\" TotalCount=\"" +
                      std::to_string(totalCount) + "\" BookId=\"9\">";
    for (int n = 1; n <= packages; ++n) {
        std::string url = n == 3 ? urlOfThird : "";
        xml += "<Chapters id=\"" + std::to_string(n) + "\" Description=\"第" + std::to_string(n) +
               "包\" url=\"" + url + "\"/>";
    }
    return xml + "</Root>";
}

// Launches the application into its fourth tab with a list handler in place; each test then sets
// the reply and the stored rows and calls open(). Buttons and labels are read from the cells'
// subviews, so these helpers depend on the order in which a cell adds them.
class DownloadDirectoryViewControllerTest : public AppTestBase {
protected:
    void SetUp() override {
        defaults().setString("userid", "55");
        defaults().setString("six_lead", "NO");
        // The reply and its delay are read when a request comes, so a test can change them between
        // pages. The query is kept only up to soft_id, which leaves the later fields out of the
        // comparisons; without soft_id the whole query would be kept.
        server_.setHandler("/reader/bc_down_chapters.php", [this](const FixtureRequest& r) {
            pagesAsked.push_back(r.query.substr(0, r.query.find("&soft_id=")));
            FixtureReply answer{200, reply};
            answer.delay = replyDelay;
            return answer;
        });
        nav = launchIntoTab(3);
        ASSERT_TRUE(nav);
        shell = AppDelegate::currentAppdelegate()->tabbarController();
    }
    // The second covers both the push and the list's reply. Tests that need packages already
    // marked store their rows before this call.
    void open() {
        screen = ui::make<DownloadDirectoryViewController>();
        screen->setBookId("9");
        screen->setBookname("山海");
        screen->setAuthorname("甲");
        screen->setTitle("山海");
        nav->pushViewControllerAnimated(screen, true);
        advance(1);
    }
    // The stored URL is left empty, so a download started from such a row has to take its address
    // from the list or build it.
    void storePackage(const std::string& book, const std::string& bag, const std::string& state) {
        store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
            std::string("书"), book, bag, std::string("包"), std::string("某"), std::string(), state);
    }
    // A package without a row reads as an empty string.
    std::string storedState(const std::string& bag) {
        return store.getDataFromBookBagOfBookidBagid(std::string("9"), bag)->state().value_or("");
    }
    // The package buttons and the texts of a row, left to right.
    std::vector<std::shared_ptr<ui::Button>> buttons(int row) {
        std::vector<std::shared_ptr<ui::Button>> out;
        for (auto& v : screen->cells()[row]->contentView()->subviews())
            if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) out.push_back(b);
        return out;
    }
    // Labels without text are skipped, so a package with no state contributes only its name.
    std::vector<std::string> texts(int row) {
        std::vector<std::string> out;
        for (auto& v : screen->cells()[row]->contentView()->subviews())
            if (auto l = std::dynamic_pointer_cast<ui::Label>(v); l && !l->text().empty())
                out.push_back(l->text());
        return out;
    }
    // Packages run two to a row: index 3 is the second button of row 1.
    std::shared_ptr<ui::Button> packageButton(int index) { return buttons(index / 2)[index % 2]; }
    // Collects requests to the built download address as well as to the list's own URL for package
    // 3, so a test can tell which was used and that there was just one.
    std::vector<FixtureRequest> downloadRequests() const {
        std::vector<FixtureRequest> out;
        for (auto& r : server_.requests())
            if (r.path.find("bc_chapter_download.php") != std::string::npos || r.path == "/pkg/three.zip")
                out.push_back(r);
        return out;
    }

    data store;
    std::string reply = listReply(1, 5, 5);
    // Seconds the server holds back a list reply.
    double replyDelay = 0;
    std::vector<std::string> pagesAsked;
    std::shared_ptr<BCTabBarController> shell;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<DownloadDirectoryViewController> screen;
};

// State 1 shows as downloading and state 2 as downloaded, and both disable the button. Five
// packages fill two rows and leave one button at the left of the third, whose tag 4 is the
// package's index counted from zero.
TEST_F(DownloadDirectoryViewControllerTest, FivePackagesMakeThreeRowsMarkedFromTheStore) {
    storePackage("9", "1", "1");
    storePackage("9", "2", "2");
    open();
    EXPECT_EQ(pagesAsked, std::vector<std::string>{"bookId=9&pageIndex=1&pagesize=10000"});
    ASSERT_EQ(screen->cells().size(), 3u);
    EXPECT_EQ(screen->table()->rectForRowAtIndexPath({0, 2}).height(), 45);
    EXPECT_EQ(texts(0), (std::vector<std::string>{"第1包", "下载中", "第2包", "已下载"}));
    EXPECT_EQ(texts(1), (std::vector<std::string>{"第3包", "第4包"}));
    EXPECT_EQ(texts(2), std::vector<std::string>{"第5包"});
    ASSERT_EQ(buttons(2).size(), 1u);
    EXPECT_EQ(buttons(2)[0]->frame().x(), 15);
    EXPECT_EQ(buttons(2)[0]->tag(), 4);
    EXPECT_FALSE(packageButton(0)->isEnabled());
    EXPECT_FALSE(packageButton(1)->isEnabled());
    EXPECT_TRUE(packageButton(2)->isEnabled());
    EXPECT_EQ(buttons(0)[1]->frame().x(), 165);
    auto footer = screen->table()->tableFooterView();
    EXPECT_TRUE(!footer || footer->frame().height() == 0) << "below 600 packages there is no next page";
}

TEST_F(DownloadDirectoryViewControllerTest, ItsBackButtonCarriesTheBackLabelAndLeavesTheScreen) {
    open();
    ASSERT_EQ(nav->topViewController(), screen);
    auto back = driver().findByAccessibilityLabel("back");
    ASSERT_TRUE(back) << driver().dump();
    ASSERT_TRUE(driver().tap(back));
    advance(1);
    EXPECT_NE(nav->topViewController(), screen);
}

// With a total of 1200 the footer stays after pages 1 and 2 and goes once page 3 has come.
TEST_F(DownloadDirectoryViewControllerTest, TheFooterLoadsFurtherPagesUntilTheLast) {
    reply = listReply(1, 1200, 4);
    open();
    ASSERT_TRUE(screen->refreshHeaderView());
    EXPECT_EQ(screen->table()->tableFooterView(), screen->refreshHeaderView());
    EXPECT_EQ(screen->refreshHeaderView()->frame().height(), 70);
    // Each page is held back a moment, so that the footer is seen loading once the list is let go.
    replyDelay = 0.5;
    for (int page : {2, 3}) {
        reply = listReply(page, 1200, 2);
        // The pull must end with the list let go, as the loading flag is checked straight after
        // it, before the delayed reply arrives.
        pullUpPastTheEnd(driver(), *screen->table(), 0);
        EXPECT_EQ(screen->egoRefreshTableHeaderDataSourceIsLoading(*screen->refreshHeaderView()), true);
        advance(1);
        EXPECT_EQ(pagesAsked.back(), "bookId=9&pageIndex=" + std::to_string(page) + "&pagesize=10000");
        // Two packages make one row. Had the page been appended to the four of the first, there
        // would be more rows than one.
        EXPECT_EQ(screen->cells().size(), 1u) << "each page replaces the list";
    }
    EXPECT_EQ(screen->refreshHeaderView()->frame().height(), 0);
    EXPECT_FALSE(screen->refreshHeaderView()->superview());
}

// Confirming writes the row in state 0 and queues the download before any reply. Key 92 is book 9
// joined with package 2, and zid 31 is that package's first chapter: (2 - 1) * 30 + 1.
TEST_F(DownloadDirectoryViewControllerTest, AConfirmedTapRecordsTheRowAndStartsOneDownloadFromTheBuiltUrl) {
    // The failure comes half a second later, so the row is seen downloading first.
    server_.setReply("/reader/bc_chapter_download.php",
                     FixtureReply{.status = 404, .body = "no", .delay = 0.5});
    open();
    ASSERT_TRUE(driver().tap(packageButton(1)));
    auto alerts = driver().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "想下载此书包？");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"确定", "取消"}));
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    EXPECT_EQ(storedState("2"), "0");
    // A queued package already reads as downloading on the screen, although its stored state is
    // still 0.
    EXPECT_EQ(texts(0), (std::vector<std::string>{"第1包", "第2包", "下载中"}));
    EXPECT_FALSE(packageButton(1)->isEnabled());
    auto queued = FileDownload2::downloadsInQueueOfBookIdBagId("9", "2");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->primaryKey(), 92);

    // Goes past the reply's half second, so the failure has been handled and its alert is up.
    advance(1);
    auto sent = downloadRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query.rfind("bid=9&zid=31&znum=30&vs=1.0&", 0), 0u) << sent[0].query;
    alerts = driver().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "网络异常，书包下载失败！");
    // The alert has to be closed before the button underneath can be tapped again.
    driver().pressAlertButton("确定");
    EXPECT_TRUE(packageButton(1)->isEnabled()) << "a failed package can be tried again";
    ASSERT_TRUE(driver().tap(packageButton(1)));
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "书包下载失败，要重新下载吗？");
    driver().pressAlertButton("取消");
    // Cancelling must clear this flag, or the screen would go on ignoring taps.
    EXPECT_FALSE(screen->clicked());
}

// The row is stored as failed, so the tap asks about downloading again. Confirming must leave one
// row in state 0, and the request must go to the URL the list gave for package 3, not to a built
// one.
TEST_F(DownloadDirectoryViewControllerTest,
       RetryingAFailedPackageReplacesItsRowAndFetchesItsOwnUrlUnchanged) {
    reply = listReply(1, 5, 5, server_.url("/pkg/three.zip"));
    server_.setReply("/pkg/three.zip", FixtureReply{.status = 404, .body = "no", .delay = 0.5});
    storePackage("9", "3", "3");
    open();
    ASSERT_TRUE(driver().tap(packageButton(2)));
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "书包下载失败，要重新下载吗？");
    driver().pressAlertButton("确定");
    auto rows = store.getAllFromBookBag();
    ASSERT_EQ(rows.size(), 1u) << "the old row goes before the new one";
    EXPECT_EQ(storedState("3"), "0");
    advance(1);
    auto sent = downloadRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/pkg/three.zip");
    EXPECT_TRUE(driver().pressAlertButton("确定"));
}

// The ten stored packages belong to book 70, while the screen shows book 9: the quota counts
// downloaded packages of all books together. At ten the tap opens the panel in place of the
// confirmation.
TEST_F(DownloadDirectoryViewControllerTest, AFullQuotaSlidesThePanelThatLeadsToTheShelfDownloads) {
    for (int i = 0; i < 10; ++i) storePackage("70", std::to_string(i + 1), "2");
    open();
    ASSERT_TRUE(driver().tap(packageButton(0)));
    advance(0.5);
    ASSERT_TRUE(screen->actionView());
    // The panel stands at 267 when shown and at 467 when hidden, 200 lower.
    EXPECT_EQ(screen->actionView()->frame().y(), 267);
    EXPECT_TRUE(driver().findByText("书包空间不足，请去书架清理"));
    EXPECT_TRUE(driver().alerts().empty());

    ASSERT_TRUE(driver().tap(packageButton(3)));
    advance(0.5);
    EXPECT_TRUE(driver().alerts().empty()) << "taps wait while the panel is shown";

    // The lower button lies under the tab strip, which this screen leaves shown: it is sent its action.
    auto panel = screen->actionView();
    // The panel's subviews are taken by position: index 3 is the cancel button, index 2 the one
    // that leads to the shelf.
    auto cancel = std::dynamic_pointer_cast<ui::Button>(panel->subviews()[3]);
    ASSERT_TRUE(cancel);
    cancel->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    advance(0.5);
    EXPECT_EQ(panel->frame().y(), 467);
    EXPECT_FALSE(screen->clicked());
    ASSERT_TRUE(driver().tap(packageButton(3)));
    advance(0.5);
    // The old panel was kept in a local, so its address cannot have been reused and the comparison
    // proves that a new one was built.
    EXPECT_NE(screen->actionView(), panel) << "a hidden panel is built again";
    EXPECT_EQ(screen->actionView()->frame().y(), 267);

    ASSERT_TRUE(driver().tap(screen->actionView()->subviews()[2]));
    advance(1);
    // Leaving for the shelf does three things: it notes the choice for the shelf to read, selects
    // the third tab and takes this tab's stack back to its root.
    EXPECT_EQ(AppDelegate::currentAppdelegate()->chose(), 1);
    EXPECT_EQ(shell->selectedIndex(), 2u);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(driver().isOnScreen(*shell->tabBar()));
}

}  // namespace
