/*
 * Runs a set of screens behind a tab strip: the selected one's view fills the content area and the
 * strip mirrors the choice. Every switch goes through setSelectedViewController, which swaps the
 * content view and updates the strip. While the container is on screen, as visible_ records, it
 * also sends the appearance calls to the old and new screens; otherwise the container's own
 * appearance methods forward them. Screens may be set before the view exists, since loadView
 * builds the strip and then replays the selection.
 */
#include "frame/BCTabBarController.h"

#include <algorithm>

#include "frame/BCTabRoot.h"
#include "service/SingletonState.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "util/BadgeView.h"
#include "util/UIView+addbadge.h"

BCTabBarController::BCTabBarController() = default;
BCTabBarController::~BCTabBarController() = default;

void BCTabBarController::setViewControllers(
    std::vector<std::shared_ptr<ui::ViewController>> viewControllers) {
    // Setting the same list again keeps the tabs and their state and just returns to the first
    // screen.
    if (viewControllers != viewControllers_) {
        viewControllers_ = std::move(viewControllers);
        for (auto& vc : viewControllers_) vc->setParentViewController(sharedAs<ui::ViewController>());
        if (!viewControllers_.empty()) loadTabs();
    }
    setSelectedIndex(0);
}

void BCTabBarController::loadTabs() {
    // Before the view is loaded there is no strip to fill; loadView calls this again once there
    // is.
    if (!tabBar_) return;
    std::vector<std::shared_ptr<BCTab>> tabs;
    for (auto& vc : viewControllers_) {
        auto tab = ui::make<BCTab>(iconImageName(*vc), labelName(*vc));
        // Scripts and tests reach a tab by its label: the caption, or "tab N" for an icon alone.
        const std::string caption = labelName(*vc);
        tab->setAccessibilityLabel(caption.empty() ? "tab " + std::to_string(tabs.size()) : caption);
        tabs.push_back(tab);
    }
    tabBar_->setTabs(tabs);
    // The tabs are new objects, so the strip must be told again which one is selected. With no
    // screen selected the index is past the end and null is passed.
    unsigned index = selectedIndex();
    tabBar_->setSelectedTabAnimated(index < tabs.size() ? tabs[index] : nullptr, false);
}

unsigned BCTabBarController::selectedIndex() const {
    auto it = std::find(viewControllers_.begin(), viewControllers_.end(), selectedViewController_);
    // With nothing selected this is the number of screens, one past the last index: 4 for four
    // screens. Callers must check it before using it as an index.
    return it == viewControllers_.end() ? unsigned(viewControllers_.size())
                                        : unsigned(it - viewControllers_.begin());
}

void BCTabBarController::setSelectedIndex(unsigned index) {
    if (index >= viewControllers_.size()) return;
    setSelectedViewController(viewControllers_[index]);
}

void BCTabBarController::setSelectedViewController(const std::shared_ptr<ui::ViewController>& vc) {
    if (vc == selectedViewController_) return;
    auto old = selectedViewController_;
    selectedViewController_ = vc;
    // Until loadView has run, only the choice is recorded.
    if (!tabBarView_) return;
    if (visible_) {
        if (old) old->viewWillDisappear(false);
        // The new stack hears that it appears before its view is shown, as under the phone's own tab
        // container, so that every root's appearance work (a segment loaded, a counter, the breadcrumb)
        // runs on a switch too.
        if (vc) {
            // Asked for first so that the view is loaded before the screen hears that it will
            // appear.
            vc->view();
            vc->viewWillAppear(false);
        }
    }
    // The swap lies between the "will" and "did" calls, so each screen hears them in the usual
    // order around the change.
    tabBarView_->setContentView(vc ? vc->view() : nullptr);
    if (visible_) {
        if (old) old->viewDidDisappear(false);
        if (vc) vc->viewDidAppear(false);
    }
    unsigned index = selectedIndex();
    const auto& tabs = tabBar_->tabs();
    // The arrow slides only when it comes from an earlier screen; a first selection puts it
    // straight in place.
    tabBar_->setSelectedTabAnimated(index < tabs.size() ? tabs[index] : nullptr, old != nullptr);
}

void BCTabBarController::setBadgeNumberWithIndex(long long number, unsigned index) {
    // Both counts are checked because the screens can be set before the strip and its tabs exist.
    if (index >= viewControllers_.size() || !tabBar_ || index >= tabBar_->tabs().size()) return;
    auto& tab = *tabBar_->tabs()[index];
    setBadgeNum(tab, number);
    badgeView(tab)->setFrame({35, 1, 100, 30});
}

void BCTabBarController::setTabBarHiddenAnimated(bool hidden, bool animated) {
    if (!tabBarView_ || !tabBar_) return;
    if (animated) {
        // The frames set from here to commitAnimations move together, so the content grows or
        // shrinks in step with the strip.
        ui::View::beginAnimationsContext("moveBarsOutOfScreen");
        ui::View::setAnimationDuration(0.5);
    }
    double W = tabBarView_->frame().width();
    double H = tabBarView_->frame().height();
    auto bar = tabBar_->frame();
    double h = bar.height();
    auto content = tabBarView_->contentView();
    if (hidden) {
        // Hidden, the strip lies 10 points below the foot and the content takes the full height.
        // In a view 460 high with a strip of 50, the strip moves from 410 to 470 and the content
        // grows from 410 to 460.
        tabBar_->setFrame({0, H + 10, bar.width(), h});
        if (content) content->setFrame({0, 0, W, H});
    } else {
        tabBar_->setFrame({0, H - h, bar.width(), h});
        if (content) content->setFrame({0, 0, W, H - h});
    }
    if (animated) ui::View::commitAnimations();
}

// A touch on another tab switches to it. A touch on the selected tab returns its stack to the root
// and may ask that root to refresh.
void BCTabBarController::tabBarDidSelectTabAtIndex(BCTabBar&, unsigned index) {
    if (index >= viewControllers_.size()) return;
    auto tapped = viewControllers_[index];
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tapped);
    if (tapped == selectedViewController_) {
        if (nav) {
            // The breadcrumb as the pushed screen left it: the root marks itself again as the pop
            // shows it. A call made while the home page itself is shown (the joins of the first
            // launch) renames the breadcrumb, so a stack holding only its root counts as that too.
            const bool onHomeScreen =
                SingletonState::sharedStateInstance().error_class() == "HomeViewController" ||
                nav->viewControllers().size() == 1;
            nav->popToRootViewControllerAnimated(true);
            auto root = tabRootOf(*nav);
            // Tab 1 refreshes from whatever depth it was at. Tab 0 refreshes only when its root
            // counted as shown before the pop, so coming back from a pushed screen keeps its
            // content.
            if (root && index == 1) root->reflash_View();
            if (root && index == 0 && onHomeScreen) root->reflash_View();
        }
    } else {
        setSelectedViewController(tapped);
        if (nav) nav->popToRootViewControllerAnimated(true);
    }
    if (auto selected = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController_))
        selected->popToRootViewControllerAnimated(true);
}

void BCTabBarController::loadView() {
    tabBarView_ = ui::make<BCTabBarView>(ui::Screen::main().applicationFrame());
    tabBarView_->setBackgroundColor(gfx::Color::clear());
    setView(tabBarView_);
    auto frame = tabBarView_->frame();
    tabBar_ = ui::make<BCTabBar>(gfx::Rect(0, frame.height() - kTabBarHeight, frame.width(), kTabBarHeight));
    tabBar_->setDelegate(weakAs<BCTabBarDelegate>());
    tabBarView_->setTabBar(tabBar_);
    // The tabs must be in the strip before the selection is replayed below, which looks its tab up
    // there.
    loadTabs();
    auto selected = selectedViewController_;
    // Cleared first because setSelectedViewController ignores the screen that is already selected;
    // without this the content area would stay empty.
    selectedViewController_.reset();
    setSelectedViewController(selected);
}

void BCTabBarController::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    tabBar_.reset();
}

void BCTabBarController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (selectedViewController_) selectedViewController_->viewWillAppear(animated);
}

void BCTabBarController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (selectedViewController_) selectedViewController_->viewDidAppear(animated);
    // Set last: until now a switch sends no appearance calls of its own, and the selected screen
    // gets them from these forwarding methods.
    visible_ = true;
}

void BCTabBarController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (selectedViewController_) selectedViewController_->viewWillDisappear(animated);
}

void BCTabBarController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    if (selectedViewController_) selectedViewController_->viewDidDisappear(animated);
    // Stays set until the screen has heard that it is gone, so a switch made while disappearing
    // still sends its calls.
    visible_ = false;
}

bool BCTabBarController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    // The selected screen decides; with none selected every orientation is refused.
    return selectedViewController_
               ? selectedViewController_->shouldAutorotateToInterfaceOrientation(orientation)
               : false;
}
