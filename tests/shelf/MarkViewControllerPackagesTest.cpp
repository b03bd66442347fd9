// The shelf's downloads segment in the headless host: the package grid from the stored rows, the answers
// to taps on packages in each state, restarting a failed download, a download's end refreshing the grid,
// and deleting packages by their badges.
#include <gtest/gtest.h>

#include <map>

#include "foundation/Paths.h"
#include "frame/BCTabBarController.h"
#include "host/Headless.h"
#include "service/SingletonState.h"
#include "shelf/FileDownload2.h"
#include "shelf/MarkViewController.h"
#include "tests/shelf/ShelfOnScreen.h"
#include "tests/shelf/ShelfTestEnv.h"
#include "tests/support/Spin.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"
#include "util/UICustomButton.h"

namespace folia::test {
namespace {

// Drives the shelf's package grid from stored rows to taps and back. A test writes rows with
// store(), and may change the fixture's reply, before show() puts the shelf on screen, since the
// grid is built from what the store holds then. Buttons are afterwards looked up by package number
// and tapped through the host's driver, and the outcome is read from alerts, the download queue,
// the stored state and the rebuilt grid. Time moves by the driver, so a delayed reply is met by
// advancing past its delay.
constexpr double kNoon = 1766030400.0;

class MarkViewControllerPackagesTest : public ShelfTest {
protected:
    // The wall clock starts at 2025-12-18 12:00 Shanghai time, so a run doesn't depend on the day
    // it is made.
    MarkViewControllerPackagesTest() : headless(host::HeadlessOptions{.wallStart = kNoon}) {}

    void SetUp() override {
        // Stored before show() builds the shelf, so the screen finds it from its first appearance.
        fnd::Defaults::standard().setString("bagLeader", "1");
        // The failure comes half a second later, so a download is seen running first.
        server.setReply("/reader/bc_chapter_download.php",
                        FixtureReply{.status = 404, .body = "no", .delay = 0.5});
    }
    // The singleton outlives the fixture; clearing its root controller keeps the next test from
    // finding this test's shell there.
    void TearDown() override { SingletonState::sharedStateInstance().setRootTabBarController(nullptr); }

    // Writes one package row as the grid will read it. The package name is made from its number,
    // "4" giving "第4章", which the grid shows as "4". The states used here are "0" queued, "1"
    // running, "2" downloaded and "3" failed.
    void store(const std::string& book, const std::string& title, const std::string& bag,
               const std::string& state) {
        data db;
        // The insert takes the book's name before its id, the reverse of store()'s own order; both
        // are strings, so a swap would compile.
        db.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(title, book, bag, "第" + bag + "章",
                                                                 std::string("作者"), std::string(), state);
    }
    std::string storedState(const std::string& book, const std::string& bag) {
        data db;
        auto row = db.getDataFromBookBagOfBookidBagid(book, bag);
        // A row without a state and an absent row both read as "none", so no test may store that
        // word as a state.
        return row ? row->state().value_or("none") : "none";
    }

    void show() {
        // The segment is taken from the delegate when the shelf appears, so it must be set before
        // showShelf().
        app->setChose(1);
        std::tie(window, shelf, nav, shell) = showShelf(*app);
        driver().advance(0.1);
    }

    host::Driver& driver() { return headless.driver(); }
    // The background of a package cell, by its rectangle.
    std::shared_ptr<ui::View> background(int section, int row) {
        // A label may share the rectangle, so labels are passed over; at() throws on a cell that
        // isn't there instead of reading past the end.
        for (auto& sub : shelf->packageCells().at(section).at(row)->contentView()->subviews())
            if (sub->frame() == gfx::Rect(10, 0, 300, 40) && !std::dynamic_pointer_cast<ui::Label>(sub))
                return sub;
        return nullptr;
    }
    // Looks at attachment alone. A view that is hidden but still attached counts as shown, which
    // is why the table is checked through isHidden() instead.
    bool shown(const std::shared_ptr<ui::View>& view) const { return view && view->superview() != nullptr; }

    // The package buttons (with badges when `badges`) of one cell, left to right.
    std::vector<std::shared_ptr<UICustomButton>> buttons(int section, int row, bool badges = false) {
        // Both kinds are UICustomButton and are told apart by the book name: a package button
        // carries one, a badge doesn't. The result keeps subview order.
        std::vector<std::shared_ptr<UICustomButton>> out;
        for (auto& sub : shelf->packageCells().at(section).at(row)->contentView()->subviews())
            if (auto button = std::dynamic_pointer_cast<UICustomButton>(sub);
                button && button->bookName().has_value() != badges)
                out.push_back(button);
        return out;
    }
    // The package button of that book and package.
    std::shared_ptr<UICustomButton> package(const std::string& bag, bool badge = false) {
        // Compares the package number alone and returns the first match, so a test whose books
        // share a number must go through buttons() with a section. The grid is walked anew at each
        // call, so the button returned belongs to the current cells even after a refresh.
        for (size_t s = 0; s < shelf->packageCells().size(); ++s)
            for (size_t r = 0; r < shelf->packageCells()[s].size(); ++r)
                for (auto& button : buttons(static_cast<int>(s), static_cast<int>(r), badge))
                    if (button->bagId().value_or("") == bag) return button;
        return nullptr;
    }
    void press(const std::shared_ptr<UICustomButton>& button) {
        // A failed assertion leaves this helper, not the calling test; the test is still marked as
        // failed.
        ASSERT_TRUE(button);
        ASSERT_TRUE(headless.driver().tap(button));
    }
    std::string lastAlertMessage() {
        auto alerts = headless.driver().alerts();
        // With no alert up this is empty, which lets advanceUntil() poll it before the alert has
        // come.
        return alerts.empty() ? "" : alerts.back().message;
    }
    // Null both when the bar has no right item and when the item's custom view isn't a button.
    std::shared_ptr<ui::Button> rightButton() const {
        auto item = shelf->navigationItem()->rightBarButtonItem();
        return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
    }
    size_t downloadsInQueue() const {
        size_t count = 0;
        // The queue's element type is wider than FileDownload2, so other kinds of work are left
        // out of the count.
        for (auto& queued : app->queue())
            if (std::dynamic_pointer_cast<FileDownload2>(queued)) ++count;
        return count;
    }

    // Declared before the window and controllers, so it is destroyed after them and they never
    // outlive their host.
    host::Headless headless;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MarkViewController> shelf;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<BCTabBarController> shell;
};

TEST_F(MarkViewControllerPackagesTest, PackagesAreGroupedByBookThreeToACell) {
    // Book A gets one package in each of the four states, which also makes it the book that needs
    // a second cell.
    for (const auto& [bag, state] :
         std::vector<std::pair<std::string, std::string>>{{"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"}})
        store("A", "书甲", bag, state);
    store("B", "书乙", "5", "2");
    store("C", "书丙", "1", "2");
    store("C", "书丙", "2", "2");
    store("C", "书丙", "3", "2");
    show();

    ASSERT_EQ(shelf->bagGroups().size(), 3u);
    ASSERT_EQ(shelf->packageCells().size(), 3u);
    // Sections are looked up by book id, so the test doesn't depend on the order in which the
    // books are listed.
    std::map<std::string, int> section;
    for (size_t i = 0; i < shelf->bagGroups().size(); ++i) section[shelf->bagGroups()[i]->bookId] = int(i);
    const int a = section["A"];
    EXPECT_EQ(shelf->mainTable()->numberOfSections(), 3);
    EXPECT_FALSE(shelf->mainTable()->isHidden());
    EXPECT_FALSE(shown(shelf->nullViewOfPackages()));
    EXPECT_TRUE(rightButton());

    // Four packages: three on the plain background, then one on the foot image.
    ASSERT_EQ(shelf->packageCells()[a].size(), 2u);
    // Four packages at three to a cell give two rows, the second holding one button.
    EXPECT_EQ(shelf->mainTable()->numberOfRowsInSection(a), 2);
    auto first = background(a, 0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::ImageView>(first));
    EXPECT_EQ(first->backgroundColor(), gfx::Color::rgb255(204, 206, 204));
    auto foot = std::dynamic_pointer_cast<ui::ImageView>(background(a, 1));
    ASSERT_TRUE(foot);
    EXPECT_EQ(foot->image(), gfx::Image::named("cell_foot_bg.png"));
    // Exactly three packages make one cell on the foot image.
    ASSERT_EQ(shelf->packageCells()[section["C"]].size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(background(section["C"], 0)));

    // The store lists the newest rows first.
    auto row = buttons(a, 0);
    ASSERT_EQ(row.size(), 3u);
    const double xs[] = {15, 115, 215};
    for (size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(row[i]->frame(), gfx::Rect(xs[i], 0, 90, 35));
        // Package 4 was stored last, so the titles run 4, 3, 2 for i = 0, 1, 2, and package 1
        // falls to the second cell.
        EXPECT_EQ(row[i]->titleForState(ui::ControlState::Normal), std::to_string(4 - i));
        EXPECT_EQ(row[i]->itemId(), "A");
        EXPECT_EQ(row[i]->bookName(), "书甲");
        EXPECT_EQ(row[i]->auther(), "作者");
    }
    // The states travel with their packages: the leftmost button is package 4 with "3", and the
    // one in the second cell is package 1 with "0".
    EXPECT_EQ(row[0]->state(), "3");
    EXPECT_EQ(buttons(a, 1)[0]->state(), "0");
    EXPECT_TRUE(buttons(a, 0, true).empty()) << "no badges outside edit mode";

    // The header is asked of the shelf directly, so it needn't be scrolled into view.
    auto header = shelf->viewForHeaderInSection(*shelf->mainTable(), section["B"]);
    ASSERT_TRUE(header);
    bool titled = false;
    for (auto& sub : header->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
            titled = titled || label->text() == "书乙";
    EXPECT_TRUE(titled);
}

TEST_F(MarkViewControllerPackagesTest, AChapterRangeLabelLosesItsMarks) {
    data db;
    // Inserted by hand because store() would name package 2 "第2章", which has no range in it.
    db.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
        std::string("书"), std::string("A"), std::string("2"), std::string("第31-60章"), std::string("作者"),
        std::string(), std::string("2"));
    show();
    ASSERT_TRUE(package("2"));
    EXPECT_EQ(package("2")->titleForState(ui::ControlState::Normal), "31-60");
}

TEST_F(MarkViewControllerPackagesTest, TapsOnQueuedOrRunningPackagesAskForPatience) {
    store("A", "书甲", "1", "0");
    store("A", "书甲", "2", "1");
    show();
    for (const std::string bag : {"1", "2"}) {
        press(package(bag));
        auto alerts = driver().alerts();
        ASSERT_FALSE(alerts.empty()) << bag;
        EXPECT_EQ(alerts.back().title, "提示");
        EXPECT_EQ(alerts.back().message, "正下载书包，请稍候..");
        EXPECT_EQ(alerts.back().buttons, std::vector<std::string>{"确定"});
        // The alert is dismissed before the next pass, so that pass can't mistake it for its own.
        ASSERT_TRUE(driver().pressAlertButtonAtIndex(0));
    }
    EXPECT_EQ(downloadsInQueue(), 0u);
}

TEST_F(MarkViewControllerPackagesTest,
       ARestartedFailedPackageQueuesOneDownloadAndItsFailureRefreshesTheGrid) {
    store("77", "书甲", "3", "3");
    show();
    press(package("3"));
    EXPECT_EQ(lastAlertMessage(), "想重新下载此书包吗？");
    // Button 0 agrees; button 1 is the one that cancels.
    ASSERT_TRUE(driver().pressAlertButtonAtIndex(0));

    // The row goes from "3" back to "0" at once, before any reply has come.
    EXPECT_EQ(storedState("77", "3"), "0");
    ASSERT_EQ(downloadsInQueue(), 1u);
    auto download = std::dynamic_pointer_cast<FileDownload2>(app->queue().front());
    // The key is the book id followed by the package number: "77" and "3" make 773.
    EXPECT_EQ(download->primaryKey(), 773);
    // Package 3 starts at chapter (3 - 1) * 30 + 1 = 61 and asks for 30 chapters.
    EXPECT_NE(download->url().find("bc_chapter_download.php?bid=77&zid=61&znum=30&vs=1.0"),
              std::string::npos);
    EXPECT_EQ(package("3")->state(), "0");
    // A second tap before the download ends starts nothing more.
    press(package("3"));
    EXPECT_EQ(lastAlertMessage(), "正下载书包，请稍候..");
    ASSERT_TRUE(driver().pressAlertButtonAtIndex(0));

    // The 404 comes after half a second, well inside the limit of 5.
    ASSERT_TRUE(driver().advanceUntil([&] { return lastAlertMessage() == "网络异常，书包下载失败！"; }, 5));
    EXPECT_EQ(storedState("77", "3"), "3");
    EXPECT_EQ(package("3")->state(), "3");
}

TEST_F(MarkViewControllerPackagesTest, TheGridMakesItselfTheDelegateOfDownloadsAlreadyQueued) {
    store("77", "书甲", "3", "0");
    // Queued before the shelf exists and with an empty delegate, so the failure below can reach
    // the screen only if the shelf puts itself in that place.
    auto download =
        FileDownload2::startWithUrlBookIdBagIdDelegate(url("/reader/bc_chapter_download.php?bid=77&zid=61"),
                                                       "77", "3", std::weak_ptr<FileDownloadDelegate>());
    show();
    // The cast matters: the delegate part of the shelf may lie at another address than the shelf
    // itself.
    EXPECT_EQ(download->delegate1().lock().get(), static_cast<FileDownloadDelegate*>(shelf.get()));
    ASSERT_TRUE(driver().advanceUntil([&] { return lastAlertMessage() == "网络异常，书包下载失败！"; }, 5));
    EXPECT_EQ(package("3")->state(), "3");
}

TEST_F(MarkViewControllerPackagesTest, DeletingTheLastPackageByItsBadgeRemovesRowFileAndEditButton) {
    store("77", "书甲", "3", "2");
    const auto folder = fnd::Paths::documents() / "Foliadownloads";
    std::filesystem::create_directories(folder);
    // Named by the download's key, 77 then 3; the test cares just whether the file is still there
    // afterwards.
    ASSERT_TRUE(fnd::Paths::atomicWrite(folder / "773.flb", "foliareaderbag1.0abc"));
    show();
    ASSERT_TRUE(driver().tap(rightButton()));
    ASSERT_TRUE(package("3", true));
    // The package button spans x from 15 to 105, so a badge from 90 to 115 straddles its right
    // edge.
    EXPECT_EQ(package("3", true)->frame(), gfx::Rect(90, 0, 25, 25)) << "inside its row, clear of the header";
    // In edit mode only the badge acts.
    press(package("3"));
    EXPECT_TRUE(driver().alerts().empty());

    press(package("3", true));
    auto alerts = driver().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "温馨提醒");
    EXPECT_EQ(alerts[0].message, "确定要删除吗？");
    ASSERT_TRUE(driver().pressAlertButtonAtIndex(0));

    EXPECT_EQ(storedState("77", "3"), "none");
    EXPECT_FALSE(std::filesystem::exists(folder / "773.flb"));
    // It was the book's one package, so the group goes with it, and with no groups left the empty
    // view replaces the table and the edit button.
    EXPECT_TRUE(shelf->bagGroups().empty());
    EXPECT_TRUE(shown(shelf->nullViewOfPackages()));
    EXPECT_TRUE(shelf->mainTable()->isHidden());
    EXPECT_FALSE(shelf->navigationItem()->rightBarButtonItem());
}

TEST_F(MarkViewControllerPackagesTest, DeletingARunningPackageStopsItsDownloadAndCancelKeepsIt) {
    store("77", "书甲", "3", "3");
    store("77", "书甲", "4", "2");
    FixtureReply slow{404, "no"};
    // Replaces the half second of SetUp(), so the download is still under way while the test
    // enters edit mode and deletes it.
    slow.delay = 2;
    server.setReply("/reader/bc_chapter_download.php", slow);
    show();
    press(package("3"));
    ASSERT_TRUE(driver().pressAlertButtonAtIndex(0));
    ASSERT_EQ(downloadsInQueue(), 1u);
    ASSERT_TRUE(driver().tap(rightButton()));

    press(package("4", true));
    // Button 1 cancels, and the downloaded package keeps its row.
    ASSERT_TRUE(driver().pressAlertButtonAtIndex(1));
    EXPECT_EQ(storedState("77", "4"), "2");

    press(package("3", true));
    ASSERT_TRUE(driver().pressAlertButtonAtIndex(0));
    EXPECT_EQ(downloadsInQueue(), 0u);
    EXPECT_EQ(storedState("77", "3"), "none");
    // Passes the 2 seconds at which the reply was due; a download that was still alive would raise
    // its failure alert here.
    driver().advance(2.5);
    EXPECT_NE(lastAlertMessage(), "网络异常，书包下载失败！");
    // Package 4 remains, so the book keeps its group.
    ASSERT_EQ(shelf->bagGroups().size(), 1u);
    EXPECT_EQ(shelf->bagGroups()[0]->data.size(), 1u);
}

}  // namespace
}  // namespace folia::test
