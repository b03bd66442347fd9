// The bookmark tab of the table of contents, opened from the reading screen in the tab shell: the
// book's bookmarks listed, a bookmark reopening the reader at its place (online or in its package), and
// bookmarks swiped away, which the reader below shows once it is back.
#include <gtest/gtest.h>

#include "store/data.h"
#include "tests/reader/PackageFixture.h"
#include "tests/reader/TurnDirectoryTestFixture.h"

namespace folia::test {
namespace {

class TurnDirectoryViewControllerTagsTest : public ContentsTest {
protected:
    // Two bookmarks of book 77, the package one newest, and one of another book. The clock starts at
    // 08:00:00 local time; the first is set at 08:00:01.75, on the second page of chapter c3.
    void SetUp() override {
        store_->initDataBase_fromFunc("ContentsBookmarksTest");
        driver().advance(1.75);
        store_->saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
            "77", "唐诗", "c3", "第3章", "床前明月光", onlineMark_);
        driver().advance(2);
        store_
            ->saveLocalBookTag_BookidAndBooknameAndChapteridAndChapternameAndBagidAndChapterfileAndDescriptionAndWordindex(
                "77", "唐诗", "c5", "第5章", "1", "c5.xml", "疑是地上霜", 7);
        store_->saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
            "78", "宋词", "c1", "别的书", "明月几时有", 1);
    }

    // Where the second page of chapter c3 begins; the online bookmark lies on that page.
    const int secondPage_ = readingbook::lineStart(1, 14);
    const int onlineMark_ = secondPage_ + 2;

    // The reader on chapter c3 at the given place, then the contents' bookmark tab.
    void openTab(const std::string& book = "77", int param1 = 0) {
        ASSERT_NO_FATAL_FAILURE(openOnline(book, "c3", param1));
        tapSwitch();
        ASSERT_EQ(screen_->showTab(), 2);
    }

    // Swipes the row showing the text and confirms the delete button.
    void swipeDelete(const std::string& text) {
        auto row = driver().findByText(text);
        ASSERT_TRUE(row);
        const gfx::Rect r = driver().screenRect(*row);
        const double y = r.y() + r.height() / 2;
        driver().drag({260, y}, {120, y}, 0.3);
        auto button = driver().findByAccessibilityLabel("删除");
        ASSERT_TRUE(button);
        ASSERT_TRUE(driver().tap(button));
    }

    size_t tagsOf77() { return store_->getAllBooktagsOfBookidIsLocal("77", false).size(); }

    std::shared_ptr<data> store_ = std::make_shared<data>();
};

TEST_F(TurnDirectoryViewControllerTagsTest, ListsTheBooksBookmarksNewestFirstWithWholeSecondTimes) {
    ASSERT_NO_FATAL_FAILURE(openTab());
    EXPECT_TRUE(driver().findByText("标签"));
    EXPECT_FALSE(driver().findByText("目录"));
    EXPECT_FALSE(driver().findByText("别的书"));
    auto newest = driver().findByText("第5章");
    auto older = driver().findByText("第3章");
    ASSERT_TRUE(newest && older);
    EXPECT_LT(driver().screenRect(*newest).y(), driver().screenRect(*older).y());
    EXPECT_EQ(driver().screenRect(*older).y() - driver().screenRect(*newest).y(), 80);
    EXPECT_TRUE(driver().findByText("床前明月光"));
    EXPECT_TRUE(driver().findByText("疑是地上霜"));
    EXPECT_TRUE(driver().findByText("2025/12/18 08:00:01"));
    EXPECT_TRUE(driver().findByText("2025/12/18 08:00:03"));
    EXPECT_FALSE(driver().findByText("您还没有添加标签.."));

    tapSwitch();
    EXPECT_TRUE(driver().findByText("目录"));
    EXPECT_TRUE(driver().findByText("第1章"));
}

// The reader on the first page of the chapter asks for it again and opens it on the bookmark's page.
TEST_F(TurnDirectoryViewControllerTagsTest, OnlineBookmarkReloadsTheReaderAtItsPlace) {
    ASSERT_NO_FATAL_FAILURE(openTab());
    const size_t asked = chapterRequests();
    ASSERT_TRUE(driver().tapText("第3章"));
    ASSERT_TRUE(popped());
    const auto ids = chaptersAskedSince(asked);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), "c3");
    EXPECT_EQ(readerShows(), "第3章");
    EXPECT_EQ(shownPageNumber(), "2/3");
    EXPECT_TRUE(shownPageMarked());
}

// The package of the bookmark is on the device: the reader shows the chapter from the package and, not
// knowing its author, saves its place there as by "未知".
TEST_F(TurnDirectoryViewControllerTagsTest, PackageBookmarkOpensTheDownloadedPackage) {
    ZipEntries entries{{"c5.xml", chapterXml("c5", "第5章的正文，床前明月光，疑是地上霜。", "", "")},
                       {"chapterinfo.xml", tocXml({{"第5章", "c5.xml"}})},
                       {"bookcover.xml", coverXml("77", "唐诗")},
                       {"image", pngBytes(4, 6)}};
    installPackage("77", 1, entries);
    // Unpacked, as the shelf's package panel leaves a package once it was read.
    ASSERT_TRUE(ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("77", "1", packageLabel(1)));
    ASSERT_NO_FATAL_FAILURE(openTab());
    const size_t asked = chapterRequests();
    ASSERT_TRUE(driver().tapText("第5章"));
    ASSERT_TRUE(popped());
    EXPECT_TRUE(chaptersAskedSince(asked).empty());
    EXPECT_TRUE(reader_->isLocal());
    ASSERT_TRUE(reader_->chapterItemLocal());
    EXPECT_EQ(reader_->chapterItemLocal()->chapterfile(), "c5.xml");
    EXPECT_EQ(readerShows(), "第5章");
    EXPECT_EQ(shownPageNumber(), "1/1");
    driver().tap(gfx::Point{160, 290});
    driver().advance(0.5);
    ASSERT_TRUE(driver().tap(reader_->topMenu()->subviews()[0]));
    driver().advance(1);
    std::shared_ptr<bookMarkItem> saved;
    for (const auto& row : data().getAllBookMarkOfBookidFromFunc(std::string("77"), "test"))
        if (row->type == 2) saved = row;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->chapterid.value_or(""), "c5.xml");
    EXPECT_EQ(saved->bagid.value_or(""), "1");
    EXPECT_EQ(saved->author.value_or(""), "未知");
}

TEST_F(TurnDirectoryViewControllerTagsTest, PackageBookmarkWithoutItsPackageAsksToReadOnline) {
    ASSERT_NO_FATAL_FAILURE(openTab());
    const size_t asked = chapterRequests();
    ASSERT_TRUE(driver().tapText("第5章"));
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].title, "提示");
    EXPECT_EQ(driver().alerts()[0].message, "此书包已不存在，去在线阅读？");
    EXPECT_EQ(driver().alerts()[0].buttons, (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver().pressAlertButton("取消"));
    driver().advance(0.5);
    EXPECT_TRUE(chaptersAskedSince(asked).empty());
    EXPECT_EQ(nav_->topViewController(), screen_);
    EXPECT_TRUE(driver().findByText("第5章"));
    EXPECT_TRUE(driver().findByText("第3章"));

    ASSERT_TRUE(driver().tapText("第5章"));
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    ASSERT_TRUE(popped());
    const auto ids = chaptersAskedSince(asked);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), "c5");
    EXPECT_FALSE(reader_->isLocal());
    EXPECT_EQ(readerShows(), "第5章");
    EXPECT_EQ(shownPageNumber(), "1/3");
}

// The menu that the contents button was tapped from is gone when the reader is back: the first tap on
// the right of the page turns it, whether a chapter of the catalogue or a bookmark was picked.
TEST_F(TurnDirectoryViewControllerTagsTest, TheFirstTapAfterAPickTurnsThePage) {
    struct Case {
        bool bookmark;
        const char* row;
        const char* opensOn;
        const char* afterTap;
    };
    for (const Case& c : {Case{false, "第5章", "1/3", "2/3"}, Case{true, "第3章", "2/3", "3/3"}}) {
        SCOPED_TRACE(c.bookmark ? "bookmark" : "catalogue");
        if (reader_) backToTheShelf();
        ASSERT_NO_FATAL_FAILURE(openOnline("77", "c1"));
        if (c.bookmark) tapSwitch();
        ASSERT_TRUE(driver().tapText(c.row));
        ASSERT_TRUE(popped());
        ASSERT_EQ(readerShows(), c.row);
        ASSERT_EQ(shownPageNumber(), c.opensOn);
        driver().tap(gfx::Point{290, 400});
        driver().advance(0.5);
        EXPECT_EQ(shownPageNumber(), c.afterTap);
        EXPECT_EQ(reader_->topMenu()->frame().y(), -44);
    }
}

// The reader below shows the deleted bookmark's page again once it is back: without its mark.
TEST_F(TurnDirectoryViewControllerTagsTest, DeletingRemovesTheStoreRowAndTheLastOneShowsTheEmptyPage) {
    ASSERT_NO_FATAL_FAILURE(openReader("77", "c3", secondPage_));
    ASSERT_EQ(shownPageNumber(), "2/3");
    ASSERT_TRUE(shownPageMarked());
    ASSERT_NO_FATAL_FAILURE(openContentsOverReader());
    tapSwitch();
    ASSERT_EQ(screen_->showTab(), 2);
    swipeDelete("第5章");
    EXPECT_EQ(tagsOf77(), 1u);
    EXPECT_FALSE(driver().findByText("第5章"));
    EXPECT_TRUE(driver().findByText("第3章"));
    EXPECT_FALSE(driver().findByText("您还没有添加标签.."));

    swipeDelete("第3章");
    EXPECT_EQ(tagsOf77(), 0u);
    EXPECT_TRUE(driver().findByText("您还没有添加标签.."));
    EXPECT_EQ(store_->getAllBooktagsOfBookidIsLocal("78", false).size(), 1u);

    const size_t asked = chapterRequests();
    tapBack();
    ASSERT_TRUE(popped());
    EXPECT_TRUE(chaptersAskedSince(asked).empty());
    EXPECT_EQ(shownPageNumber(), "2/3");
    EXPECT_FALSE(shownPageMarked());
}

TEST_F(TurnDirectoryViewControllerTagsTest, AfterADeletionPickingTheChapterBeingReadRefreshesTheReader) {
    ASSERT_NO_FATAL_FAILURE(openReader("77", "c3", secondPage_));
    ASSERT_TRUE(shownPageMarked());
    ASSERT_NO_FATAL_FAILURE(openContentsOverReader());
    tapSwitch();
    swipeDelete("第3章");
    tapSwitch();
    const size_t asked = chapterRequests();
    ASSERT_TRUE(driver().tapText("第3章"));
    ASSERT_TRUE(popped());
    EXPECT_TRUE(chaptersAskedSince(asked).empty());
    EXPECT_EQ(shownPageNumber(), "2/3");
    EXPECT_FALSE(shownPageMarked());
}

TEST_F(TurnDirectoryViewControllerTagsTest, ContentsRowsCannotBeSwipedAway) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c3"));
    auto row = driver().findByText("第2章");
    ASSERT_TRUE(row);
    const gfx::Rect r = driver().screenRect(*row);
    driver().drag({260, r.y() + r.height() / 2}, {120, r.y() + r.height() / 2}, 0.3);
    EXPECT_FALSE(driver().findByAccessibilityLabel("删除"));
}

TEST_F(TurnDirectoryViewControllerTagsTest, BookWithoutBookmarksShowsTheEmptyPageUntilSwitchingBack) {
    ASSERT_NO_FATAL_FAILURE(openTab("99"));
    auto empty = driver().findByText("您还没有添加标签..");
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty->superview());
    EXPECT_EQ(empty->superview()->frame(), gfx::Rect(0, 215, 320, 100));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 460, 320, 44));

    tapSwitch();
    EXPECT_FALSE(driver().findByText("您还没有添加标签.."));
    EXPECT_TRUE(driver().findByText("目录"));
    EXPECT_TRUE(driver().findByText("第1章"));
}

TEST_F(TurnDirectoryViewControllerTagsTest, TheTabHidesAManyPageBarAndSwitchingBackBringsItAgain) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c3"));
    ASSERT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 416, 320, 44));
    tapSwitch();
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 460, 320, 44));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 416));
    tapSwitch();
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 416, 320, 44));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 372));
}

TEST_F(TurnDirectoryViewControllerTagsTest, EachTabStartsAtItsTopWhateverTheOtherWasScrolledTo) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c3"));
    auto first = driver().findByText("第1章");
    ASSERT_TRUE(first);
    for (int i = 0; i < 4; ++i) {
        driver().drag({160, 400}, {160, 100}, 0.3);
        driver().advance(2);
    }
    ASSERT_FALSE(driver().findByText("第1章"));
    driver().tap(gfx::Point{298, driver().screenRect(*screen_->view()).y() + 22});
    ASSERT_EQ(screen_->showTab(), 2);
    driver().advance(0.1);
    EXPECT_TRUE(driver().findByText("床前明月光"));
    EXPECT_TRUE(driver().findByText("疑是地上霜"));
    driver().tap(gfx::Point{298, driver().screenRect(*screen_->view()).y() + 22});
    ASSERT_EQ(screen_->showTab(), 1);
    driver().advance(0.1);
    EXPECT_TRUE(driver().findByText("第1章"));
}

}  // namespace
}  // namespace folia::test
