/*
 * Checks the view tree and the touch handling built on it: order and ownership of subviews,
 * geometry, layout and drawing, hit testing, tap recognizers and buttons. Tests that need a window
 * put a small tree into one, send touches in window coordinates, and read the result from frames,
 * counters or logged calls. Time comes from the fixture's manual clock, so a test advances it to
 * let a pending layout run or to keep one tap apart from the next. Small View subclasses count or
 * record what the tree calls on them.
 */
#include <gtest/gtest.h>

#include "gfx/Surface.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

using namespace ui;
using uitest::RecordingView;

namespace {

class ViewTest : public ::testing::Test {
protected:
    // Made afresh for each test and destroyed only after the test body's own windows and views.
    fnd::ManualClockScope clock;
};

TEST_F(ViewTest, SubviewOperationsKeepOrderAndOwnership) {
    auto root = make<View>(gfx::Rect(0, 0, 100, 100));
    auto a = make<View>(), b = make<View>(), c = make<View>();
    root->addSubview(a);
    root->addSubview(b);
    // The list runs from back to front, so index 0 puts c behind a, which was added earlier.
    root->insertSubviewAtIndex(c, 0);
    ASSERT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
    root->bringSubviewToFront(c);
    EXPECT_EQ(root->subviews().back(), c);
    root->sendSubviewToBack(b);
    EXPECT_EQ(root->subviews().front(), b);
    // The first argument is the view that moves and the second the one it is placed against. From
    // b, a, c this gives b, c, a, without listing a twice although it was a subview already.
    root->insertSubviewAboveSubview(a, c);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, c, a}));
    root->insertSubviewBelowSubview(a, b);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{a, b, c}));
    EXPECT_EQ(a->superview(), root);

    auto other = make<View>();
    // A view has one superview at a time, so adding b here also takes it out of root.
    other->addSubview(b);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{a, c}));
    EXPECT_EQ(b->superview(), other);
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_TRUE(other->subviews().empty());

    // A view cannot become its own ancestor's subview.
    a->addSubview(c);
    // root holds a, and a now holds c, so this call would close the tree into a ring. It is
    // refused and leaves the tree as it was.
    c->addSubview(root);
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_TRUE(c->isDescendantOfView(root.get()));
}

TEST_F(ViewTest, SuperviewIsWeakAndSubviewsAreOwned) {
    std::weak_ptr<View> child;
    auto parent = make<View>();
    {
        auto c = make<View>();
        parent->addSubview(c);
        child = c;
    }
    // The local pointer c is gone by now, so the parent's list is what keeps the child alive.
    EXPECT_FALSE(child.expired());
    // Holding the child past its parent's end shows that the link upwards reads as null then and
    // does not dangle.
    auto keep = child.lock();
    parent.reset();
    EXPECT_EQ(keep->superview(), nullptr);
}

TEST_F(ViewTest, ViewWithTagChecksItselfFirstThenDepthFirst) {
    auto root = make<View>();
    root->setTag(7);
    auto a = make<View>(), a1 = make<View>(), b = make<View>();
    a1->setTag(5);
    b->setTag(5);
    root->addSubview(a);
    a->addSubview(a1);
    root->addSubview(b);
    EXPECT_EQ(root->viewWithTag(7), root);
    // a1 and b share tag 5. b is nearer to the root, but a's whole subtree is searched before b,
    // so a1 is found.
    EXPECT_EQ(root->viewWithTag(5), a1);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST_F(ViewTest, FrameFollowsCenterBoundsAndTransform) {
    auto v = make<View>(gfx::Rect(10, 20, 100, 50));
    // The centre is the origin plus half the size: 10 + 50 and 20 + 25.
    EXPECT_EQ(v->center(), (gfx::Point{60, 45}));
    EXPECT_EQ(v->bounds(), gfx::Rect(0, 0, 100, 50));
    v->setCenter({0, 0});
    EXPECT_EQ(v->frame(), gfx::Rect(-50, -25, 100, 50));
    v->setTransform(gfx::AffineTransform::scale(2, 2));
    // The transform scales about the centre, which stays at (0, 0): a size of 200 x 100 puts the
    // corner at (-100, -50). The bounds keep the unscaled size.
    EXPECT_EQ(v->frame(), gfx::Rect(-100, -50, 200, 100));
    EXPECT_EQ(v->bounds(), gfx::Rect(0, 0, 100, 50));
}

TEST_F(ViewTest, ConvertsPointsBetweenViews) {
    auto root = make<View>(gfx::Rect(0, 0, 320, 480));
    auto a = make<View>(gfx::Rect(10, 20, 100, 100));
    auto b = make<View>(gfx::Rect(5, 5, 50, 50));
    root->addSubview(a);
    a->addSubview(b);
    // A null view means the coordinates at the top of the tree, so both origins add up: 1 + 5 + 10
    // = 16 and 2 + 5 + 20 = 27.
    EXPECT_EQ(b->convertPointToView({1, 2}, nullptr), (gfx::Point{16, 27}));
    EXPECT_EQ(b->convertPointToView({1, 2}, a.get()), (gfx::Point{6, 7}));
    EXPECT_EQ(a->convertPointFromView({1, 2}, b.get()), (gfx::Point{6, 7}));
    EXPECT_EQ(b->convertPointFromView({16, 27}, nullptr), (gfx::Point{1, 2}));
    // A bounds origin of 30 moves a's content up by 30 points, as scrolling does. The corner of b
    // then lies at 20 + 5 - 30 = -5.
    a->setBounds({0, 30, 100, 100});
    EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), (gfx::Point{15, -5}));
    EXPECT_EQ(b->convertRectToView({0, 0, 10, 10}, root.get()), gfx::Rect(15, -5, 10, 10));
}

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
    struct Case {
        AutoresizingMask mask;
        gfx::Rect expected;
    };
    // Parent 100 x 100 grows to 200 x 150; child at (10, 10, 40, 20). Where several parts are flexible
    // they share the change in proportion to their sizes (top 10 : height 20; left 10 : right 50).
    const Case cases[] = {
        {AutoresizingMask::None, {10, 10, 40, 20}},
        {AutoresizingMask::FlexibleWidth, {10, 10, 140, 20}},
        {AutoresizingMask::FlexibleLeftMargin, {110, 10, 40, 20}},
        {AutoresizingMask::FlexibleTopMargin | AutoresizingMask::FlexibleHeight,
         {10, 10 + 50.0 / 3, 40, 20 + 100.0 / 3}},
        {AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleRightMargin,
         {10 + 100.0 / 6, 10, 40, 20}},
        {AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight, {10, 10, 140, 70}},
    };
    // Worked through for the fourth case: the parent grows by 50 in height, and top 10 and height
    // 20 share that as 10/30 and 20/30, giving 16.67 and 33.33. In the fifth, left 10 and right 50
    // share 100 points, so x moves by 100 × 10/60.
    for (auto& c : cases) {
        auto parent = make<View>(gfx::Rect(0, 0, 100, 100));
        auto child = make<View>(gfx::Rect(10, 10, 40, 20));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The child has to be in the parent with its mask set before this line, because the change
        // of the parent's size is what moves it.
        parent->setFrame({0, 0, 200, 150});
        gfx::Rect f = child->frame();
        // Thirds and sixths have no exact binary form, hence the tolerance. The mask's number in
        // the message tells which case failed.
        EXPECT_NEAR(f.x(), c.expected.x(), 1e-9) << unsigned(c.mask);
        EXPECT_NEAR(f.y(), c.expected.y(), 1e-9) << unsigned(c.mask);
        EXPECT_NEAR(f.width(), c.expected.width(), 1e-9) << unsigned(c.mask);
        EXPECT_NEAR(f.height(), c.expected.height(), 1e-9) << unsigned(c.mask);
    }
}

class CountingLayoutView : public View {
public:
    using View::View;
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

TEST_F(ViewTest, LayoutRunsOnTheNextPassOrWhenAsked) {
    auto v = make<CountingLayoutView>(gfx::Rect(0, 0, 10, 10));
    // A new view starts out needing layout, so the first call runs it. The second finds nothing
    // pending and does nothing.
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    auto w = uitest::makeWindow();
    w->addSubview(v);
    v->setFrame({0, 0, 20, 20});
    // Advancing by zero runs what is already due. Joining the window and the new size together
    // cost one layout, which takes the count from 1 to 2.
    clock.advance(0);
    EXPECT_EQ(v->layouts, 2);
}

// Counts its layouts and draws.
class CountingView : public View {
public:
    using View::View;
    int layouts = 0, draws = 0;
    void layoutSubviews() override { ++layouts; }
    void drawRect(gfx::Canvas&, const gfx::Rect&) override { ++draws; }
};

TEST_F(ViewTest, ViewsOutsideTheVisibleAreaAreNeitherLaidOutNorDrawnUntilTheyComeIntoView) {
    auto w = uitest::makeWindow();
    auto scroll = make<ScrollView>(gfx::Rect(0, 0, 320, 100));
    // With clipping on, only the 320 points at the current offset show, so a view at x = 4000
    // cannot be seen.
    scroll->setClipsToBounds(true);
    scroll->setContentSize({5000, 100});
    w->addSubview(scroll);
    auto shown = make<CountingView>(gfx::Rect(10, 10, 50, 50));
    auto far = make<CountingView>(gfx::Rect(4000, 10, 50, 50));
    auto farChild = make<CountingView>(gfx::Rect(0, 0, 10, 10));
    far->addSubview(farChild);
    scroll->addSubview(shown);
    scroll->addSubview(far);
    // Outside the window, and hanging out of a view outside it, with nothing clipping in between.
    auto below = make<CountingView>(gfx::Rect(0, 600, 50, 50));
    // In the window this view would stand at y = 600 - 300 = 300, on the screen. It is expected to
    // be skipped all the same, because its parent lies wholly outside.
    auto hanging = make<CountingView>(gfx::Rect(0, -300, 50, 50));
    below->addSubview(hanging);
    w->addSubview(below);
    // An empty view that does not clip still shows (and lays out) what hangs out of it.
    auto empty = make<CountingView>(gfx::Rect(100, 200, 0, 0));
    // Its parent has no size but stands at (100, 200), inside the window, unlike the pair above.
    // That is why this view counts as visible.
    auto inEmpty = make<CountingView>(gfx::Rect(0, 0, 30, 30));
    empty->addSubview(inEmpty);
    w->addSubview(empty);

    gfx::Surface surface(320, 480, 1);
    // Lets the pending layout pass run before the first frame is drawn.
    clock.advance(0);
    w->renderScreen(surface.canvas());
    EXPECT_EQ(shown->layouts, 1);
    EXPECT_EQ(shown->draws, 1);
    EXPECT_EQ(inEmpty->layouts, 1);
    EXPECT_EQ(inEmpty->draws, 1);
    for (auto* hidden : {far.get(), farChild.get(), below.get(), hanging.get()}) {
        EXPECT_EQ(hidden->layouts, 0);
        EXPECT_EQ(hidden->draws, 0);
        // Skipping a view must not clear its flag, or it would come into view later without ever
        // being laid out.
        EXPECT_TRUE(hidden->needsLayout());
    }

    // Scrolled into view, the far view and its subview are laid out and drawn on the next frame.
    scroll->setContentOffset({3900, 0});
    // At offset 3900 the view at 4000 shows 100 points from the left. The clock is not advanced
    // here, so rendering itself has to bring the pending layout up to date.
    w->renderScreen(surface.canvas());
    EXPECT_EQ(far->layouts, 1);
    EXPECT_EQ(far->draws, 1);
    EXPECT_EQ(farChild->layouts, 1);
    EXPECT_EQ(farChild->draws, 1);
    EXPECT_EQ(shown->draws, 1);  // now out of view

    // Asked directly, layout covers the whole tree.
    w->layoutIfNeeded();
    // Still out of sight, and pending since they were added: an explicit call does not look at
    // what is visible.
    EXPECT_EQ(below->layouts, 1);
    EXPECT_EQ(hanging->layouts, 1);
}

// Turns the null argument of the two "will" hooks into names of their own, so the log tells
// leaving from joining. The "did" hooks take no argument and log the same name both ways.
class MoveHooksView : public View {
public:
    using View::View;
    std::vector<std::string> calls;
    void willMoveToSuperview(View* s) override {
        calls.push_back(s ? "willMoveToSuperview" : "willMoveToNil");
    }
    void didMoveToSuperview() override { calls.push_back("didMoveToSuperview"); }
    void willMoveToWindow(Window* w) override { calls.push_back(w ? "willMoveToWindow" : "willLeaveWindow"); }
    void didMoveToWindow() override { calls.push_back("didMoveToWindow"); }
};

TEST_F(ViewTest, TreeHooksTellAboutSuperviewAndWindow) {
    auto w = uitest::makeWindow();
    auto parent = make<View>();
    auto v = make<MoveHooksView>();
    parent->addSubview(v);
    // The parent is not in a window yet, so only the superview hooks run.
    EXPECT_EQ(v->calls, (std::vector<std::string>{"willMoveToSuperview", "didMoveToSuperview"}));
    v->calls.clear();
    w->addSubview(parent);
    // When an ancestor joins a window the view keeps its superview, so this time only the window
    // hooks run.
    EXPECT_EQ(v->calls, (std::vector<std::string>{"willMoveToWindow", "didMoveToWindow"}));
    EXPECT_EQ(v->window(), w);
    v->calls.clear();
    v->removeFromSuperview();
    // On removal the window hooks are nested inside the superview ones: didMoveToSuperview comes
    // last, after the view has left the window.
    EXPECT_EQ(v->calls, (std::vector<std::string>{"willMoveToNil", "willLeaveWindow", "didMoveToWindow",
                                                  "didMoveToSuperview"}));
    EXPECT_EQ(v->window(), nullptr);
}

// Hit testing

struct HitCase {
    // Becomes part of the test's name, so it must be unique and keep to letters and digits.
    const char* name;
    // Alters the standard tree for one case, and does nothing when the tree is to be tested as
    // built.
    std::function<void(View& parent, View& front, View& back)> setup;
    gfx::Point point;      // window coordinates
    const char* expected;  // "front", "back", "parent", "window" or "none"
};

class HitTestTable : public ::testing::TestWithParam<HitCase> {
protected:
    fnd::ManualClockScope clock;
};

// back covers 50 to 150 and front 100 to 200 both ways, so (120, 120) lies in both and (60, 60) in
// back alone. front is added last and therefore lies on top.
TEST_P(HitTestTable, FindsTheViewThePhoneWould) {
    const HitCase& c = GetParam();
    auto w = uitest::makeWindow();
    auto parent = make<View>(gfx::Rect(0, 0, 200, 200));
    auto back = make<View>(gfx::Rect(50, 50, 100, 100));
    auto front = make<View>(gfx::Rect(100, 100, 100, 100));
    w->addSubview(parent);
    parent->addSubview(back);
    parent->addSubview(front);
    // Runs once the tree is complete, so a case can resize the parent or add subviews to what is
    // already in place.
    c.setup(*parent, *front, *back);
    auto hit = w->hitTestWithEvent(c.point, nullptr);
    // Turns the view found into a word that shows up readably in a failure. "other" stands for a
    // view that a case added itself, such as a label that took the touch.
    std::string got = !hit            ? "none"
                      : hit == front  ? "front"
                      : hit == back   ? "back"
                      : hit == parent ? "parent"
                      : hit == w      ? "window"
                                      : "other";
    EXPECT_EQ(got, c.expected);
}

// The two alpha cases enclose the limit for taking touches: 0.005 is passed over and 0.02 still
// counts. farEdgeIsOutside fixes that a rectangle excludes its right edge, since x = 200 no longer
// belongs to a parent 200 wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTestTable,
    ::testing::Values(HitCase{"frontMostWins", [](View&, View&, View&) {}, {120, 120}, "front"},
                      HitCase{"backWhereAlone", [](View&, View&, View&) {}, {60, 60}, "back"},
                      HitCase{"hiddenFrontPassesToBack",
                              [](View&, View& f, View&) { f.setHidden(true); },
                              {120, 120},
                              "back"},
                      HitCase{"transparentFrontPassesToBack",
                              [](View&, View& f, View&) { f.setAlpha(0.005); },
                              {120, 120},
                              "back"},
                      HitCase{"faintButVisibleTakesTouches",
                              [](View&, View& f, View&) { f.setAlpha(0.02); },
                              {120, 120},
                              "front"},
                      HitCase{"interactionOffPassesToBack",
                              [](View&, View& f, View&) { f.setUserInteractionEnabled(false); },
                              {120, 120},
                              "back"},
                      HitCase{"hiddenParentHidesSubtree",
                              [](View& p, View&, View&) { p.setHidden(true); },
                              {120, 120},
                              "window"},
                      HitCase{"interactionOffParentHidesSubtree",
                              [](View& p, View&, View&) { p.setUserInteractionEnabled(false); },
                              {120, 120},
                              "window"},
                      HitCase{"outsideParentMissesSubviews",
                              [](View& p, View&, View&) {
                                  // front as built still covers (150, 150), but the point is now
                                  // outside the parent, and a view that does not contain the point
                                  // does not ask its subviews.
                                  p.setFrame({0, 0, 110, 110});
                              },
                              {150, 150},
                              "window"},
                      HitCase{"outsideParentMissesEvenWithoutClipping",
                              [](View& p, View&, View&) {
                                  // Without clipping, the part of front below the parent's edge at
                                  // 110 can still be drawn, and yet the touch goes to the window.
                                  // Clipping decides what shows and not what is hit.
                                  p.setClipsToBounds(false);
                                  p.setFrame({0, 0, 110, 110});
                              },
                              {105, 150},
                              "window"},
                      HitCase{"farEdgeIsOutside", [](View&, View&, View&) {}, {200, 50}, "window"},
                      HitCase{"labelIsOffByDefault",
                              [](View&, View& f, View&) {
                                  auto label = make<Label>(gfx::Rect(0, 0, 100, 100));
                                  // The label covers the whole of front. The answer stays "front"
                                  // only because a label does not take touches unless told to;
                                  // otherwise the result would be "other".
                                  f.addSubview(label);
                              },
                              {120, 120},
                              "front"},
                      HitCase{"imageViewIsOffByDefault",
                              [](View&, View& f, View&) {
                                  // The same holds for an image view: it fills front and still
                                  // lets the touch through.
                                  auto image = make<ImageView>(gfx::Rect(0, 0, 100, 100));
                                  f.addSubview(image);
                              },
                              {120, 120},
                              "front"}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(ViewTest, TouchesPassToTheNextResponderWhenNotHandled) {
    std::vector<std::string> log;
    auto w = uitest::makeWindow();
    auto handler = make<RecordingView>(gfx::Rect(0, 0, 200, 200));
    handler->log = &log;
    handler->name = "parent";
    // A plain View handles no touches itself, so they go to its next responder, here the superview
    // that records them.
    auto plain = make<View>(gfx::Rect(10, 10, 50, 50));
    w->addSubview(handler);
    handler->addSubview(plain);
    uitest::touch(*w, TouchPhase::Began, {20, 20});
    uitest::touch(*w, TouchPhase::Moved, {25, 25});
    uitest::touch(*w, TouchPhase::Ended, {25, 25});
    EXPECT_EQ(log, (std::vector<std::string>{"parent:began", "parent:moved", "parent:ended"}));
}

// Keeps what the first touch of the set reports at the moment it goes down, for the test to read
// afterwards.
class TouchReader : public View {
public:
    using View::View;
    gfx::Point location;
    size_t allTouches = 0;
    int tapCount = 0;
    // Weak, because the touch's view is this very object in the test, and a shared pointer to
    // itself would keep it alive for good.
    std::weak_ptr<View> began;
    void touchesBeganWithEvent(const TouchSet& t, const Event& e) override {
        location = t.front()->locationInView(this);
        allTouches = e.allTouches().size();
        tapCount = t.front()->tapCount();
        began = t.front()->view();
    }
    // Left empty so that the end of the touch stays here and is not passed on to the next
    // responder.
    void touchesEndedWithEvent(const TouchSet&, const Event&) override {}
};

TEST_F(ViewTest, TouchCarriesLocationViewTapCountAndAllTouches) {
    auto w = uitest::makeWindow();
    auto v = make<TouchReader>(gfx::Rect(100, 100, 100, 100));
    // Needed for the second finger, which goes down while the first is still on the view.
    v->setMultipleTouchEnabled(true);
    w->addSubview(v);
    uitest::tap(*w, {110, 130});
    // The window point less the view's origin: 110 - 100 and 130 - 100.
    EXPECT_EQ(v->location, (gfx::Point{10, 30}));
    EXPECT_EQ(v->tapCount, 1);
    EXPECT_EQ(v->began.lock(), v);
    clock.advance(0.2);
    uitest::touch(*w, TouchPhase::Began, {112, 131});
    // 0.2 seconds later and a point or two away, the new touch counts as the second tap of a
    // series.
    EXPECT_EQ(v->tapCount, 2);
    w->sendTouches({{1, TouchPhase::Began, {150, 150}}});
    // The event holds both fingers that are down, although only finger 1 is new in this call.
    EXPECT_EQ(v->allTouches, 2u);
    w->sendTouches({{0, TouchPhase::Ended, {112, 131}}, {1, TouchPhase::Ended, {150, 150}}});
    EXPECT_TRUE(w->activeTouches().empty());
    clock.advance(1);
    uitest::touch(*w, TouchPhase::Began, {112, 131});
    // A full second is too long a pause, so the series starts again at one.
    EXPECT_EQ(v->tapCount, 1);
    uitest::touch(*w, TouchPhase::Ended, {112, 131});
}

TEST_F(ViewTest, TapRecognizerCancelsTheViewsTouches) {
    std::vector<std::string> log;
    auto w = uitest::makeWindow();
    auto v = make<RecordingView>(gfx::Rect(0, 0, 100, 100));
    v->log = &log;
    v->name = "view";
    w->addSubview(v);
    int taps = 0;
    auto tapRecognizer = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& r) {
        // The action is called with the recognizer as its argument. Looking at the state counts a
        // tap only when it is recognized.
        if (r.state() == GestureRecognizerState::Ended) {
            ++taps;
            log.push_back("tap");
        }
    });
    v->addGestureRecognizer(tapRecognizer);
    uitest::tap(*w, {10, 10});
    EXPECT_EQ(taps, 1);
    // The view and the recognizer write to the same log, which shows the order: the view sees the
    // finger go down, the action runs, and the view then gets a cancel in place of the end.
    EXPECT_EQ(log, (std::vector<std::string>{"view:began", "tap", "view:cancelled"}));

    // A touch that wanders more than 10 points is no tap and reaches the view normally.
    log.clear();
    // Keeps this touch apart from the tap before it, so it does not count as part of a series.
    clock.advance(1);
    uitest::touch(*w, TouchPhase::Began, {10, 10});
    uitest::touch(*w, TouchPhase::Moved, {40, 10});
    uitest::touch(*w, TouchPhase::Ended, {40, 10});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"view:began", "view:moved", "view:ended"}));

    // Without cancelling, the view sees the end too.
    log.clear();
    clock.advance(1);
    tapRecognizer->setCancelsTouchesInView(false);
    uitest::tap(*w, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"view:began", "tap", "view:ended"}));
}

TEST_F(ViewTest, TapRecognizerLocationInItsActionIsWhereTheTapWas) {
    auto w = uitest::makeWindow();
    auto outer = make<View>(gfx::Rect(0, 100, 320, 200));
    auto inner = make<View>(gfx::Rect(40, 20, 100, 100));
    outer->addSubview(inner);
    w->addSubview(outer);
    std::vector<gfx::Point> inWindow, inOuter;
    auto tapRecognizer = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& r) {
        // Both places are read inside the action, while the recognizer still reports on the tap: a
        // null view gives window coordinates, and outer gives its own.
        inWindow.push_back(r.locationInView(nullptr));
        inOuter.push_back(r.locationInView(outer.get()));
    });
    inner->addGestureRecognizer(tapRecognizer);
    uitest::touch(*w, TouchPhase::Began, {60, 150});
    uitest::touch(*w, TouchPhase::Moved, {63, 152});
    uitest::touch(*w, TouchPhase::Ended, {64, 153});
    ASSERT_EQ(inWindow.size(), 1u);
    // The place is where the finger lifted and not where it went down at (60, 150). The drift of a
    // few points is small enough to remain a tap. In outer, which starts at y = 100, it reads 153
    // - 100 = 53.
    EXPECT_EQ(inWindow[0], (gfx::Point{64, 153}));
    EXPECT_EQ(inOuter[0], (gfx::Point{64, 53}));

    // Two fingers lifting together give their centre.
    tapRecognizer->setNumberOfTouchesRequired(2);
    // Without this the view would not take the second finger, and the recognizer now asks for two.
    inner->setMultipleTouchEnabled(true);
    clock.advance(1);
    w->sendTouches({{0, TouchPhase::Began, {50, 130}}, {1, TouchPhase::Began, {90, 170}}});
    w->sendTouches({{0, TouchPhase::Ended, {50, 130}}, {1, TouchPhase::Ended, {90, 170}}});
    ASSERT_EQ(inWindow.size(), 2u);
    // The midpoint of both fingers: (50 + 90) / 2 = 70 and (130 + 170) / 2 = 150.
    EXPECT_EQ(inWindow[1], (gfx::Point{70, 150}));
}

TEST_F(ViewTest, TapRecognizerNeedsTheTapsAndTouchesRequired) {
    auto w = uitest::makeWindow();
    auto v = make<View>(gfx::Rect(0, 0, 100, 100));
    v->setMultipleTouchEnabled(true);
    w->addSubview(v);
    int doubles = 0, twoFinger = 0;
    auto dbl = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++doubles; });
    dbl->setNumberOfTapsRequired(2);
    auto two = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++twoFinger; });
    two->setNumberOfTouchesRequired(2);
    v->addGestureRecognizer(dbl);
    uitest::tap(*w, {10, 10});
    // One tap of the two required must not run the action yet.
    EXPECT_EQ(doubles, 0);
    clock.advance(0.1);
    // Comes 0.1 seconds later and 2 points away, close enough in time and place to complete the
    // double tap.
    uitest::tap(*w, {12, 10});
    EXPECT_EQ(doubles, 1);

    // Taken off so that only the two-finger recognizer answers from here on.
    v->removeGestureRecognizer(dbl.get());
    v->addGestureRecognizer(two);
    clock.advance(1);
    uitest::tap(*w, {10, 10});
    EXPECT_EQ(twoFinger, 0);
    clock.advance(1);
    // Both fingers go down in one call and lift in one call, which makes them a single two-finger
    // tap.
    w->sendTouches({{0, TouchPhase::Began, {10, 10}}, {1, TouchPhase::Began, {50, 50}}});
    w->sendTouches({{0, TouchPhase::Ended, {10, 10}}, {1, TouchPhase::Ended, {50, 50}}});
    EXPECT_EQ(twoFinger, 1);
}

TEST_F(ViewTest, ButtonSendsTouchUpInsideOrOutside) {
    auto w = uitest::makeWindow();
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setFrame({10, 10, 100, 40});
    w->addSubview(b);
    std::vector<std::string> events;
    b->addTarget([&](Control&) { events.push_back("down"); }, ControlEvents::TouchDown);
    b->addTarget([&](Control&) { events.push_back("inside"); }, ControlEvents::TouchUpInside);
    b->addTarget([&](Control&) { events.push_back("outside"); }, ControlEvents::TouchUpOutside);
    uitest::touch(*w, TouchPhase::Began, {20, 20});
    EXPECT_TRUE(b->isHighlighted());
    // The right edge is at 110, so 170 is 60 points beyond it. Lifting here still counts as
    // inside, and the log below shows "inside" for this first press.
    uitest::touch(*w, TouchPhase::Moved, {170, 20});  // within 70 points of the edge
    EXPECT_TRUE(b->isHighlighted());
    uitest::touch(*w, TouchPhase::Ended, {170, 20});
    EXPECT_FALSE(b->isHighlighted());
    clock.advance(1);
    uitest::touch(*w, TouchPhase::Began, {20, 20});
    uitest::touch(*w, TouchPhase::Moved, {300, 300});
    // The highlight goes as soon as the finger is dragged far enough away, before it lifts. The
    // lift then sends TouchUpOutside.
    EXPECT_FALSE(b->isHighlighted());
    uitest::touch(*w, TouchPhase::Ended, {300, 300});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "inside", "down", "outside"}));

    // A disabled button takes no action and passes the touch on.
    events.clear();
    b->setEnabled(false);
    clock.advance(1);
    uitest::tap(*w, {20, 20});
    EXPECT_TRUE(events.empty());
}

TEST_F(ViewTest, ActionOfAGoneTargetIsSkipped) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    int calls = 0;
    // Only the lifetime of this object matters, and its value is never read.
    auto target = std::make_shared<int>(0);
    b->addTarget(
        target, [&](Control&) { ++calls; }, ControlEvents::TouchUpInside);
    b->sendActionsForControlEvents(ControlEvents::TouchUpInside);
    // This was the only owner, so the button must not have kept the target alive. The second send
    // finds it gone and skips the action, which leaves the count at 1.
    target.reset();
    b->sendActionsForControlEvents(ControlEvents::TouchUpInside);
    EXPECT_EQ(calls, 1);
}

TEST_F(ViewTest, ButtonFallsBackToTheNormalStateAndLaysOutItsContent) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setFrame({0, 0, 100, 40});
    b->setTitleForState("书架", ControlState::Normal);
    b->setTitleForState("已选", ControlState::Selected);
    EXPECT_EQ(b->currentTitle(), "书架");
    b->setHighlighted(true);
    // No title was set for the highlighted state, so the normal one is used.
    EXPECT_EQ(b->currentTitle(), "书架");
    b->setHighlighted(false);
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "已选");
    // The label's text and frame, and which of the two subviews is hidden, are read only after
    // layout has brought them up to date.
    b->layoutIfNeeded();
    EXPECT_EQ(b->titleLabel()->text(), "已选");
    EXPECT_FALSE(b->titleLabel()->isHidden());
    // No image was set, so the image view stays hidden and the title alone is centred in the 100 x
    // 40 button.
    EXPECT_TRUE(b->imageView()->isHidden());
    gfx::Rect t = b->titleLabel()->frame();
    // Half a point of tolerance leaves room for a frame that is rounded or a title of odd width.
    EXPECT_NEAR(t.midX(), 50, 0.5);
    EXPECT_NEAR(t.midY(), 20, 0.5);
}

}  // namespace
