// The side panel of a downloaded package in the headless host: opening it from the package grid, its
// chapter rows, a chapter opening the reading screen, and closing it by a tap left of it or a drag.
#include <gtest/gtest.h>

#include <atomic>

#include "frame/BCTabBarController.h"
#include "host/Headless.h"
#include "reader/TurnPageViewController.h"
#include "service/SingletonState.h"
#include "shelf/FileDownload2.h"
#include "shelf/MarkViewController.h"
#include "tests/reader/PackageFixture.h"
#include "tests/shelf/ShelfOnScreen.h"
#include "tests/shelf/ShelfTestEnv.h"
#include "tests/support/Spin.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"
#include "util/UICustomButton.h"

namespace folia::test {
namespace {

// Opens the side panel from a package that really lies on disk and follows it through its two
// tabs. SetUp() prepares the server's replies, installs package 1 of book 77 with 30 chapters and
// then shows the shelf, because the grid must find the package when it appears. openPanel() taps
// that package and waits for the slide; the tests then touch rows, the strip or the tabs and read
// the panel's x position, its views and the navigation stack. A derived fixture spoils the
// installed package first and expects a damage alert and a fresh download instead of a panel.
constexpr double kNoon = 1766030400.0;

// The server and the app delegate come from ShelfTest; the views are filled in by SetUp(), so each
// test starts with the grid on screen and the panel still closed.
class MarkViewControllerPanelTest : public ShelfTest {
protected:
    // Fixes the wall clock at noon of 2025-12-18 in Shanghai, whatever day the tests run.
    MarkViewControllerPanelTest() : headless(host::HeadlessOptions{.wallStart = kNoon}) {}

    void SetUp() override {
        fnd::Defaults::standard().setString("bagLeader", "1");
        // The delay is read at each request, so a test may set listDelay after SetUp() and still
        // affect the next reply.
        server.setHandler("/reader/bc_down_chapters.php", [this](const FixtureRequest&) {
            ++listRequests;
            // Book 77 has two packages on the server: 1, which SetUp() installs, and 2, which is
            // absent from the shelf. The package list test rests on that difference.
            FixtureReply reply{200,
                               "<Root PageIndex=\"1\" TotalCount=\"2\" BookId=\"77\">"
                               "<Chapters id=\"1\" Description=\"第1-30章\" url=\"\"/>"
                               "<Chapters id=\"2\" Description=\"第31-60章\" url=\"\"/></Root>"};
            reply.delay = listDelay;
            return reply;
        });
        // Downloads fail at once unless a test sets another reply.
        server.setReply("/reader/bc_chapter_download.php", FixtureReply{404, "no"});
        // Must come before showShelf(), or the grid would be built without the package that
        // openPanel() taps.
        installPackage("77", 1, packageEntries("77", 1, 30, 30));
        app->setChose(1);
        std::tie(window, shelf, nav, shell) = showShelf(*app);
        driver().advance(0.1);
    }
    // Takes this test's shell out of the singleton, which lives on into the next test.
    void TearDown() override { SingletonState::sharedStateInstance().setRootTabBarController(nullptr); }

    host::Driver& driver() { return headless.driver(); }
    void openPanel() {
        ASSERT_EQ(shelf->packageCells().size(), 1u);
        std::shared_ptr<UICustomButton> package;
        // Keeps the last button it meets. With one package in the cell and no edit mode there are
        // no others, so that is the package.
        for (auto& sub : shelf->packageCells()[0][0]->contentView()->subviews())
            if (auto button = std::dynamic_pointer_cast<UICustomButton>(sub)) package = button;
        ASSERT_TRUE(package);
        ASSERT_TRUE(driver().tap(package));
        // Lets the slide-in finish, so panelX() read afterwards is a resting position.
        driver().advance(0.3);
    }
    // 0 is fully open and 330 is closed, ten points beyond the right edge of a 320 point screen.
    // The panel must have been made before this is called.
    double panelX() const { return shelf->dirView()->frame().x(); }
    // A point of chapter row i on the screen, `dx` points right of the row's centre.
    gfx::Point rowPoint(size_t i, double dx = 0) const {
        auto cell = shelf->chapterCells().at(i);
        // Converting to no view gives window coordinates. The result holds for the current scroll
        // position, so it must be asked again after the list has moved. The point lies 20 points
        // below the row's top.
        return cell->convertPointToView({cell->bounds().width() / 2 + dx, 20}, nullptr);
    }
    // A finger down on row i, one move of `dx` points sideways, and lift-off.
    void touchRow(size_t i, double dx) {
        const gfx::Point at = rowPoint(i);
        // Lift-off happens at the moved x, so the whole travel is dx. Each phase gets a frame of
        // its own, as the recognisers would see it from a finger.
        for (auto [phase, x] :
             {std::pair{host::TouchPhase::Began, at.x}, std::pair{host::TouchPhase::Moved, at.x + dx},
              std::pair{host::TouchPhase::Ended, at.x + dx}}) {
            driver().touches(phase, {{1, {x, at.y}}});
            driver().advance(1.0 / 60);
        }
    }
    // Counts instead of finding, so a panel that was filled twice shows up as 2.
    size_t tabButtons(const std::string& title) const {
        size_t count = 0;
        for (auto& sub : shelf->dirView()->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub);
                button && button->titleForState(ui::ControlState::Normal) == title)
                ++count;
        return count;
    }
    // The strip is known by its rectangle: 55 points wide at the panel's left edge, starting at y
    // = 20. Null when the panel has no such button.
    std::shared_ptr<ui::Button> strip() const {
        for (auto& sub : shelf->dirView()->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub);
                button && button->frame() == gfx::Rect(0, 20, 55, 568))
                return button;
        return nullptr;
    }

    std::vector<std::shared_ptr<ui::Button>> listButtons() const {
        std::vector<std::shared_ptr<ui::Button>> out;
        // Buttons come cell by cell in subview order, so index 0 is the server's first package.
        // Cells are read anew at each call, which lets a test see a button's look after a tap.
        for (auto& cell : shelf->packageListCells())
            for (auto& sub : cell->contentView()->subviews())
                if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) out.push_back(button);
        return out;
    }

    // Counts requests for the package list, to show when the panel reuses the one it has.
    int listRequests = 0;
    // Atomic, so the test may set it while the handler reads it from another thread.
    std::atomic<double> listDelay = 0;
    // Destroyed after the window and controllers below, since members go in reverse order of
    // declaration.
    host::Headless headless;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MarkViewController> shelf;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<BCTabBarController> shell;
};

TEST_F(MarkViewControllerPanelTest, ADownloadedPackageOpensThePanelOnItsChapters) {
    openPanel();
    ASSERT_TRUE(shelf->dirView());
    // The panel hangs on the window and not on the shelf's own view.
    EXPECT_EQ(shelf->dirView()->superview(), window);
    EXPECT_EQ(panelX(), 0);
    // One cell for each of the 30 chapters installed in SetUp().
    ASSERT_EQ(shelf->chapterCells().size(), 30u);
    ASSERT_TRUE(shelf->dirTable());
    EXPECT_EQ(shelf->dirTable()->tag(), MarkViewController::kDirTableTag);
    EXPECT_EQ(shelf->dirTable()->numberOfRowsInSection(0), 30);
    EXPECT_LE(shelf->dirTable()->frame().maxX(), 320) << "the list ends at the screen's edge";
    EXPECT_TRUE(driver().findByText("第2章"));
    EXPECT_TRUE(driver().findByText("目录"));
    EXPECT_TRUE(driver().findByText("下载"));
}

// A package stored as downloaded whose chapters cannot be read says it is damaged instead of opening an
// empty panel, and offers to be downloaded again; agreeing starts the download and takes the damaged
// folder away.
class MarkViewControllerDamagedPackageTest : public MarkViewControllerPanelTest {
protected:
    // The folder the package is unpacked to. The result is dereferenced unchecked, so a path must
    // exist for this book and label.
    std::string folder() const { return *ReadLocalService::getFullPathOfBookidCharpt("77", packageLabel(1)); }

    // Call it after the package has been spoilt. It walks the whole conversation: damage alert,
    // offer, agreement, request, and the failure that the fixture's 404 brings.
    void expectDamagedAndOfferedAgain() {
        std::shared_ptr<UICustomButton> package;
        for (auto& sub : shelf->packageCells()[0][0]->contentView()->subviews())
            if (auto button = std::dynamic_pointer_cast<UICustomButton>(sub)) package = button;
        ASSERT_TRUE(package);
        ASSERT_TRUE(driver().tap(package));
        driver().advance(0.3);
        // Holds if there is no panel, if it is attached to nothing, or if it rests beyond the 320
        // point screen.
        EXPECT_FALSE(shelf->dirView() && shelf->dirView()->superview() && panelX() < 320)
            << "no empty panel slides in";
        auto alerts = driver().alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "警告");
        EXPECT_EQ(alerts[0].message, "抱歉！此书包已损坏..");
        ASSERT_TRUE(driver().pressAlertButton("确定"));
        // The offer follows the first alert, so time must pass before the list of alerts is read
        // again.
        driver().advance(0.3);
        alerts = driver().alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "想重新下载此书包吗？");
        // Taken before agreeing, so a rise in the count can come only from the download this press
        // starts.
        const size_t before = server.requestCount();
        ASSERT_TRUE(driver().pressAlertButton("确定"));
        // Checked right after the press: the folder goes when the user agrees, not when the
        // download ends.
        EXPECT_FALSE(fnd::Paths::exists(folder())) << "the damaged folder goes";
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before; }));
        EXPECT_EQ(server.lastRequest().path, "/reader/bc_chapter_download.php");
        // The request travels in real time while the screen runs on the driver's clock, so the
        // wait spins and advances in small steps.
        ASSERT_TRUE(spinUntil([&] {
            driver().advance(0.05);
            return driver().alerts().size() == 1;
        }));
        EXPECT_EQ(driver().alerts()[0].message, "网络异常，书包下载失败！");
    }
};

TEST_F(MarkViewControllerDamagedPackageTest, APackageFileCutShort) {
    const std::string whole = packageBytes(zipBytes(packageEntries("77", 1, 30, 30)));
    // With the unpacked folder gone, the shelf has to go back to the package file.
    fnd::Paths::removeTree(folder());
    // A zip archive keeps its directory at the end, so the first half of the file has chapter data
    // but no way to list it.
    writePackageFile("77", "1", whole.substr(0, whole.size() / 2));
    expectDamagedAndOfferedAgain();
}

TEST_F(MarkViewControllerDamagedPackageTest, AnUnpackedFolderWithoutItsContents) {
    fnd::Paths::removeTree(folder());
    ASSERT_TRUE(fnd::Paths::makeFolders(folder()));
    // The folder exists, so the package looks unpacked, but its one file breaks off in the middle
    // of a tag and there are no chapters beside it.
    ASSERT_TRUE(fnd::Paths::atomicWrite(folder() + "/chapterinfo.xml", "<?xml version=\"1.0\"?><x"));
    expectDamagedAndOfferedAgain();
}

// A tap on a row, and a touch that moves half a point before it lifts, open that chapter.
TEST_F(MarkViewControllerPanelTest, ATapOnAChapterClosesThePanelAndOpensTheReadingScreenThere) {
    for (double wobble : {0.0, 0.5}) {
        SCOPED_TRACE(wobble);
        // Opened in each pass, because choosing a chapter closes the panel.
        openPanel();
        if (wobble == 0)
            ASSERT_TRUE(driver().tap(shelf->chapterCells().at(1)));
        else
            touchRow(1, wobble);
        driver().advance(0.1);
        // Here the panel is taken off the window at once, unlike the close by strip or drag, which
        // leaves it at x = 330.
        EXPECT_FALSE(shelf->dirView()->superview());
        auto reader = std::dynamic_pointer_cast<TurnPageViewController>(nav->topViewController());
        ASSERT_TRUE(reader);
        // Row 1 is chapter 2, and the file name is the book id followed by the chapter: 772.xml.
        EXPECT_EQ(reader->chapFilename(), "772.xml");
        EXPECT_EQ(reader->bagId(), "1");
        EXPECT_EQ(reader->bookIdLocal(), "77");
        EXPECT_TRUE(reader->isLocal());
        // Returns to the shelf without an animation, so the next pass finds the grid to tap.
        nav->popToRootViewControllerAnimated(false);
        driver().advance(0.5);
    }
}

// The list scrolls under a vertical drag past its first rows, and a later row opens its own chapter.
TEST_F(MarkViewControllerPanelTest, TheChapterListScrollsAndALaterChapterOpens) {
    openPanel();
    driver().drag(rowPoint(8), {rowPoint(8).x, rowPoint(8).y - 300}, 0.5);
    // Gives the list time to stop gliding; a tap on a moving list might stop it instead of
    // choosing a row.
    driver().advance(2.0);
    // A lower bound and not an exact offset, since the drag's start threshold and the glide after
    // it both shift the end.
    EXPECT_GT(shelf->dirTable()->contentOffset().y, 200);
    EXPECT_EQ(panelX(), 0) << "a vertical drag leaves the panel where it is";
    ASSERT_TRUE(driver().tap(shelf->chapterCells().at(20)));
    driver().advance(0.1);
    auto reader = std::dynamic_pointer_cast<TurnPageViewController>(nav->topViewController());
    ASSERT_TRUE(reader);
    // Row 20 is chapter 21, so the name is 77 followed by 21.
    EXPECT_EQ(reader->chapFilename(), "7721.xml");
}

TEST_F(MarkViewControllerPanelTest, ATapLeftOfThePanelClosesIt) {
    openPanel();
    ASSERT_TRUE(strip());
    ASSERT_TRUE(driver().tap(strip()));
    driver().advance(0.6);
    EXPECT_EQ(panelX(), 330);
    // Closing also empties the panel, so a later opening builds its views afresh.
    EXPECT_TRUE(shelf->dirView()->subviews().empty());
}

TEST_F(MarkViewControllerPanelTest, ADragPastTwentyPointsClosesThePanelAndAShorterOneSnapsBack) {
    struct Case {
        double distance;
        double endX;
    };
    // One case on each side of the limit of twenty points: 15 snaps back and 40 closes. A drag of
    // 30 to the left exceeds twenty in length but snaps back, so direction counts.
    for (const Case& c : {Case{15, 0}, Case{40, 330}, Case{-30, 0}}) {
        SCOPED_TRACE(c.distance);
        openPanel();
        const gfx::Point from = rowPoint(2);
        driver().drag(from, {from.x + c.distance, from.y}, 0.3);
        driver().advance(0.6);
        EXPECT_EQ(panelX(), c.endX);
        EXPECT_FALSE(std::dynamic_pointer_cast<TurnPageViewController>(nav->topViewController()))
            << "a drag opens no chapter";
        EXPECT_TRUE(shelf->dirTable()->isScrollEnabled()) << "the list scrolls again after the drag";
        // Closes the panel where the drag let it snap back, so that openPanel() starts each pass
        // from the closed state.
        shelf->hiddenDir();
        driver().advance(0.6);
    }
}

// Opened again after a drag closed it, the panel holds one set of its views.
TEST_F(MarkViewControllerPanelTest, ReopeningAfterADragCloseShowsOneSetOfTabs) {
    openPanel();
    const gfx::Point from = rowPoint(2);
    // Sixty points is well past twenty, so this drag closes the panel.
    driver().drag(from, {from.x + 60, from.y}, 0.3);
    driver().advance(0.6);
    ASSERT_EQ(panelX(), 330);
    openPanel();
    EXPECT_EQ(panelX(), 0);
    EXPECT_EQ(tabButtons("目录"), 1u);
    EXPECT_EQ(tabButtons("下载"), 1u);
    EXPECT_EQ(shelf->dirView()->subviews().size(), 6u) << "background, arrow, strip, table, two tabs";
}

TEST_F(MarkViewControllerPanelTest, ThePackageListMarksStoredPackagesAndStartsAnAbsentOne) {
    // Long enough for the loading view to be seen before the list replaces it.
    listDelay = 0.3;
    // The started download stays under way for the rest of the test.
    server.setReply("/reader/bc_chapter_download.php",
                    FixtureReply{.status = 404, .body = "no", .delay = 30});
    openPanel();
    ASSERT_TRUE(driver().tapText("下载"));
    ASSERT_TRUE(spinUntil([&] { return driver().findByText("加载中...") != nullptr; }));
    // Climbs from the label to the panel or, if the label stands elsewhere, to null, which fails
    // the comparison below.
    auto loading = driver().findByText("加载中...");
    while (loading && loading != shelf->dirView()) loading = loading->superview();
    EXPECT_EQ(loading, shelf->dirView()) << "the loading view stands inside the panel";
    ASSERT_TRUE(driver().advanceUntil([&] { return listButtons().size() == 2; }, 1));
    EXPECT_FALSE(driver().findByText("加载中..."));
    EXPECT_EQ(listRequests, 1);
    auto buttons = listButtons();
    EXPECT_EQ(buttons[0]->titleForState(ui::ControlState::Normal), "1-30");
    // Package 1 is in the store and has the downloaded look; package 2 isn't and has the other
    // one.
    EXPECT_EQ(buttons[0]->backgroundImageForState(ui::ControlState::Normal),
              gfx::Image::named("downed_bg.png"));
    EXPECT_EQ(buttons[1]->titleForState(ui::ControlState::Normal), "31-60");
    EXPECT_EQ(buttons[1]->backgroundImageForState(ui::ControlState::Normal),
              gfx::Image::named("down_bg.png"));
    EXPECT_EQ(buttons[1]->frame(), gfx::Rect(95, 5, 80, 35));

    ASSERT_TRUE(driver().tap(buttons[1]));
    data store;
    // The row is written by the tap itself with state "0", while the server's answer is still 30
    // seconds away.
    EXPECT_EQ(store.getDataFromBookBagOfBookidBagid(std::string("77"), std::string("2"))->state(), "0");
    ASSERT_EQ(app->queue().size(), 1u);
    auto download = std::dynamic_pointer_cast<FileDownload2>(app->queue().front());
    ASSERT_TRUE(download);
    // Book 77 and package 2 joined.
    EXPECT_EQ(download->primaryKey(), 772);
    EXPECT_EQ(listButtons()[1]->backgroundImageForState(ui::ControlState::Normal),
              gfx::Image::named("downed_bg.png"));
    EXPECT_TRUE(driver().findByText("已经加入下载列表"));
    // The grid behind the panel has already taken in the new package beside the installed one.
    EXPECT_EQ(shelf->bagGroups().at(0)->data.size(), 2u);

    // A stored package asks before it is deleted.
    ASSERT_TRUE(driver().tap(listButtons()[0]));
    auto alerts = driver().alerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "书包已存在，确定删除？");
    // Button 1 declines, so the package stays for the steps below.
    ASSERT_TRUE(driver().pressAlertButtonAtIndex(1));

    // Back and forth for the same book asks the server no more.
    ASSERT_TRUE(driver().tapText("目录"));
    EXPECT_EQ(shelf->dirTable()->numberOfRowsInSection(0), 30);
    ASSERT_TRUE(driver().tapText("下载"));
    driver().advance(0.5);
    // Still the single request from the first visit to the tab.
    EXPECT_EQ(listRequests, 1);
}

// The book's header button shows the package's cover information over the window; its close button
// takes it away.
TEST_F(MarkViewControllerPanelTest, TheInformationButtonShowsThePackagesCoverOverlay) {
    std::shared_ptr<ui::View> info;
    // A std::function because the search calls itself, which a plain lambda can't do by name. The
    // button is known by its class and its rectangle together.
    std::function<void(const std::shared_ptr<ui::View>&)> find = [&](const std::shared_ptr<ui::View>& view) {
        if (std::dynamic_pointer_cast<UICustomButton>(view) && view->frame() == gfx::Rect(267, 12, 35, 35))
            info = view;
        for (auto& sub : view->subviews()) find(sub);
    };
    // The header belongs to the table, so the search starts there.
    find(shelf->mainTable());
    ASSERT_TRUE(info);
    ASSERT_TRUE(driver().tap(info));
    auto overlay = shelf->bookDetailView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), window);
    EXPECT_TRUE(driver().findByText("李白")) << "the author from the package's cover";
    EXPECT_TRUE(driver().findByText("青莲"));
    EXPECT_TRUE(driver().findByText(packageLabel(1)));
    std::shared_ptr<ui::View> close;
    // The close button has no title to look for and is picked by its rectangle.
    for (auto& sub : overlay->subviews())
        if (sub->frame() == gfx::Rect(268, 100, 30, 30)) close = sub;
    ASSERT_TRUE(close);
    ASSERT_TRUE(driver().tap(close));
    EXPECT_FALSE(overlay->superview());
    // The overlay is emptied as well as removed, so no views of the last package linger in it.
    EXPECT_TRUE(overlay->subviews().empty());
}

TEST_F(MarkViewControllerPanelTest, EachTabStartsAtItsTopWhateverTheOtherWasScrolledTo) {
    openPanel();
    for (int i = 0; i < 3; ++i) {
        driver().drag(rowPoint(8), {rowPoint(8).x, rowPoint(8).y - 300}, 0.3);
        driver().advance(2.0);
    }
    // Far enough down that the two-button package list would lie out of sight if it took over this
    // offset.
    ASSERT_GT(shelf->dirTable()->contentOffset().y, 600);
    ASSERT_TRUE(driver().tapText("下载"));
    ASSERT_TRUE(spinUntil([&] { return listButtons().size() == 2; }));
    driver().advance(0.1);
    // Both tabs share one table, so the offset has to be set back at each change of tab.
    EXPECT_EQ(shelf->dirTable()->contentOffset().y, 0);
    EXPECT_TRUE(driver().findByText("1-30"));
    EXPECT_TRUE(driver().findByText("31-60"));
    ASSERT_TRUE(driver().tapText("目录"));
    driver().advance(0.1);
    EXPECT_EQ(shelf->dirTable()->contentOffset().y, 0);
    // The return to the chapters starts at row 0 as well, not where the first visit had left off.
    EXPECT_TRUE(driver().isOnScreen(*shelf->chapterCells().at(0)));
}

}  // namespace
}  // namespace folia::test
