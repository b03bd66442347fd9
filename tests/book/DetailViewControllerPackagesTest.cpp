// The packages tab reached by its tab button: the package grid, what a tap does in each stored state and
// at the quota of 10 (12 for a member), deleting queued, failed and stored packages, the full-quota
// panel, and a failed download.
#include <gtest/gtest.h>

#include "foundation/Defaults.h"
#include "tests/book/CoverTestEnv.h"

namespace folia::test {
namespace {

// Taps through the page against a scripted server and checks what it shows, what it stores and
// what it asks for. The constructor sets up seven packages and a download that stalls, and a test
// may replace either before the page asks for it. openPackages() brings up the grid, package()
// finds a button by its place, and downloadRequests() counts the requests for package files. The
// store, the defaults and the app's download queue are shared state, so whatever a tap depends on
// has to be in place before it.
class DetailViewControllerPackagesTest : public CoverTest {
protected:
    // Package n covers chapters 30n-29 to 30n, so package 1 reads 第1-30章 and package 7 reads
    // 第181-210章. The handler looks at downloadFails when a request comes in, not when it is
    // installed, so a test can still switch to failure after construction.
    DetailViewControllerPackagesTest() {
        std::string packages = "<Root PageIndex=\"1\" TotalCount=\"7\" BookId=\"42\">";
        for (int n = 1; n <= 7; ++n)
            packages += "<Chapters id=\"" + std::to_string(n) + "\" Description=\"第" +
                        std::to_string(30 * n - 29) + "-" + std::to_string(30 * n) + "章\" url=\"\"/>";
        packagesReply = packages + "</Root>";
        // Package files start and then stall, so that a started download stays running.
        server.setHandler("/reader/bc_chapter_download.php", [this](const FixtureRequest&) {
            FixtureReply stalled;
            if (downloadFails) return FixtureReply{404, "gone"};
            stalled.chunks = {"FL"};
            stalled.stallAfterChunks = 3;
            return stalled;
        });
    }

    // The request count is read before the tap, so requests made by the cover cannot end the wait.
    // Rows are waited for as well, because the server counts a request before the page has taken
    // its reply. The guides go last, so that they are out of the way when a test taps a package.
    void openPackages() {
        openFromShelf();
        const size_t before = server.requestCount();
        tapTab(333);
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before && mainRows() > 0; }));
        driver().advance(0);
        dismissGuides();
    }
    std::vector<std::shared_ptr<ui::Button>> buttonsOfRow(int row) {
        std::vector<std::shared_ptr<ui::Button>> out;
        for (auto& sub : mainCell(row)->contentView()->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) out.push_back(button);
        return out;
    }
    // Index counts from 0 with three packages to a row, so index 6 is row 2, place 0. With seven
    // packages index 7 is place 1 of that row, which has one button, and gives null. The row
    // itself has to exist.
    std::shared_ptr<ui::Button> package(int index) {
        auto row = buttonsOfRow(index / 3);
        return index % 3 < static_cast<int>(row.size()) ? row[index % 3] : nullptr;
    }
    // Fills the quota with downloaded packages of another book. Package ids run from 1 to count in
    // each call, so two calls in one test name different books to keep the pairs of book and
    // package apart.
    static void storeRows(int count, const std::string& book = "9") {
        data store;
        for (int i = 1; i <= count; ++i)
            store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
                std::string("别书"), book, std::to_string(i), std::string("第1-30章"), std::string("某"),
                std::string(""), std::string("2"));
    }
    std::vector<FixtureRequest> downloadRequestsSent() const {
        std::vector<FixtureRequest> sent;
        for (auto& request : server.requests())
            if (request.path == "/reader/bc_chapter_download.php") sent.push_back(request);
        return sent;
    }
    int downloadRequests() const { return static_cast<int>(downloadRequestsSent().size()); }
    // Read by the handler at each request, so a test sets it before the tap that starts the
    // download.
    std::atomic<bool> downloadFails = false;
};

// Seven packages fill rows of 3, 3 and 1. The titles drop the 第 and 章 of the reply: 第181-210章
// shows as 181-210.
TEST_F(DetailViewControllerPackagesTest, SevenPackagesMakeThreeRowsOfLabelsWithoutTheChapterMarks) {
    openPackages();
    EXPECT_EQ(page->whichBtnClick(), 2);
    ASSERT_EQ(mainRows(), 3);
    EXPECT_EQ(buttonsOfRow(0).size(), 3u);
    EXPECT_EQ(buttonsOfRow(1).size(), 3u);
    EXPECT_EQ(buttonsOfRow(2).size(), 1u);
    EXPECT_EQ(package(0)->titleForState(ui::ControlState::Normal), "1-30");
    EXPECT_EQ(package(6)->titleForState(ui::ControlState::Normal), "181-210");
    EXPECT_EQ(fnd::Defaults::standard().stringForKey("XZ_mark"), "3000");
}

// Each case taps the second package, whose id is 2 because the button index counts from 0. A
// stored state decides the alert; without a stored row, the number of rows decides between a start
// and the panel. Ten rows are full without a mobile and still leave room for a member, who is
// stopped at twelve.
TEST_F(DetailViewControllerPackagesTest, ATapReactsByThePackagesStateAndTheQuota) {
    struct Case {
        const char* name;
        const char* stored;  // state of this book's package 2, or none
        int otherRows;
        bool member;
        const char* alert;  // the alert's message, "" for none
        bool panel;
        bool starts;
    } cases[] = {
        {"queued", "0", 0, false, "书包已存在，确定删除？", false, false},
        {"downloading", "1", 0, false, "书包已存在，确定删除？", false, false},
        {"downloaded", "2", 0, false, "书包已存在，确定删除？", false, false},
        {"failed", "3", 0, false, "书包下载失败，确定删除？", false, false},
        {"room", nullptr, 9, false, "", false, true},
        {"quota of ten", nullptr, 10, false, "", true, false},
        {"member below twelve", nullptr, 10, true, "", false, true},
        {"member at twelve", nullptr, 12, true, "", true, false},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        {
            // A case leaves its rows behind, the started package's row among them, and they would
            // count towards the quota of the next case.
            data store;
            for (auto& row : store.getAllFromBookBag())
                store.deleteFromBookBagOfBookidBagid(row->itemId(), row->bagid());
        }
        fnd::Defaults::standard().setString("mobile", one.member ? "13800000000" : "");
        storeRows(one.otherRows);
        if (one.stored) {
            data store;
            store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
                std::string("山海"), std::string("42"), std::string("2"), std::string("第31-60章"),
                std::string("木子"), std::string(""), std::string(one.stored));
        }
        openPackages();
        const int before = downloadRequests();
        ASSERT_TRUE(driver().tap(package(1)));
        // The picture changes at the tap in every case, also when an alert or the panel keeps the
        // download from starting.
        EXPECT_EQ(package(1)->backgroundImageForState(ui::ControlState::Normal),
                  gfx::Image::named("cover_download_2.png"));
        if (*one.alert) {
            ASSERT_EQ(driver().alerts().size(), 1u);
            EXPECT_EQ(driver().alerts()[0].message, one.alert);
            EXPECT_EQ(driver().alerts()[0].buttons, (std::vector<std::string>{"取消", "删除"}));
            driver().pressAlertButton("取消");
        } else {
            EXPECT_TRUE(driver().alerts().empty());
        }
        // The panel view may not exist yet, and once made it stays after closing, moved down to
        // 600. Being shown therefore means existing with its top at 0.
        const bool panelShown = page->bagListView() && page->bagListView()->frame().y() == 0;
        EXPECT_EQ(panelShown, one.panel);
        if (one.starts) {
            ASSERT_TRUE(spinUntil([&] { return downloadRequests() > before; }));
            // The newest package request: a request of another kind may arrive after it.
            const FixtureRequest sent = downloadRequestsSent().back();
            EXPECT_EQ(field(sent, "bid"), "42");
            // zid is the first chapter of the package: 第31-60章 gives 31.
            EXPECT_EQ(field(sent, "zid"), "31");
            EXPECT_TRUE(driver().findByText("已经加入下载列表.."));
            data store;
            auto row = store.getDataFromBookBagOfBookidBagid(std::string("42"), std::string("2"));
            EXPECT_EQ(row->itemTitle(), "山海");
            EXPECT_EQ(row->bagname(), "第31-60章");
            EXPECT_EQ(app->queue().size(), 1u);
        } else {
            // Runs what is already due, so that a request sent by the tap has a chance to show
            // before the counts are compared.
            driver().advance(0);
            EXPECT_EQ(downloadRequests(), before);
        }
        // The scripted download stalls and would still be running in the next case. It is stopped
        // and then taken off the queue, where a case that starts a download expects to find one
        // entry.
        for (auto& queued : app->queue())
            if (auto download = std::dynamic_pointer_cast<FileDownload2>(queued)) download->stopDownload();
        app->queue().clear();
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Three downloads run before the deletion: two of book 42, package 2, and one of book 4, package
// 22. Joined without a separator both pairs read 422, so the test fails if downloads are matched
// by the joined text instead of by the two ids.
TEST_F(DetailViewControllerPackagesTest, DeletingARunningPackageStopsEveryDownloadOfItAndRemovesItsRow) {
    openPackages();
    ASSERT_TRUE(driver().tap(package(1)));
    ASSERT_EQ(app->queue().size(), 1u);
    // A second download of the same package, left behind by an earlier attempt.
    FileDownload2::startWithUrlBookIdBagIdDelegate(server.url("/reader/bc_chapter_download.php?again=1"),
                                                   "42", "2", std::weak_ptr<FileDownloadDelegate>());
    ASSERT_EQ(app->queue().size(), 2u);
    // Another book whose key is the same text: 4 and 22 against 42 and 2.
    FileDownload2::startWithUrlBookIdBagIdDelegate(server.url("/reader/bc_chapter_download.php?other=1"), "4",
                                                   "22", std::weak_ptr<FileDownloadDelegate>());
    headless.clock().advance(2);  // the toast goes
    ASSERT_TRUE(driver().tap(package(1)));
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "书包已存在，确定删除？");
    driver().pressAlertButton("删除");
    ASSERT_EQ(app->queue().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<FileDownload2>(app->queue()[0])->BookId(), "4");
    data store;
    // isOfBookidBagid() answers 6 once the pair has no row.
    EXPECT_EQ(store.isOfBookidBagid(std::string("42"), std::string("2")), 6);
    EXPECT_TRUE(driver().findByText("书包已删除.."));
    EXPECT_EQ(package(1)->backgroundImageForState(ui::ControlState::Normal),
              gfx::Image::named("cover_download_1.png"));
}

// The failure leaves the package's row in the store as failed. The tap after it therefore asks for
// deletion, and a new download can start once that row is gone.
TEST_F(DetailViewControllerPackagesTest, AFailedDownloadSaysSoAndItsPackageCanBeDeletedAndStartedAgain) {
    downloadFails = true;
    openPackages();
    ASSERT_TRUE(driver().tap(package(0)));
    ASSERT_TRUE(spinUntil([&] { return !driver().alerts().empty(); }));
    EXPECT_EQ(driver().alerts()[0].message, "网络异常，书包下载失败！");
    driver().pressAlertButton("确定");
    EXPECT_EQ(package(0)->backgroundImageForState(ui::ControlState::Normal),
              gfx::Image::named("cover_download_1.png"));

    ASSERT_TRUE(driver().tap(package(0)));
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "书包下载失败，确定删除？");
    driver().pressAlertButton("删除");
    data store;
    EXPECT_EQ(store.isOfBookidBagid(std::string("42"), std::string("1")), 6);
    // The next tap starts a fresh download, which fails again here.
    ASSERT_TRUE(driver().tap(package(0)));
    ASSERT_TRUE(spinUntil([&] { return !driver().alerts().empty(); }));
    // The first tap and the last one each sent a request; the tap in between opened the alert and
    // sent none.
    EXPECT_EQ(downloadRequests(), 2);
    EXPECT_EQ(driver().alerts()[0].message, "网络异常，书包下载失败！");
}

// Six packages of book 9 and four of book 8 make ten, the quota without membership. Book 8 was
// stored last and comes first in the panel. The six need two rows of three, as many as the four.
// Deleting one leaves nine, so the tap that opened the panel now starts a download.
TEST_F(DetailViewControllerPackagesTest, AtTheQuotaThePanelListsEveryBooksPackagesAndDeletingOneMakesRoom) {
    storeRows(6, "9");
    storeRows(4, "8");
    openPackages();
    ASSERT_TRUE(driver().tap(package(0)));
    ASSERT_TRUE(page->bagListView());
    EXPECT_TRUE(driver().findByText("书包空间不足"));
    auto panel = page->bagListTabView();
    EXPECT_EQ(panel->numberOfSections(), 2);
    EXPECT_EQ(panel->numberOfRowsInSection(0), 2);  // four packages of the newest book: 3 + 1
    EXPECT_EQ(panel->numberOfRowsInSection(1), 2);

    auto first = panel->cellForRowAtIndexPath(ui::IndexPath{0, 0});
    ASSERT_TRUE(first);
    std::shared_ptr<ui::Button> bag;
    for (auto& sub : first->contentView()->subviews())
        if ((bag = std::dynamic_pointer_cast<ui::Button>(sub))) break;
    ASSERT_TRUE(driver().tap(bag));
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "确定删除第1-30章？");
    driver().pressAlertButton("确定");
    data store;
    EXPECT_EQ(store.getAllFromBookBag().size(), 9u);
    ASSERT_TRUE(driver().tapText("返回封面"));
    EXPECT_EQ(page->bagListView()->frame().y(), 600);
    const int before = downloadRequests();
    ASSERT_TRUE(driver().tap(package(0)));
    ASSERT_TRUE(spinUntil([&] { return downloadRequests() > before; }));
}

TEST_F(DetailViewControllerPackagesTest, AnUnreadablePackageListIsAFailureThatTheTabAsksAgain) {
    const std::string sound = packagesReply.get();
    packagesReply = "<html><body>busy";
    openFromShelf();
    size_t before = server.requestCount();
    tapTab(333);
    // No rows will come from this reply, so the wait is for the request alone, and the short spin
    // after it gives the page time to take the reply.
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before; }));
    spinFor(0.15);
    dismissGuides();
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_EQ(mainRows(), 0);
    packagesReply = sound;
    headless.clock().advance(1.5);
    before = server.requestCount();
    tapTab(333);
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before && mainRows() > 0; }));
    spinFor(0.1);
    dismissGuides();
    EXPECT_EQ(mainRows(), 3);
    EXPECT_TRUE(driver().findByText("1-30"));
}

// The tabs share one table, so the offset left by the catalogue could carry over to the far
// shorter package grid and hide its first row.
TEST_F(DetailViewControllerPackagesTest, AfterAScrolledCatalogueThePackagesStartAtTheirFirstRow) {
    std::string chapters = "<Chapters GatherId=\"\" TotalCount=\"30\">";
    for (int i = 1; i <= 30; ++i)
        chapters +=
            "<Book ChapterId=\"c" + std::to_string(i) + "\" BookChapter=\"第" + std::to_string(i) + "章\"/>";
    setCatalogue("/1", chapters + "</Chapters>");
    openFromShelf();
    size_t before = server.requestCount();
    tapTab(222);
    // Waiting for exactly 30 rows tells the catalogue from the introduction, whose rows are in the
    // table before the tap.
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before && mainRows() == 30; }));
    spinFor(0.15);
    dismissGuides();
    auto table = page->myTabView();
    for (int i = 0; i < 6; ++i) {
        driver().drag({160, 420}, {160, 120}, 0.3);
        headless.clock().advance(2);
    }
    // Without this much scrolling the check below would hold even if the offset were carried over.
    ASSERT_GT(table->contentOffset().y, page->headerView()->frame().height() + 300);
    before = server.requestCount();
    tapTab(333);
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before && mainRows() > 0; }));
    spinFor(0.1);
    dismissGuides();
    EXPECT_LE(table->contentOffset().y, page->headerView()->frame().height());
    EXPECT_TRUE(driver().findByText("1-30"));
    EXPECT_TRUE(driver().findByText("181-210"));
}

// A package list that failed leaves the tab empty but for the words saying that a tap on the tab asks
// again; the list that comes takes them away, and so does another tab.
TEST_F(DetailViewControllerPackagesTest, AFailedPackageListSaysThatTappingTheTabAgainAsksAgain) {
    const char* const words = "加载失败，请再次点击“下载”重试";
    openFromShelf();
    // Set after the cover has been opened, so that the package list is the request that fails.
    failing = true;
    tapTab(333);
    ASSERT_TRUE(spinUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }));
    failing = false;
    headless.clock().advance(2);  // the error panel fades
    EXPECT_TRUE(driver().findByText(words));
    tapTab(111);
    EXPECT_FALSE(driver().findByText(words));
    failing = true;
    tapTab(333);
    ASSERT_TRUE(spinUntil([&] { return driver().findByText(words) != nullptr; }));
    failing = false;
    headless.clock().advance(2);
    size_t before = server.requestCount();
    tapTab(333);
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before && mainRows() > 0; }));
    driver().advance(0);
    dismissGuides();
    EXPECT_TRUE(driver().findByText("1-30"));
    EXPECT_FALSE(driver().findByText(words));
}

// The floating "写点啥" stays where it is while the table scrolls: the table has room below its last row
// to bring every package clear of it, even when the page is shorter than the screen.
TEST_F(DetailViewControllerPackagesTest, ThePackageUnderTheFloatingButtonScrollsClearAndATapOnItStarts) {
    std::string packages = "<Root PageIndex=\"1\" TotalCount=\"3\" BookId=\"42\">";
    for (int n = 1; n <= 3; ++n)
        packages += "<Chapters id=\"" + std::to_string(n) + "\" Description=\"第" +
                    std::to_string(30 * n - 29) + "-" + std::to_string(30 * n) + "章\" url=\"\"/>";
    packagesReply = packages + "</Root>";
    {
        // The bookmarks are stored before the page opens; one online and one local give the two
        // entries that bookTagListArr() is checked for below.
        data store;
        store
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                "42", "山海", "c3", "第三章", std::string("木子"), std::string("8000000"), std::string(""),
                "3%", 5, 6, "test");
        store
            .saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
                "42", "山海", "0005.txt", "包中一章", std::string("木子"), std::string("2"), 7, 8, "test");
    }
    openPackages();
    ASSERT_EQ(page->bookTagListArr().size(), 2u);
    ASSERT_EQ(mainRows(), 1);
    auto floating = page->writeSomeThingButton();
    ASSERT_FALSE(floating->isHidden());
    auto last = package(2);
    ASSERT_TRUE(last);
    ASSERT_EQ(last->titleForState(ui::ControlState::Normal), "61-90");

    for (int i = 0; i < 2; ++i) {
        driver().drag({100, 400}, {100, 100}, 0.5);
        headless.clock().advance(2);
    }
    // Measured after the drags, since scrolling moves the button on screen.
    const gfx::Rect button = driver().screenRect(*last);
    EXPECT_FALSE(button.intersects(driver().screenRect(*floating)));
    const int before = downloadRequests();
    // The tap goes to a point and not to the button, so whatever lies on top there receives it.
    // Had the floating button still covered the package, no download would start.
    driver().tap(button.center());
    ASSERT_TRUE(spinUntil([&] { return downloadRequests() > before; }));
    EXPECT_EQ(field(server.requests().back(), "zid"), "61");
    EXPECT_EQ(nav->topViewController(), page);
}

}  // namespace
}  // namespace folia::test
