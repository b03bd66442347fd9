// The page turner on the headless host: drags and taps as a finger makes them, on the manual clock,
// against a reading screen stand-in that serves numbered pages and records every call it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Object.h"
#include "host/Headless.h"
#include "reader/TurnPage.h"
#include "service/SingletonState.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

// Pages 0 to pageCount - 1 of one chapter; a move past either end leaves the chapter, where the screen
// either only answers (an alert in the app) or shows the neighbouring chapter by rebuilding the turner.
class ReadingScreen : public fnd::Object, public TurnPageDataSource, public TurnPageDelegate {
public:
    // Calls in the order they came. nextView and preView add the breadcrumb set at that moment,
    // which tells a rebuild of the turner from an ordinary turn.
    std::vector<std::string> log;
    int chapter = 1;
    int pageCount = 5;
    int current = 0;
    // Chooses what a move past either end does: false just answers true and changes nothing, true
    // also goes to the neighbouring chapter.
    bool crossChapters = false;
    // Weak, as are the turner's links back to this screen, so neither keeps the other alive; the
    // fixture owns both.
    std::weak_ptr<TurnPage> pager;
    // Indexes of the pages built with tag 1, which the turner reads as bookmarked.
    std::vector<int> markedPages;

    // Null outside the chapter, which the turner shows as an empty container. The label, such as
    // 1-2 for page 2 of chapter 1, is how the tests recognise a page.
    std::shared_ptr<ui::View> pageView(int index) {
        if (index < 0 || index >= pageCount) return nullptr;
        auto page = ui::make<ui::View>(gfx::Rect{0, 0, 320, ui::Screen::main().bounds().height()});
        page->setAccessibilityLabel(name(chapter, index));
        for (int marked : markedPages)
            if (marked == index) page->setTag(1);
        return page;
    }
    static std::string name(int chapter, int index) {
        return std::to_string(chapter) + "-" + std::to_string(index);
    }

    // Counts from current, which pageMoveFinish has already moved when the turner asks after a
    // turn. Going on from page 2, current becomes 3 and this returns page 4, the new right
    // neighbour.
    std::shared_ptr<ui::View> nextView() override {
        log.push_back("nextView " + SingletonState::sharedStateInstance().error_class());
        return pageView(current + 1);
    }
    std::shared_ptr<ui::View> preView() override {
        log.push_back("preView " + SingletonState::sharedStateInstance().error_class());
        return pageView(current - 1);
    }
    // False means the move stayed inside the chapter and the turner should complete it. True means
    // the screen has dealt with it and the turner must not turn: from page 4 of 5, next wants page
    // 5 and gets true.
    bool pageMoveFinish(bool next) override {
        log.push_back(next ? "pageMoveFinish next" : "pageMoveFinish back");
        int wanted = current + (next ? 1 : -1);
        if (wanted >= 0 && wanted < pageCount) {
            current = wanted;
            return false;
        }
        if (crossChapters) {
            // Chapter and page are set before the turner is rebuilt, because the rebuild calls
            // preView and nextView at once and they count from current. Going back lands on the
            // last page of the earlier chapter.
            chapter += next ? 1 : -1;
            current = next ? 0 : pageCount - 1;
            if (auto p = pager.lock()) p->setCurrentViewFromFunc(pageView(current), "TurnPageViewController");
        }
        return true;
    }
    void hiddenControView() override { log.push_back("hiddenControView"); }
    void showControView() override { log.push_back("showControView"); }
};

using Log = std::vector<std::string>;

class TurnPageTest : public ::testing::Test {
protected:
    // The host is set up in the initialiser list, so the screen already has its size, usual or
    // tall, when the window and the turner take their bounds from it.
    explicit TurnPageTest(bool tall = false) : headless_(host::HeadlessOptions{.tall = tall}) {
        window_ = ui::make<ui::Window>(ui::Screen::main().bounds());
        window_->makeKeyAndVisible();
        freshPager(0);
    }

    // A new turner in place of the old one, showing a page, with no menu state carried over.
    void freshPager(int index) {
        if (pager_) pager_->removeFromSuperview();
        pager_ = ui::make<TurnPage>(ui::Screen::main().bounds());
        pager_->setDataSource(screen_->weakAs<TurnPageDataSource>());
        pager_->setDelegate(screen_->weakAs<TurnPageDelegate>());
        screen_->pager = pager_;
        window_->addSubview(pager_);
        showPage(index);
    }

    void showPage(int index) {
        // Set first, since showing a page asks for the neighbours of current. The log is cleared
        // last to drop those calls, so a test sees just what its own touches cause.
        screen_->current = index;
        pager_->setCurrentViewFromFunc(screen_->pageView(index), "TurnPageViewController");
        screen_->log.clear();
    }

    // The page shown in the container resting at x, "" for an empty container, "?" when none rests there.
    std::string pageAt(double x) const {
        for (auto& c : pager_->viewArray()) {
            if (c->frame().x() != x || c->presentationFrame().x() != x) continue;
            if (c->subviews().empty()) return "";
            return c->subviews().front()->accessibilityLabel();
        }
        return "?";
    }
    // Previous, current and next page as the containers at rest show them.
    std::vector<std::string> shown() const { return {pageAt(-320), pageAt(0), pageAt(320)}; }
    // The labels expected at rest, in the order of shown(). An index outside the chapter gives the
    // empty string, matching an empty container.
    std::vector<std::string> pages(int chapter, int prev, int cur, int next) const {
        auto n = [&](int i) {
            return i < 0 || i >= screen_->pageCount ? "" : ReadingScreen::name(chapter, i);
        };
        return {n(prev), n(cur), n(next)};
    }
    // The wait after the release is longer than the slide of 0.2 seconds, so the pages are at rest
    // when this returns.
    void drag(double fromX, double toX) {
        driver_.drag({fromX, 240}, {toX, 240}, 0.3);
        driver_.advance(0.3);
    }
    // Taps each point on a fresh turner and checks what the screen heard after the menu was hidden.
    void expectZones(const std::vector<std::pair<gfx::Point, std::string>>& cases) {
        for (const auto& [at, outcome] : cases) {
            freshPager(2);
            driver_.tap(at);
            // The first entry is the hiding of the menu that comes with the touch; the second is
            // what the release did, or "none" if nothing followed.
            Log log = takeLog();
            EXPECT_EQ(log.size() > 1 ? log[1] : "none", outcome) << "tap at " << at.x << ", " << at.y;
        }
    }
    std::vector<std::string> takeLog() {
        auto log = std::move(screen_->log);
        // A moved-from vector has no guaranteed content, so it is cleared explicitly before it is
        // used again.
        screen_->log.clear();
        return log;
    }

    // Declared first: driver_ refers into it, and as members are destroyed in reverse order it
    // outlives the window and the turner.
    host::Headless headless_;
    host::Driver& driver_ = headless_.driver();
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ReadingScreen> screen_ = std::make_shared<ReadingScreen>();
    std::shared_ptr<TurnPage> pager_;
};

TEST_F(TurnPageTest, ShowingAPageFillsTheNeighboursFromTheDataSourceUnderItsBreadcrumb) {
    // A value that neither the turner nor the test's later call uses, so the breadcrumb checked at
    // the end must have been written by this call. While the neighbours are fetched it names the
    // turner, afterwards the caller.
    SingletonState::sharedStateInstance().setError_class("Before");
    screen_->current = 2;
    pager_->setCurrentViewFromFunc(screen_->pageView(2), "TurnPageViewController");
    EXPECT_EQ(takeLog(), (Log{"preView TurnPage_setCurrentView", "nextView TurnPage_setCurrentView"}));
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "TurnPageViewController");
    EXPECT_EQ(shown(), pages(1, 1, 2, 3));
    ASSERT_EQ(pager_->viewArray().size(), 3u);
    EXPECT_EQ(pager_->subviews(), pager_->viewArray());
    for (auto& c : pager_->viewArray()) EXPECT_EQ(c->frame().size, (gfx::Size{320, 480}));
    EXPECT_EQ(pager_->_curview()->accessibilityLabel(), "1-2");

    // Showing a page again builds three new containers and takes the old ones out; without that
    // the count of subviews would grow to six.
    showPage(0);
    EXPECT_EQ(shown(), pages(1, -1, 0, 1)) << "no page before the first: an empty container";
    EXPECT_EQ(pager_->subviews().size(), 3u) << "the old containers are gone";
}

struct DragCase {
    double from, to;
    int pageAfter;
};

// The distance counts from 20 points on, in either direction: 200 to 180 turns on, 200 to 181 does
// not, 100 to 120 turns back. A turn fetches just the one neighbour that is new, and a drag that
// springs back reports nothing to the screen.
TEST_F(TurnPageTest, ADragOfTwentyPointsTurnsThePageAndOneOfNineteenSpringsBack) {
    for (DragCase c : {DragCase{200, 181, 2}, DragCase{200, 180, 3}, DragCase{100, 119, 2},
                       DragCase{100, 120, 1}, DragCase{300, 40, 3}, DragCase{20, 300, 1}}) {
        // Back to page 2 for each case, since the one before may have turned, and so that there is
        // a page on both sides.
        showPage(2);
        drag(c.from, c.to);
        SCOPED_TRACE(testing::Message() << "drag " << c.from << " to " << c.to);
        EXPECT_EQ(screen_->current, c.pageAfter);
        EXPECT_EQ(shown(), pages(1, c.pageAfter - 1, c.pageAfter, c.pageAfter + 1));
        if (c.pageAfter > 2)
            EXPECT_EQ(takeLog(),
                      (Log{"hiddenControView", "pageMoveFinish next", "nextView TurnPageViewController"}));
        else if (c.pageAfter < 2)
            EXPECT_EQ(takeLog(),
                      (Log{"hiddenControView", "pageMoveFinish back", "preView TurnPageViewController"}));
        else
            EXPECT_EQ(takeLog(), (Log{"hiddenControView"}));
    }
}

TEST_F(TurnPageTest, ContainersFollowTheFingerAndSlideHomeInAFifthOfASecond) {
    showPage(2);
    // Kept in the order previous, current, next, so the same objects can be followed through the
    // turn.
    auto containers = pager_->viewArray();
    // The finger stays down 50 points left of its start, and all three containers are shifted by
    // that much: -320 to -370, 0 to -50, 320 to 270.
    driver_.dragPath({{200, 240}, {150, 240}}, 0.2, true);
    EXPECT_NEAR(containers[0]->frame().x(), -370, 1e-9);
    EXPECT_NEAR(containers[1]->frame().x(), -50, 1e-9);
    EXPECT_NEAR(containers[2]->frame().x(), 270, 1e-9);
    driver_.lift();
    EXPECT_EQ(containers[2]->frame().x(), 0) << "the model is at rest at once";
    EXPECT_GT(containers[2]->presentationFrame().x(), 0) << "what is seen is still on its way";
    // Halfway through the slide the next page must be strictly between where the finger left it,
    // 270, and its rest at 0.
    driver_.advance(0.1);
    EXPECT_GT(containers[2]->presentationFrame().x(), 0);
    EXPECT_LT(containers[2]->presentationFrame().x(), 270);
    driver_.advance(0.15);
    EXPECT_EQ(containers[2]->presentationFrame().x(), 0);
    EXPECT_EQ(containers[1]->presentationFrame().x(), -320);
    // The container that held page 1 is no longer needed on the left, so it goes round to the
    // right and receives page 4.
    EXPECT_EQ(containers[0]->frame().x(), 320) << "the wrapping container takes the new next page";
    EXPECT_EQ(pager_->viewArray(), containers) << "turning moves the containers without reordering them";
}

// The second drag begins 0.05 seconds into a slide of 0.2. Each drag covers 100 points and turns
// one page, so page 1 becomes 3, with all containers back at their resting places.
TEST_F(TurnPageTest, ADragDuringTheSlideTurnsOnFromWhereThePagesAre) {
    showPage(1);
    driver_.drag({250, 240}, {150, 240}, 0.1);
    driver_.advance(0.05);
    driver_.drag({250, 240}, {150, 240}, 0.1);
    driver_.advance(0.3);
    EXPECT_EQ(screen_->current, 3);
    EXPECT_EQ(shown(), pages(1, 2, 3, 4));
}

// Tap or drag is decided by the horizontal distance between touch and release, 300 to 302 here;
// the long way down and up does not count. The release at x 302 is in the right-hand zone, so the
// page turns on.
TEST_F(TurnPageTest, AReleaseWithinTwoPointsIsATapEvenAfterAVerticalMove) {
    showPage(2);
    driver_.dragPath({{300, 100}, {300, 400}, {302, 300}}, 0.2);
    EXPECT_EQ(screen_->current, 3);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "pageMoveFinish next", "nextView TurnPageViewController"}));
    EXPECT_EQ(shown(), pages(1, 2, 3, 4)) << "a tap turns at once, without sliding";
}

// The points sit on both sides of the zone borders. The menu answers from x 106 to 212 and y 180
// to 300. Left of it, and above it in the middle column, a tap turns back; right of it, and below
// it in that column, a tap turns on.
TEST_F(TurnPageTest, TapsOnTheSidesTurnAndTheMiddleShowsTheMenu) {
    expectZones({
        {{10, 240}, "pageMoveFinish back"},
        {{105, 470}, "pageMoveFinish back"},
        {{150, 179}, "pageMoveFinish back"},
        {{211, 10}, "pageMoveFinish back"},
        {{150, 180}, "showControView"},
        {{106, 240}, "showControView"},
        {{212, 240}, "showControView"},
        {{150, 300}, "showControView"},
        {{150, 301}, "pageMoveFinish next"},
        {{213, 10}, "pageMoveFinish next"},
        {{310, 470}, "pageMoveFinish next"},
    });
}

class TurnPageTallTest : public TurnPageTest {
protected:
    TurnPageTallTest() : TurnPageTest(true) {}
};

// The screen is 88 points taller, and the menu zone moves down by half of that: 180 to 300 becomes
// 224 to 344.
TEST_F(TurnPageTallTest, TheMiddleZoneMovesDownOnTheTallScreen) {
    expectZones({
        {{150, 223}, "pageMoveFinish back"},
        {{150, 224}, "showControView"},
        {{150, 344}, "showControView"},
        {{150, 345}, "pageMoveFinish next"},
    });
    for (auto& c : pager_->viewArray()) EXPECT_EQ(c->frame().height(), 568);
}

TEST_F(TurnPageTest, MiddleTapsToggleTheMenuAndATouchElsewhereResetsTheCount) {
    showPage(2);
    const gfx::Point middle{160, 240}, right{300, 240};
    // Each touch first hides the menu, and the count of middle taps then decides: the first shows
    // it, the second hides it, the third shows it again.
    driver_.tap(middle);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "showControView"}));
    driver_.tap(middle);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "hiddenControView"}));
    driver_.tap(middle);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "showControView"}));

    // Were the count not reset here, the next middle tap would be the fourth and would hide the
    // menu instead of showing it.
    driver_.tap(right);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView"})) << "with the menu shown a side tap only closes it";
    EXPECT_EQ(screen_->current, 2);
    driver_.tap(middle);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "showControView"})) << "the side touch reset the count";

    driver_.tap({20, 240});
    EXPECT_EQ(takeLog(), (Log{"hiddenControView"}));
    driver_.tap({20, 240});
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "pageMoveFinish back", "preView TurnPageViewController"}))
        << "the next side tap turns";
    EXPECT_EQ(screen_->current, 1);
}

TEST_F(TurnPageTest, AMoveOutOfTheChapterThatTheScreenOnlyAnswersTurnsNothing) {
    showPage(4);
    auto containers = pager_->viewArray();
    driver_.tap({300, 240});
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "pageMoveFinish next"}));
    EXPECT_EQ(pager_->viewArray(), containers);
    EXPECT_EQ(shown(), pages(1, 3, 4, 5));

    drag(300, 100);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "pageMoveFinish next"}));
    EXPECT_EQ(shown(), pages(1, 3, 4, 5)) << "the pages slide back where they were";

    showPage(0);
    drag(100, 300);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "pageMoveFinish back"}));
    EXPECT_EQ(shown(), pages(1, -1, 0, 1));
}

// The turner is given a new page while it is still inside its call to pageMoveFinish. On return it
// must not go on moving containers, as the ones it was dragging have been replaced.
TEST_F(TurnPageTest, TheScreenMayRebuildTheTurnerWhileAMoveCrossesIntoTheNextChapter) {
    screen_->crossChapters = true;
    showPage(4);
    auto before = pager_->viewArray();
    drag(300, 100);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "pageMoveFinish next", "preView TurnPage_setCurrentView",
                              "nextView TurnPage_setCurrentView"}));
    EXPECT_EQ(shown(), pages(2, -1, 0, 1)) << "the rebuilt containers stay at rest";
    for (auto& c : before) EXPECT_FALSE(c->superview());

    // The way back enters chapter 1 at its last page, 4, with nothing after it.
    driver_.tap({20, 240});
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "pageMoveFinish back", "preView TurnPage_setCurrentView",
                              "nextView TurnPage_setCurrentView"}));
    EXPECT_EQ(shown(), pages(1, 3, 4, 5));
}

TEST_F(TurnPageTest, TwoFingersAreNotFollowed) {
    showPage(2);
    // Both fingers travel 100 points to the left, far more than a turn needs, yet the screen hears
    // nothing, not even the hiding of the menu that a single finger causes.
    driver_.touches(host::TouchPhase::Began, {{1, {200, 200}}, {2, {200, 300}}});
    for (double x = 190; x >= 100; x -= 10) {
        driver_.touches(host::TouchPhase::Moved, {{1, {x, 200}}, {2, {x, 300}}});
        driver_.advance(1.0 / 60);
    }
    driver_.touches(host::TouchPhase::Ended, {{1, {100, 200}}, {2, {100, 300}}});
    driver_.advance(0.3);
    EXPECT_EQ(takeLog(), Log{});
    EXPECT_EQ(shown(), pages(1, 1, 2, 3));
}

// The drag has gone 60 points when it is cancelled, enough to turn on release, but a cancel slides
// back without asking the screen. The next drag of 30 points to the right turns back; with the old
// 60 to the left carried over it would count as 30 to the left.
TEST_F(TurnPageTest, ACancelledDragSlidesBackAndTheNextDragStartsAfresh) {
    showPage(2);
    driver_.touches(host::TouchPhase::Began, {{0, {200, 240}}});
    for (double x = 190; x >= 140; x -= 10) {
        driver_.advance(1.0 / 60);
        driver_.touches(host::TouchPhase::Moved, {{0, {x, 240}}});
    }
    driver_.touches(host::TouchPhase::Cancelled, {{0, {140, 240}}});
    driver_.advance(0.3);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView"}));
    EXPECT_EQ(shown(), pages(1, 1, 2, 3));
    drag(200, 230);
    EXPECT_EQ(screen_->current, 1);
    EXPECT_EQ(shown(), pages(1, 0, 1, 2));
}

// The touches still arrive, as the hidden menu shows, but the release is ignored both at the side
// and in the middle.
TEST_F(TurnPageTest, WithoutItsOwnInteractionFlagAReleaseIsNeverATap) {
    showPage(2);
    pager_->set_userInteractionEnabled(false);
    driver_.tap({300, 240});
    driver_.tap({160, 240});
    driver_.advance(0.3);
    EXPECT_EQ(takeLog(), (Log{"hiddenControView", "hiddenControView"}));
    EXPECT_EQ(shown(), pages(1, 1, 2, 3));
}

TEST_F(TurnPageTest, BookmarkMarksOnTheCurrentPage) {
    // Set before showPage, because the view of page 3 is built there already, as the right
    // neighbour of page 2.
    screen_->markedPages = {3};
    showPage(2);
    EXPECT_FALSE(pager_->isTag());
    auto mark = ui::make<ui::View>(gfx::Rect{276, 0, 44, 44});
    mark->setTag(111111);
    pager_->addTag(mark);
    EXPECT_TRUE(pager_->isTag());
    EXPECT_EQ(mark->superview(), pager_->viewArray()[1]) << "on top of the current page";
    pager_->removeTag(111111);
    EXPECT_FALSE(pager_->isTag());
    EXPECT_FALSE(mark->superview());

    // Turns to page 3, whose view brings its own mark.
    driver_.tap({300, 240});
    EXPECT_TRUE(pager_->isTag()) << "a page built with a mark carries tag 1";
    auto builtMark = ui::make<ui::View>(gfx::Rect{276, 0, 44, 44});
    builtMark->setTag(111111);
    // After a turn the current container is no longer the second in the array, so it is found by
    // its resting place at x 0.
    for (auto& c : pager_->viewArray())
        if (c->frame().x() == 0) c->subviews().front()->addSubview(builtMark);
    // Has to clear the page's own tag 1 as well as take the mark out, or isTag would still be
    // true.
    pager_->removeTag(111111);
    EXPECT_FALSE(pager_->isTag());
    EXPECT_FALSE(builtMark->superview()) << "a mark inside the page view is found too";
    EXPECT_EQ(pageAt(0), "1-3") << "the page itself stays";
}

// A turner without a page, data source or delegate must take these calls without effect: no
// container appears, and a mark has no page to go on. The offsets try a shift to the left, one to
// the right and none.
TEST(TurnPageEmptyTest, HasNoContainersUntilAPageIsShown) {
    host::Headless headless;
    auto pager = ui::make<TurnPage>(gfx::Rect{0, 0, 320, 480});
    EXPECT_TRUE(pager->viewArray().empty());
    EXPECT_TRUE(pager->_userInteractionEnabled());
    EXPECT_FALSE(pager->isTag());
    pager->addTag(ui::make<ui::View>());
    pager->removeTag(111111);
    pager->nextpage();
    pager->prepage();
    pager->amendFrame(-40);
    pager->amendFrame(40);
    pager->amendFrame(0);
    EXPECT_TRUE(pager->subviews().empty());
}

}  // namespace
