// The cover-flow row: the kept range of covers, the reuse pool, the centre index as the row scrolls,
// and taps on covers, on the manual clock.
#include <gtest/gtest.h>

#include "host/Headless.h"
#include "tests/util/WidgetTestSupport.h"
#include "ui/ImageView.h"
#include "ui/Window.h"
#include "util/TKCoverflowView.h"

namespace {

// Stands in for both roles the row talks to: it supplies covers and logs, in call order, the
// indexes it is asked for and the ones reported to it. The tests compare these logs, or clear them
// before the step they want to look at alone.
struct Owner : TKCoverflowViewDataSource, TKCoverflowViewDelegate {
    std::vector<int> asked, front, clicked, buttons;
    std::shared_ptr<TKCoverflowCoverView> coverflowViewCoverAtIndex(TKCoverflowView& view,
                                                                    int index) override {
        asked.push_back(index);
        // The pool is asked first and a cover is made only when it gives none, so a cover that
        // left the row can come back under another index.
        auto cover = view.dequeueReusableCoverView();
        if (!cover) cover = ui::make<TKCoverflowCoverView>(gfx::Rect{0, 0, 100, 200});
        // The tag ties a cover to its index, 1012 for index 12, and is set on reused covers too.
        // Without that, a cover out of the pool would still carry its old index and the slot check
        // in the reuse test would fail.
        cover->setTag(1000 + index);
        return cover;
    }
    void coverflowViewCoverAtIndexWasBroughtToFront(TKCoverflowView&, int index) override {
        front.push_back(index);
    }
};

struct ClickingOwner : Owner {
    void coverflowViewCoverAtIndexWasClickImage(TKCoverflowView&, int index) override {
        clicked.push_back(index);
    }
    void coverflowViewCoverAtIndexWasClickButton(TKCoverflowView&, int index) override {
        buttons.push_back(index);
    }
};

// The members depend on their order: the headless host is made before the window, and both window_
// and owner_ before row_, because makeRow uses them while the fixture is still being built.
class TKCoverflowViewTest : public ::testing::Test {
protected:
    // The row gets 100 x 100 as cover size while the owner's covers are 100 x 200: the picture
    // takes the upper half of a cover and the mirror image the lower one.
    std::shared_ptr<TKCoverflowView> makeRow(const std::shared_ptr<Owner>& owner) {
        auto row = ui::make<TKCoverflowView>(gfx::Rect{0, 0, 320, 300});
        row->setDataSource(owner);
        row->setCoverflowDelegate(owner);
        row->setCoverSize({100, 100});
        window_->addSubview(row);
        return row;
    }

    host::Headless headless_;
    host::Driver& driver_ = headless_.driver();
    std::shared_ptr<ui::Window> window_ = widgettest::makeWindow();
    std::shared_ptr<Owner> owner_ = std::make_shared<ClickingOwner>();
    std::shared_ptr<TKCoverflowView> row_ = makeRow(owner_);
};

TEST(TKCoverflowViewStartTest, StartsEmptyWithTheDesignedGeometry) {
    host::Headless headless;
    auto row = ui::make<TKCoverflowView>(gfx::Rect{0, 0, 320, 300});
    EXPECT_EQ(row->currentIndex(), -1);
    EXPECT_EQ(row->coverSize(), (gfx::Size{250, 250}));
    EXPECT_FLOAT_EQ(row->coverSpacing(), 45);
    EXPECT_FLOAT_EQ(row->coverAngle(), 1.35f);
    EXPECT_NEAR(row->spaceFromCurrent(), 104.1667, 1e-3);
    EXPECT_EQ(row->backgroundColor(), gfx::Color::blackColor());
    EXPECT_FALSE(row->coverAtIndex(0));
    EXPECT_FALSE(row->dequeueReusableCoverView());
    row->removedequeueReusable();
    // A count of zero places nothing and leaves the index at -1, just as on a row whose count was
    // never set.
    row->setNumberOfCovers(0);
    EXPECT_EQ(row->currentIndex(), -1);
    EXPECT_EQ(row->contentOffset(), (gfx::Point{0, 0}));
    EXPECT_FALSE(row->coverAtIndex(0));
    row->setCurrentIndex(-1);
    EXPECT_EQ(row->currentIndex(), -1);
}

TEST_F(TKCoverflowViewTest, APositiveCountPlacesTheFirstRangeAndReportsIndexZeroAtOnce) {
    row_->setNumberOfCovers(30);
    EXPECT_EQ(owner_->front, std::vector<int>{0});
    EXPECT_EQ(row_->currentIndex(), 0);
    // (320 - 100) / 45 + 3 = 7 on each side; the index just past the range is placed too.
    EXPECT_EQ(row_->coverBuffer(), 7);
    EXPECT_EQ(row_->deck(), (TKCoverflowView::Range{0, 7}));
    EXPECT_EQ(owner_->asked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Scrolling to the last of 30 covers takes 29 steps of 45 points, so the content is one row
    // width plus 1305, which is 1625.
    EXPECT_EQ(row_->contentSize(), (gfx::Size{320 + 29 * 45, 300}));
    auto centre = row_->coverAtIndex(0);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->transform3D(), gfx::Transform3D{});
    EXPECT_EQ(row_->coverAtIndex(3)->transform3D(), row_->rightTransform());
    EXPECT_EQ(centre->bounds().size, (gfx::Size{100, 200})) << "the cover keeps its size";
    // At offset 0 the left edge is half the row, less half a cover, less 10 points: x = 100.
    EXPECT_EQ(centre->frame().origin, (gfx::Point{0 + 160 - 50 - 10, 20}));
}

TEST_F(TKCoverflowViewTest, BringingACoverToFrontMovesTheRangeAndReusesCovers) {
    row_->setNumberOfCovers(30);
    // Placing the first range has already filled both logs; they are emptied so that the report
    // checked below can come only from the move to 12.
    owner_->asked.clear();
    owner_->front.clear();
    row_->setCurrentIndex(12);
    EXPECT_EQ(row_->currentIndex(), 12);
    // The range is a start and a length: 12 - 7 = 5, and 12 + 7 = 19 lies 14 further on. As the
    // index just past the range is placed too, covers 5 to 19 stand on the row, fifteen in all.
    EXPECT_EQ(row_->deck(), (TKCoverflowView::Range{5, 14}));
    EXPECT_FALSE(row_->coverAtIndex(4));
    ASSERT_TRUE(row_->coverAtIndex(12));
    EXPECT_EQ(row_->coverAtIndex(12)->transform3D(), gfx::Transform3D{});
    EXPECT_EQ(row_->coverAtIndex(6)->transform3D(), row_->leftTransform());
    EXPECT_EQ(row_->coverAtIndex(14)->transform3D(), row_->rightTransform());
    EXPECT_EQ(owner_->front, std::vector<int>{12});
    // Every cover on the row stands in its slot and among its subviews.
    for (const auto& cover : row_->views()) {
        EXPECT_EQ(cover->superview(), row_);
        EXPECT_EQ(row_->coverAtIndex(cover->tag() - 1000), cover);
    }
    EXPECT_EQ(row_->views().size(), 15u);
    // Indexes 0 to 4 leave and 8 to 19 come in, so twelve covers are wanted while five are free.
    // The pool must therefore end empty.
    EXPECT_EQ(row_->yardSize(), 0u) << "the covers that left were handed out again";

    owner_->front.clear();
    row_->setCurrentIndex(12);
    EXPECT_TRUE(owner_->front.empty()) << "the present index changes nothing";
}

TEST_F(TKCoverflowViewTest, NearTheEndOnlyIndexesBelowTheCountArePlaced) {
    row_->setNumberOfCovers(10);
    row_->setCurrentIndex(9);
    // The start is 9 - 7 = 2, and the far end is cut at the count, 10 - 2 = 8. The extra index
    // past the range would be 10, which does not exist, so the last cover placed is 9.
    EXPECT_EQ(row_->deck(), (TKCoverflowView::Range{2, 8}));
    for (int asked : owner_->asked) EXPECT_LT(asked, 10);
    EXPECT_TRUE(row_->coverAtIndex(9));
}

TEST_F(TKCoverflowViewTest, ScrollingMovesTheCentreAndReportsItWhenTheAnimationEnds) {
    row_->setNumberOfCovers(30);
    owner_->front.clear();
    // Slow steps: at most 80 points between scroll events turn the covers in 0.2 s.
    for (int x = 10; x <= 5 * 45; x += 10) row_->setContentOffset({double(x), 0});
    // The index is read from the row, not fixed in the test: the last offset is 220, between the
    // steps for covers 4 and 5, and the test needs only that the centre has moved.
    int index = row_->currentIndex();
    EXPECT_GT(index, 0);
    EXPECT_TRUE(owner_->front.empty()) << "reported when the turn has ended";
    // 0.3 s outlasts the 0.2 s turn, so the report is due by then.
    driver_.advance(0.3);
    ASSERT_FALSE(owner_->front.empty());
    EXPECT_EQ(owner_->front.back(), index);
    EXPECT_EQ(row_->coverAtIndex(index)->transform3D(), gfx::Transform3D{});
    EXPECT_EQ(row_->subviews().back(), row_->coverAtIndex(index)) << "the centre cover lies on top";
}

TEST_F(TKCoverflowViewTest, OneCoverIsAlwaysAtIndexZero) {
    row_->setNumberOfCovers(1);
    // A single cover leaves no scroll range, as the content is 320 + 0 * 45 wide. Offsets within,
    // before and far beyond the row must all still give index 0.
    for (double x : {0.0, 30.0, -20.0, 500.0}) {
        row_->setContentOffset({x, 0});
        EXPECT_EQ(row_->currentIndex(), 0) << x;
    }
}

TEST_F(TKCoverflowViewTest, ASingleTapOnTheCentreCoverIsReportedAndATapOnASideCoverBringsItToTheCentre) {
    row_->setNumberOfCovers(30);
    auto centre = row_->coverAtIndex(0);
    // The point (50, 50) lies in the picture, the upper 100 points of the cover.
    driver_.tap(centre->convertPointToView({50, 50}, nullptr));
    EXPECT_EQ(owner_->clicked, std::vector<int>{0});
    EXPECT_EQ(row_->contentOffset().x, 0) << "a tap on the centre scrolls nothing";

    row_->clickbutton();
    EXPECT_EQ(owner_->buttons, std::vector<int>{0});

    auto side = row_->coverAtIndex(2);
    ASSERT_TRUE(side);
    // Cover 2 is centred at 2 * 45 = 90. The scroll there is animated, so the clock moves on
    // before offset and index are read.
    driver_.tap(side->convertPointToView({50, 50}, nullptr));
    driver_.advance(0.5);
    EXPECT_EQ(row_->contentOffset().x, 90);
    EXPECT_EQ(row_->currentIndex(), 2);
    EXPECT_EQ(owner_->clicked, std::vector<int>{0}) << "a side cover is no click";
}

TEST_F(TKCoverflowViewTest, TouchesOnTheMirrorImageOrTheBackgroundAreIgnored) {
    row_->setNumberOfCovers(30);
    auto centre = row_->coverAtIndex(0);
    // 150 points down is inside the cover's view but below its 100-point picture, so it hits the
    // mirror image.
    driver_.tap(centre->convertPointToView({50, 150}, nullptr));
    // The centre cover's view ends at y = 20 + 200 = 220, so y = 280 meets the row's bare
    // background.
    driver_.tap(row_->convertPointToView({160, 280}, nullptr));
    driver_.advance(0.5);
    EXPECT_TRUE(owner_->clicked.empty());
    EXPECT_EQ(row_->currentIndex(), 0);
}

TEST_F(TKCoverflowViewTest, ACoverFitsItsPictureOnTheBaselineWithTheMirrorBelow) {
    auto cover = ui::make<TKCoverflowCoverView>(gfx::Rect{0, 0, 100, 200});
    // With no picture set, the picture's view is a square as wide as the cover, and the mirror's
    // view is the same square directly below it.
    EXPECT_EQ(cover->imageView()->frame(), (gfx::Rect{0, 0, 100, 100}));
    EXPECT_EQ(cover->reflected()->frame(), (gfx::Rect{0, 100, 100, 100}));
    cover->setBaseline(150);
    auto picture = gfx::Image::imageWithData(widgettest::pngBytes(50, 100));
    cover->setImage(picture);
    // factor 100 / 100: a 50 x 100 picture, centred as it is taller than wide, standing on y = 150.
    EXPECT_EQ(cover->imageView()->frame(), (gfx::Rect{25, 50, 50, 100}));
    EXPECT_EQ(cover->reflected()->frame(), (gfx::Rect{25, 150, 50, 100}));
    EXPECT_EQ(cover->gradientLayer()->frame(), (gfx::Rect{25, 150, 50, 100}));
    EXPECT_EQ(cover->image(), picture);
    EXPECT_EQ(cover->reflected()->image(), picture);
}

}  // namespace
