// The shelf tab's screen in the headless host: its segment bar, the reading history grouped by book,
// reopening and deleting history rows, the followed books from a fixture reply, and the guide pictures.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>

#include "foundation/Paths.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "host/Headless.h"
#include "reader/TurnPageViewController.h"
#include "service/SingletonState.h"
#include "shelf/MarkViewController.h"
#include "tests/shelf/ShelfOnScreen.h"
#include "tests/shelf/ShelfTestEnv.h"
#include "tests/support/Spin.h"
#include "tests/support/SpoiltReply.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"
#include "util/UIView+addbadge.h"

namespace folia::test {
namespace {

// 2025-12-18 12:00:00 in Shanghai.
constexpr double kNoon = 1766030400.0;
// One address serves both the follow list and unfollowing; the handler in SetUp() tells them apart
// by the query field "act".
const char* const kRemind = "/reader/bc_reader_update_remind.php";

// Tests save bookmarks or set the follow replies first, then call show(). Follow replies come over
// the fixture server in real time and are waited for with followListArrived() or spinUntil(),
// while taps, drags and animations run on the driver's clock.
class MarkViewControllerTest : public ShelfTest {
protected:
    MarkViewControllerTest() : headless(host::HeadlessOptions{.wallStart = kNoon}) {}

    void SetUp() override {
        // The cover page is replaced by an empty controller that notes the book's id, so a tap on
        // a followed book can be checked without building the real page.
        ScreenRegistry::install<screen::CoverPage>([this](const screen::CoverPage& cover) {
            covers.push_back(cover.bookId);
            return ui::make<ui::ViewController>();
        });
        // Replies and delays are read from the members at each request, so a test can change them
        // between two visits to the segment.
        server.setHandler(kRemind, [this](const FixtureRequest& request) {
            for (const auto& [name, value] : request.queryFields) {
                if (name == "act" && value == "list") {
                    FixtureReply reply{200, listReply};
                    reply.delay = listDelay;
                    return reply;
                }
                if (name == "act" && value == "minus") {
                    FixtureReply reply{200, minusReply};
                    reply.delay = minusDelay;
                    return reply;
                }
            }
            // A request with neither of the two acts gets an empty document, not an error.
            return FixtureReply{200, "<root/>"};
        });
    }

    void TearDown() override {
        // The registered factory captures this fixture and must not be left behind for the next
        // test.
        ScreenRegistry::reset();
        // The same holds for the singleton, which would otherwise keep this test's shell.
        SingletonState::sharedStateInstance().setRootTabBarController(nullptr);
    }

    // Puts the shelf on screen as the selected tab, its segment taken from the delegate's chose.
    void show(long long appChose = 0) {
        // Must precede showShelf(), which brings up the segment named by this value.
        app->setChose(appChose);
        std::tie(window, shelf, nav, shell) = showShelf(*app);
    }

    // Saves one online bookmark at the clock's current time. The chapter's label is made from its
    // id, "11" giving "章11", which is how tests find the row. p1 and p2 are the saved place that
    // the reading screen must receive.
    void saveOnline(const std::string& book, const std::string& name, const std::string& chapter,
                    const std::string& progress, int p1 = 3, int p2 = 4) {
        data store;
        store
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                book, name, chapter, "章" + chapter, std::string("作者"), std::string("8000000"),
                std::string(""), progress, p1, p2, "test");
    }
    // Saves one bookmark into a downloaded package: the label is "包" and the file name, the
    // package is always "2" and the saved place 7 and 8.
    void saveLocal(const std::string& book, const std::string& name, const std::string& file) {
        data store;
        store
            .saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
                book, name, file, "包" + file, std::string("作者"), std::string("2"), 7, 8, "test");
    }

    host::Driver& driver() { return headless.driver(); }
    // Null when the shelf offers no editing, as with an empty list.
    std::shared_ptr<ui::Button> rightButton() const {
        auto item = shelf->navigationItem()->rightBarButtonItem();
        return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
    }
    // Looks exactly two levels below the shelf's view, where the bar's buttons lie, and returns
    // the first with that tag: 0 history, 1 packages, 2 followed books.
    std::shared_ptr<ui::Button> segmentButton(int tag) const {
        for (auto& view : shelf->view()->subviews())
            for (auto& sub : view->subviews())
                if (auto button = std::dynamic_pointer_cast<ui::Button>(sub); button && button->tag() == tag)
                    return button;
        return nullptr;
    }
    // True for a view that is attached, even if it is hidden.
    bool shown(const std::shared_ptr<ui::View>& view) const { return view && view->superview() != nullptr; }
    // The texts come in subview order with empty labels left out, so a test can compare a whole
    // row at once. Labels nested deeper than the content view aren't seen.
    std::vector<std::string> texts(ui::TableViewCell& cell) const {
        std::vector<std::string> out;
        for (auto& sub : cell.contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && !label->text().empty())
                out.push_back(label->text());
        return out;
    }
    // The reading screen the shelf pushed last, if any.
    std::shared_ptr<TurnPageViewController> reader() const {
        // Null while the shelf itself, or another kind of screen, is on top.
        return std::dynamic_pointer_cast<TurnPageViewController>(nav->topViewController());
    }
    std::shared_ptr<ui::TableViewCell> cell(int section, int row) {
        // Asks the shelf and not the table, so it also answers for a row outside the visible part.
        // A caller that wants to touch the row has to check that it is on screen.
        return shelf->cellForRowAtIndexPath(*shelf->mainTable(), ui::IndexPath{section, row});
    }
    // Swipes the row left and taps the delete button it shows, as a user deletes one row; what the tap
    // sent is still on its way.
    void swipeAndDelete(const std::shared_ptr<ui::TableViewCell>& row) {
        ASSERT_TRUE(row);
        // Lets the table lay its rows out, since screenRect() below is worth nothing before that.
        driver().advance(0.1);
        ASSERT_TRUE(driver().isOnScreen(*row));
        auto r = driver().screenRect(*row);
        // A drag of 100 points to the left, kept at the row's middle height so that the list
        // doesn't scroll.
        driver().drag({r.x() + 250, r.center().y}, {r.x() + 150, r.center().y}, 0.2);
        driver().advance(0.3);
        // If the swipe fell short there would be no delete button to tap, so it is checked first.
        ASSERT_TRUE(row->showingDeleteConfirmation());
        ASSERT_TRUE(driver().tap(row->deleteConfirmationButton()));
    }
    bool followListArrived() {
        // The table and the empty view both stay away until the reply is handled, so either one
        // marks its arrival. A failed list brings neither; tests of failures wait for the network
        // message instead.
        return spinUntil(
            [&] { return !shelf->mainTable()->isHidden() || shown(shelf->nullViewOfFollows()); });
    }

    // Declared first, and so destroyed after the window and controllers that run on it.
    host::Headless headless;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MarkViewController> shelf;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<BCTabBarController> shell;
    // The ids of the books whose cover pages were asked for, in the order of the taps.
    std::vector<std::string> covers;
    // A valid list with no items, which leads to the empty state and not to a network message.
    std::string listReply = "<root/>";
    double listDelay = 0;
    // State 1 grants the unfollow and 0 refuses it.
    std::string minusReply = "<root><state>1</state></root>";
    double minusDelay = 0;
};

TEST_F(MarkViewControllerTest, AnEmptyStoreShowsTheHistoryEmptyStateWithoutEditButtonOrGuide) {
    show(0);
    EXPECT_EQ(shelf->title(), "书架");
    EXPECT_EQ(shelf->chose(), 0);
    EXPECT_TRUE(shown(shelf->nullViewOfHistory()));
    EXPECT_TRUE(shelf->mainTable()->isHidden());
    EXPECT_FALSE(shelf->navigationItem()->rightBarButtonItem());
    EXPECT_FALSE(window->viewWithTag(MarkViewController::kLeaderTag));
    // With no rows the guide isn't marked as shown, so it can still come once there is something
    // to explain.
    EXPECT_FALSE(fnd::Defaults::standard().stringForKey("markLeader"));
    EXPECT_TRUE(driver().findByText("还没书签，快去看本书吧.."));
    // The chosen segment's title is green and the others are white.
    EXPECT_EQ(segmentButton(0)->titleColorForState(ui::ControlState::Normal), gfx::Color::rgb255(46, 124, 2));
    EXPECT_EQ(segmentButton(1)->titleColorForState(ui::ControlState::Normal), gfx::Color::whiteColor());
}

// The shelf made with the tab shell at start reads its history's outline before its tab is opened.
// That read makes no database where there is none and leaves the breadcrumb as it was; a book another
// program adds to the history afterwards is still on the shelf when its tab is tapped.
TEST_F(MarkViewControllerTest, MadeAtStartItReadsAheadWithoutMakingADatabaseOrMovingTheBreadcrumb) {
    // The same file the store uses, so its presence tells whether the read ahead created it.
    const auto file = fnd::Paths::documents() / "bookmark.sqlite3";
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a stored history" : "no database");
        // Each pass starts from no file; without this the first pass would depend on what the
        // fixture left there.
        std::filesystem::remove(file);
        if (stored) {
            data().initDataBase_fromFunc("test");
            saveOnline("B1", "书一", "c1", "10");
        }
        // The second argument leaves the shelf's tab unopened, so what is observed next is the
        // read ahead alone.
        std::tie(window, shelf, nav, shell) = showShelf(*app, 0);
        // Set after the shelf is made, so a later write by the read ahead would be noticed.
        SingletonState::sharedStateInstance().setError_class("HomeViewController");
        // Time for the read ahead to run while the other tab stays in front.
        driver().advance(1.0);
        // Present where it was stored and absent where it wasn't.
        EXPECT_EQ(std::filesystem::exists(file), stored);
        EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "HomeViewController");
        if (!stored) continue;

        sqlite3* db = nullptr;
        // Opened with sqlite directly and not through the store's own class, so the app gets no
        // hint that the history has changed.
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(db,
                         "INSERT INTO bookmark_1 (bookid, bookname, chapterid, chaptername, author, type, "
                         "createtime) VALUES ('B2', '书二', 'c2', '章c2', '作者', 1, '1766030400.00')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        // The third tab is the shelf.
        ASSERT_TRUE(driver().tap(shell->tabBar()->tabs()[2]));
        driver().advance(0.1);
        // B1 from the read ahead and B2 from the other program: opening the tab must look at the
        // database again instead of trusting the outline.
        EXPECT_EQ(shelf->numberOfSectionsInTableView(*shelf->mainTable()), 2);
        EXPECT_TRUE(driver().findByText("书二"));
    }
}

TEST_F(MarkViewControllerTest, TheSegmentBarSwitchesSegmentsAndTellsTheDelegate) {
    show(0);
    ASSERT_TRUE(driver().tap(segmentButton(1)));
    EXPECT_EQ(shelf->chose(), 1);
    // The choice is handed to the delegate too, so the next shelf opens on the same segment.
    EXPECT_EQ(app->chose(), 1);
    EXPECT_TRUE(shown(shelf->nullViewOfPackages()));
    EXPECT_FALSE(shown(shelf->nullViewOfHistory()));
    EXPECT_EQ(segmentButton(1)->titleColorForState(ui::ControlState::Normal), gfx::Color::rgb255(46, 124, 2));
    EXPECT_EQ(segmentButton(0)->titleColorForState(ui::ControlState::Normal), gfx::Color::whiteColor());

    ASSERT_TRUE(driver().tap(segmentButton(2)));
    EXPECT_EQ(app->chose(), 2);
    // Hidden as soon as the segment is chosen; it stays so until the follow list has come.
    EXPECT_TRUE(shelf->mainTable()->isHidden());
    EXPECT_FALSE(shown(shelf->nullViewOfPackages()));
    ASSERT_TRUE(followListArrived());
    // The default reply lists nothing, so its arrival brings up the empty view.
    EXPECT_TRUE(shown(shelf->nullViewOfFollows()));
    EXPECT_TRUE(driver().findByText("您还没有追更的书籍,快去订阅吧!"));

    ASSERT_TRUE(driver().tap(segmentButton(0)));
    EXPECT_EQ(app->chose(), 0);
    EXPECT_TRUE(shown(shelf->nullViewOfHistory()));
    EXPECT_FALSE(shown(shelf->nullViewOfFollows()));
}

TEST_F(MarkViewControllerTest, AnyOtherDelegateChoiceOpensTheFollowedBooks) {
    show(7);
    // 7 stands for whatever isn't 0 or 1, and ends up as segment 2.
    EXPECT_EQ(shelf->chose(), 2);
    ASSERT_TRUE(followListArrived());
    EXPECT_NE(server.lastRequest().query.find("act=list"), std::string::npos);
}

TEST_F(MarkViewControllerTest, HistoryIsGroupedByBookInTheOrderOfFirstRows) {
    // Saved at 12:00, the next at 12:01 and the last at 12:02, so the order of the rows is settled
    // by time.
    saveOnline("A", "书甲", "1", "37.9");
    headless.clock().advance(60);
    saveOnline("B", "书乙", "2", "");
    headless.clock().advance(60);
    saveLocal("A", "书甲", "c3.txt");
    show(0);
    // Newest first: A (package), B, A (online).
    ASSERT_EQ(shelf->groups().size(), 2u);
    EXPECT_EQ(shelf->groups()[0]->bookId, "A");
    EXPECT_EQ(shelf->groups()[0]->bookName, "书甲");
    EXPECT_EQ(shelf->groups()[0]->data.size(), 2u);
    EXPECT_EQ(shelf->groups()[1]->bookId, "B");
    EXPECT_EQ(shelf->mainTable()->numberOfSections(), 2);
    EXPECT_EQ(shelf->mainTable()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(rightButton());
    EXPECT_EQ(rightButton()->titleForState(ui::ControlState::Normal), "编辑");

    auto packageRow = cell(0, 0);
    auto onlineRow = cell(0, 1);
    // The first of two rows has the plain background, the last one the foot image.
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::ImageView>(packageRow->contentView()->subviews().front()));
    auto foot = std::dynamic_pointer_cast<ui::ImageView>(onlineRow->contentView()->subviews().front());
    ASSERT_TRUE(foot);
    EXPECT_EQ(foot->image(), gfx::Image::named("cell_foot_bg.png"));
    // A package row has no progress text, so it shows two labels where an online row shows three.
    EXPECT_EQ(texts(*packageRow), (std::vector<std::string>{"包c3.txt", "今天 : 12:02"}));
    // The fraction is cut, not rounded: "37.9" is shown as 37%.
    EXPECT_EQ(texts(*onlineRow), (std::vector<std::string>{"章1", "37%", "今天 : 12:00"}));
    // An empty progress counts as zero.
    EXPECT_EQ(texts(*cell(1, 0)), (std::vector<std::string>{"章2", "0%", "今天 : 12:01"}));
    EXPECT_TRUE(driver().findByText("继续阅读"));
}

// Whatever a history row paints lies on its card, 10 to 310 points across: nothing lighter beside it
// stands out from the list's background, for a group's plain rows and for its last row alike.
TEST_F(MarkViewControllerTest, HistoryRowsPaintNothingBesideTheirCards) {
    // Book A gets two rows and book B one, which gives a plain row and two last rows to examine.
    saveOnline("A", "书甲", "1", "10");
    headless.clock().advance(60);
    saveLocal("A", "书甲", "c3.txt");
    headless.clock().advance(60);
    saveOnline("B", "书乙", "2", "20");
    show(0);
    driver().advance(0.5);
    auto cells = shelf->mainTable()->visibleCells();
    ASSERT_EQ(cells.size(), 3u);
    for (const auto& row : cells) {
        // Walks the row's whole view tree breadth first. The vector grows inside the loop, so it
        // is indexed instead of iterated; the reference v points at the view and not at the
        // vector's slot, and survives a reallocation.
        std::vector<const ui::View*> views{row.get()};
        for (size_t i = 0; i < views.size(); ++i) {
            const ui::View& v = *views[i];
            // A hidden view paints nothing and neither does anything below it, so its children
            // aren't queued.
            if (v.isHidden()) continue;
            for (const auto& sub : v.subviews()) views.push_back(sub.get());
            auto image = dynamic_cast<const ui::ImageView*>(&v);
            // Clear background and no picture: the view may be wider than the card without being
            // seen.
            if (v.backgroundColor().a <= 0 && !(image && image->image())) continue;
            // Brought into the row's own coordinates, so nested views are measured against the
            // same 10 to 310.
            const gfx::Rect painted = v.convertRectToView(v.bounds(), row.get());
            SCOPED_TRACE(v.className());
            EXPECT_GE(painted.minX(), 10);
            EXPECT_LE(painted.maxX(), 310);
        }
    }
}

// Two wall times in seconds since 1970 and the wording expected for a bookmark saved at the first
// and listed at the second.
struct SaveTimeCase {
    double savedAt;
    double listedAt;
    const char* text;
};

class MarkViewControllerSaveTimeTest : public MarkViewControllerTest,
                                       public ::testing::WithParamInterface<SaveTimeCase> {};

// The calendar day in Shanghai decides, not the time elapsed: 23:50 listed at 00:10 is "昨天" after
// twenty minutes. The last day of March seen on the first of April is also yesterday, the same day
// number a month earlier is written as a date, and another year adds the year.
TEST_P(MarkViewControllerSaveTimeTest, TheSaveTimeIsWordedByDay) {
    const auto& c = GetParam();
    // Bookmarks are stamped from this clock, so it is set to the saving time first and moved to
    // the listing time before the shelf is shown.
    headless.clock().setWallStart(c.savedAt);
    saveOnline("A", "书甲", "1", "10");
    headless.clock().setWallStart(c.listedAt);
    show(0);
    // The time is the last label of the row.
    EXPECT_EQ(texts(*cell(0, 0)).back(), c.text);
}

// Shanghai times: 2025-12-17 23:50, 2025-12-18 00:10, 2025-11-18 09:00, 2025-03-31 10:00, 2025-04-01 09:00,
// 2024-06-01 08:30.
INSTANTIATE_TEST_SUITE_P(Days, MarkViewControllerSaveTimeTest,
                         ::testing::Values(SaveTimeCase{1765986600, 1765987800, "昨天 : 23:50"},
                                           SaveTimeCase{1763427600, 1766016000, "11-18 09:00"},
                                           SaveTimeCase{1743386400, 1743469200, "昨天 : 10:00"},
                                           SaveTimeCase{1717201800, 1766016000, "2024-06-01 08:30"}));

TEST_F(MarkViewControllerTest, TappingAHistoryRowOpensTheReadingScreenAtTheSavedPlace) {
    // The place 30 and 40 differs from the helper's defaults, so it is seen to come from this row.
    saveOnline("A", "书甲", "11", "5", 30, 40);
    headless.clock().advance(60);
    saveLocal("B", "书乙", "c9.txt");
    // Marks the package bookmark as updated, so that opening it can be seen to clear the mark at
    // the end of the test.
    data().setIsupdateIsupdateFromFunc(std::string("B"), 1, "test");
    // Keeps the guide picture away; it would cover the rows and take the first tap.
    fnd::Defaults::standard().setString("markLeader", "1");
    show(0);
    ASSERT_TRUE(driver().tapText("章11"));
    driver().advance(0.5);
    auto online = reader();
    ASSERT_TRUE(online);
    EXPECT_FALSE(online->isLocal());
    EXPECT_EQ(online->bookId(), "A");
    EXPECT_EQ(online->chapterId(), "11");
    EXPECT_EQ(online->jumpFrom(), 2);
    EXPECT_TRUE(online->isIntoFromMark());
    EXPECT_EQ(online->param1(), 30);
    EXPECT_EQ(online->param2(), 40);
    // The reader is full screen: navigation bar, status bar and tab bar must all be out of sight.
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    // The tab bar may be gone in several ways, and one is enough: shell not visible, bar detached,
    // hidden or off the screen.
    EXPECT_FALSE(shell->visible() && shell->tabBar()->superview() && !shell->tabBar()->isHidden() &&
                 driver().isOnScreen(*shell->tabBar()));

    // Back on the shelf, the package row.
    nav->popToRootViewControllerAnimated(false);
    // Puts away up to three alerts the reader may have left; an open one would take the tap meant
    // for the row.
    for (int i = 0; i < 3 && !driver().alerts().empty(); ++i) driver().pressAlertButtonAtIndex(0);
    driver().advance(0.5);
    ASSERT_TRUE(driver().tapText("包c9.txt"));
    driver().advance(0.5);
    auto local = reader();
    ASSERT_TRUE(local);
    // A new reading screen is made for the second row, so no state of the online chapter is
    // carried over.
    ASSERT_NE(local, online);
    EXPECT_TRUE(local->isLocal());
    // A package row fills the local fields, with the file name in place of a chapter id.
    EXPECT_EQ(local->bookIdLocal(), "B");
    EXPECT_EQ(local->bagId(), "2");
    EXPECT_EQ(local->chapFilename(), "c9.txt");
    EXPECT_EQ(local->authorLocal(), "作者");
    // The fixed place from saveLocal().
    EXPECT_EQ(local->param1(), 7);
    EXPECT_EQ(local->param2(), 8);
    EXPECT_TRUE(local->isIntoFromMark());
    auto stored = data().checkBookmarkOfBookidAndTypeFromFunc(std::string("B"), 2, "test");
    ASSERT_TRUE(stored);
    // Opening the row has set the update mark from 1 back to 0 in the store.
    EXPECT_EQ(stored->isupdate, 0);
}

TEST_F(MarkViewControllerTest, ContinueReadingTakesTheLaterOfTheFirstTwoRowsAndTheSecondOnATie) {
    // The clock isn't moved between the two saves, which makes the tie.
    saveOnline("A", "书甲", "1", "5");
    saveLocal("A", "书甲", "c2.txt");
    fnd::Defaults::standard().setString("markLeader", "1");
    show(0);
    ASSERT_EQ(shelf->groups().size(), 1u);
    // A section the shelf does not have opens nothing (no header of the table sends it).
    shelf->readAction(5);
    // Still just the shelf on the stack.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    ASSERT_TRUE(driver().tapText("继续阅读"));
    driver().advance(0.5);
    // Both saved in the same second: the second row (the online one) opens.
    ASSERT_TRUE(reader());
    EXPECT_FALSE(reader()->isLocal());
    EXPECT_EQ(reader()->chapterId(), "1");
    // The reader comes as from a row: full screen, without the bars of the shelf.
    EXPECT_TRUE(driver().isOnScreen(*reader()->view()));
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    EXPECT_FALSE(shell->tabBar()->superview() && !shell->tabBar()->isHidden() &&
                 driver().isOnScreen(*shell->tabBar()));
}

TEST_F(MarkViewControllerTest, DeletingTheLastHistoryRowShowsTheEmptyState) {
    // Without this the guide picture would lie over the edit button.
    fnd::Defaults::standard().setString("markLeader", "1");
    saveOnline("A", "书甲", "1", "5");
    show(0);
    // Gives the bar time to take its new button before it is tapped.
    driver().advance(0.1);
    ASSERT_TRUE(driver().tap(rightButton()));
    EXPECT_EQ(rightButton()->titleForState(ui::ControlState::Normal), "完成");
    EXPECT_EQ(rightButton()->backgroundImageForState(ui::ControlState::Normal),
              gfx::Image::named("finish_bg.png"));
    EXPECT_TRUE(shelf->mainTable()->isEditing());
    auto row = cell(0, 0);
    // Tag 123 marks the small labels that give way while editing, tag 321 the row's background
    // that shrinks.
    for (auto& sub : row->contentView()->subviews()) {
        if (sub->tag() == 123) {
            EXPECT_TRUE(sub->isHidden());
        }
        // Entering editing asks each row for its editing style, which narrows the row to its swiped width.
        if (sub->tag() == 321) {
            // 50 points narrower than the full 290, which makes room for the delete button.
            EXPECT_EQ(sub->frame(), gfx::Rect(15, 0, 240, 35));
        }
    }
    // The row's editing control brings up its delete button.
    ASSERT_TRUE(row->editingControl());
    ASSERT_TRUE(driver().tap(row->editingControl()));
    driver().advance(0.3);
    // The editing control doesn't delete by itself; it brings up the same confirmation as a swipe.
    ASSERT_TRUE(row->showingDeleteConfirmation());
    ASSERT_TRUE(driver().tap(row->deleteConfirmationButton()));
    driver().advance(0.5);
    data store;
    // The store is asked as well as the screen, since a row could vanish from the list and still
    // be kept.
    EXPECT_TRUE(store.getAllFromBookmark_FromFunc("test").empty());
    // The only row was the only one of its book, so the group goes too and the empty state
    // follows.
    EXPECT_TRUE(shelf->groups().empty());
    EXPECT_TRUE(shown(shelf->nullViewOfHistory()));
    EXPECT_TRUE(shelf->mainTable()->isHidden());
}

TEST_F(MarkViewControllerTest, TheGuidePictureShowsOnceAndGoesOnTouch) {
    saveOnline("A", "书甲", "1", "5");
    show(0);
    // The guide hangs on the window as a button covering it, found by its tag.
    auto leader = std::dynamic_pointer_cast<ui::Button>(window->viewWithTag(MarkViewController::kLeaderTag));
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->frame(), gfx::Rect(0, 0, 320, 480));
    EXPECT_EQ(leader->backgroundImageForState(ui::ControlState::Normal), gfx::Image::named("leander1_4.png"));
    // Recorded when the picture is shown and not when it is dismissed, so it doesn't come a second
    // time even if it is never touched.
    EXPECT_EQ(fnd::Defaults::standard().stringForKey("markLeader"), "1");
    ASSERT_TRUE(driver().tap(leader));
    EXPECT_FALSE(window->viewWithTag(MarkViewController::kLeaderTag));
    // A reload of the same segment with rows present is the moment the picture could return.
    ASSERT_TRUE(driver().tap(segmentButton(0)));
    EXPECT_FALSE(window->viewWithTag(MarkViewController::kLeaderTag));
}

TEST_F(MarkViewControllerTest, FollowedBooksComeWithUpdateMarksAndBadges) {
    // One book without news and two with it, in the server's order 1, 2, 3.
    listReply =
        "<root><Item id=\"s1\" bookid=\"1\" bookTitle=\"一\" updateChapter=\"第1章\" isUpdate=\"0\"/>"
        "<Item id=\"s2\" bookid=\"2\" bookTitle=\"二\" updateChapter=\"第2章\" isUpdate=\"1\"/>"
        "<Item id=\"s3\" bookid=\"3\" bookTitle=\"三\" updateChapter=\"第3章\" isUpdate=\"1\"/></root>";
    show(2);
    ASSERT_TRUE(followListArrived());
    ASSERT_EQ(shelf->mainTable()->numberOfRowsInSection(0), 3);
    // Updated books move to the front and keep their order among themselves: 2, 3, then 1.
    EXPECT_EQ(texts(*cell(0, 0)), (std::vector<std::string>{"new", "二", "更新至 : 第2章"}));
    EXPECT_EQ(texts(*cell(0, 1)), (std::vector<std::string>{"new", "三", "更新至 : 第3章"}));
    EXPECT_EQ(texts(*cell(0, 2)), (std::vector<std::string>{"一", "更新至 : 第1章"}));
    auto title = driver().findByText("二");
    ASSERT_TRUE(title);
    // The title of an updated book starts ten points further right, after its "new" mark.
    EXPECT_EQ(title->frame().x(), 40);
    EXPECT_EQ(driver().findByText("一")->frame().x(), 30);
    // Two books have news, and the same 2 appears on the shelf's tab, on the app's icon and in the
    // stored count.
    EXPECT_EQ(badgeNum(*shell->tabBar()->tabs()[2]), 2);
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 2);
    EXPECT_EQ(fnd::Defaults::standard().stringForKey("updater_number"), "2");
    EXPECT_EQ(rightButton()->titleForState(ui::ControlState::Normal), "编辑");

    ASSERT_TRUE(driver().tapText("三"));
    // The tap carries the book's id, 3, not the id of the list item, s3.
    EXPECT_EQ(covers, (std::vector<std::string>{"3"}));
}

TEST_F(MarkViewControllerTest, UnfollowingTheOnlyBookRemovesItAfterTheReplyAndRecordsIt) {
    listReply =
        "<root><Item id=\"s9\" bookid=\"9\" bookTitle=\"九\" updateChapter=\"第9章\" isUpdate=\"0\"/></root>";
    // A delay makes the time between tap and reply long enough to look into.
    minusDelay = 0.3;
    show(2);
    ASSERT_TRUE(followListArrived());
    swipeAndDelete(cell(0, 0));
    EXPECT_EQ(shelf->dataArray().size(), 1u) << "the row waits for the reply";
    ASSERT_TRUE(driver().advanceUntil([&] { return shelf->dataArray().empty(); }, 1));
    // Here it is the item's id, s9, that the server is given.
    EXPECT_NE(server.lastRequest().query.find("id=s9"), std::string::npos);
    EXPECT_TRUE(shown(shelf->nullViewOfFollows()));
    EXPECT_FALSE(shelf->navigationItem()->rightBarButtonItem());
    data store;
    // The unfollow is also written to the store under the book's id, 9, and the user's.
    EXPECT_EQ(store.getRealDataWithBookIdAndUserId(std::string("9"), std::string("8000000")), "0");
}

TEST_F(MarkViewControllerTest, ARefusedUnfollowKeepsTheRowAndSaysSo) {
    listReply =
        "<root><Item id=\"s9\" bookid=\"9\" bookTitle=\"九\" updateChapter=\"第9章\" isUpdate=\"0\"/></root>";
    minusReply = "<root><state>0</state></root>";
    show(2);
    ASSERT_TRUE(followListArrived());
    swipeAndDelete(cell(0, 0));
    // Searches every open alert, since the refusal needn't be the only one.
    EXPECT_TRUE(spinUntil([&] {
        for (const auto& alert : driver().alerts())
            if (alert.title == "温馨提示" && alert.message == "删除失败") return true;
        return false;
    }));
    // The row is still there, as it leaves the list only on a granted reply.
    EXPECT_EQ(shelf->dataArray().size(), 1u);
}

TEST_F(MarkViewControllerTest, AFollowReplyAfterLeavingTheSegmentChangesNothing) {
    listReply =
        "<root><Item id=\"s9\" bookid=\"9\" bookTitle=\"九\" updateChapter=\"第9章\" isUpdate=\"1\"/></root>";
    // Holds the reply back until the segment has been left.
    listDelay = 0.3;
    show(2);
    ASSERT_TRUE(driver().tap(segmentButton(0)));
    // Well past the 0.3 seconds, so a reply that was going to be applied would have been.
    driver().advance(0.8);
    // Makes sure that a list was really asked for; otherwise the checks below would pass without a
    // late reply.
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(shelf->dataArray().empty());
    EXPECT_TRUE(shown(shelf->nullViewOfHistory()));
    // The withheld list has one updated book, so applying it would have stored a count of 1.
    EXPECT_FALSE(fnd::Defaults::standard().stringForKey("updater_number"));
}

TEST_F(MarkViewControllerTest, ASwipedHistoryRowShowsDoneAndDeletesOnlyItsKind) {
    fnd::Defaults::standard().setString("markLeader", "1");
    saveOnline("A", "书甲", "1", "5");
    headless.clock().advance(60);
    saveLocal("A", "书甲", "c2.txt");
    show(0);
    driver().advance(0.1);
    // The online bookmark was saved a minute earlier, so it is the second row of book A.
    auto row = cell(0, 1);
    ASSERT_TRUE(driver().isOnScreen(*row));
    auto r = driver().screenRect(*row);
    // Seventy points to the left are enough to open the row.
    driver().drag({r.x() + 250, r.center().y}, {r.x() + 180, r.center().y}, 0.2);
    driver().advance(0.3);
    ASSERT_TRUE(rightButton());
    // A single swiped row already counts as editing for the button, although nobody tapped it.
    EXPECT_EQ(rightButton()->titleForState(ui::ControlState::Normal), "完成");
    for (auto& sub : row->contentView()->subviews()) {
        if (sub->tag() == 123) {
            EXPECT_TRUE(sub->isHidden());
        }
        // The swiped row gets the same narrow background as in edit mode.
        if (sub->tag() == 321) {
            EXPECT_EQ(sub->frame(), gfx::Rect(15, 0, 240, 35));
        }
    }
    ASSERT_TRUE(row->showingDeleteConfirmation());
    ASSERT_TRUE(row->deleteConfirmationButton());
    EXPECT_EQ(row->deleteConfirmationButton()->accessibilityLabel(), "删除");
    ASSERT_TRUE(driver().tap(row->deleteConfirmationButton()));
    driver().advance(1);
    auto left = data().getAllFromBookmark_FromFunc("test");
    ASSERT_EQ(left.size(), 1u);
    // Type 2 is the package bookmark. Both rows belong to book A, so deleting by book alone would
    // have taken it as well.
    EXPECT_EQ(left[0]->type, 2);
    ASSERT_EQ(shelf->groups().size(), 1u);
    EXPECT_EQ(shelf->groups()[0]->data.size(), 1u);
    ASSERT_TRUE(rightButton());
    // With the swipe over, the button offers editing again.
    EXPECT_EQ(rightButton()->titleForState(ui::ControlState::Normal), "编辑");
}

TEST_F(MarkViewControllerTest, AFailedFollowListKeepsTheRowsAndSaysTheNetworkFailed) {
    // Replaces the fixture's handler, so the list request fails with a server error.
    server.setHandler(kRemind, [](const FixtureRequest&) { return FixtureReply{500, "oops"}; });
    show(2);
    ASSERT_TRUE(spinUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }));
    EXPECT_TRUE(shelf->dataArray().empty());
    // No count is stored, which keeps a failure distinct from a list with no news.
    EXPECT_FALSE(fnd::Defaults::standard().stringForKey("updater_number"));
}

// A follow list that is not the server's (cut short, a proxy's page, a document of another root) is the
// network's failure: the panel says so, and the badge, the icon's number and the stored count stay as the
// last list left them; the screen does not say that nothing is followed.
TEST_F(MarkViewControllerTest, AFollowListThatIsNotTheServersChangesNothingTheLastOneSet) {
    const std::string good =
        "<root><Item id=\"s1\" bookid=\"1\" bookTitle=\"一\" updateChapter=\"第1章\" isUpdate=\"0\"/>"
        "<Item id=\"s2\" bookid=\"2\" bookTitle=\"二\" updateChapter=\"第2章\" isUpdate=\"1\"/>"
        "<Item id=\"s3\" bookid=\"3\" bookTitle=\"三\" updateChapter=\"第3章\" isUpdate=\"1\"/></root>";
    listReply = good;
    // Begins on the history and goes to the followed books by a tap, as each pass of the loop does
    // later.
    show(0);
    ASSERT_TRUE(driver().tap(segmentButton(2)));
    ASSERT_TRUE(followListArrived());
    // The state that the bad replies must leave alone.
    ASSERT_EQ(badgeNum(*shell->tabBar()->tabs()[2]), 2);
    // A document broken off after two thirds, a page that isn't the list at all, and well-formed
    // XML with another root.
    for (const std::string& spoilt :
         {good.substr(0, good.size() * 2 / 3), std::string(kProxyErrorPage), std::string(kOtherRoot)}) {
        SCOPED_TRACE(spoilt);
        listReply = spoilt;
        // Leaving and coming back makes the shelf ask for the list again.
        ASSERT_TRUE(driver().tap(segmentButton(0)));
        // Counted before the tap, so the wait below is for this pass's request and not an earlier
        // one.
        const size_t before = server.requestCount();
        ASSERT_TRUE(driver().tap(segmentButton(2)));
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before; }));
        ASSERT_TRUE(spinUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }));
        // A failure must not read as "nothing followed".
        EXPECT_FALSE(driver().findByText("您还没有追更的书籍,快去订阅吧!"));
        EXPECT_FALSE(shown(shelf->nullViewOfFollows()));
        EXPECT_EQ(badgeNum(*shell->tabBar()->tabs()[2]), 2);
        EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 2);
        EXPECT_EQ(fnd::Defaults::standard().stringForKey("updater_number"), "2");
        // Gives the network message time to go, so the next pass doesn't find this one's.
        driver().advance(2);
    }
}

TEST_F(MarkViewControllerTest, TappingTheShownSegmentAgainReloadsItFromTheStore) {
    show(0);
    EXPECT_TRUE(shelf->groups().empty());
    // Saved behind the shelf's back while it shows the empty state; nothing tells it until the
    // tap.
    saveOnline("A", "书甲", "1", "5");
    // Rows are about to appear for the first time, which would bring the guide picture.
    fnd::Defaults::standard().setString("markLeader", "1");
    ASSERT_TRUE(driver().tap(segmentButton(0)));
    ASSERT_EQ(shelf->groups().size(), 1u);
    EXPECT_FALSE(shelf->mainTable()->isHidden());
    EXPECT_FALSE(shown(shelf->nullViewOfHistory()));
    driver().advance(0.1);
    EXPECT_TRUE(rightButton());
}

TEST_F(MarkViewControllerTest, AListReplyWhileARowIsSwipedEndsTheSwipeFirst) {
    listReply =
        "<root><Item id=\"s9\" bookid=\"9\" bookTitle=\"九\" updateChapter=\"第9章\" isUpdate=\"0\"/></root>";
    show(2);
    ASSERT_TRUE(followListArrived());
    driver().advance(0.1);
    auto row = cell(0, 0);
    auto r = driver().screenRect(*row);
    driver().drag({r.x() + 250, r.center().y}, {r.x() + 150, r.center().y}, 0.2);
    driver().advance(0.1);
    // The table reports editing while a single row is swiped open.
    ASSERT_TRUE(shelf->mainTable()->isEditing());
    // The segment is already chosen, so this tap sends a second request with the row still open.
    ASSERT_TRUE(driver().tap(segmentButton(2)));
    // Both conditions are needed: the second request has been made and its list is on display.
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 2u && !shelf->mainTable()->isHidden(); }));
    // The swipe is closed before the rows are replaced, so no open row is left over from the old
    // list.
    EXPECT_FALSE(shelf->mainTable()->isEditing());
    EXPECT_EQ(shelf->mainTable()->numberOfRowsInSection(0), 1);
}

TEST_F(MarkViewControllerTest, UsageIsCountedAtAppearancesAndTapsOfTheStoredSegments) {
    auto& defaults = fnd::Defaults::standard();
    show(0);
    // This counter goes up when the screen appears; the taps further down leave it at 1.
    EXPECT_EQ(defaults.integerForKey("param_tch_ios1_02"), 1);
    // The history segment has its own counter, raised both by the first appearance and by a tap on
    // it.
    EXPECT_EQ(defaults.integerForKey("param_tch_ios2_22"), 1);
    ASSERT_TRUE(driver().tap(segmentButton(1)));
    EXPECT_EQ(defaults.integerForKey("param_tch_ios2_23"), 1);
    // Followed books have no part in the two segment counters checked here, so the next tap brings
    // history to 2 and leaves packages at 1.
    ASSERT_TRUE(driver().tap(segmentButton(2)));
    ASSERT_TRUE(driver().tap(segmentButton(0)));
    EXPECT_EQ(defaults.integerForKey("param_tch_ios2_22"), 2);
    EXPECT_EQ(defaults.integerForKey("param_tch_ios2_23"), 1);
    EXPECT_EQ(defaults.integerForKey("param_tch_ios1_02"), 1);

    saveLocal("B", "书乙", "c9.txt");
    defaults.setString("markLeader", "1");
    ASSERT_TRUE(driver().tap(segmentButton(0)));
    driver().advance(0.1);
    ASSERT_TRUE(driver().tapText("包c9.txt"));
    // Opening a row from the history is counted on its own.
    EXPECT_EQ(defaults.integerForKey("param_tch_ios1_16"), 1);
}

TEST_F(MarkViewControllerTest, HistoryRowsFirstShownWhileEditingComeNarrowedAndDoneRestoresThem) {
    fnd::Defaults::standard().setString("markLeader", "1");
    // Two hundred books give two hundred sections, so the last ones can't have been shown when
    // editing begins.
    for (int i = 0; i < 200; ++i) {
        saveOnline("b" + std::to_string(i), "书" + std::to_string(i), "1", "50");
        // A second apart, newest first: section 199 is b0, the first one saved.
        headless.clock().advance(1);
    }
    show(0);
    auto table = shelf->mainTable();
    ASSERT_EQ(table->numberOfSections(), 200);
    // The row background and the two small labels of a row as the table shows it.
    auto parts = [&](int section) {
        struct {
            std::shared_ptr<ui::View> background;
            std::vector<std::shared_ptr<ui::View>> small;
        } out;
        // Asks the table and not the shelf, to get the cell that is really on display; for a row
        // out of sight the parts come back empty.
        auto cell = table->cellForRowAtIndexPath({section, 0});
        if (!cell) return out;
        for (auto& sub : cell->contentView()->subviews()) {
            if (sub->tag() == 321) out.background = sub;
            if (sub->tag() == 123) out.small.push_back(sub);
        }
        return out;
    };
    driver().advance(0.1);
    ASSERT_TRUE(driver().tap(rightButton()));
    driver().advance(0.5);
    EXPECT_TRUE(table->isEditing());
    // Jumps to the very end, where the rows are made while the table is already editing.
    table->setContentOffset({0, table->maximumContentOffset().y});
    driver().advance(0.2);
    auto last = parts(199);
    ASSERT_TRUE(last.background);
    // 40 points narrower than at rest. The row isn't swiped, so it keeps ten points more than the
    // 240 of an opened one.
    EXPECT_EQ(last.background->frame(), gfx::Rect(15, 0, 250, 35));
    ASSERT_EQ(last.small.size(), 2u);
    for (auto& label : last.small) EXPECT_TRUE(label->isHidden());
    // The chapter's name isn't one of the small labels and stays readable.
    EXPECT_EQ(texts(*table->cellForRowAtIndexPath({199, 0})).front(), "章1");

    ASSERT_TRUE(driver().tap(rightButton()));
    driver().advance(0.5);
    EXPECT_FALSE(table->isEditing());
    // The same view that was captured while editing: rows on display are widened in place.
    EXPECT_EQ(last.background->frame(), gfx::Rect(15, 0, 290, 35));
    for (auto& label : last.small) EXPECT_FALSE(label->isHidden());
    // Rows first shown after editing ended come in whole.
    table->scrollToRowAtIndexPathAtScrollPositionAnimated({100, 0}, ui::TableViewScrollPosition::Middle,
                                                          false);
    driver().advance(0.2);
    auto middle = parts(100);
    ASSERT_TRUE(middle.background);
    // Section 100 was made after editing ended, so it must not have kept the narrow width.
    EXPECT_EQ(middle.background->frame(), gfx::Rect(15, 0, 290, 35));
    for (auto& label : middle.small) EXPECT_FALSE(label->isHidden());
}

TEST_F(MarkViewControllerTest, EditModeNarrowsTheFollowedRowsAndDoneRestoresThem) {
    listReply =
        "<root><Item id=\"s9\" bookid=\"9\" bookTitle=\"九\" updateChapter=\"第9章\" isUpdate=\"0\"/></root>";
    show(2);
    ASSERT_TRUE(followListArrived());
    driver().advance(0.1);
    std::shared_ptr<ui::ImageView> background;
    // The background is told from the row's other pictures by its image.
    for (auto& sub : cell(0, 0)->contentView()->subviews())
        if (auto image = std::dynamic_pointer_cast<ui::ImageView>(sub);
            image && image->image() == gfx::Image::named("update_bg.png"))
            background = image;
    ASSERT_TRUE(background);
    ASSERT_TRUE(driver().tap(rightButton()));
    EXPECT_TRUE(shelf->mainTable()->isEditing());
    // 300 becomes 260, which leaves 40 points for the editing control.
    EXPECT_EQ(background->frame(), gfx::Rect(10, 5, 260, 50));
    // The button's new title follows a moment after the tap.
    driver().advance(0.1);
    ASSERT_EQ(rightButton()->titleForState(ui::ControlState::Normal), "完成");
    ASSERT_TRUE(driver().tap(rightButton()));
    EXPECT_FALSE(shelf->mainTable()->isEditing());
    // The frame is back to its full width on the same view, with no reload of the list.
    EXPECT_EQ(background->frame(), gfx::Rect(10, 5, 300, 50));
    driver().advance(0.1);
    EXPECT_EQ(rightButton()->titleForState(ui::ControlState::Normal), "编辑");
}

}  // namespace
}  // namespace folia::test
