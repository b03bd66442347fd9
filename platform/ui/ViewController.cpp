/*
 * Loads a controller's view on first use and slides modal screens over it and away again.
 * Presenting and dismissing both send the "will" calls at once and store the rest of the work in
 * pendingTransition_, which runs when the slide ends, or earlier if another transition starts.
 * While a modal screen is up, the presenter's root view is out of the window, and coverRoot
 * records where it stood so that uncoverRoot can put it back. The presenter owns the modal
 * controller through modal_; the link back is weak.
 */
#include "ui/ViewController.h"

#include <algorithm>

#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace ui {

namespace {
constexpr double kModalDuration = 0.35;

std::vector<ViewController*>& liveControllers() {
    // The list is never freed, so controllers destroyed during program exit can still take
    // themselves off it.
    static auto* list = new std::vector<ViewController*>();
    return *list;
}
}  // namespace

ViewController::ViewController() {
    liveControllers().push_back(this);
}

ViewController::~ViewController() {
    auto& list = liveControllers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<std::shared_ptr<ViewController>> ViewController::liveViewControllers() {
    std::vector<std::shared_ptr<ViewController>> live;
    for (auto* vc : liveControllers()) {
        if (auto p = vc->sharedAs<ViewController>()) live.push_back(std::move(p));
    }
    return live;
}

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        // Holds a reference, when a shared_ptr owns the controller, so that it survives loadView
        // and viewDidLoad even if they drop its last owner. Calling view() from loadView before a
        // view is set would recurse, since view_ is still null.
        auto keep = weak_from_this().lock();
        loadView();
        if (!view_) setView(make<View>(Screen::main().applicationFrame()));
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // The old view is unlinked only if it still names this controller; another one may have taken
    // it over.
    if (view_ && view_ != view && view_->owningViewController().get() == this)
        view_->setOwningViewController(nullptr);
    view_ = std::move(view);
    if (view_) view_->setOwningViewController(sharedAs<ViewController>());
}

void ViewController::loadView() {
    setView(make<View>(Screen::main().applicationFrame()));
}

void ViewController::setTitle(std::string title) {
    title_ = title;
    navigationItem()->setTitle(std::move(title));
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        navigationItem_->setTitle(title_);
    }
    return navigationItem_;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller does not find itself, and the
    // nearest one wins.
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    }
    return nullptr;
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
    // Reads view_ rather than view(), so walking the responder chain does not load a view. The
    // chain goes on from the superview because the view itself leads here.
    if (view_) return view_->superview();
    return nullptr;
}

void ViewController::presentModalViewControllerAnimated(const std::shared_ptr<ViewController>& vc,
                                                        bool animated) {
    presentViewControllerAnimatedCompletion(vc, animated);
}

void ViewController::completePendingTransition() {
    // The step is moved out and the member cleared before it runs, so a nested call does not run
    // it twice. Raising the serial makes the old slide's completion stale: one started at serial 4
    // and cut short finds 5 and does nothing.
    auto end = std::move(pendingTransition_);
    pendingTransition_ = nullptr;
    ++transitionSerial_;
    if (end) end();
}

void ViewController::coverRoot() {
    if (!isViewLoaded()) return;
    auto window = view_->window();
    if (!window) return;
    auto root = view_;
    // Climbs to the ancestor directly below the window, since the controller's view may sit inside
    // container views.
    for (auto s = root->superview(); s && s != window; s = s->superview()) root = s;
    if (root->superview() != window) return;
    auto& subs = window->subviews();
    auto it = std::find(subs.begin(), subs.end(), root);
    // Remembers the neighbour above as the place to return to; it stays empty when the root was
    // frontmost.
    coveredRootAbove_.reset();
    if (it != subs.end() && it + 1 != subs.end()) coveredRootAbove_ = *(it + 1);
    coveredRoot_ = root;
    coveredWindow_ = window;
    window->removeRootQuietly(root);
}

void ViewController::uncoverRoot(const std::shared_ptr<View>& presentedView) {
    auto root = std::move(coveredRoot_);
    coveredRoot_.reset();
    auto window = coveredWindow_.lock();
    // A root that has a superview again was placed elsewhere meanwhile and is left there.
    if (!root || !window || root->superview()) return;
    auto above = coveredRootAbove_.lock();
    if (!above || above->superview() != window) above = presentedView;
    window->insertRootQuietly(root, above);
}

void ViewController::presentViewControllerAnimatedCompletion(const std::shared_ptr<ViewController>& vc,
                                                             bool animated,
                                                             std::function<void()> completion) {
    if (!vc || vc.get() == this) return;
    completePendingTransition();
    // One modal screen at a time: a second request is dropped and its completion is not called.
    if (modal_) return;
    auto self = sharedAs<ViewController>();
    auto window = isViewLoaded() && view_->window() ? view_->window() : Window::keyWindow();
    if (!window) return;
    modal_ = vc;
    vc->presenting_ = self;
    auto modalView = vc->view();
    gfx::Rect frame = Screen::main().applicationFrame();
    viewWillDisappear(animated);
    vc->viewWillAppear(animated);
    // The closure keeps both controllers alive until the slide is over. The presenter's root
    // leaves the window only then, as it shows beneath the rising view until covered.
    pendingTransition_ = [self, vc, completion, animated] {
        self->coverRoot();
        self->viewDidDisappear(animated);
        vc->viewDidAppear(animated);
        if (completion) completion();
    };
    if (animated) {
        // Set outside the animation block, this is where the slide starts: with an application
        // frame at y 20 on a screen 480 high, the view rises from 500 to 20.
        modalView->setFrame(frame.offsetBy(0, Screen::main().bounds().height()));
        window->addSubview(modalView);
        // Taken after completePendingTransition raised it, so it identifies this slide.
        unsigned serial = transitionSerial_;
        std::weak_ptr<ViewController> weakSelf = self;
        View::animateWithDuration(
            kModalDuration, [&] { modalView->setFrame(frame); },
            [weakSelf, serial](bool) {
                auto s = weakSelf.lock();
                if (s && s->transitionSerial_ == serial) s->completePendingTransition();
            });
    } else {
        modalView->setFrame(frame);
        window->addSubview(modalView);
        completePendingTransition();
    }
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    dismissViewControllerAnimatedCompletion(animated);
}

void ViewController::dismissViewControllerAnimatedCompletion(bool animated,
                                                             std::function<void()> completion) {
    completePendingTransition();
    if (!modal_) {
        // A presented screen can thus dismiss itself through its presenter. With neither a modal
        // screen nor a presenter, nothing happens and the completion is not called.
        if (auto presenting = presenting_.lock())
            presenting->dismissViewControllerAnimatedCompletion(animated, completion);
        return;
    }
    auto self = sharedAs<ViewController>();
    // The chain above this screen: everything it presents, directly or not. Slides in flight above
    // end first, so that each screen has had its calls before it goes.
    std::vector<std::shared_ptr<ViewController>> chain;
    // If A presents B and B presents C, dismissing on A gathers B and C, with C as top. The
    // chain's references keep them alive while the modal_ links are cut below.
    for (auto p = modal_; p; p = p->modal_) {
        p->completePendingTransition();
        chain.push_back(p);
    }
    auto top = chain.back();
    // The screens between this one and the top one are off screen: they go without a word.
    for (auto& p : chain) {
        if (p == top) break;
        p->coveredRoot_.reset();
        p->modal_.reset();
        if (p->isViewLoaded()) p->view_->removeFromSuperview();
        p->presenting_.reset();
    }
    // Cleared before the slide, so a new presentation during it can finish this dismissal and go
    // ahead.
    modal_.reset();
    auto topView = top->isViewLoaded() ? top->view() : nullptr;
    // The root returns before the slide starts, so that it is there beneath the departing view.
    uncoverRoot(topView && topView->window() ? topView : nullptr);
    top->viewWillDisappear(animated);
    viewWillAppear(animated);
    pendingTransition_ = [self, top, completion, animated] {
        if (top->isViewLoaded()) top->view()->removeFromSuperview();
        top->presenting_.reset();
        top->viewDidDisappear(animated);
        self->viewDidAppear(animated);
        if (completion) completion();
    };
    // A top view outside a window has nothing to slide, so the closing step runs at once.
    if (animated && topView && topView->window()) {
        gfx::Rect f = topView->frame();
        unsigned serial = transitionSerial_;
        std::weak_ptr<ViewController> weakSelf = self;
        View::animateWithDuration(
            kModalDuration, [&] { topView->setFrame(f.offsetBy(0, Screen::main().bounds().height())); },
            [weakSelf, serial](bool) {
                auto s = weakSelf.lock();
                if (s && s->transitionSerial_ == serial) s->completePendingTransition();
            });
    } else {
        completePendingTransition();
    }
}

}  // namespace ui
