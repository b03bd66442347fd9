// The shelf's reading history, read from the store a part at a time, stays right when the history
// changes: rows deleted by swipe and in edit mode around the boundary of two parts, and books read while
// the shelf is open, seen at the end of the list and at the top.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/BCTabBarController.h"
#include "host/Headless.h"
#include "reader/TurnPageViewController.h"
#include "service/SingletonState.h"
#include "shelf/MarkViewController.h"
#include "tests/shelf/ShelfOnScreen.h"
#include "tests/shelf/ShelfTestEnv.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

namespace folia::test {
namespace {

// 2025-12-18 12:00:00 in Shanghai.
constexpr double kNoon = 1766030400.0;
// More than two parts of the history.
constexpr int kBooks = 2 * MarkViewController::kHistoryPageGroups + 6;

std::string two(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

class MarkViewControllerHistoryPartsTest : public ShelfTest {
protected:
    MarkViewControllerHistoryPartsTest() : headless(host::HeadlessOptions{.wallStart = kNoon}) {
        fnd::Defaults::standard().setString("markLeader", "1");
    }
    void TearDown() override { SingletonState::sharedStateInstance().setRootTabBarController(nullptr); }

    // Book n is "B<n>" named "书<n>", its chapter "章<n>"; a later book is newer.
    void saveOnline(int n) {
        data store;
        store
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                "B" + two(n), "书" + two(n), two(n), "章" + two(n), std::string("作者"), std::string(""),
                std::string(""), std::string("10"), n, 0, "test");
        headless.clock().advance(1);
    }
    void saveLocal(int n) {
        data store;
        store
            .saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
                "B" + two(n), "书" + two(n), "c.txt", "包" + two(n), std::string("作者"), std::string("1"), 0,
                0, "test");
        headless.clock().advance(1);
    }
    void fill(int books) {
        for (int n = 0; n < books; ++n) saveOnline(n);
    }
    void show() {
        app->setChose(0);
        std::tie(window, shelf, nav, shell) = showShelf(*app);
        driver().advance(0.1);
    }

    host::Driver& driver() { return headless.driver(); }
    ui::TableView& table() { return *shelf->mainTable(); }
    int sections() { return table().numberOfSections(); }

    // Brings the section's first row to the middle of the list (the list's top or end, near them).
    void scrollToSection(int section) {
        table().scrollToRowAtIndexPathAtScrollPositionAnimated(ui::IndexPath{section, 0},
                                                               ui::TableViewScrollPosition::Middle, false);
        driver().advance(0.1);
    }
    void scrollToEnd() { scrollToSection(sections() - 1); }

    // The book name on the section's header and the texts of its rows, as the list shows them.
    std::string headerText(int section) {
        auto header = table().headerViewForSection(section);
        if (!header) return "";
        for (auto& sub : header->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) return label->text();
        return "";
    }
    std::string rowText(int section, int row) {
        auto cell = table().cellForRowAtIndexPath(ui::IndexPath{section, row});
        if (!cell) return "(not shown)";
        for (auto& sub : cell->contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && !label->text().empty())
                return label->text();
        return "(blank)";
    }
    // Every section's header and rows from first to last, scrolled through as a user would.
    std::vector<std::string> shownFrom(int first, int last) {
        std::vector<std::string> out;
        for (int s = first; s <= last; ++s) {
            scrollToSection(s);
            std::string line = headerText(s) + ":";
            for (int r = 0; r < table().numberOfRowsInSection(s); ++r) line += " " + rowText(s, r);
            out.push_back(line);
        }
        return out;
    }
    std::shared_ptr<ui::Button> rightButton() const {
        auto item = shelf->navigationItem()->rightBarButtonItem();
        return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
    }
    // Swipes the row left and taps its delete button.
    void swipeDelete(int section, int row) {
        auto cell = table().cellForRowAtIndexPath(ui::IndexPath{section, row});
        ASSERT_TRUE(cell && driver().isOnScreen(*cell));
        auto r = driver().screenRect(*cell);
        driver().drag({r.x() + 250, r.center().y}, {r.x() + 180, r.center().y}, 0.2);
        driver().advance(0.3);
        ASSERT_TRUE(cell->deleteConfirmationButton());
        ASSERT_TRUE(driver().tap(cell->deleteConfirmationButton()));
        driver().advance(1);
    }
    // In edit mode: taps the row's delete control, then its delete button.
    void editDelete(int section, int row) {
        scrollToSection(section);
        auto cell = table().cellForRowAtIndexPath(ui::IndexPath{section, row});
        ASSERT_TRUE(cell && cell->editingControl());
        ASSERT_TRUE(driver().tap(cell->editingControl()));
        driver().advance(0.3);
        ASSERT_TRUE(cell->deleteConfirmationButton());
        ASSERT_TRUE(driver().tap(cell->deleteConfirmationButton()));
        driver().advance(1);
    }
    // What the whole list should show for the books newest first.
    static std::vector<std::string> expected(const std::vector<int>& books) {
        std::vector<std::string> out;
        for (int n : books) out.push_back("书" + two(n) + ": 章" + two(n));
        return out;
    }
    static std::vector<int> downFrom(int newest, int oldest) {
        std::vector<int> out;
        for (int n = newest; n >= oldest; --n) out.push_back(n);
        return out;
    }

    host::Headless headless;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MarkViewController> shelf;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<BCTabBarController> shell;
};

TEST_F(MarkViewControllerHistoryPartsTest, EveryPartShowsItsBooksAndATapAtTheEndOpensThatBook) {
    fill(kBooks);
    show();
    ASSERT_EQ(sections(), kBooks);
    EXPECT_EQ(shownFrom(0, kBooks - 1), expected(downFrom(kBooks - 1, 0)));

    scrollToEnd();
    auto last = table().cellForRowAtIndexPath(ui::IndexPath{kBooks - 1, 0});
    ASSERT_TRUE(last && driver().isOnScreen(*last));
    ASSERT_TRUE(driver().tap(last));
    auto reader = std::dynamic_pointer_cast<TurnPageViewController>(nav->topViewController());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->bookId(), "B00");
    EXPECT_EQ(reader->chapterId(), "00");
}

TEST_F(MarkViewControllerHistoryPartsTest, ASwipeDeletedRowIsGoneAndTheEndOfTheListMovesUp) {
    fill(kBooks);
    show();
    // Every part read once before the change.
    scrollToEnd();
    EXPECT_EQ(headerText(kBooks - 1), "书00");
    scrollToSection(MarkViewController::kHistoryPageGroups);
    scrollToSection(0);

    swipeDelete(0, 0);
    ASSERT_EQ(sections(), kBooks - 1);
    EXPECT_EQ(data().historyOutline_FromFunc("test").size(), static_cast<size_t>(kBooks - 1));
    scrollToEnd();
    EXPECT_EQ(headerText(kBooks - 2), "书00");
    EXPECT_EQ(rowText(kBooks - 2, 0), "章00");
    EXPECT_EQ(shownFrom(0, kBooks - 2), expected(downFrom(kBooks - 2, 0)));
}

TEST_F(MarkViewControllerHistoryPartsTest, BooksReadWhileTheShelfIsOpenShowWhenItComesBack) {
    fill(kBooks);
    show();
    scrollToEnd();
    scrollToSection(MarkViewController::kHistoryPageGroups + 1);

    // Read elsewhere: a new book, and the oldest book again, which moves to the top.
    ASSERT_TRUE(driver().tap(shell->tabBar()->tabs()[0]));
    driver().advance(0.5);
    saveOnline(kBooks);
    saveOnline(0);
    ASSERT_TRUE(driver().tap(shell->tabBar()->tabs()[2]));
    driver().advance(0.5);

    ASSERT_EQ(sections(), kBooks + 1);
    std::vector<int> books{0, kBooks};
    for (int n : downFrom(kBooks - 1, 1)) books.push_back(n);
    EXPECT_EQ(shownFrom(0, kBooks), expected(books));
}

TEST_F(MarkViewControllerHistoryPartsTest, EditModeDeletionsAcrossTwoPartsKeepTheRestInPlace) {
    const int boundary = MarkViewController::kHistoryPageGroups;
    // The book listed last in the first part has a package row over its online row.
    const int twoRows = kBooks - boundary;
    for (int n = 0; n < kBooks; ++n) {
        saveOnline(n);
        if (n == twoRows) saveLocal(n);
    }
    show();
    ASSERT_EQ(table().numberOfRowsInSection(boundary - 1), 2);
    scrollToEnd();

    ASSERT_TRUE(driver().tap(rightButton()));
    ASSERT_TRUE(table().isEditing());
    // The online row of the first part's last book, then the first book of the second part.
    editDelete(boundary - 1, 1);
    ASSERT_EQ(table().numberOfRowsInSection(boundary - 1), 1);
    editDelete(boundary, 0);

    ASSERT_EQ(sections(), kBooks - 1);
    scrollToSection(boundary - 1);
    EXPECT_EQ(headerText(boundary - 1), "书" + two(twoRows));
    EXPECT_EQ(rowText(boundary - 1, 0), "包" + two(twoRows));
    std::vector<int> books = downFrom(kBooks - 1, twoRows + 1);
    for (int n : downFrom(twoRows - 2, 0)) books.push_back(n);
    auto shown = shownFrom(0, kBooks - 2);
    shown.erase(shown.begin() + (boundary - 1));
    EXPECT_EQ(shown, expected(books));

    auto left = data().getAllFromBookmark_FromFunc("test");
    ASSERT_EQ(left.size(), static_cast<size_t>(kBooks - 1));
    for (const auto& row : left) {
        EXPECT_NE(row->bookid, "B" + two(twoRows - 1));
        if (row->bookid == "B" + two(twoRows)) {
            EXPECT_EQ(row->type, 2);
        }
    }
}

}  // namespace
}  // namespace folia::test
