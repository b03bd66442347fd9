#pragma once
// The window: the top of the view tree, the one key window of the app. Root views are its subviews;
// overlays (alerts, action sheets, the keyboard panel) lie above every subview and take touches first;
// the status bar is drawn above everything.
//
// Appearance: a controller whose view is added to the window as a root (directly, or through
// rootViewController) gets viewWillAppear and viewDidAppear, at once when the window is visible, else
// when it is made visible; removing it gives viewWillDisappear and viewDidDisappear.
//
// Touches come from the host through sendTouches (one entry per finger that changed), or already made
// into an Event through sendEvent. A finger's second touch-down within 0.35 s and 20 points of its last
// lift-off counts as the next tap (tapCount).
#include <memory>
#include <vector>

#include "ui/Event.h"
#include "ui/View.h"

namespace ui {

class GestureRecognizer;
class ViewController;

// One finger's change, as the host sees it, in window points.
struct TouchInput {
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    gfx::Point location;
};

class Window : public View {
public:
    explicit Window(const gfx::Rect& frame = {});
    ~Window() override;
    void didMake() override;

    static std::shared_ptr<Window> keyWindow();
    void makeKeyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }

    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
    // Replaces the root controller's view (the old one is removed), sizing the new one to the window.
    void setRootViewController(const std::shared_ptr<ViewController>& vc);

    // A full-screen presentation takes the root view under it out of the window and gives it back
    // under the view given (or on top when none): its controller hears of it from the presentation,
    // so the window sends no appearance calls for these moves.
    void removeRootQuietly(const std::shared_ptr<View>& root);
    void insertRootQuietly(const std::shared_ptr<View>& root, const std::shared_ptr<View>& below);

    // Overlays, newest on top.
    void addOverlay(const std::shared_ptr<View>& view);
    void removeOverlay(const View* view);
    const std::vector<std::shared_ptr<View>>& overlays() const { return overlays_; }
    // A view that is an overlay tells its window when it is removed from its superview.
    void forgetOverlay(fnd::PassKey<View>, const View* view);

    // Asks every view of every window to lay out again: what lies under the status bar (a visible
    // navigation bar, the content below it) moves when the bar is shown or hidden.
    static void statusBarDidChange();

    // Host entry for touches; builds the touches and the event, then sendEvent.
    void sendTouches(const std::vector<TouchInput>& inputs);
    // Delivers an event: new touches are hit-tested (overlays first), then every touch goes to the
    // gesture recognisers of its view and the view's ancestors, then to its view.
    void sendEvent(const Event& event);
    // The touches on the screen now.
    const TouchSet& activeTouches() const { return active_; }

    // Lays out every view that needs it, then draws the whole screen: the tree, the overlays and the
    // status bar, with the canvas in screen points.
    void renderScreen(gfx::Canvas& canvas);
    // Lays out the trees of every window (the run loop's layout pass).
    static void layoutAllWindows();
    void layoutWindowIfNeeded();

    std::shared_ptr<Responder> firstResponder() const { return Responder::currentFirstResponder(); }
    // The application.
    std::shared_ptr<Responder> nextResponder() const override;
    std::shared_ptr<View> hitTestWithEvent(gfx::Point p, const Event* event) override;

    void didAddSubview(View* subview) override;
    void willRemoveSubview(View* subview) override;

private:
    struct Tracked {
        std::shared_ptr<Touch> touch;
        // The recognisers still given the touch; every one it began with, failed or not, is reset
        // once none of its touches is left.
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        std::vector<std::shared_ptr<GestureRecognizer>> began;
        bool cancelledInView = false;
    };
    Tracked* trackedFor(const Touch* touch);
    void deliver(const TouchSet& touches, TouchPhase phase, const Event& event);
    void cancelViewTouches(const std::shared_ptr<GestureRecognizer>& winner, const Event& event);
    void sendAppearance(ViewController& vc, bool appearing);

    bool visible_ = false;
    bool quiet_ = false;
    std::shared_ptr<ViewController> rootViewController_;
    std::vector<std::shared_ptr<View>> overlays_;
    std::vector<Tracked> tracked_;
    TouchSet active_;
    struct LastTap {
        double time = -1;
        gfx::Point location;
        int count = 0;
    };
    LastTap lastTap_;
};

}  // namespace ui
