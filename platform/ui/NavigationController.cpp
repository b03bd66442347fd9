/*
 * Keeps the stack of screens, the bar and the container's content view in step. A push, a pop or a
 * new stack first ends any slide still running, then changes stack_, and only then calls
 * transition, which reads the new top from the stack. transition updates the bar, sends the
 * appearance and delegate calls, places the views and either finishes at once or parks the rest in
 * pendingFinish_ until the slide ends. While pendingFinish_ is set, layout leaves the content
 * frame to the animation. The bar and the container are made on demand, so the stack can change
 * before there is a view.
 */
#include "ui/NavigationController.h"

#include <algorithm>

#include "ui/ContainerView.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"
#include "ui/Window.h"

namespace ui {

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : pendingRoot_(std::move(root)) {}

// The root waits in pendingRoot_ until now because setting the stack needs a shared pointer to
// this controller, which its constructor cannot hand out.
void NavigationController::didMake() {
    if (pendingRoot_) {
        auto root = std::move(pendingRoot_);
        pendingRoot_.reset();
        setViewControllersAnimated({root}, false);
    }
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!bar_) {
        bar_ = make<NavigationBar>(gfx::Rect(0, 0, Screen::main().bounds().width(), NavigationBar::height));
        // The controller owns the bar and the bar owns this callback, so a strong capture would
        // keep both alive forever.
        std::weak_ptr<NavigationController> weak = sharedAs<NavigationController>();
        bar_->setOnBack([weak] {
            if (auto nav = weak.lock()) nav->popViewControllerAnimated(true);
        });
        // updateBar does nothing while there is no bar, so screens pushed earlier get into a new
        // bar only through this call.
        updateBar();
    }
    return bar_;
}

void NavigationController::loadView() {
    container_ = make<ContainerView>(Screen::main().applicationFrame());
    container_->setClipsToBounds(true);
    std::weak_ptr<NavigationController> weak = sharedAs<NavigationController>();
    container_->setLayoutFunction([weak](ContainerView&) {
        if (auto nav = weak.lock()) nav->layoutContainer();
    });
    setView(container_);
    container_->addSubview(navigationBar());
    // Index 0 puts the content under the bar, which was added just before.
    if (auto top = topViewController()) container_->insertSubviewAtIndex(top->view(), 0);
    takeStatusBarInset();
    layoutContainer();
}

// Gives the part of the status bar that overlaps the container, in the container's coordinates.
// With a status bar of 20 points, a container starting at the top of the screen gives 20 and one
// starting at 20 gives 0; one starting lower is held at 0 by the max.
double NavigationController::barTop() const {
    if (!container_ || StatusBar::shared().isHidden()) return 0;
    double top = container_->convertPointToView({0, 0}, nullptr).y;
    // Outside a window there is no screen position to convert to, so the container's own frame
    // stands in for it.
    if (!container_->window()) top = container_->frame().y();
    return std::max(0.0, StatusBar::height - top);
}

// With the bar shown, a container of 320 by 460 and barTop() at 0 give {0, 44, 320, 416}. With it
// hidden, the stored hiddenBarTop_ is used instead of a fresh barTop(), so a layout after a status
// bar change does not move the screen. Heights stop at 0 in a container too small for the bar.
gfx::Rect NavigationController::contentFrame() const {
    gfx::Rect b = container_ ? container_->bounds() : Screen::main().applicationFrame();
    if (barHidden_) return {0, hiddenBarTop_, b.width(), std::max(0.0, b.height() - hiddenBarTop_)};
    double top = barTop() + NavigationBar::height;
    return {0, top, b.width(), std::max(0.0, b.height() - top)};
}

void NavigationController::layoutContainer() {
    if (!container_) return;
    gfx::Rect b = container_->bounds();
    if (bar_) {
        // A bar sliding away must stay visible until its animation ends; the completion in
        // setNavigationBarHiddenAnimated hides it then.
        bar_->setHidden(barHidden_ && !bar_->hasRunningAnimations());
        if (!barHidden_) bar_->setFrame({bar_->frame().x(), barTop(), b.width(), NavigationBar::height});
    }
    // During a slide the top view is on its way to its place, and setting its frame here would
    // disturb that.
    if (auto top = topViewController(); top && top->isViewLoaded() && !pendingFinish_) {
        top->view()->setFrame(contentFrame());
    }
}

void NavigationController::updateBar() {
    if (!bar_) return;
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : stack_) items.push_back(vc->navigationItem());
    bar_->setItems(items);
}

bool NavigationController::isShowing() const {
    return container_ && container_->window() != nullptr;
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (top && top->modalViewController()) return top->modalViewController();
    return top;
}

// Ends a slide early or on time. The function is taken out and the member cleared before the call,
// so code reached from it that starts another transition does not run it twice. The explicit null
// is needed because a moved-from std::function has no specified state.
void NavigationController::finishPendingTransition() {
    if (!pendingFinish_) return;
    auto fn = std::move(pendingFinish_);
    pendingFinish_ = nullptr;
    fn();
}

// Expects stack_ to hold the new order already: updateBar and the check in finish both read it.
// Either screen may be null, as when the first screen arrives or the stack is emptied. The
// released screens stay children of this controller until finish runs, so they still have their
// parent during the slide.
void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, Direction direction,
                                      bool animated, std::vector<std::shared_ptr<ViewController>> released) {
    auto self = sharedAs<NavigationController>();
    updateBar();
    if (auto d = delegate_.lock(); d && to)
        d->navigationControllerWillShowViewController(*this, *to, animated);
    // With no view loaded there is nothing to move and no appearance call is due; loadView later
    // inserts whichever screen is on top.
    if (!isViewLoaded() || from == to) {
        if (auto d = delegate_.lock(); d && to)
            d->navigationControllerDidShowViewController(*this, *to, animated);
        return;
    }
    bool showing = isShowing();
    animated = animated && showing;
    // Called for its effect: the view is there before viewWillAppear is sent.
    if (to) to->view();
    if (showing) {
        if (from) from->viewWillDisappear(animated);
        if (to) to->viewWillAppear(animated);
    }
    // Read after the viewWill calls, so a status bar that a screen shows or hides in them counts
    // towards the frame.
    takeStatusBarInset();
    gfx::Rect frame = contentFrame();
    double width = container_->bounds().width();
    if (to) {
        auto v = to->view();
        // A pushed view goes directly under the bar and so over the old one; on a pop the
        // returning view goes beneath the leaving one.
        if (direction == Direction::Push) {
            container_->insertSubviewBelowSubview(v, bar_);
        } else if (from && from->isViewLoaded()) {
            container_->insertSubviewBelowSubview(v, from->view());
        } else {
            container_->insertSubviewBelowSubview(v, bar_);
        }
        v->setFrame(frame);
    }
    uint64_t id = ++transitionId_;
    // Holds the controller strongly, so one dropped in mid-slide lives until the closing calls
    // have been sent.
    auto finish = [self, from, to, showing, animated, frame, released, id] {
        if (self->transitionId_ == id) self->pendingFinish_ = nullptr;
        // A screen that is on top again by now keeps its view in the container. For others the
        // frame is reset, since the slide left the view a full width to the side.
        if (from && from->isViewLoaded() && from != self->topViewController()) {
            from->view()->removeFromSuperview();
            from->view()->setFrame(frame);
        }
        if (showing) {
            if (from) from->viewDidDisappear(animated);
            if (to) to->viewDidAppear(animated);
        }
        for (auto& vc : released) {
            // A screen that has been given another parent in the meantime keeps it.
            if (vc->parentViewController() == self) vc->setParentViewController(nullptr);
        }
        if (auto d = self->delegate_.lock(); d && to)
            d->navigationControllerDidShowViewController(*self, *to, animated);
    };
    if (!animated) {
        finish();
        return;
    }
    pendingFinish_ = finish;
    auto toView = to ? to->view() : nullptr;
    auto fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    // For a width of 320, a push starts the new view at x 320 and sends the old one to -320; a pop
    // starts the returning view at -320 and sends the leaving one to 320.
    double sign = direction == Direction::Push ? 1 : -1;
    // Set outside the animation block, so the view jumps to its starting place and only the way
    // back is animated.
    if (toView) toView->setFrame(frame.offsetBy(sign * width, 0));
    std::weak_ptr<NavigationController> weak = self;
    View::animateWithDuration(
        transitionDuration,
        [&] {
            if (toView) toView->setFrame(frame);
            if (fromView) fromView->setFrame(frame.offsetBy(-sign * width, 0));
        },
        [weak, id](bool) {
            auto nav = weak.lock();
            // If a later transition has started, it has already run this one's finish, and the old
            // completion must not cut the new slide short.
            if (nav && nav->transitionId_ == id) nav->finishPendingTransition();
        });
}

void NavigationController::pushViewControllerAnimated(const std::shared_ptr<ViewController>& vc,
                                                      bool animated) {
    // A null screen or one already in the stack is ignored, so a screen has one place in the stack
    // at most.
    if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
    finishPendingTransition();
    auto from = topViewController();
    vc->setParentViewController(sharedAs<ViewController>());
    stack_.push_back(vc);
    transition(from, vc, Direction::Push, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // The root cannot be popped: with fewer than two screens the call changes nothing and returns
    // null.
    if (stack_.size() < 2) return nullptr;
    finishPendingTransition();
    auto popped = stack_.back();
    stack_.pop_back();
    transition(popped, topViewController(), Direction::Pop, animated, {popped});
    return popped;
}

// Returns the removed screens from lower to upper. From A, B, C, D, popping to B returns C and D,
// and only D is seen sliding out. A target that is missing or already on top gives an empty
// result.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewControllerAnimated(
    const std::shared_ptr<ViewController>& vc, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), vc);
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    finishPendingTransition();
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    transition(from, topViewController(), Direction::Pop, animated, popped);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(
    bool animated) {
    if (stack_.empty()) return {};
    return popToViewControllerAnimated(stack_.front(), animated);
}

// Nulls and repeats are skipped, the first of a repeated screen being kept. A new top that was
// anywhere in the old stack slides in as a pop, and one that was not as a push: from A, B, C to A,
// B is a pop, to A, D a push.
void NavigationController::setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> vcs,
                                                      bool animated) {
    finishPendingTransition();
    auto from = topViewController();
    auto old = stack_;
    stack_.clear();
    auto self = sharedAs<ViewController>();
    for (auto& vc : vcs) {
        if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) continue;
        vc->setParentViewController(self);
        stack_.push_back(vc);
    }
    std::vector<std::shared_ptr<ViewController>> released;
    for (auto& vc : old) {
        if (std::find(stack_.begin(), stack_.end(), vc) == stack_.end()) released.push_back(vc);
    }
    auto to = topViewController();
    bool wasInStack = std::find(old.begin(), old.end(), to) != old.end();
    // The top stays, so no appearance or delegate calls are sent. From A, B to C, B just the bar
    // changes and A is let go.
    if (from == to) {
        updateBar();
        for (auto& vc : released) {
            if (vc->isViewLoaded() && vc->view()->superview() == container_)
                vc->view()->removeFromSuperview();
            if (vc->parentViewController() == self) vc->setParentViewController(nullptr);
        }
        return;
    }
    transition(from, to, wasInStack ? Direction::Pop : Direction::Push, animated, released);
}

void NavigationController::setNavigationBarHiddenAnimated(bool hidden, bool animated) {
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    // Before the view is loaded the flag is enough; loadView applies it through layoutContainer.
    if (!container_) return;
    takeStatusBarInset();
    auto bar = navigationBar();
    double top = barTop();
    gfx::Rect shown{bar->frame().x(), top, container_->bounds().width(), NavigationBar::height};
    // With top at 20 the bar moves up 64 points to y -44, so its lower edge ends exactly at the
    // container's top.
    gfx::Rect away = shown.offsetBy(0, -(top + NavigationBar::height));
    auto topVC = topViewController();
    auto content = topVC && topVC->isViewLoaded() ? topVC->view() : nullptr;
    if (!animated || !isShowing()) {
        bar->setHidden(hidden);
        bar->setFrame(shown);
        if (content && !pendingFinish_) content->setFrame(contentFrame());
        return;
    }
    // The bar has to be visible in both directions, or there would be nothing to slide.
    bar->setHidden(false);
    bar->setFrame(hidden ? shown : away);
    std::weak_ptr<NavigationBar> weakBar = bar;
    std::weak_ptr<NavigationController> weak = sharedAs<NavigationController>();
    gfx::Rect contentTarget = contentFrame();
    View::animateWithDuration(
        0.2,
        [&] {
            bar->setFrame(hidden ? away : shown);
            if (content && !pendingFinish_) content->setFrame(contentTarget);
        },
        [weak, weakBar, shown](bool) {
            auto nav = weak.lock();
            auto b = weakBar.lock();
            if (!nav || !b) return;
            // Reads the flag as it is now, not as it was at the start, so a change of mind during
            // the animation wins. A hidden bar goes back to its normal frame, ready to be shown.
            b->setHidden(nav->barHidden_);
            if (nav->barHidden_) b->setFrame(shown);
        });
}

void NavigationController::viewWillAppear(bool animated) {
    if (auto top = topViewController()) {
        // The top view may have been left out of the container, so it is put back before the
        // screen hears that it will appear.
        if (container_ && top->view()->superview() != container_)
            container_->insertSubviewBelowSubview(top->view(), bar_);
        top->viewWillAppear(animated);
        // The screen may have changed the status bar in viewWillAppear, so the inset is taken
        // again before the layout.
        takeStatusBarInset();
        layoutContainer();
    }
}

void NavigationController::viewDidAppear(bool animated) {
    if (auto top = topViewController()) top->viewDidAppear(animated);
}

void NavigationController::viewWillDisappear(bool animated) {
    if (auto top = topViewController()) top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    if (auto top = topViewController()) top->viewDidDisappear(animated);
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
    auto top = topViewController();
    // The top screen decides; an empty stack allows portrait alone.
    return top ? top->shouldAutorotateToInterfaceOrientation(o) : o == InterfaceOrientation::Portrait;
}

}  // namespace ui
