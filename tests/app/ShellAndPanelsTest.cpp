/*
 * Checks the tab shell in two settings. The first group launches the application and drives the
 * shell by taps on the strip, a remote notification and direct calls, then looks at the selected
 * index, stack depth, refresh counts, badges and strip position. The second group builds a bare
 * shell over three logging controllers and compares the exact order of their appearance calls. The
 * breadcrumb in SingletonState links many of the first group's cases: screens write their name
 * there when they appear, and a re-tap on the first tab reads it, so the order of pushes and taps
 * matters.
 */
#include "account/UserCenterViewController.h"
#include "app/AppDelegate.h"
#include "bookstore/HomeViewController.h"
#include "bookstore/SortViewController.h"
#include "foundation/PlistValue.h"
#include "frame/BCTab.h"
#include "frame/BCTabBar.h"
#include "frame/BCTabBarController.h"
#include "service/SingletonState.h"
#include "shelf/MarkViewController.h"
#include "tests/app/AppTestBase.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Window.h"
#include "util/BadgeView.h"
#include "util/UIView+addbadge.h"

namespace {

// A tab root that keeps its real behaviour (title, breadcrumb, strip) and records the refreshes the
// shell asks of it.
template <class Root>
class RecordingRoot : public Root {
public:
    // Counts before handing on to the real refresh, so the number tells how often the shell asked,
    // whatever the refresh then does.
    void reflash_View() override {
        ++refreshes;
        Root::reflash_View();
    }
    int refreshes = 0;
};

// A pushed screen that marks the breadcrumb when shown, as the book pages do.
class MarkingScreen : public ui::ViewController {
public:
    // The breadcrumb changes as soon as the push shows this screen. A later re-tap on tab 0
    // therefore no longer finds the home screen's name and must not refresh.
    void viewWillAppear(bool animated) override {
        ui::ViewController::viewWillAppear(animated);
        SingletonState::sharedStateInstance().setError_class("DetailViewController");
    }
};

class BCTabBarControllerTest : public AppTestBase {
protected:
    void SetUp() override {
        defaults().setString("userid", "1");
        defaults().setString("six_lead", "NO");
        launch();
        advance(3.2);
        shell_ = AppDelegate::currentAppdelegate()->tabbarController();
        ASSERT_TRUE(shell_);
    }
    // The index must be below the number of stacks, four after a launch. The result is null if
    // that tab's controller is not a navigation controller.
    std::shared_ptr<ui::NavigationController> stack(unsigned i) {
        return std::dynamic_pointer_cast<ui::NavigationController>(shell_->viewControllers()[i]);
    }
    // Four tabs of 80 points share the 320-point width, and the tap lands in the middle of one:
    // tab 2 gives x = 80 * 2 + 40 = 200. The half second lets the switch or pop finish before the
    // caller looks.
    void tapTab(unsigned i) {
        driver().tap({80.0 * i + 40, 455});
        advance(0.5);
    }
    // Puts recording roots in place of the four real ones and returns their refresh counters.
    std::vector<int*> recordRoots() {
        auto home = ui::make<RecordingRoot<HomeViewController>>();
        auto sort = ui::make<RecordingRoot<SortViewController>>();
        auto mark = ui::make<RecordingRoot<MarkViewController>>();
        auto user = ui::make<RecordingRoot<UserCenterViewController>>();
        // Each call replaces the whole stack, so every tab starts one screen deep with its
        // recorder as the root.
        stack(0)->setViewControllers({home});
        stack(1)->setViewControllers({sort});
        stack(2)->setViewControllers({mark});
        stack(3)->setViewControllers({user});
        // Keeps the roots alive as long as the fixture: the returned pointers lead into these
        // objects, and a stack that dropped its root would otherwise leave them dangling.
        roots_ = {home, sort, mark, user};
        return {&home->refreshes, &sort->refreshes, &mark->refreshes, &user->refreshes};
    }
    std::shared_ptr<BCTabBarController> shell_;
    std::vector<std::shared_ptr<ui::ViewController>> roots_;
};

// Laying out the tab strip leaves nothing to lay out again: a tab that asked for another layout from
// its own would keep the run loop busy for ever with the screen standing still.
TEST_F(BCTabBarControllerTest, LayingOutTheTabsAsksForNoFurtherLayout) {
    advance(1);
    const auto& tabs = shell_->tabBar()->tabs();
    ASSERT_FALSE(tabs.empty());
    // Carries out any layout still pending, so a flag found set afterwards can only have been
    // raised during the layout itself.
    ui::Window::keyWindow()->layoutWindowIfNeeded();
    for (size_t i = 0; i < tabs.size(); ++i) EXPECT_FALSE(tabs[i]->needsLayout()) << "tab " << i;
}

TEST_F(BCTabBarControllerTest, SelectingAnIndexPastTheStacksChangesNothing) {
    // Valid indexes run from 0 to 3, so 4 is the first one past the end. It is ignored, not
    // clamped to the last tab.
    shell_->setSelectedIndex(4);
    EXPECT_EQ(shell_->selectedIndex(), 0u);
    // The first argument is the number to show, the second the tab. With no tab 4, no badge view
    // may be created on any of the others.
    shell_->setBadgeNumberWithIndex(5, 4);
    for (auto& tab : shell_->tabBar()->tabs()) EXPECT_FALSE(tab->viewWithTag(kBadgeViewTag));
}

TEST_F(BCTabBarControllerTest, RetapPopsToTheRoot) {
    for (unsigned i : {0u, 1u, 2u, 3u}) {
        // Brings tab i to the front. In the first round tab 0 is already selected, so this tap is
        // itself a re-tap, on a stack that has nothing to pop.
        driver().tap({80.0 * i + 40, 455});
        advance(0.5);
        stack(i)->pushViewControllerAnimated(ui::make<ui::ViewController>(), false);
        ASSERT_EQ(stack(i)->viewControllers().size(), 2u);
        // Names another screen, so the pop is shown not to depend on the breadcrumb; only the
        // refresh does.
        SingletonState::sharedStateInstance().setError_class("DetailViewController");
        driver().tap({80.0 * i + 40, 455});
        advance(0.5);
        EXPECT_EQ(stack(i)->viewControllers().size(), 1u) << i;
        EXPECT_EQ(shell_->selectedIndex(), i);
    }
}

// One row: the tab to re-tap, whether the screen pushed there overwrites the breadcrumb, and how
// many refreshes that tab's root should then get. The pop to the root is expected in every row.
struct RetapCase {
    unsigned tab;
    bool pushedScreenMarksBreadcrumb;
    int refreshes;
};

class BCTabBarControllerRetapTest : public BCTabBarControllerTest,
                                    public ::testing::WithParamInterface<RetapCase> {};

TEST_P(BCTabBarControllerRetapTest, RetapWithPushedScreenPopsAndRefreshesByTheTabsRule) {
    const auto& c = GetParam();
    auto refreshes = recordRoots();
    // Tab 0 is selected from the launch on, so tapping it here would already be the re-tap under
    // test.
    if (c.tab != 0) tapTab(c.tab);
    ASSERT_EQ(shell_->selectedIndex(), c.tab);
    std::shared_ptr<ui::ViewController> pushed;
    if (c.pushedScreenMarksBreadcrumb)
        pushed = ui::make<MarkingScreen>();
    else
        pushed = ui::make<ui::ViewController>();
    // The row {0, false, 1} rests on this: the home screen's name is in the breadcrumb, and the
    // plain screen pushed next does not touch it.
    if (c.tab == 0 && !c.pushedScreenMarksBreadcrumb) {
        EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "HomeViewController");
    }
    stack(c.tab)->pushViewControllerAnimated(pushed, true);
    advance(0.5);
    ASSERT_EQ(stack(c.tab)->topViewController(), pushed);
    // Drops whatever the switch and the push may have counted, so only the re-tap below shows.
    for (int* r : refreshes) *r = 0;

    tapTab(c.tab);
    EXPECT_EQ(shell_->selectedIndex(), c.tab);
    EXPECT_EQ(stack(c.tab)->viewControllers().size(), 1u);
    EXPECT_TRUE(driver().isOnScreen(*roots_[c.tab]->view()));
    // The other roots must stay at zero as well: for RetapCase{1, true, 1} the counters have to
    // read 0, 1, 0, 0.
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(*refreshes[i], i == c.tab ? c.refreshes : 0) << "root " << i;
}

// Tab 0 refreshes only while the breadcrumb names the home screen; tab 1 always; tabs 2 and 3 never.
INSTANTIATE_TEST_SUITE_P(Table, BCTabBarControllerRetapTest,
                         ::testing::Values(RetapCase{0, false, 1}, RetapCase{0, true, 0},
                                           RetapCase{1, false, 1}, RetapCase{1, true, 1},
                                           RetapCase{2, false, 0}, RetapCase{2, true, 0},
                                           RetapCase{3, false, 0}, RetapCase{3, true, 0}));

TEST_F(BCTabBarControllerTest, RetapAtTheRootRefreshesTheHomePage) {
    auto refreshes = recordRoots();
    ASSERT_EQ(SingletonState::sharedStateInstance().error_class(), "HomeViewController");
    // With the root alone on its stack there is nothing to pop, yet the breadcrumb rule still
    // brings one refresh.
    tapTab(0);
    EXPECT_EQ(*refreshes[0], 1);
}

TEST_F(BCTabBarControllerTest, TappingAnotherTabShowsItsStackAtTheRoot) {
    // Pushed while tab 0 is in front, so stack 2 is two deep and out of sight. The switch has to
    // bring it back to its root, just as a re-tap would.
    stack(2)->pushViewControllerAnimated(ui::make<ui::ViewController>(), false);
    tapTab(2);
    EXPECT_EQ(shell_->selectedIndex(), 2u);
    EXPECT_EQ(stack(2)->viewControllers().size(), 1u);
    EXPECT_TRUE(driver().isOnScreen(*stack(2)->topViewController()->view()));
    EXPECT_FALSE(driver().isOnScreen(*stack(0)->view()));
}

// A switch by the strip runs the new root's appearance work: the shelf loads the segment the delegate
// names (here the empty reading history), counts its appearance and shows its empty state at once.
TEST_F(BCTabBarControllerTest, TappingTheShelfTabLoadsItsSegmentAtOnce) {
    auto shelf = std::dynamic_pointer_cast<MarkViewController>(stack(2)->topViewController());
    ASSERT_TRUE(shelf);
    // The counter is kept in the settings and may not start at zero, so the test compares
    // differences.
    const long long counted = defaults().integerForKey("param_tch_ios1_02");
    tapTab(2);
    ASSERT_EQ(shell_->selectedIndex(), 2u);
    EXPECT_EQ(defaults().integerForKey("param_tch_ios1_02"), counted + 1);
    EXPECT_EQ(shelf->chose(), 0);
    EXPECT_TRUE(driver().findByText("还没书签，快去看本书吧.."));
    EXPECT_FALSE(shelf->navigationItem()->rightBarButtonItem()) << "no edit button over an empty list";
    EXPECT_FALSE(driver().findByText("编辑"));
    std::vector<gfx::Color> colours;
    for (const char* title : {"阅读历史", "下载管理", "追更书籍"}) {
        std::shared_ptr<ui::Button> button;
        // The view found by its text may be a label inside the button, so this climbs the
        // superviews to the nearest button. If there is none the climb ends at the top with a null
        // button, and the assertion names the title.
        for (auto view = driver().findByText(title); view && !button; view = view->superview())
            button = std::dynamic_pointer_cast<ui::Button>(view);
        ASSERT_TRUE(button) << title;
        // A button without a colour of its own yields clear, which matches none of the expected
        // colours and so fails the comparison below.
        colours.push_back(button->titleColorForState(ui::ControlState::Normal).value_or(gfx::Color::clear()));
    }
    // Only the first title is green, which agrees with chose() being 0: the highlight follows the
    // loaded segment.
    EXPECT_EQ(colours, (std::vector<gfx::Color>{gfx::Color::rgb255(46, 124, 2), gfx::Color::whiteColor(),
                                                gfx::Color::whiteColor()}));

    // Away and back: counted again.
    tapTab(3);
    // Leaving the shelf adds nothing; only this second appearance does, hence + 2 and not + 3.
    tapTab(2);
    EXPECT_EQ(defaults().integerForKey("param_tch_ios1_02"), counted + 2);
}

// A push hands the user to the followed books: selecting the shelf asks for the follow list.
TEST_F(BCTabBarControllerTest, APushSelectingTheShelfShowsTheFollowedBooks) {
    auto shelf = std::dynamic_pointer_cast<MarkViewController>(stack(2)->topViewController());
    ASSERT_TRUE(shelf);
    // Forgets the requests of the start-up, so a follow-list request found below was sent after
    // the notification.
    server_.clearRequests();
    fnd::PlistValue::Dict aps{{"badge", 3LL}};
    ui::Application::shared().receiveRemoteNotification(fnd::PlistValue::Dict{{"aps", aps}});
    advance(0.5);
    ASSERT_EQ(shell_->selectedIndex(), 2u);
    // An ordinary tap on this tab opens segment 0; the notification has to lead to segment 2
    // instead.
    EXPECT_EQ(shelf->chose(), 2);
    bool asked = false;
    for (const auto& request : server_.requests())
        if (request.path == "/reader/bc_reader_update_remind.php") asked = true;
    EXPECT_TRUE(asked) << "the follow list is requested";
}

// The home screen marks the breadcrumb when it is shown again by a switch, so that a re-tap refreshes.
TEST_F(BCTabBarControllerTest, SwitchingBackToTheHomeTabMarksTheBreadcrumb) {
    auto refreshes = recordRoots();
    tapTab(1);
    // Puts a foreign name in place. If the home screen did not write its own on coming back, the
    // last tap would find this one and refresh nothing.
    SingletonState::sharedStateInstance().setError_class("SortViewController");
    tapTab(0);
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "HomeViewController");
    tapTab(0);
    // The counter was not reset in between, so exactly 1 also shows that the switch back did not
    // refresh by itself.
    EXPECT_EQ(*refreshes[0], 1);
}

TEST_F(BCTabBarControllerTest, BadgeZeroHidesAndNumbersDrawAsTheTableSays) {
    auto& tab = *shell_->tabBar()->tabs()[2];
    shell_->setBadgeNumberWithIndex(7, 2);
    EXPECT_EQ(badgeView(tab)->frame(), gfx::Rect(35, 1, 100, 30));
    EXPECT_FALSE(badgeView(tab)->isHidden());
    // Zero hides the badge but keeps its view, so it can still be fetched and asked.
    shell_->setBadgeNumberWithIndex(0, 2);
    EXPECT_TRUE(badgeView(tab)->isHidden());
    // layoutForValue works out the drawing without a view: a background rectangle, and the digits
    // from left to right, each with its own rectangle.
    auto seven = BadgeView::layoutForValue(7);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->background, gfx::Rect(15, 0, 22, 22));
    EXPECT_EQ(seven->digits.at(0).second.x(), 20.6);
    auto ten = BadgeView::layoutForValue(10);
    ASSERT_TRUE(ten);
    // For two digits the background reaches from x 10 to 38, where one digit took 15 to 37, so it
    // grows mostly to the left. The digit boxes are 10 wide but start 7 apart, at 15 and 22, so
    // they overlap by 3.
    EXPECT_EQ(ten->background, gfx::Rect(10, 0, 28, 22));
    EXPECT_EQ(ten->digits.at(0), (std::pair<int, gfx::Rect>{1, {15, 3, 10, 14}}));
    EXPECT_EQ(ten->digits.at(1), (std::pair<int, gfx::Rect>{0, {22, 3, 10, 14}}));
    auto thousand = BadgeView::layoutForValue(1000);
    ASSERT_TRUE(thousand);
    EXPECT_EQ(thousand->digits.size(), 4u);
    // A number too large to show is drawn as nines throughout, not cut down to some of its own
    // digits.
    auto big = BadgeView::layoutForValue(123456);
    ASSERT_TRUE(big);
    for (auto& d : big->digits) EXPECT_EQ(d.first, 9);
    // A negative number has no layout at all, unlike zero, which hides an existing badge.
    EXPECT_FALSE(BadgeView::layoutForValue(-3));
}

TEST_F(BCTabBarControllerTest, HidingAnimatedPutsTheStripBelowTheBottom) {
    double H = shell_->tabBarView()->frame().height();
    shell_->setTabBarHiddenAnimated(true, true);
    advance(0.25);
    // Part of the way through, the displayed position has not reached its end yet, so the strip
    // slides and does not jump.
    EXPECT_LT(shell_->tabBar()->presentationFrame().y(), H + 10);
    advance(0.3);
    // The strip comes to rest 10 points below the lower edge of its container, fully out of view.
    EXPECT_EQ(shell_->tabBar()->presentationFrame().y(), H + 10);
    // Without animation the frame is right at once, with no advance(): 50 points above the lower
    // edge.
    shell_->setTabBarHiddenAnimated(false, false);
    EXPECT_EQ(shell_->tabBar()->frame().y(), H - 50);
}

}  // namespace

namespace {

// A stack that writes its appearance calls into a shared log.
class RecordingStack : public ui::ViewController {
public:
    // The log is held by reference and has to outlive the stack. The overrides below only write to
    // it and do not call the base class.
    RecordingStack(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void viewWillAppear(bool animated) override { note("willAppear", animated); }
    void viewDidAppear(bool animated) override { note("didAppear", animated); }
    void viewWillDisappear(bool animated) override { note("willDisappear", animated); }
    void viewDidDisappear(bool animated) override { note("didDisappear", animated); }

private:
    void note(const std::string& call, bool animated) {
        // An entry reads "A willAppear animated"; without animation nothing is added after the
        // call's name.
        log_.push_back(name_ + " " + call + (animated ? " animated" : ""));
    }
    std::string name_;
    std::vector<std::string>& log_;
};

class BCTabBarControllerAppearanceTest : public AppTestBase {
protected:
    // No application is launched here. The shell is built but not yet put in the window, so each
    // test decides when it comes on screen.
    void SetUp() override {
        window_ = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
        window_->makeKeyAndVisible();
        shell_ = ui::make<BCTabBarController>();
        shell_->setViewControllers({ui::make<RecordingStack>("A", log_), ui::make<RecordingStack>("B", log_),
                                    ui::make<RecordingStack>("C", log_)});
    }
    // Declared before the window and the shell, and so destroyed after them: a stack that logs
    // while they are torn down still finds its vector.
    std::vector<std::string> log_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<BCTabBarController> shell_;
};

TEST_F(BCTabBarControllerAppearanceTest, OnlyTheSelectedStackGetsTheShellsAppearanceCalls) {
    window_->addSubview(shell_->view());
    // Adding the view to the visible window is enough to send both calls, and B and C hear
    // nothing.
    EXPECT_EQ(log_, (std::vector<std::string>{"A willAppear", "A didAppear"}));
    EXPECT_TRUE(shell_->visible());
    log_.clear();
    // Called by hand to show that the shell passes the call on with its animated flag, again to
    // the selected stack alone.
    shell_->viewWillAppear(true);
    EXPECT_EQ(log_, (std::vector<std::string>{"A willAppear animated"}));
    log_.clear();
    shell_->view()->removeFromSuperview();
    EXPECT_EQ(log_, (std::vector<std::string>{"A willDisappear", "A didDisappear"}));
    EXPECT_FALSE(shell_->visible());
}

TEST_F(BCTabBarControllerAppearanceTest, SwitchTellsTheOldStackItLeavesAndTheNewOneThatItAppears) {
    window_->addSubview(shell_->view());
    log_.clear();
    shell_->setSelectedIndex(1);
    // The calls interleave: both "will" calls come before either "did" call, and the leaving stack
    // goes first in each pair.
    EXPECT_EQ(log_,
              (std::vector<std::string>{"A willDisappear", "B willAppear", "A didDisappear", "B didAppear"}));
    EXPECT_EQ(shell_->tabBarView()->contentView(), shell_->viewControllers()[1]->view());
    log_.clear();
    // Neither call may do anything: index 1 is already selected, and 3 is one past the last of the
    // three stacks.
    shell_->setSelectedIndex(1);
    shell_->setSelectedIndex(3);
    EXPECT_TRUE(log_.empty());
    // Not on screen: the switch sends nothing.
    shell_->view()->removeFromSuperview();
    log_.clear();
    // Off screen the switch still takes effect and changes the content view; only the appearance
    // calls are left out.
    shell_->setSelectedIndex(2);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(shell_->tabBarView()->contentView(), shell_->viewControllers()[2]->view());
}

}  // namespace
