#include <gtest/gtest.h>

#include "store/data.h"
#include "tests/reader/TurnDirectoryTestFixture.h"

namespace folia::test {
namespace {

class TurnDirectoryViewControllerTagsTest : public ContentsTest {
protected:
    // Two bookmarks of book 77, the package one newest, and one of another book. The clock starts at
    // 08:00:00 local time; the first is set at 08:00:01.75.
    void SetUp() override {
        store_->initDataBase_fromFunc("ContentsBookmarksTest");
        driver().advance(1.75);
        store_->saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
            "77", "唐诗", "c3", "第3章", "床前明月光", 12);
        driver().advance(2);
        store_
            ->saveLocalBookTag_BookidAndBooknameAndChapteridAndChapternameAndBagidAndChapterfileAndDescriptionAndWordindex(
                "77", "唐诗", "c5", "第5章", "1", "c5.xml", "疑是地上霜", 7);
        store_->saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
            "78", "宋词", "c1", "别的书", "明月几时有", 1);
    }

    void openTab(const std::string& book = "77") {
        openOnline(book, std::nullopt, "3", "c3");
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
    openTab();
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

TEST_F(TurnDirectoryViewControllerTagsTest, OnlineBookmarkReloadsTheReaderAtItsPlace) {
    openTab();
    ASSERT_TRUE(driver().tapText("第3章"));
    EXPECT_EQ(reader_->calls, (std::vector<std::string>{"online 77 c3 12"}));
    EXPECT_TRUE(popped());
}

TEST_F(TurnDirectoryViewControllerTagsTest, PackageBookmarkOpensTheDownloadedPackage) {
    store_->insertIntoBookBagBookidBagidBagnameAuthornameUrlState("唐诗", "77", "1", "第1-30章", "李白",
                                                                  "http://127.0.0.1/1", "2");
    openTab();
    ASSERT_TRUE(driver().tapText("第5章"));
    EXPECT_EQ(reader_->calls, (std::vector<std::string>{"author 未知", "local 77 1 c5.xml 7"}));
    EXPECT_TRUE(popped());
}

TEST_F(TurnDirectoryViewControllerTagsTest, PackageBookmarkWithoutItsPackageAsksToReadOnline) {
    openTab();
    ASSERT_TRUE(driver().tapText("第5章"));
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].title, "提示");
    EXPECT_EQ(driver().alerts()[0].message, "此书包已不存在，去在线阅读？");
    EXPECT_EQ(driver().alerts()[0].buttons, (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver().pressAlertButton("取消"));
    driver().advance(0.5);
    EXPECT_TRUE(reader_->calls.empty());
    EXPECT_EQ(nav_->topViewController(), screen_);
    EXPECT_TRUE(driver().findByText("第5章"));
    EXPECT_TRUE(driver().findByText("第3章"));

    ASSERT_TRUE(driver().tapText("第5章"));
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    EXPECT_EQ(reader_->calls, (std::vector<std::string>{"online 77 c5 7"}));
    EXPECT_TRUE(popped());
}

TEST_F(TurnDirectoryViewControllerTagsTest, DeletingRemovesTheStoreRowAndTheLastOneShowsTheEmptyPage) {
    openTab();
    swipeDelete("第5章");
    EXPECT_EQ(tagsOf77(), 1u);
    EXPECT_FALSE(driver().findByText("第5章"));
    EXPECT_TRUE(driver().findByText("第3章"));
    EXPECT_FALSE(driver().findByText("您还没有添加标签.."));

    swipeDelete("第3章");
    EXPECT_EQ(tagsOf77(), 0u);
    EXPECT_TRUE(driver().findByText("您还没有添加标签.."));
    EXPECT_EQ(store_->getAllBooktagsOfBookidIsLocal("78", false).size(), 1u);

    screen_->jumpBack();
    EXPECT_EQ(reader_->calls, (std::vector<std::string>{"refresh"}));
    EXPECT_TRUE(popped());
}

TEST_F(TurnDirectoryViewControllerTagsTest, AfterADeletionPickingTheChapterBeingReadRefreshesTheReader) {
    openTab();
    swipeDelete("第5章");
    tapSwitch();
    ASSERT_TRUE(driver().tapText("第3章"));
    EXPECT_EQ(reader_->calls, (std::vector<std::string>{"refresh"}));
    EXPECT_TRUE(popped());
}

TEST_F(TurnDirectoryViewControllerTagsTest, ContentsRowsCannotBeSwipedAway) {
    openOnline("77", std::nullopt, "3", "c3");
    auto row = driver().findByText("第2章");
    ASSERT_TRUE(row);
    const gfx::Rect r = driver().screenRect(*row);
    driver().drag({260, r.y() + r.height() / 2}, {120, r.y() + r.height() / 2}, 0.3);
    EXPECT_FALSE(driver().findByAccessibilityLabel("删除"));
}

TEST_F(TurnDirectoryViewControllerTagsTest, BookWithoutBookmarksShowsTheEmptyPageUntilSwitchingBack) {
    openTab("99");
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
    openOnline("77", std::nullopt, "3", "c3");
    ASSERT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 416, 320, 44));
    tapSwitch();
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 460, 320, 44));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 416));
    tapSwitch();
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 416, 320, 44));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 372));
}

TEST_F(TurnDirectoryViewControllerTagsTest, EachTabStartsAtItsTopWhateverTheOtherWasScrolledTo) {
    openOnline("77", std::nullopt, "3", "c3");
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
