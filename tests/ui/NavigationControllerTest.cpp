/*
 * Drives navigation stacks, modal presentations and navigation bars in a test window, and checks
 * which calls the screens receive, where their views sit and what the bars draw. Logging screens
 * append their load and appearance calls to one shared log, which is compared as a whole, so a
 * missing, extra or reordered call fails; the digit in brackets is the animated flag. Slides run
 * on a manual clock and go on only as a test advances it, unless a later step cuts them short. The
 * status bar belongs to the shared Application, so tests that change it reset it when they end.
 */
#include <gtest/gtest.h>

#include "gfx/Surface.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

using namespace ui;
using uitest::LoggingController;
using Log = std::vector<std::string>;

namespace {

class NavigationControllerTest : public ::testing::Test {
protected:
    fnd::ManualClockScope clock;
    // Declared ahead of the window because members are destroyed in reverse order: the window
    // reference goes first, while the log that the screens point to still exists.
    Log log;
    std::shared_ptr<Window> window = uitest::makeWindow();

    std::shared_ptr<LoggingController> screen(const std::string& name) {
        // The screen gets the log's address, so all screens of a test write to one list and their
        // calls can be compared in order across screens.
        return make<LoggingController>(name, &log);
    }
};

TEST_F(NavigationControllerTest, ViewLoadsLazilyOnce) {
    auto a = screen("A");
    EXPECT_FALSE(a->isViewLoaded());
    // The first request builds the view and the second returns the same one, hence a single
    // viewDidLoad in the log.
    auto v = a->view();
    EXPECT_TRUE(a->isViewLoaded());
    EXPECT_EQ(a->view(), v);
    EXPECT_EQ(log, Log{"A.viewDidLoad"});
    // The controller follows its view in the responder chain, so what the view does not handle can
    // reach it.
    EXPECT_EQ(v->nextResponder(), a);
}

TEST_F(NavigationControllerTest, AViewAddedToTheWindowAsARootAppearsAndDisappears) {
    auto a = screen("A");
    window->addSubview(a->view());
    window->addSubview(make<View>());  // a view without a controller changes nothing
    a->view()->removeFromSuperview();
    // Without a slide the "will" and "did" calls follow each other at once, with the flag 0.
    EXPECT_EQ(log, (Log{"A.viewDidLoad", "A.viewWillAppear(0)", "A.viewDidAppear(0)",
                        "A.viewWillDisappear(0)", "A.viewDidDisappear(0)"}));
    log.clear();
    auto b = screen("B");
    window->setRootViewController(b);
    // Nothing asked for B's view beforehand, so its loading is logged here as part of making it
    // the root.
    EXPECT_EQ(log, (Log{"B.viewDidLoad", "B.viewWillAppear(0)", "B.viewDidAppear(0)"}));
}

TEST_F(NavigationControllerTest, AWindowMadeVisibleLaterTellsItsRoots) {
    auto w = make<Window>(Screen::main().bounds());
    auto a = screen("A");
    w->addSubview(a->view());
    // A window that is not yet visible causes no appearance calls; they are held back until it is
    // shown.
    EXPECT_EQ(log, Log{"A.viewDidLoad"});
    w->makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"A.viewDidLoad", "A.viewWillAppear(0)", "A.viewDidAppear(0)"}));
    // Hands the key status back to the fixture's window, which the second window took over.
    window->makeKeyWindow();
}

TEST_F(NavigationControllerTest, PushPopAndPopToRootSendAppearanceInTheFrameworksOrder) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = make<NavigationController>(a);
    window->addSubview(nav->view());
    // The window's root is the stack's view, yet the screen on top of the stack is the one that is
    // told it appears.
    EXPECT_EQ(log, (Log{"A.viewDidLoad", "A.viewWillAppear(0)", "A.viewDidAppear(0)"}));

    log.clear();
    nav->pushViewControllerAnimated(b, true);
    // At the start of the slide the new screen loads, then the old one hears that it will go
    // before the new one hears that it will come. The stack itself has already changed, though
    // both "did" calls wait for the slide's end.
    EXPECT_EQ(log, (Log{"B.viewDidLoad", "A.viewWillDisappear(1)", "B.viewWillAppear(1)"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->navigationController(), nav);
    // Advancing by exactly the slide's length is enough to finish it.
    clock.advance(NavigationController::transitionDuration);
    EXPECT_EQ(log, (Log{"B.viewDidLoad", "A.viewWillDisappear(1)", "B.viewWillAppear(1)",
                        "A.viewDidDisappear(1)", "B.viewDidAppear(1)"}));
    // Once covered, the old screen's view leaves the hierarchy; its controller stays in the stack
    // with the view loaded.
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), nav->view());

    log.clear();
    nav->pushViewControllerAnimated(c, false);
    // Without animation the same five calls come in the same order, all before the push returns.
    EXPECT_EQ(log, (Log{"C.viewDidLoad", "B.viewWillDisappear(0)", "C.viewWillAppear(0)",
                        "B.viewDidDisappear(0)", "C.viewDidAppear(0)"}));

    log.clear();
    EXPECT_EQ(nav->popViewControllerAnimated(true), c);
    // B's view was kept while it was covered, so coming back to it logs no second viewDidLoad.
    EXPECT_EQ(log, (Log{"C.viewWillDisappear(1)", "B.viewWillAppear(1)"}));
    clock.advance(NavigationController::transitionDuration);
    EXPECT_EQ(log, (Log{"C.viewWillDisappear(1)", "B.viewWillAppear(1)", "C.viewDidDisappear(1)",
                        "B.viewDidAppear(1)"}));
    EXPECT_EQ(c->parentViewController(), nullptr);

    // Puts C back so that the stack is A, B, C, and popping to the root has a middle screen to
    // pass over.
    nav->pushViewControllerAnimated(c, false);
    log.clear();
    auto popped = nav->popToRootViewControllerAnimated(false);
    // The removed screens are returned from the bottom of the stack upwards.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
    // Only the top screen and the new top hear of it; the middle one stays silent.
    EXPECT_EQ(log, (Log{"C.viewWillDisappear(0)", "A.viewWillAppear(0)", "C.viewDidDisappear(0)",
                        "A.viewDidAppear(0)"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The root can't be popped: with one screen left, one call gives an empty list and the other
    // null.
    EXPECT_TRUE(nav->popToRootViewControllerAnimated(true).empty());
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
}

TEST_F(NavigationControllerTest, APushBeforeTheSlideEndsFinishesTheFirstTransition) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = make<NavigationController>(a);
    window->addSubview(nav->view());
    log.clear();
    nav->pushViewControllerAnimated(b, true);
    // The second push comes while the first is still sliding. It first completes that one, so A's
    // and B's "did" calls precede even C's loading, and no screen is told that it will disappear
    // before it has fully appeared.
    nav->pushViewControllerAnimated(c, true);
    clock.advance(1);
    EXPECT_EQ(log,
              (Log{"B.viewDidLoad", "A.viewWillDisappear(1)", "B.viewWillAppear(1)", "A.viewDidDisappear(1)",
                   "B.viewDidAppear(1)", "C.viewDidLoad", "B.viewWillDisappear(1)", "C.viewWillAppear(1)",
                   "B.viewDidDisappear(1)", "C.viewDidAppear(1)"}));
}

TEST_F(NavigationControllerTest, AStackOutsideAWindowSendsNoAppearanceCalls) {
    auto a = screen("A"), b = screen("B");
    auto nav = make<NavigationController>(a);
    // Loads the stack's view ahead of time so that the log cleared below leaves only what the push
    // causes.
    nav->view();
    log.clear();
    nav->pushViewControllerAnimated(b, true);
    // Outside a window the push still loads B and changes the stack; only the appearance calls are
    // left out.
    EXPECT_EQ(log, Log{"B.viewDidLoad"});
    EXPECT_EQ(nav->topViewController(), b);
}

TEST_F(NavigationControllerTest, TheBarSitsUnderTheStatusBarAndShowsTheTopItem) {
    Application::shared().setStatusBarHidden(false);
    auto a = screen("A"), b = screen("B");
    a->setTitle("书架");
    auto nav = make<NavigationController>(a);
    nav->view()->setFrame(Screen::main().bounds());
    window->addSubview(nav->view());
    window->layoutWindowIfNeeded();
    auto bar = nav->navigationBar();
    // The status bar takes 20 points and the bar 44, so the screen begins at 64 and keeps 480 - 64
    // = 416.
    EXPECT_EQ(bar->frame(), gfx::Rect(0, 20, 320, 44));
    EXPECT_EQ(a->view()->frame(), gfx::Rect(0, 64, 320, 416));
    ASSERT_TRUE(bar->titleLabel());
    EXPECT_EQ(bar->titleLabel()->text(), "书架");

    nav->pushViewControllerAnimated(b, false);
    window->layoutWindowIfNeeded();
    ASSERT_TRUE(bar->backButton());
    // The back button takes its title from the screen beneath, not from the one on top.
    EXPECT_EQ(bar->backButton()->currentTitle(), "书架");
    auto right = make<View>(gfx::Rect(0, 0, 40, 30));
    b->navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(right));
    window->layoutWindowIfNeeded();
    EXPECT_EQ(right->superview(), bar);
    // The item keeps its size and is placed 5 points from the right edge (320 - 40 - 5 = 275) and
    // centred in the height ((44 - 30) / 2 = 7).
    EXPECT_EQ(right->frame(), gfx::Rect(275, 7, 40, 30));

    // The back button pops.
    auto back = bar->backButton();
    // A null target view means window coordinates, which the tap needs; (5, 5) lies just inside
    // the button's corner.
    gfx::Point p = back->convertPointToView({5, 5}, nullptr);
    uitest::tap(*window, p);
    EXPECT_EQ(nav->topViewController(), a);
    clock.advance(1);

    // Without the bar the screen begins under the status bar that is shown.
    nav->setNavigationBarHiddenAnimated(true, false);
    window->layoutWindowIfNeeded();
    EXPECT_TRUE(bar->isHidden());
    // Only the status bar's 20 points are left out now, giving 480 - 20 = 460.
    EXPECT_EQ(a->view()->frame(), gfx::Rect(0, 20, 320, 460));
    Application::shared().reset();
}

// Draws a lone bar over a blue ground and reads back its pixels.
class NavigationBarDrawingTest : public ::testing::Test {
protected:
    // The value for all bars is static and outlives the test that changes it, so it is put back
    // after every test of this fixture.
    ~NavigationBarDrawingTest() override { NavigationBar::setDrawsDefaultBackgroundForAllBars(true); }

    std::shared_ptr<NavigationBar> bar = make<NavigationBar>(gfx::Rect(0, 0, 320, 44));
    gfx::Surface surface{320, 44};

    static std::shared_ptr<gfx::Image> solid(gfx::Color c) {
        gfx::Surface s(4, 4, 1);
        s.clear(c);
        return s.snapshot();
    }
    // The colours at the corners and in the middle.
    std::vector<gfx::Color> drawn(NavigationBar& b) {
        // Blue is the ground: wherever the bar paints nothing, blue is read back, and that is how
        // these tests recognise a clear bar.
        surface.clear(gfx::Color::blueColor());
        b.render(surface.canvas());
        // The second point lies half a point inside the far corner, since (320, 44) itself would
        // be outside the surface.
        return {surface.colorAtPoint(0, 0), surface.colorAtPoint(319.5, 43.5), surface.colorAtPoint(160, 22)};
    }
    static std::vector<gfx::Color> all(gfx::Color c) { return {c, c, c}; }
};

TEST_F(NavigationBarDrawingTest, ABackgroundImageIsStretchedOverTheWholeBarInPlaceOfTheGradient) {
    auto gradient = drawn(*bar);
    EXPECT_NE(gradient[1], gfx::Color::blueColor());
    EXPECT_NE(gradient[0], gradient[1]) << "the default background is a gradient";

    // The image is only 4 by 4, so red at both far corners shows that it was stretched, not placed
    // or centred.
    bar->setBackgroundImageForBarMetrics(solid(gfx::Color::redColor()), BarMetrics::Default);
    EXPECT_EQ(drawn(*bar), all(gfx::Color::redColor()));

    bar->setDrawsDefaultBackground(false);
    EXPECT_EQ(drawn(*bar), all(gfx::Color::redColor())) << "the image is the bar's own choice and stays";

    bar->setBackgroundImageForBarMetrics(nullptr, BarMetrics::Default);
    // With the image removed and the default background still off, nothing is left to draw.
    EXPECT_EQ(drawn(*bar), all(gfx::Color::blueColor()));
    bar->setDrawsDefaultBackground(true);
    EXPECT_EQ(drawn(*bar), gradient);
}

TEST_F(NavigationBarDrawingTest, ABarCanBeClearSoThatItsViewsDrawTheHead) {
    bar->setDrawsDefaultBackground(false);
    EXPECT_EQ(drawn(*bar), all(gfx::Color::blueColor()));
    // A bar style brings no background back either while the default background is off.
    for (auto style : {BarStyle::Black, BarStyle::BlackTranslucent}) {
        bar->setBarStyle(style);
        EXPECT_EQ(drawn(*bar), all(gfx::Color::blueColor()));
    }
    auto head = make<ImageView>(gfx::Rect(0, 0, 320, 44));
    head->setImage(solid(gfx::Color::redColor()));
    bar->addSubview(head);
    // Only the bar's own background is suppressed; its subviews are still drawn.
    EXPECT_EQ(drawn(*bar), all(gfx::Color::redColor()));
}

TEST_F(NavigationBarDrawingTest, TheValueForAllBarsHoldsUntilABarIsToldOtherwise) {
    auto gradient = drawn(*bar);
    NavigationBar::setDrawsDefaultBackgroundForAllBars(false);
    auto other = make<NavigationBar>(gfx::Rect(0, 0, 320, 44));
    // This bar was made before the value for all bars changed and follows it all the same, so the
    // value is looked up when needed and not copied when a bar is made.
    EXPECT_FALSE(bar->drawsDefaultBackground());
    EXPECT_EQ(drawn(*bar), all(gfx::Color::blueColor()));
    EXPECT_EQ(drawn(*other), all(gfx::Color::blueColor()));

    // A bar's own setting takes precedence over the value for all bars, here turning the gradient
    // back on for this one alone.
    other->setDrawsDefaultBackground(true);
    EXPECT_EQ(drawn(*other), gradient);
    other->setBackgroundImageForBarMetrics(solid(gfx::Color::redColor()), BarMetrics::Default);
    EXPECT_EQ(drawn(*other), all(gfx::Color::redColor()));
}

TEST_F(NavigationControllerTest, ModalScreensAppearOverThePresenter) {
    auto a = screen("A"), m = screen("M");
    window->addSubview(a->view());
    log.clear();
    a->presentModalViewControllerAnimated(m, true);
    EXPECT_EQ(a->modalViewController(), m);
    EXPECT_EQ(m->presentingViewController(), a);
    clock.advance(1);
    EXPECT_EQ(log, (Log{"M.viewDidLoad", "A.viewWillDisappear(1)", "M.viewWillAppear(1)",
                        "A.viewDidDisappear(1)", "M.viewDidAppear(1)"}));
    log.clear();
    // The presented screen is asked to dismiss itself; the dismissal takes its view away and
    // clears the presenter's link to it.
    m->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(log, (Log{"M.viewWillDisappear(0)", "A.viewWillAppear(0)", "M.viewDidDisappear(0)",
                        "A.viewDidAppear(0)"}));
    EXPECT_EQ(a->modalViewController(), nullptr);
    EXPECT_EQ(m->view()->superview(), nullptr);
}

TEST_F(NavigationControllerTest, ADismissalDuringThePresentationSlideKeepsAppearanceCallsInOrder) {
    // Both kinds of dismissal are tried, since each has to deal with a slide that is still
    // running.
    for (bool animatedDismissal : {false, true}) {
        SCOPED_TRACE(animatedDismissal);
        auto a = screen("A"), m = screen("M");
        window->addSubview(a->view());
        log.clear();
        int presented = 0;
        a->presentViewControllerAnimatedCompletion(m, true, [&] { ++presented; });
        clock.advance(0.1);
        // Only 0.1 s into the slide. The presentation is completed first, with its own flag 1, and
        // then the dismissal sends its calls with the flag it was given.
        m->dismissModalViewControllerAnimated(animatedDismissal);
        clock.advance(1);
        std::string d = animatedDismissal ? "(1)" : "(0)";
        EXPECT_EQ(log, (Log{"M.viewDidLoad", "A.viewWillDisappear(1)", "M.viewWillAppear(1)",
                            "A.viewDidDisappear(1)", "M.viewDidAppear(1)", "M.viewWillDisappear" + d,
                            "A.viewWillAppear" + d, "M.viewDidDisappear" + d, "A.viewDidAppear" + d}));
        // Cutting the slide short still runs its completion, and running out the clock afterwards
        // does not run it again.
        EXPECT_EQ(presented, 1);
        EXPECT_EQ(m->view()->superview(), nullptr);
        EXPECT_EQ(a->view()->superview(), window);
        EXPECT_EQ(a->modalViewController(), nullptr);
        EXPECT_EQ(m->presentingViewController(), nullptr);
        // Empties the window for the next round, which adds a new pair of screens.
        a->view()->removeFromSuperview();
    }
}

TEST_F(NavigationControllerTest, APresentationDuringTheDismissalSlideKeepsAppearanceCallsInOrder) {
    auto a = screen("A"), m = screen("M"), n = screen("N");
    window->addSubview(a->view());
    // Presented without a slide, so the dismissal is the only transition running when N arrives.
    a->presentModalViewControllerAnimated(m, false);
    log.clear();
    m->dismissModalViewControllerAnimated(true);
    clock.advance(0.1);
    // The reverse of the case above: the running dismissal is completed first, so A fully
    // reappears before it is told to disappear again for N.
    a->presentModalViewControllerAnimated(n, true);
    clock.advance(1);
    EXPECT_EQ(log, (Log{"M.viewWillDisappear(1)", "A.viewWillAppear(1)", "M.viewDidDisappear(1)",
                        "A.viewDidAppear(1)", "N.viewDidLoad", "A.viewWillDisappear(1)",
                        "N.viewWillAppear(1)", "A.viewDidDisappear(1)", "N.viewDidAppear(1)"}));
    EXPECT_EQ(m->view()->superview(), nullptr);
    EXPECT_EQ(n->view()->superview(), window);
    EXPECT_EQ(a->modalViewController(), n);
}

TEST_F(NavigationControllerTest, DismissingAScreenDismissesEveryScreenPresentedAboveIt) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    window->addSubview(a->view());
    a->presentModalViewControllerAnimated(b, false);
    b->presentModalViewControllerAnimated(c, true);
    clock.advance(1);
    log.clear();
    int done = 0;
    // Asked of the middle screen, which presents one: the one it presents goes, and all above it.
    a->dismissViewControllerAnimatedCompletion(true, [&] { ++done; });
    // Only the screen that was visible and the one that returns are told. B lay covered between
    // them and hears nothing, as with a middle screen when popping to the root.
    EXPECT_EQ(log, (Log{"C.viewWillDisappear(1)", "A.viewWillAppear(1)"}));
    EXPECT_EQ(a->view()->superview(), window);  // back behind the sliding screen
    clock.advance(1);
    EXPECT_EQ(log, (Log{"C.viewWillDisappear(1)", "A.viewWillAppear(1)", "C.viewDidDisappear(1)",
                        "A.viewDidAppear(1)"}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(c->view()->superview(), nullptr);
    EXPECT_EQ(a->modalViewController(), nullptr);
    // Every link of the chain A, B, C is cleared, not just the one at the screen that was asked.
    EXPECT_EQ(b->modalViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{a->view()}));
}

TEST_F(NavigationControllerTest, AFullScreenPresentationTakesThePresentersRootOutOfTheWindowUntilDismissed) {
    auto below = make<View>(), above = make<View>();
    auto a = screen("A"), m = screen("M");
    auto nav = make<NavigationController>(a);
    window->addSubview(below);
    window->addSubview(nav->view());
    window->addSubview(above);
    log.clear();
    // A sits inside the navigation stack, so what leaves the window later is the stack's view, the
    // root that contains A, and not A's view alone.
    a->presentModalViewControllerAnimated(m, true);
    // While the screen slides in, the presenter is still seen under it.
    EXPECT_EQ(nav->view()->superview(), window);
    clock.advance(1);
    EXPECT_EQ(nav->view()->superview(), nullptr);
    EXPECT_EQ(a->view()->window(), nullptr);
    // The siblings stay where they are, and the presented view lies on top of them all.
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{below, above, m->view()}));
    m->dismissModalViewControllerAnimated(true);
    // Given back where it was, before the dismissal slides.
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{below, nav->view(), above, m->view()}));
    clock.advance(1);
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{below, nav->view(), above}));
    // The root's own controller heard nothing from the window: only the presentation's calls came.
    EXPECT_EQ(log, (Log{"M.viewDidLoad", "A.viewWillDisappear(1)", "M.viewWillAppear(1)",
                        "A.viewDidDisappear(1)", "M.viewDidAppear(1)", "M.viewWillDisappear(1)",
                        "A.viewWillAppear(1)", "M.viewDidDisappear(1)", "A.viewDidAppear(1)"}));
}

// A screen that hides or shows the status bar as it appears, as the reading screen and the shelf do.
class StatusBarScreen : public ViewController {
public:
    explicit StatusBarScreen(bool hides) : hides_(hides) {}
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        // Set in viewWillAppear, so the status bar already has its new state when the screen is
        // next laid out.
        Application::shared().setStatusBarHidden(hides_);
    }

private:
    bool hides_;
};

gfx::Rect onScreen(const std::shared_ptr<View>& v) {
    // Converts to window coordinates, because a screen inside a stack has a frame relative to its
    // parent. The size is taken unconverted, which holds as long as no parent is scaled.
    gfx::Point origin = v->convertPointToView({0, 0}, nullptr);
    return {origin.x, origin.y, v->frame().width(), v->frame().height()};
}

TEST_F(NavigationControllerTest, TheStatusBarDecidesWhereScreensUnderAHiddenBarBeginAndWhereTheBarSits) {
    Application::shared().reset();
    // Built while the bar is hidden, as at launch: the stack fills the screen, and the visible bar
    // moves under the status bar once the main screen shows it.
    auto shelf = make<StatusBarScreen>(false);
    auto nav = make<NavigationController>(shelf);
    window->addSubview(nav->view());
    EXPECT_EQ(nav->view()->frame(), gfx::Rect(0, 0, 320, 480));
    window->layoutWindowIfNeeded();
    // The shelf showed the status bar as it appeared, after the stack had been given the full 480
    // points, so the bar makes room for it inside the stack.
    EXPECT_EQ(onScreen(nav->navigationBar()), gfx::Rect(0, 20, 320, 44));
    EXPECT_EQ(onScreen(shelf->view()), gfx::Rect(0, 64, 320, 416));

    // A screen that hides the status bar gets the whole screen, and keeps it while it shows the
    // status bar over itself.
    Application::shared().setStatusBarHidden(true);
    nav->setNavigationBarHiddenAnimated(true, false);
    auto reader = make<StatusBarScreen>(true);
    nav->pushViewControllerAnimated(reader, false);
    window->layoutWindowIfNeeded();
    EXPECT_EQ(onScreen(reader->view()), gfx::Rect(0, 0, 320, 480));
    // Shows the status bar without any screen appearing; the reader was placed when it appeared
    // and must not jump down by 20 points.
    Application::shared().setStatusBarHidden(false);
    window->layoutWindowIfNeeded();
    EXPECT_EQ(onScreen(reader->view()), gfx::Rect(0, 0, 320, 480));

    // A screen shown with the status bar lies below it.
    auto contents = make<StatusBarScreen>(false);
    nav->pushViewControllerAnimated(contents, false);
    window->layoutWindowIfNeeded();
    EXPECT_EQ(onScreen(contents->view()), gfx::Rect(0, 20, 320, 460));
    // The reader appears again and hides the status bar once more, which gives it back the whole
    // screen.
    nav->popViewControllerAnimated(false);
    window->layoutWindowIfNeeded();
    EXPECT_TRUE(Application::shared().isStatusBarHidden());
    EXPECT_EQ(onScreen(reader->view()), gfx::Rect(0, 0, 320, 480));

    // Back on the shelf with its bar: the bar under the status bar again.
    nav->popViewControllerAnimated(false);
    nav->setNavigationBarHiddenAnimated(false, false);
    window->layoutWindowIfNeeded();
    // The same frames as at the start, so the trip through the other screens has left no offset
    // behind.
    EXPECT_EQ(onScreen(nav->navigationBar()), gfx::Rect(0, 20, 320, 44));
    EXPECT_EQ(onScreen(shelf->view()), gfx::Rect(0, 64, 320, 416));
    Application::shared().reset();
}

}  // namespace
