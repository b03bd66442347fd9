#pragma once
// A stack of screens with a navigation bar. The bar is 44 points high; its top edge sits under the
// status bar when the controller's view starts at the top of the screen, else at the view's top (the
// controller places it at every layout, as on the phone, so a frame set by the app keeps its size and
// x but not its y). The top screen's view fills the rest.
//
// Appearance calls go to the screens only while the controller's view is in a window: a push sends
// viewWillDisappear to the old top and viewWillAppear to the new one, then viewDidDisappear and
// viewDidAppear when the 0.35 s slide ends (at once when not animated); pops mirror it. The
// controller's own appearance calls are passed on to the top screen.
#include <memory>
#include <vector>

#include "ui/NavigationBar.h"
#include "ui/ViewController.h"

namespace ui {

class NavigationController;
class ContainerView;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController&, ViewController&, bool) {}
    virtual void navigationControllerDidShowViewController(NavigationController&, ViewController&, bool) {}
};

class NavigationController : public ViewController {
public:
    static constexpr double transitionDuration = 0.35;

    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    void didMake() override;

    void pushViewControllerAnimated(const std::shared_ptr<ViewController>& vc, bool animated);
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewControllerAnimated(
        const std::shared_ptr<ViewController>& vc, bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs) {
        setViewControllersAnimated(std::move(vcs), false);
    }
    void setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> vcs, bool animated);
    std::shared_ptr<ViewController> topViewController() const {
        return stack_.empty() ? nullptr : stack_.back();
    }
    // The presented screen of the top one when there is one, else the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden) { setNavigationBarHiddenAnimated(hidden, false); }
    void setNavigationBarHiddenAnimated(bool hidden, bool animated);

    void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& d) { delegate_ = d; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const override;

private:
    enum class Direction { Push, Pop };
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    Direction direction, bool animated,
                    std::vector<std::shared_ptr<ViewController>> released);
    void finishPendingTransition();
    void layoutContainer();
    gfx::Rect contentFrame() const;
    double barTop() const;
    void takeStatusBarInset() { hiddenBarTop_ = barTop(); }
    void updateBar();
    bool isShowing() const;

    std::shared_ptr<ViewController> pendingRoot_;
    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<ContainerView> container_;
    bool barHidden_ = false;
    // Where a screen under the hidden navigation bar begins: below the status bar as it was when that
    // screen was shown (0 when the bar was hidden then). A screen that shows the status bar over itself
    // later (the reading screen's menus) keeps its whole-screen frame.
    double hiddenBarTop_ = 0;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::function<void()> pendingFinish_;
    uint64_t transitionId_ = 0;
};

}  // namespace ui
