// The table of contents of the reading screen, opened as a reader opens it: a row of the shelf's
// history opens the reader in the tab shell and the top bar's contents button the contents. The
// catalogue's pages, its volumes, and a pick reloading the reader below, seen in what the reader asks
// the server for and shows.
#include <gtest/gtest.h>

#include "gfx/Color.h"
#include "service/SingletonState.h"
#include "tests/reader/TurnDirectoryTestFixture.h"
#include "tests/support/Gestures.h"
#include "ui/Slider.h"

namespace folia::test {
namespace {

using DirType = TurnDirectoryViewController::DirType;

// The text colour expected on the row of the chapter being read, or of the volume holding it. Any
// other row, the one leading back up to the volumes included, has kOtherText.
const gfx::Color kCurrentText = gfx::Color::rgb255(128, 107, 85);
const gfx::Color kOtherText = gfx::Color::rgb255(31, 30, 30);

class TurnDirectoryViewControllerTest : public ContentsTest {};

// The page comes from the sequence number the shown chapter's reply carried; a reply without one opens
// the first page.
TEST_F(TurnDirectoryViewControllerTest, OpensAtThePageOfFortyRowsHoldingTheChapter) {
    // Sequence number in the chapter's reply, then the page expected in the request for the
    // contents. The page is the number divided by 40 and rounded up: 40 gives 1, 41 gives 2. 0 and
    // text that is no number both give page 0. 2147483647 / 40 is 53687091.175, so page 53687092;
    // adding 39 to it in a 32-bit int before dividing would overflow.
    const struct {
        std::string zid;
        std::string page;
    } cases[] = {{"-", "1"},  {"1", "1"}, {"40", "1"},  {"41", "2"},
                 {"81", "3"}, {"0", "0"}, {"abc", "0"}, {"2147483647", "53687092"}};
    // Just the first round can open the reader through openReader. Later rounds start from a shelf
    // whose row has changed, so they tap it by the name it now shows.
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zid);
        zid_ = c.zid;
        if (first) {
            ASSERT_NO_FATAL_FAILURE(openReader("77", "c1"));
        } else {
            // The reader saved its place on leaving: the shelf's row now shows the chapter's name.
            ASSERT_NO_FATAL_FAILURE(openFromShelfRow("第1章"));
            reader_ = reader();
            ASSERT_TRUE(reader_);
        }
        first = false;
        ASSERT_NO_FATAL_FAILURE(openContentsOverReader());
        // The fields are compared as a whole, so a volume field sent for this flat book would fail
        // here as well as a wrong page.
        EXPECT_EQ(lastQuery(), (Fields{{"bookId", "77"}, {"pageIndex", c.page}, {"pagesize", "40"}}));
        ASSERT_NO_FATAL_FAILURE(backToTheShelf());
    }
}

// Sequence number 0 leads to a request for page 0, as in the cases above. The refused reply must
// leave the type at Nothing, the state with no list, and put no row on the screen.
TEST_F(TurnDirectoryViewControllerTest, PageZeroReplyIsRefusedAndNothingIsListed) {
    zid_ = "0";
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c1"));
    EXPECT_TRUE(driver().findByText("获取资源失败"));
    EXPECT_EQ(screen_->dirType(), DirType::Nothing);
    EXPECT_FALSE(driver().findByText("第1章"));
}

// Chapter 81 is the first row of page 3, since pages 1 and 2 hold 80 rows. That is also the last
// page, so the test starts at one end of the catalogue and pages back to the other.
TEST_F(TurnDirectoryViewControllerTest, FlatCatalogueMarksTheChapterBeingReadAndPagesWithTheBar) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c81"));
    EXPECT_EQ(screen_->dirType(), DirType::Chapters);
    EXPECT_EQ(screen_->pageIndex(), 3);
    EXPECT_EQ(screen_->pageCount(), 3);
    // The heights add up: the table runs from 44 to 416 and the bar from 416 to 460, the bottom of
    // the view. A change to one of the two frames needs the matching change in the other.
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

    // Beyond the last page the button answers with an alert. It has to be dismissed here, or the
    // check for a single alert at the end of the test would count this one too.
    driver().tapText("下一页");
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "无下一页");
    driver().pressAlertButton("确定");

    // The count is read before the tap, so the request made by the tap is not yet in it when
    // settle gets it.
    size_t before = server_.requestCount();
    driver().tapText("上一页");
    settle(before);
    EXPECT_EQ(lastQuery(), (Fields{{"bookId", "77"}, {"pageIndex", "2"}, {"pagesize", "40"}}));
    EXPECT_EQ(screen_->pageIndex(), 2);
    // The slider follows a page reached with the buttons too, not just one chosen by dragging.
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

// The slider's value is continuous while the finger is down and becomes a whole page on release.
// The fraction is dropped, not rounded: 2.7 shows and opens page 2.
TEST_F(TurnDirectoryViewControllerTest, SliderShowsThePageBubbleAndAsksOnlyForAnotherPage) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c1"));
    auto slider = std::dynamic_pointer_cast<ui::Slider>(tagged(TurnDirectoryViewController::kPageSliderTag));
    auto bubble = tagged(TurnDirectoryViewController::kPageBubbleTag);
    ASSERT_TRUE(slider && bubble);
    // At rest the bubble waits below the view, whose bottom is at 460. Touching the thumb raises
    // it by 120 points to 360, and lifting the finger sends it back to 480.
    EXPECT_EQ(bubble->frame(), gfx::Rect(50, 480, 220, 56));

    // The finger goes down on the thumb: the bubble comes up before the thumb moves.
    const gfx::Point start = thumbAt(*slider, slider->value());
    // A path with the same start and end presses without moving, and the last argument keeps the
    // finger down for the drag that follows.
    driver().dragPath({start, start}, 0.05, true);
    EXPECT_EQ(bubble->frame(), gfx::Rect(50, 360, 220, 56));
    driver().dragPath({start, thumbAt(*slider, 2.7)}, 0.2, true);
    EXPECT_NEAR(slider->value(), 2.7, 0.05);
    EXPECT_TRUE(driver().findByText("2/3页"));
    // Read while the finger is still down, so the request counted afterwards belongs to the
    // release.
    const size_t before = server_.requestCount();
    driver().lift();
    EXPECT_EQ(bubble->frame(), gfx::Rect(50, 480, 220, 56));
    EXPECT_EQ(slider->value(), 2);
    settle(before);
    EXPECT_EQ(lastQuery(), (Fields{{"bookId", "77"}, {"pageIndex", "2"}, {"pagesize", "40"}}));
    EXPECT_EQ(screen_->pageIndex(), 2);

    // 2.2 falls back to page 2, which is already shown, so the count stays at the single request
    // made by the first release.
    driver().dragPath({thumbAt(*slider, 2), thumbAt(*slider, 2.2)}, 0.2);
    driver().advance(0.1);
    EXPECT_EQ(server_.requestCount(), before + 1);
}

// With one page the bar stays parked at 460, just under the view, and the table takes its 44
// points: 416 high instead of 372. Switching to the bookmarks and back must not bring the bar up.
TEST_F(TurnDirectoryViewControllerTest, OnePageCatalogueNeverShowsThePagingBar) {
    ASSERT_NO_FATAL_FAILURE(openOnline("99", "c1"));
    EXPECT_EQ(screen_->pageCount(), 1);
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 416));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 460, 320, 44));
    tapSwitch();
    tapSwitch();
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 460, 320, 44));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kTableTag)->frame(), gfx::Rect(0, 44, 320, 416));
}

// In a book with volumes the request names the volume in vid and counts pages within it. The
// volume list is asked for without vid, and the same screen object then changes its type between
// VolumeChapters and Volumes.
TEST_F(TurnDirectoryViewControllerTest, DrillsFromAVolumeUpToTheVolumeListAndIntoAnother) {
    ASSERT_NO_FATAL_FAILURE(openOnline("88", "v2c1"));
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
    // The volume list marks the volume of the chapter being read, here the second, because the
    // chapter open in the reader is still v2c1.
    EXPECT_EQ(label("第2卷")->textColor(), kCurrentText);
    EXPECT_EQ(label("第3卷")->textColor(), kOtherText);

    before = server_.requestCount();
    ASSERT_TRUE(driver().tapText("第3卷"));
    settle(before);
    EXPECT_EQ(lastQuery(), (Fields{{"bookId", "88"}, {"vid", "3"}, {"pageIndex", "1"}, {"pagesize", "40"}}));
    EXPECT_EQ(screen_->dirType(), DirType::VolumeChapters);
    // The page count belongs to the list shown: the volume list had one page, volume 3 has two, so
    // the paging bar comes up again.
    EXPECT_EQ(screen_->pageCount(), 2);
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 416, 320, 44));

    // The pick reloads the reader below on the chapter picked, from its first page.
    const size_t asked = chapterRequests();
    ASSERT_TRUE(driver().tapText("卷3第1章"));
    ASSERT_TRUE(popped());
    const auto ids = chaptersAskedSince(asked);
    ASSERT_FALSE(ids.empty());
    // The first request is the one the pick caused; the check leaves room for others after it.
    EXPECT_EQ(ids.front(), "v3c1");
    EXPECT_EQ(reader_->currentService()->ChapterId(), "v3c1");
    EXPECT_EQ(readerShows(), "卷3第1章");
    EXPECT_EQ(shownPageNumber(), "1/3");
}

// The place given is the start of the second page, so a reload would show: it would open the
// chapter at 1/3, as the pick in the volume test does.
TEST_F(TurnDirectoryViewControllerTest, PickingTheChapterBeingReadOnlyReturns) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c2", lineStart(1, 14)));
    const size_t asked = chapterRequests();
    ASSERT_TRUE(driver().tapText("第2章"));
    ASSERT_TRUE(popped());
    EXPECT_TRUE(chaptersAskedSince(asked).empty());
    EXPECT_EQ(readerShows(), "第2章");
    EXPECT_EQ(shownPageNumber(), "2/3") << "the reader keeps its page";
}

// A chapter reply naming volume 0 and no sequence number: the contents show the book's volumes.
TEST_F(TurnDirectoryViewControllerTest, VolumeZeroAtEntryCountsAsNone) {
    server_.setHandler(kChapterPath, [](const FixtureRequest& request) {
        // The request is const, so the id is swapped in a copy. The reply is built for v1c1 and
        // its volume and id are then rewritten, which makes it a reply for chapter x in volume 0.
        FixtureRequest ask = request;
        for (auto& [k, v] : ask.queryFields)
            if (k == "chapterid" && v == "x") v = "v1c1";
        FixtureReply reply = contentsChapterReply(ask, "-");
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"<ChapterVid>1<", "<ChapterVid>0<"},
              {"<ChapterId>v1c1<", "<ChapterId>x<"}})
            if (const size_t at = reply.body.find(from); at != std::string::npos)
                reply.body.replace(at, from.size(), to);
        return reply;
    });
    ASSERT_NO_FATAL_FAILURE(openOnline("88", "x"));
    EXPECT_EQ(lastQuery(), (Fields{{"bookId", "88"}, {"pageIndex", "1"}, {"pagesize", "40"}}));
    EXPECT_EQ(screen_->dirType(), DirType::Volumes);
    // With no volume known for the chapter, no row counts as current, not even the first volume,
    // whose chapter the reply was built from.
    EXPECT_EQ(label("第1卷")->textColor(), kOtherText);
}

// The failing handler is set after the contents have opened, so page 2 is already listed. The page
// index may move on only with a good reply; otherwise it would no longer match the rows shown.
TEST_F(TurnDirectoryViewControllerTest, FailedRequestShowsTheNetworkPanelAndKeepsThePage) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c41"));
    ASSERT_EQ(screen_->pageIndex(), 2);
    server_.setHandler(kPath, [](const FixtureRequest&) { return FixtureReply{500, "oops"}; });
    size_t before = server_.requestCount();
    driver().tapText("下一页");
    settle(before);
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_EQ(screen_->pageIndex(), 2);
    EXPECT_TRUE(label("第41章"));
}

// This reply arrives with status 200 and a plausible total but holds no chapter, so it is refused
// on its content and gets a different panel from the failed request above.
TEST_F(TurnDirectoryViewControllerTest, IncompleteReplyShowsTheResourcePanelAndKeepsTheList) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c41"));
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

// The reader starts on its second page, so a return that reloaded it or moved it to the start
// would show as 1/3.
TEST_F(TurnDirectoryViewControllerTest, BackButtonPopsWithoutTouchingTheReader) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c1", lineStart(1, 14)));
    const size_t asked = chapterRequests();
    tapBack();
    ASSERT_TRUE(popped());
    EXPECT_TRUE(chaptersAskedSince(asked).empty());
    EXPECT_EQ(readerShows(), "第1章");
    EXPECT_EQ(shownPageNumber(), "2/3");
}

class TurnDirectoryViewControllerTallTest : public ContentsTest {
protected:
    // The flag asks the shared fixture for the tall screen.
    TurnDirectoryViewControllerTallTest() : ContentsTest(true) {}
};

// The view is 88 points taller than the usual 460, and all of it goes to the table: 372 becomes
// 460. What hangs from the bottom moves down by the same 88: the bar from 416 to 504, the bubble
// from 480 to 568 and, when raised, from 360 to 448.
TEST_F(TurnDirectoryViewControllerTallTest, TallScreenLaysTheBarsOutBelowA548PointView) {
    ASSERT_NO_FATAL_FAILURE(openOnline("77", "c1"));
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
