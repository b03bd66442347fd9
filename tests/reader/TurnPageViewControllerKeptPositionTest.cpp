// The reading position a kill cannot lose: pages turned on the reading screen are kept in the store
// within a second, pages turned faster than that by one write, so that a run that ends without the
// screen leaving (the system ending the app, a crash, the power lost) opens again at the last page shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "app/AppDelegate.h"
#include "reader/TurnPageViewController.h"
#include "service/SingletonState.h"
#include "store/data.h"
#include "tests/reader/ReaderInShell.h"
#include "tests/reader/ReadingBookFixture.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace folia::test {
namespace {

using namespace readingbook;

class TurnPageViewControllerKeptPositionTest : public ReaderInShellTest {
protected:
    // The database file's change counter, the four bytes at offset 24 of its header: SQLite counts one
    // for every transaction that changed the file.
    static uint32_t fileChanges() {
        std::ifstream file(data().dataFilePath(), std::ios::binary);
        unsigned char bytes[28] = {};
        file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
        return uint32_t(bytes[24]) << 24 | uint32_t(bytes[25]) << 16 | uint32_t(bytes[26]) << 8 | bytes[27];
    }

    // The time a shown page waits to be kept, and its write on the store's own thread.
    void keepingTime() {
        driver().advance(TurnPageViewController::kKeepPositionSeconds);
        data::waitForKeptPositions();
    }

    // A page turned forward by a drag from the right edge to the left.
    void turnForward() {
        driver().drag({300, 240}, {20, 240}, 0.3);
        driver().advance(0.05);
    }

    // The run ends without any screen leaving: no disappearance, no background, no termination; the
    // window, the shell and its screens are let go as they are (not taken off the window, which would
    // tell them they disappear). What the store holds is what was written before.
    void kill() {
        SingletonState::sharedStateInstance().setRootTabBarController(nullptr);
        app_->setTabbarController(nullptr);
        app_->setWindow(nullptr);
        shelf_.reset();
        nav_.reset();
        shell_.reset();
        window_.reset();
        ui::Application::shared().reset();
        app_ = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(app_);
    }

    // The book's online row with all its fields.
    static std::shared_ptr<bookMarkItem> onlineRow() {
        for (const auto& row : data().getAllBookMarkOfBookidFromFunc(std::string(kBook), "test"))
            if (row->type == 1) return row;
        return nullptr;
    }
};

TEST_F(TurnPageViewControllerKeptPositionTest, PagesTurnedBeforeAKillAreThereAtTheNextStartWrittenOnce) {
    openOnlineFromHistory();
    std::weak_ptr<TurnPageViewController> screen = reader();
    ASSERT_EQ(shownPageNumber(), "1/3");
    const uint32_t before = fileChanges();

    // Two pages within a second: nothing yet, then one write with the last page.
    turnForward();
    turnForward();
    ASSERT_EQ(shownPageNumber(), "3/3");
    EXPECT_EQ(fileChanges(), before);
    keepingTime();
    EXPECT_EQ(fileChanges(), before + 1);
    keepingTime();
    EXPECT_EQ(fileChanges(), before + 1);

    kill();
    EXPECT_TRUE(screen.expired());
    auto row = onlineRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->chapterid.value_or(""), "c1");
    EXPECT_EQ(row->param1, lineStart(1, 28));

    showShelf();
    ASSERT_NO_FATAL_FAILURE(openFromShelfRow("第1章"));
    EXPECT_EQ(shownPageNumber(), "3/3");
}

// After the first keep (a save, the book at the head of the history), later pages are kept in the row
// where it stands, across a chapter too; leaving saves as before.
TEST_F(TurnPageViewControllerKeptPositionTest, LaterPagesAndChaptersAreKeptInTheSameRow) {
    openOnlineFromHistory();
    saveOnlineToHistory("88", "x1", "别的书");
    turnForward();
    keepingTime();
    auto history = data().getAllFromBookmark_FromFunc("test");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]->bookid.value_or(""), kBook);
    EXPECT_EQ(history[0]->param1, lineStart(1, 14));
    // Another book read meanwhile (elsewhere) stands above it from now on.
    saveOnlineToHistory("88", "x1", "别的书");

    // On to chapter 2 and its second page, a second apart.
    turnForward();
    keepingTime();
    turnForward();
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_EQ(reader()->currentService()->ChapterId(), "c2");
    turnForward();
    ASSERT_EQ(shownPageNumber(), "2/3");
    keepingTime();
    auto row = onlineRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->chapterid.value_or(""), "c2");
    EXPECT_EQ(row->chaptername.value_or(""), "第2章");
    EXPECT_EQ(row->progress.value_or(""), "60%");
    EXPECT_EQ(row->param1, lineStart(2, 14));
    history = data().getAllFromBookmark_FromFunc("test");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]->bookid.value_or(""), "88");

    kill();
    showShelf();
    ASSERT_NO_FATAL_FAILURE(openFromShelfRow("第2章"));
    EXPECT_EQ(shownPageNumber(), "2/3");
}

}  // namespace
}  // namespace folia::test
