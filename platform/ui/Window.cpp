/*
 * Keeps the app's windows, turns the host's finger changes into touches for recognisers and views,
 * and lays out and draws the tree with its overlays and status bar. A finger passes from
 * sendTouches, which keeps its Touch in active_, to sendEvent, which hit-tests a new touch and
 * records its recognisers in tracked_, then to deliver, which calls recognisers before views.
 * Overlays are kept apart from subviews(), so layout, drawing and hit testing each visit them
 * separately. Handlers may change lists or drop objects, so many loops run over copies and several
 * methods hold a reference to the window.
 */
#include "ui/Window.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/Clock.h"
#include "ui/Application.h"
#include "ui/GestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"
#include "ui/ViewController.h"

namespace ui {

namespace {

// Allocated once and never freed, so the list can still be used while other statics are destroyed
// at exit. The entries are weak: being listed does not keep a window alive.
std::vector<std::weak_ptr<Window>>& windows() {
    static auto* list = new std::vector<std::weak_ptr<Window>>();
    return *list;
}

std::weak_ptr<Window>& keyWindowRef() {
    static auto* key = new std::weak_ptr<Window>();
    return *key;
}

// Nothing unlists a window when it is destroyed, so dead entries are swept out here. Registering
// twice is harmless, which didMake followed by makeKeyWindow relies on.
void registerWindow(const std::shared_ptr<Window>& w) {
    auto& list = windows();
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& p) { return p.expired(); }), list.end());
    for (auto& p : list) {
        if (p.lock() == w) return;
    }
    list.push_back(w);
}

// After a lift at 10.00 s, a touch-down at 10.30 s that is 12 points across and 16 down (distance
// 20) still counts as a repeat; at 10.40 s it starts again at one.
constexpr double kTapInterval = 0.35;
constexpr double kTapDistance = 20;

}  // namespace

Window::Window(const gfx::Rect& frame) : View(frame) {}

// An overlay held elsewhere can outlive the window, so its link back is cleared. No move or
// appearance calls are made here.
Window::~Window() {
    for (auto& o : overlays_) o->superview_.reset();
}

void Window::didMake() {
    registerWindow(sharedAs<Window>());
}

std::shared_ptr<Window> Window::keyWindow() {
    return keyWindowRef().lock();
}

void Window::makeKeyWindow() {
    auto self = sharedAs<Window>();
    registerWindow(self);
    keyWindowRef() = self;
}

// Each call takes key status, but only the first one shows the window and sends the appearance
// calls that didAddSubview held back.
void Window::makeKeyAndVisible() {
    makeKeyWindow();
    if (visible_) return;
    // Set before any callback runs: a nested call then stops at the check above, and a root view
    // added by a callback is announced by didAddSubview.
    visible_ = true;
    setHidden(false);
    auto subs = subviews();
    for (auto& s : subs) {
        auto vc = s->owningViewController();
        if (vc && vc->isViewLoaded() && vc->view() == s) sendAppearance(*vc, true);
    }
}

bool Window::isKeyWindow() const {
    return keyWindowRef().lock().get() == this;
}

// Setting the same controller again does nothing; null just removes the old root. The old view is
// taken out only if it sits directly in this window, since a presentation may have moved it.
void Window::setRootViewController(const std::shared_ptr<ViewController>& vc) {
    if (vc == rootViewController_) return;
    auto old = rootViewController_;
    rootViewController_ = vc;
    if (old && old->isViewLoaded() && old->view()->superview().get() == this)
        old->view()->removeFromSuperview();
    if (!vc) return;
    auto v = vc->view();
    // Sized before it is added, because adding it to a visible window sends the appearance calls
    // at once. The frame is the screen's application frame, not this window's bounds.
    v->setFrame(Screen::main().applicationFrame());
    addSubview(v);
}

void Window::sendAppearance(ViewController& vc, bool appearing) {
    // The callbacks may release the controller, so it is held until both have run.
    auto keep = vc.sharedAs<ViewController>();
    if (appearing) {
        vc.viewWillAppear(false);
        vc.viewDidAppear(false);
    } else {
        vc.viewWillDisappear(false);
        vc.viewDidDisappear(false);
    }
}

void Window::removeRootQuietly(const std::shared_ptr<View>& root) {
    if (!root || root->superview().get() != this) return;
    // The argument may refer to a pointer that the removal clears, so a copy keeps the view alive
    // throughout.
    auto keep = root;
    quiet_ = true;
    root->removeFromSuperview();
    quiet_ = false;
}

// When below is null or not a direct subview of this window, the root goes on top.
void Window::insertRootQuietly(const std::shared_ptr<View>& root, const std::shared_ptr<View>& below) {
    if (!root) return;
    quiet_ = true;
    if (below && below->superview().get() == this) {
        insertSubviewBelowSubview(root, below);
    } else {
        addSubview(root);
    }
    quiet_ = false;
}

// Only a controller's own main view counts as a root; a plain view or a presented controller gets
// no calls from here. While the window is not yet visible nothing is sent, and makeKeyAndVisible
// catches up.
void Window::didAddSubview(View* subview) {
    if (!visible_ || quiet_) return;
    auto vc = subview->owningViewController();
    if (vc && vc->isViewLoaded() && vc->view().get() == subview && !vc->presentingViewController())
        sendAppearance(*vc, true);
}

void Window::willRemoveSubview(View* subview) {
    if (!visible_ || quiet_) return;
    // addOverlay sends no appearing calls, so an overlay's removal must not send disappearing
    // ones.
    if (std::any_of(overlays_.begin(), overlays_.end(), [&](auto& o) { return o.get() == subview; })) return;
    auto vc = subview->owningViewController();
    if (vc && vc->isViewLoaded() && vc->view().get() == subview && !vc->presentingViewController())
        sendAppearance(*vc, false);
}

// Overlays

void Window::addOverlay(const std::shared_ptr<View>& view) {
    if (!view) return;
    auto self = sharedAs<Window>();
    if (!self) return;
    // Leaving the old parent first keeps the view from being in two places at once.
    if (view->superview()) view->removeFromSuperview();
    view->willMoveToSuperview(this);
    view->notifyWindowChange(nullptr, this, false);
    overlays_.push_back(view);
    // The window becomes the superview although the view is not in subviews(). The link is set
    // between the two window-change notices, so views hear once before and once after it.
    view->superview_ = self;
    view->notifyWindowChange(nullptr, this, true);
    view->didMoveToSuperview();
    view->setNeedsLayout();
    setNeedsDisplay();
}

void Window::removeOverlay(const View* view) {
    for (auto& o : overlays_) {
        if (o.get() == view) {
            // Removal leads to forgetOverlay, which erases the entry that o refers to. The copy
            // keeps the view alive, and the loop must return because its iterator is no longer
            // valid.
            auto keep = o;
            keep->removeFromSuperview();
            return;
        }
    }
}

void Window::forgetOverlay(fnd::PassKey<View>, const View* view) {
    overlays_.erase(
        std::remove_if(overlays_.begin(), overlays_.end(), [&](auto& o) { return o.get() == view; }),
        overlays_.end());
}

// Layout and drawing

namespace {
// Reaches only what subviews() lists, so the caller has to mark overlays itself.
void markTreeForLayout(View& view) {
    view.setNeedsLayout();
    for (auto& sub : view.subviews()) markTreeForLayout(*sub);
}
}  // namespace

void Window::statusBarDidChange() {
    auto list = windows();
    for (auto& w : list) {
        auto window = w.lock();
        if (!window) continue;
        markTreeForLayout(*window);
        auto overlays = window->overlays_;
        for (auto& o : overlays) markTreeForLayout(*o);
    }
}

void Window::layoutAllWindows() {
    // Layout code may create a window, and registering it would change the shared list during the
    // loop.
    auto list = windows();
    for (auto& w : list) {
        if (auto window = w.lock()) window->layoutWindowIfNeeded();
    }
}

void Window::layoutWindowIfNeeded() {
    auto keep = sharedAs<Window>();
    layoutVisibleTreeIfNeeded(bounds());
    auto overlays = overlays_;
    for (auto& o : overlays) o->layoutTreeIfNeeded();
}

// Drawing order is stacking order: subviews, overlays from oldest to newest, then the status bar.
// Layout comes first so that nothing is drawn with stale frames.
void Window::renderScreen(gfx::Canvas& canvas) {
    layoutWindowIfNeeded();
    ScreenFrame frame;
    render(canvas);
    auto overlays = overlays_;
    for (auto& o : overlays) o->render(canvas);
    auto& bar = StatusBar::shared();
    if (bar.currentOpacity() > 0) bar.draw(canvas, bounds().width());
    gfx::Image::frameDrawn();
}

// Touches

std::shared_ptr<Responder> Window::nextResponder() const {
    return Application::sharedPointer();
}

// Overlays are tried from the newest down, with the point converted to each one's own coordinates;
// one that returns null lets the touch through to what lies below. A hidden window or one with
// interaction off blocks its overlays too.
std::shared_ptr<View> Window::hitTestWithEvent(gfx::Point p, const Event* event) {
    if (isHidden() || !isUserInteractionEnabled()) return nullptr;
    auto overlays = overlays_;
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) {
        if (auto hit = (*it)->hitTestWithEvent((*it)->fromSuperview(p), event)) return hit;
    }
    return View::hitTestWithEvent(p, event);
}

// The pointer goes into tracked_, so it must not be kept across anything that adds or removes
// entries.
Window::Tracked* Window::trackedFor(const Touch* touch) {
    for (auto& t : tracked_) {
        if (t.touch.get() == touch) return &t;
    }
    return nullptr;
}

void Window::sendTouches(const std::vector<TouchInput>& inputs) {
    auto self = sharedAs<Window>();
    double now = fnd::Clock::current().now();
    // Touches still down from the last call become Stationary, so only fingers named in this batch
    // are delivered. With two fingers down and one moving, the event holds both but handlers get
    // just the moving one.
    for (auto& t : active_) {
        if (t->phase() == TouchPhase::Began || t->phase() == TouchPhase::Moved)
            t->setPhase({}, TouchPhase::Stationary);
    }
    bool any = false;
    for (auto& in : inputs) {
        auto it =
            std::find_if(active_.begin(), active_.end(), [&](auto& t) { return t->finger() == in.finger; });
        if (in.phase == TouchPhase::Began) {
            // A second touch-down of a finger that is already down is ignored, as is a later
            // change of a finger that is not down.
            if (it != active_.end()) continue;
            auto touch = std::make_shared<Touch>();
            touch->setFinger({}, in.finger);
            touch->setPhase({}, TouchPhase::Began);
            touch->setLocation({}, in.location);
            touch->setTimestamp({}, now);
            touch->setWindow({}, self);
            // The time is -1 until the first lift-off, so the first touch has a count of 1. One
            // record serves all fingers, and a quick third tap gives 3.
            bool repeat = lastTap_.time >= 0 && now - lastTap_.time <= kTapInterval &&
                          std::hypot(in.location.x - lastTap_.location.x,
                                     in.location.y - lastTap_.location.y) <= kTapDistance;
            touch->setTapCount({}, repeat ? lastTap_.count + 1 : 1);
            active_.push_back(touch);
            any = true;
            continue;
        }
        if (it == active_.end()) continue;
        auto& touch = *it;
        touch->setLocation({}, in.location);
        touch->setTimestamp({}, now);
        // The host lists only fingers that changed, so an entry marked Stationary is taken as a
        // move.
        touch->setPhase({}, in.phase == TouchPhase::Stationary ? TouchPhase::Moved : in.phase);
        // A cancelled touch is not recorded, so it cannot begin a double tap.
        if (in.phase == TouchPhase::Ended) lastTap_ = {now, in.location, touch->tapCount()};
        any = true;
    }
    if (!any) return;
    Event event(active_, now);
    sendEvent(event);
    // Lifted touches go only after delivery, so handlers still find them in activeTouches().
    active_.erase(
        std::remove_if(
            active_.begin(), active_.end(),
            [](auto& t) { return t->phase() == TouchPhase::Ended || t->phase() == TouchPhase::Cancelled; }),
        active_.end());
}

void Window::sendEvent(const Event& event) {
    auto self = sharedAs<Window>();
    // Hit testing needs current frames, so pending layout is done first.
    layoutWindowIfNeeded();
    TouchSet began, moved, ended, cancelled;
    for (auto& t : event.allTouches()) {
        switch (t->phase()) {
            case TouchPhase::Began:
                // A touch is hit-tested once, at its start; later phases go to that same view even
                // when the finger leaves it. With no view hit, it is tracked but reaches nobody.
                if (!trackedFor(t.get())) {
                    auto hit = hitTestWithEvent(t->locationInView(nullptr), &event);
                    t->setView({}, hit);
                    t->setWindow({}, self);
                    Tracked tr{t, {}, {}, false};
                    // Recognisers are gathered from the hit view outwards. One disabled at this
                    // moment does not get the touch even if enabled later.
                    for (auto v = hit; v; v = v->superview()) {
                        for (auto& r : v->gestureRecognizers()) {
                            if (r->isEnabled()) tr.recognizers.push_back(r);
                        }
                    }
                    // cancelViewTouches cuts recognizers down to the winner; this full copy is
                    // what lets the losers be reset too.
                    tr.began = tr.recognizers;
                    tracked_.push_back(std::move(tr));
                }
                began.push_back(t);
                break;
            case TouchPhase::Moved:
                moved.push_back(t);
                break;
            case TouchPhase::Ended:
                ended.push_back(t);
                break;
            case TouchPhase::Cancelled:
                cancelled.push_back(t);
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
    deliver(began, TouchPhase::Began, event);
    deliver(moved, TouchPhase::Moved, event);
    deliver(ended, TouchPhase::Ended, event);
    deliver(cancelled, TouchPhase::Cancelled, event);

    if (ended.empty() && cancelled.empty()) return;
    // Collected before the finished touches are erased, since their lists go with them.
    std::vector<std::shared_ptr<GestureRecognizer>> released;
    for (auto& t : tracked_) {
        if (t.touch->phase() == TouchPhase::Ended || t.touch->phase() == TouchPhase::Cancelled) {
            for (auto& r : t.began) released.push_back(r);
        }
    }
    tracked_.erase(std::remove_if(tracked_.begin(), tracked_.end(),
                                  [](auto& t) {
                                      return t.touch->phase() == TouchPhase::Ended ||
                                             t.touch->phase() == TouchPhase::Cancelled;
                                  }),
                   tracked_.end());
    for (auto& r : released) {
        // For a recogniser using two fingers, lifting the first does not reset it, because the
        // second touch still lists it; lifting the second does.
        bool stillUsed = std::any_of(tracked_.begin(), tracked_.end(), [&](auto& t) {
            return std::find(t.began.begin(), t.began.end(), r) != t.began.end();
        });
        if (!stillUsed) r->reset();
    }
}

void Window::deliver(const TouchSet& touches, TouchPhase phase, const Event& event) {
    if (touches.empty()) return;
    // Gathered up front without duplicates, as a recogniser that wins below changes the tracked
    // lists.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (auto& t : touches) {
        if (auto* tr = trackedFor(t.get())) {
            for (auto& r : tr->recognizers) {
                if (std::find(recognizers.begin(), recognizers.end(), r) == recognizers.end())
                    recognizers.push_back(r);
            }
        }
    }
    for (auto& r : recognizers) {
        auto state = r->state();
        if (state == GestureRecognizerState::Failed || state == GestureRecognizerState::Cancelled ||
            state == GestureRecognizerState::Ended)
            continue;
        // Worked out afresh for each recogniser: if an earlier one has just won a touch, the
        // others no longer list it and are skipped when nothing is left.
        TouchSet mine;
        for (auto& t : touches) {
            auto* tr = trackedFor(t.get());
            if (tr && std::find(tr->recognizers.begin(), tr->recognizers.end(), r) != tr->recognizers.end())
                mine.push_back(t);
        }
        if (mine.empty()) continue;
        // Comparing before and after finds the one call in which recognition happens, so rivals
        // and views are cancelled once, not on every later move.
        bool before = r->hasRecognized();
        switch (phase) {
            case TouchPhase::Began:
                r->touchesBeganWithEvent(mine, event);
                break;
            case TouchPhase::Moved:
                r->touchesMovedWithEvent(mine, event);
                break;
            case TouchPhase::Ended:
                r->touchesEndedWithEvent(mine, event);
                break;
            case TouchPhase::Cancelled:
                r->touchesCancelledWithEvent(mine, event);
                break;
            case TouchPhase::Stationary:
                break;
        }
        if (!before && r->hasRecognized()) cancelViewTouches(r, event);
    }

    // Each view gets one call with all its touches of this phase, in order of first touch. Touches
    // already cancelled in their view are left out, so no Ended follows a Cancelled.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
    for (auto& t : touches) {
        auto* tr = trackedFor(t.get());
        if (tr && tr->cancelledInView) continue;
        auto v = t->view();
        if (!v) continue;
        auto it = std::find_if(byView.begin(), byView.end(), [&](auto& e) { return e.first == v; });
        if (it == byView.end()) {
            byView.push_back({v, {t}});
        } else {
            it->second.push_back(t);
        }
    }
    for (auto& [view, set] : byView) {
        switch (phase) {
            case TouchPhase::Began:
                view->touchesBeganWithEvent(set, event);
                break;
            case TouchPhase::Moved:
                view->touchesMovedWithEvent(set, event);
                break;
            case TouchPhase::Ended:
                view->touchesEndedWithEvent(set, event);
                break;
            case TouchPhase::Cancelled:
                view->touchesCancelledWithEvent(set, event);
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
}

// Gives the winner sole hold of every touch it still tracks: rivals fail, and the views get
// touchesCancelled unless the winner leaves cancelsTouchesInView off, in which case they go on
// receiving touches.
void Window::cancelViewTouches(const std::shared_ptr<GestureRecognizer>& winner, const Event& event) {
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
    for (auto& tr : tracked_) {
        if (std::find(tr.recognizers.begin(), tr.recognizers.end(), winner) == tr.recognizers.end()) continue;
        for (auto& r : tr.recognizers) {
            if (r != winner) r->fail({});
        }
        tr.recognizers = {winner};
        if (!winner->cancelsTouchesInView() || tr.cancelledInView) continue;
        tr.cancelledInView = true;
        auto v = tr.touch->view();
        if (!v) continue;
        auto it = std::find_if(byView.begin(), byView.end(), [&](auto& e) { return e.first == v; });
        if (it == byView.end()) {
            byView.push_back({v, {tr.touch}});
        } else {
            it->second.push_back(tr.touch);
        }
    }
    for (auto& [view, set] : byView) {
        // The phase reads Cancelled only while the view's handler runs. It is then restored
        // because sendTouches drops cancelled touches: a finger left that way in mid-move would
        // lose its later moves, the winner's included.
        std::vector<TouchPhase> phases;
        for (auto& t : set) {
            phases.push_back(t->phase());
            t->setPhase({}, TouchPhase::Cancelled);
        }
        view->touchesCancelledWithEvent(set, event);
        for (size_t i = 0; i < set.size(); ++i) set[i]->setPhase({}, phases[i]);
    }
}

}  // namespace ui
