// The side panel of a downloaded package in the headless host: opening it from the package grid, its
// chapter rows, a chapter opening the reading screen, and closing it by a tap left of it or a drag.
#include <gtest/gtest.h>

#include "ShelfOnScreen.h"
#include "ShelfTestEnv.h"
#include "frame/BCTabBarController.h"
#include "host/Headless.h"
#include "reader/TurnPageViewController.h"
#include "reader/package_fixture.h"
#include "service/SingletonState.h"
#include "shelf/FileDownload2.h"
#include "shelf/MarkViewController.h"
#include "support/Spin.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"
#include "util/UICustomButton.h"

namespace folia::test {
namespace {

// A fixed starting wall time keeps times shown or stored by the shelf from depending on when the
// suite runs.
constexpr double kNoon = 1766030400.0;

// The fixture stores package 1 of book 77, shows the shelf in a headless window and answers the
// package list from a local server. Time moves when a test calls advance, so the panel's position
// can be read after its animation has had time to end.
class PackagePanelTest : public ShelfTest {
protected:
    PackagePanelTest() : headless(host::HeadlessOptions{.wallStart = kNoon}) {}

    void SetUp() override {
        fnd::Defaults::standard().setString("bagLeader", "1");
        // The counter lets a test tell a list kept by the shelf from one fetched again.
        server.setHandler("/reader/bc_down_chapters.php", [this](const FixtureRequest&) {
            ++listRequests;
            return FixtureReply{200,
                                "<root PageIndex=\"1\" TotalCount=\"2\" BookId=\"77\">"
                                "<Chapters id=\"1\" Description=\"第1-30章\" url=\"\"/>"
                                "<Chapters id=\"2\" Description=\"第31-60章\" url=\"\"/></root>"};
        });
        // Downloads get a 404, so starting package 2 can be tested by its button, stored row and
        // queue entry without an archive arriving.
        server.setReply("/reader/bc_chapter_download.php", FixtureReply{404, "no"});
        installPackage("77", 1, packageEntries("77", 1, 3, 3));
        app->setChose(1);
        std::tie(window, shelf, nav, shell) = showShelf(*app);
        driver().advance(0.1);
    }
    // The singleton outlives the test, so its pointer to this test's shell is cleared before the
    // next test starts.
    void TearDown() override { SingletonState::sharedStateInstance().setRootTabBarController(nullptr); }

    host::Driver& driver() { return headless.driver(); }
    // Opens the panel the way a user does, by the button inside the package's grid cell. A failed
    // ASSERT returns from this helper alone, not from the calling test.
    void openPanel() {
        ASSERT_EQ(shelf->packageCells().size(), 1u);
        std::shared_ptr<UICustomButton> package;
        for (auto& sub : shelf->packageCells()[0][0]->contentView()->subviews())
            if (auto button = std::dynamic_pointer_cast<UICustomButton>(sub)) package = button;
        ASSERT_TRUE(package);
        package->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
        // Gives the opening animation time to finish before the position is checked.
        driver().advance(0.3);
    }
    // The panel's left edge: 0 while it is open, 330 once it has been closed by a tap or a long
    // enough drag.
    double panelX() const { return shelf->dirView()->frame().x(); }
    // Finds the button left of the panel by its exact frame, 55 points wide from x 0, since it has
    // no title to search for. Returns null when no subview matches, so callers assert it first.
    std::shared_ptr<ui::Button> strip() const {
        for (auto& sub : shelf->dirView()->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub);
                button && button->frame() == gfx::Rect(0, 20, 55, 568))
                return button;
        return nullptr;
    }

    // Collects the buttons in row order, then in subview order, so index 0 is package 1 and index
    // 1 is package 2.
    std::vector<std::shared_ptr<ui::Button>> listButtons() const {
        std::vector<std::shared_ptr<ui::Button>> out;
        for (auto& cell : shelf->packageListCells())
            for (auto& sub : cell->contentView()->subviews())
                if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) out.push_back(button);
        return out;
    }

    int listRequests = 0;
    // Declared before the views and controllers below: members are destroyed in reverse order, so
    // these pointers are released while the host still exists.
    host::Headless headless;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MarkViewController> shelf;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<BCTabBarController> shell;
};

TEST_F(PackagePanelTest, ADownloadedPackageOpensThePanelOnItsChapters) {
    openPanel();
    ASSERT_TRUE(shelf->dirView());
    // The panel hangs on the window itself, not inside the shelf's own view.
    EXPECT_EQ(shelf->dirView()->superview(), window);
    EXPECT_EQ(panelX(), 0);
    ASSERT_EQ(shelf->chapterCells().size(), 3u);
    ASSERT_TRUE(shelf->dirTable());
    EXPECT_EQ(shelf->dirTable()->tag(), MarkViewController::kDirTableTag);
    EXPECT_EQ(shelf->dirTable()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(driver().findByText("第2章"));
    EXPECT_TRUE(driver().findByText("目录"));
    EXPECT_TRUE(driver().findByText("下载"));
}

TEST_F(PackagePanelTest, AChapterClosesThePanelAndOpensTheReadingScreenThere) {
    openPanel();
    // The index counts from zero, so 1 picks the second chapter, whose file is 772.xml: book 77,
    // chapter 2.
    shelf->dirSelectIndex(1);
    // No time is advanced here: choosing a chapter must take the panel off the window at once.
    EXPECT_FALSE(shelf->dirView()->superview());
    auto reader = std::dynamic_pointer_cast<TurnPageViewController>(nav->topViewController());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->chapFilename(), "772.xml");
    EXPECT_EQ(reader->bagId(), "1");
    EXPECT_EQ(reader->bookIdLocal(), "77");
    EXPECT_TRUE(reader->isLocal());
}

TEST_F(PackagePanelTest, ATapLeftOfThePanelClosesIt) {
    openPanel();
    ASSERT_TRUE(strip());
    ASSERT_TRUE(driver().tap(strip()));
    driver().advance(0.6);
    EXPECT_EQ(panelX(), 330);
    // After a tap the panel is moved aside and emptied; this test does not expect it to leave the
    // window.
    EXPECT_TRUE(shelf->dirView()->subviews().empty());
}

TEST_F(PackagePanelTest, ADragPastTwentyPointsClosesThePanelAndAShorterOneSnapsBack) {
    struct Case {
        float distance;
        double endX;
    };
    // A drag of 15 returns to 0 and one of 25 ends at 330. The distance is signed, so 30 points
    // the other way also returns to 0.
    for (const Case& c : {Case{15, 0}, Case{25, 330}, Case{-30, 0}}) {
        openPanel();
        shelf->cancleDirAction(c.distance);
        shelf->moveDirEnd();
        driver().advance(0.6);
        EXPECT_EQ(panelX(), c.endX) << c.distance;
        // Two of the cases leave the panel open, so it is closed before the next round opens it
        // again.
        shelf->hiddenDir();
        driver().advance(0.6);
    }
}

TEST_F(PackagePanelTest, ThePackageListMarksStoredPackagesAndStartsAnAbsentOne) {
    openPanel();
    ASSERT_TRUE(driver().tapText("下载"));
    // The list comes from a server request, so the test waits for the buttons to appear rather
    // than for a fixed time.
    ASSERT_TRUE(spinUntil([&] { return listButtons().size() == 2; }));
    EXPECT_EQ(listRequests, 1);
    auto buttons = listButtons();
    EXPECT_EQ(buttons[0]->titleForState(ui::ControlState::Normal), "1-30");
    EXPECT_EQ(buttons[0]->backgroundImageForState(ui::ControlState::Normal),
              gfx::Image::named("downed_bg.png"));
    EXPECT_EQ(buttons[1]->titleForState(ui::ControlState::Normal), "31-60");
    EXPECT_EQ(buttons[1]->backgroundImageForState(ui::ControlState::Normal),
              gfx::Image::named("down_bg.png"));
    EXPECT_EQ(buttons[1]->frame(), gfx::Rect(95, 5, 80, 35));

    buttons[1]->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    data store;
    EXPECT_EQ(store.getDataFromBookBagOfBookidBagid(std::string("77"), std::string("2"))->state(), "0");
    ASSERT_EQ(app->queue().size(), 1u);
    auto download = std::dynamic_pointer_cast<FileDownload2>(app->queue().front());
    ASSERT_TRUE(download);
    EXPECT_EQ(download->primaryKey(), 772);
    // The button is fetched again and already shows the stored look, although the download has
    // just been queued.
    EXPECT_EQ(listButtons()[1]->backgroundImageForState(ui::ControlState::Normal),
              gfx::Image::named("downed_bg.png"));
    EXPECT_TRUE(driver().findByText("已经加入下载列表"));
    // The shelf's own group must gain the queued package too, beside the stored one.
    EXPECT_EQ(shelf->bagGroups().at(0)->data.size(), 2u);

    // A stored package asks before it is deleted.
    listButtons()[0]->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    auto alerts = driver().alerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "书包已存在，确定删除？");
    ASSERT_TRUE(driver().pressAlertButtonAtIndex(1));

    // Back and forth for the same book asks the server no more.
    ASSERT_TRUE(driver().tapText("目录"));
    EXPECT_EQ(shelf->dirTable()->numberOfRowsInSection(0), 3);
    ASSERT_TRUE(driver().tapText("下载"));
    // Leaves time for a second request to show up, if one were made.
    driver().advance(0.5);
    EXPECT_EQ(listRequests, 1);
}

}  // namespace
}  // namespace folia::test
