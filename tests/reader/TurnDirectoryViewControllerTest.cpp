#include <gtest/gtest.h>

#include "gfx/Color.h"
#include "service/SingletonState.h"
#include "tests/reader/TurnDirectoryTestFixture.h"
#include "tests/support/Gestures.h"
#include "ui/Slider.h"

namespace folia::test {
namespace {

using DirType = TurnDirectoryViewController::DirType;

const gfx::Color kCurrentText = gfx::Color::rgb255(128, 107, 85);
const gfx::Color kOtherText = gfx::Color::rgb255(31, 30, 30);

class TurnDirectoryViewControllerTest : public ContentsTest {};

TEST_F(TurnDirectoryViewControllerTest, OpensAtThePageOfFortyRowsHoldingTheChapter) {
    const struct {
        std::optional<std::string> zid;
        std::string page;
    } cases[] = {{std::nullopt, "1"}, {"1", "1"}, {"40", "1"}, {"41", "2"},
                 {"81", "3"},         {"0", "0"}, {"abc", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zid.value_or("(none)"));
        openOnline("77", "0", c.zid, "c1");
        EXPECT_EQ(lastQuery(), (Fields{{"bookId", "77"}, {"pageIndex", c.page}, {"pagesize", "40"}}));
        nav_->popViewControllerAnimated(false);
    }
}

TEST_F(TurnDirectoryViewControllerTest, PageZeroReplyIsRefusedAndNothingIsListed) {
    openOnline("77", std::nullopt, "0", "c1");
    EXPECT_TRUE(driver().findByText("获取资源失败"));
    EXPECT_EQ(screen_->dirType(), DirType::Nothing);
    EXPECT_FALSE(driver().findByText("第1章"));
}

TEST_F(TurnDirectoryViewControllerTest, FlatCatalogueMarksTheChapterBeingReadAndPagesWithTheBar) {
    openOnline("77", std::nullopt, "81", "c81");
    EXPECT_EQ(screen_->dirType(), DirType::Chapters);
    EXPECT_EQ(screen_->pageIndex(), 3);
    EXPECT_EQ(screen_->pageCount(), 3);
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 372));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 416, 320, 44));
    auto slider = std::dynamic_pointer_cast<ui::Slider>(tagged(TurnDirectoryViewController::kPageSliderTag));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->maximumValue(), 3);
    EXPECT_EQ(slider->value(), 3);
    ASSERT_TRUE(label("第81章"));
    EXPECT_EQ(label("第81章")->textColor(), kCurrentText);
    ASSERT_TRUE(label("第82章"));
    EXPECT_EQ(label("第82章")->textColor(), kOtherText);
    EXPECT_TRUE(driver().findByText("目录"));
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "TurnDirectoryViewController");

    driver().tapText("下一页");
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "无下一页");
    driver().pressAlertButton("确定");

    size_t before = server_.requestCount();
    driver().tapText("上一页");
    settle(before);
    EXPECT_EQ(lastQuery(), (Fields{{"bookId", "77"}, {"pageIndex", "2"}, {"pagesize", "40"}}));
    EXPECT_EQ(screen_->pageIndex(), 2);
    EXPECT_EQ(slider->value(), 2);
    EXPECT_TRUE(label("第41章"));
    EXPECT_FALSE(driver().findByText("第81章"));

    before = server_.requestCount();
    driver().tapText("上一页");
    settle(before);
    EXPECT_EQ(screen_->pageIndex(), 1);
    driver().tapText("上一页");
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "无上一页");
}

using folia::test::thumbAt;

TEST_F(TurnDirectoryViewControllerTest, SliderShowsThePageBubbleAndAsksOnlyForAnotherPage) {
    openOnline("77", std::nullopt, "1", "c1");
    auto slider = std::dynamic_pointer_cast<ui::Slider>(tagged(TurnDirectoryViewController::kPageSliderTag));
    auto bubble = tagged(TurnDirectoryViewController::kPageBubbleTag);
    ASSERT_TRUE(slider && bubble);
    EXPECT_EQ(bubble->frame(), gfx::Rect(50, 480, 220, 56));

    // The finger goes down on the thumb: the bubble comes up before the thumb moves.
    const gfx::Point start = thumbAt(*slider, slider->value());
    driver().dragPath({start, start}, 0.05, true);
    EXPECT_EQ(bubble->frame(), gfx::Rect(50, 360, 220, 56));
    driver().dragPath({start, thumbAt(*slider, 2.7)}, 0.2, true);
    EXPECT_NEAR(slider->value(), 2.7, 0.05);
    EXPECT_TRUE(driver().findByText("2/3页"));
    const size_t before = server_.requestCount();
    driver().lift();
    EXPECT_EQ(bubble->frame(), gfx::Rect(50, 480, 220, 56));
    EXPECT_EQ(slider->value(), 2);
    settle(before);
    EXPECT_EQ(lastQuery(), (Fields{{"bookId", "77"}, {"pageIndex", "2"}, {"pagesize", "40"}}));
    EXPECT_EQ(screen_->pageIndex(), 2);

    driver().dragPath({thumbAt(*slider, 2), thumbAt(*slider, 2.2)}, 0.2);
    driver().advance(0.1);
    EXPECT_EQ(server_.requestCount(), before + 1);
}

TEST_F(TurnDirectoryViewControllerTest, OnePageCatalogueNeverShowsThePagingBar) {
    openOnline("99", std::nullopt, "1", "c1");
    EXPECT_EQ(screen_->pageCount(), 1);
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 416));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 460, 320, 44));
    tapSwitch();
    tapSwitch();
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 460, 320, 44));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 416));
}

TEST_F(TurnDirectoryViewControllerTest, DrillsFromAVolumeUpToTheVolumeListAndIntoAnother) {
    openOnline("88", "2", "1", "v2c1");
    EXPECT_EQ(lastQuery(), (Fields{{"bookId", "88"}, {"vid", "2"}, {"pageIndex", "1"}, {"pagesize", "40"}}));
    EXPECT_EQ(screen_->dirType(), DirType::VolumeChapters);
    ASSERT_TRUE(label("返回上一级"));
    EXPECT_EQ(label("返回上一级")->textColor(), kOtherText);
    EXPECT_EQ(label("卷2第1章")->textColor(), kCurrentText);

    size_t before = server_.requestCount();
    ASSERT_TRUE(driver().tapText("返回上一级"));
    settle(before);
    EXPECT_EQ(lastQuery(), (Fields{{"bookId", "88"}, {"pageIndex", "1"}, {"pagesize", "40"}}));
    EXPECT_EQ(screen_->dirType(), DirType::Volumes);
    EXPECT_EQ(screen_->pageCount(), 1);
    EXPECT_EQ(label("第2卷")->textColor(), kCurrentText);
    EXPECT_EQ(label("第3卷")->textColor(), kOtherText);

    before = server_.requestCount();
    ASSERT_TRUE(driver().tapText("第3卷"));
    settle(before);
    EXPECT_EQ(lastQuery(), (Fields{{"bookId", "88"}, {"vid", "3"}, {"pageIndex", "1"}, {"pagesize", "40"}}));
    EXPECT_EQ(screen_->dirType(), DirType::VolumeChapters);
    EXPECT_EQ(screen_->pageCount(), 2);
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 416, 320, 44));

    ASSERT_TRUE(driver().tapText("卷3第1章"));
    EXPECT_EQ(reader_->calls, (std::vector<std::string>{"reLoad v3c1"}));
    EXPECT_TRUE(popped());
}

TEST_F(TurnDirectoryViewControllerTest, PickingTheChapterBeingReadOnlyReturns) {
    openOnline("77", std::nullopt, "2", "c2");
    ASSERT_TRUE(driver().tapText("第2章"));
    EXPECT_TRUE(reader_->calls.empty());
    EXPECT_TRUE(popped());
}

TEST_F(TurnDirectoryViewControllerTest, VolumeZeroAtEntryCountsAsNone) {
    openOnline("88", "0", std::nullopt, "x");
    EXPECT_EQ(lastQuery(), (Fields{{"bookId", "88"}, {"pageIndex", "1"}, {"pagesize", "40"}}));
    EXPECT_EQ(screen_->dirType(), DirType::Volumes);
    EXPECT_EQ(label("第1卷")->textColor(), kOtherText);
}

TEST_F(TurnDirectoryViewControllerTest, FailedRequestShowsTheNetworkPanelAndKeepsThePage) {
    openOnline("77", std::nullopt, "41", "c41");
    ASSERT_EQ(screen_->pageIndex(), 2);
    server_.setHandler(kPath, [](const FixtureRequest&) { return FixtureReply{500, "oops"}; });
    size_t before = server_.requestCount();
    driver().tapText("下一页");
    settle(before);
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_EQ(screen_->pageIndex(), 2);
    EXPECT_TRUE(label("第41章"));
}

TEST_F(TurnDirectoryViewControllerTest, IncompleteReplyShowsTheResourcePanelAndKeepsTheList) {
    openOnline("77", std::nullopt, "41", "c41");
    server_.setHandler(kPath, [](const FixtureRequest&) {
        return FixtureReply{200, "<Chapters GatherId=\"\" Vid=\"0\" TotalCount=\"85\" PageIndex=\"3\"/>"};
    });
    size_t before = server_.requestCount();
    driver().tapText("下一页");
    settle(before);
    EXPECT_TRUE(driver().findByText("获取资源失败"));
    EXPECT_EQ(screen_->pageIndex(), 2);
    EXPECT_EQ(screen_->dirType(), DirType::Chapters);
    EXPECT_TRUE(label("第41章"));
    auto slider = std::dynamic_pointer_cast<ui::Slider>(tagged(TurnDirectoryViewController::kPageSliderTag));
    EXPECT_EQ(slider->value(), 2);
}

TEST_F(TurnDirectoryViewControllerTest, BackButtonPopsWithoutTouchingTheReader) {
    openOnline("77", std::nullopt, "1", "c1");
    screen_->jumpBack();
    EXPECT_TRUE(reader_->calls.empty());
    EXPECT_TRUE(popped());
}

class TurnDirectoryViewControllerTallTest : public ContentsTest {
protected:
    TurnDirectoryViewControllerTallTest() : ContentsTest(true) {}
};

TEST_F(TurnDirectoryViewControllerTallTest, TallScreenLaysTheBarsOutBelowA548PointView) {
    openOnline("77", std::nullopt, "1", "c1");
    EXPECT_EQ(screen_->view()->frame().height(), 548);
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 460));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 504, 320, 44));
    auto slider = std::dynamic_pointer_cast<ui::Slider>(tagged(TurnDirectoryViewController::kPageSliderTag));
    auto bubble = tagged(TurnDirectoryViewController::kPageBubbleTag);
    EXPECT_EQ(bubble->frame(), gfx::Rect(50, 568, 220, 56));
    const gfx::Point thumb = thumbAt(*slider, slider->value());
    driver().dragPath({thumb, thumb}, 0.05, true);
    EXPECT_EQ(bubble->frame(), gfx::Rect(50, 448, 220, 56));
    driver().lift();
    driver().advance(0.1);
    tapSwitch();
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 548, 320, 44));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 504));
}

}  // namespace
}  // namespace folia::test
