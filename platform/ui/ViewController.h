#pragma once
// A screen: it owns its root view, loaded lazily on the first call to view(). Appearance calls
// (viewWillAppear and the rest) come from the container that shows the screen (the navigation
// controller, the window for a root view controller, a presenting screen for a modal one); containers
// of the app's own making forward them explicitly.
#include <memory>
#include <string>
#include <vector>

#include "ui/NavigationItem.h"
#include "ui/Responder.h"
#include "ui/View.h"

namespace ui {

class NavigationController;
class Window;

enum class InterfaceOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 4,
    LandscapeRight = 3
};

class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;

    // Called by ui::make once the controller is owned by a shared_ptr.
    virtual void didMake() {}

    // The root view, loading it first when needed (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Makes the root view; the default is a plain view of the screen's application frame.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}

    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void didReceiveMemoryWarning() {}
    // Every screen alive now and owned by a shared_ptr, oldest first. The application's memory warning
    // reaches each of them, on screen or not, as on the phone where every screen hears it.
    static std::vector<std::shared_ptr<ViewController>> liveViewControllers();
    // Portrait only unless a screen says otherwise.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
        return orientation == InterfaceOrientation::Portrait;
    }

    const std::string& title() const { return title_; }
    // Also the navigation item's title.
    void setTitle(std::string title);
    std::shared_ptr<NavigationItem> navigationItem();

    // The containers.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    void setParentViewController(const std::shared_ptr<ViewController>& parent) { parent_ = parent; }
    // The nearest navigation controller among this screen and its parents.
    std::shared_ptr<NavigationController> navigationController() const;
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }

    // Modal screens, always full screen: the presented screen's view covers the window, sliding up
    // from the bottom when animated (0.35 s); appearance calls go to both screens as for a push. When
    // the presented screen is in place, the view under the window that holds the presenter (its root,
    // e.g. the tab shell's) is taken out of the window, and it is given back where it was when the
    // dismissal begins; the window sends its controller no appearance calls for either move.
    //
    // A presentation or dismissal asked for while the previous one still slides first completes the
    // one in flight (its did-appear and did-disappear calls and its completion come at once), so the
    // calls always pair up in order and the presented screen never hears did-appear once it is gone.
    void presentModalViewControllerAnimated(const std::shared_ptr<ViewController>& vc, bool animated);
    void presentViewControllerAnimatedCompletion(const std::shared_ptr<ViewController>& vc, bool animated,
                                                 std::function<void()> completion = {});
    // Dismisses the screen this one presents, with every screen presented above it, or, when it
    // presents none, the one that presents it. Only the top-most screen slides away and hears
    // will- and did-disappear (those under it are off screen already); the completion comes once.
    void dismissModalViewControllerAnimated(bool animated);
    void dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> modalViewController() const { return modal_; }
    std::shared_ptr<ViewController> presentedViewController() const { return modal_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

    // The view's superview, as on the phone.
    std::shared_ptr<Responder> nextResponder() const override;

private:
    std::shared_ptr<View> view_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::weak_ptr<ViewController> parent_;
    std::shared_ptr<ViewController> modal_;
    std::weak_ptr<ViewController> presenting_;
    // The slide in flight (presentation or dismissal) of the screen this one presents: its end, and
    // a serial so that a slide's late completion cannot end a later one.
    std::function<void()> pendingTransition_;
    unsigned transitionSerial_ = 0;
    // The window root taken out for the presentation, and the sibling it lay under.
    std::shared_ptr<View> coveredRoot_;
    std::weak_ptr<View> coveredRootAbove_;
    std::weak_ptr<Window> coveredWindow_;

    void completePendingTransition();
    void coverRoot();
    void uncoverRoot(const std::shared_ptr<View>& presentedView);
    bool hidesBottomBar_ = false;
};

}  // namespace ui
