#include "ui/ViewController.h"

#include <algorithm>

#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace ui {

namespace {
constexpr double kModalDuration = 0.35;

std::vector<ViewController*>& liveControllers() {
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
        auto keep = weak_from_this().lock();
        loadView();
        if (!view_) setView(make<View>(Screen::main().applicationFrame()));
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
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
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    }
    return nullptr;
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (view_) return view_->superview();
    return nullptr;
}

void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
    presentViewController(vc, animated);
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
    if (!vc || modal_ || vc.get() == this) return;
    auto self = sharedAs<ViewController>();
    auto window = isViewLoaded() && view_->window() ? view_->window() : Window::keyWindow();
    if (!window) return;
    modal_ = vc;
    vc->presenting_ = self;
    auto modalView = vc->view();
    gfx::Rect frame = Screen::main().applicationFrame();
    viewWillDisappear(animated);
    vc->viewWillAppear(animated);
    auto finish = [self, vc, completion] {
        self->viewDidDisappear(true);
        vc->viewDidAppear(true);
        if (completion) completion();
    };
    if (animated) {
        modalView->setFrame(frame.offsetBy(0, Screen::main().bounds().height()));
        window->addSubview(modalView);
        View::animateWithDuration(
            kModalDuration, [&] { modalView->setFrame(frame); }, [finish](bool) { finish(); });
    } else {
        modalView->setFrame(frame);
        window->addSubview(modalView);
        viewDidDisappear(false);
        vc->viewDidAppear(false);
        if (completion) completion();
    }
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    dismissViewControllerAnimated(animated);
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    if (!modal_) {
        if (auto presenting = presenting_.lock())
            presenting->dismissViewControllerAnimated(animated, completion);
        return;
    }
    auto self = sharedAs<ViewController>();
    auto vc = modal_;
    modal_.reset();
    vc->viewWillDisappear(animated);
    viewWillAppear(animated);
    auto finish = [self, vc, completion, animated] {
        if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
        vc->presenting_.reset();
        vc->viewDidDisappear(animated);
        self->viewDidAppear(animated);
        if (completion) completion();
    };
    if (animated && vc->isViewLoaded() && vc->view()->window()) {
        auto v = vc->view();
        gfx::Rect f = v->frame();
        View::animateWithDuration(
            kModalDuration, [&] { v->setFrame(f.offsetBy(0, Screen::main().bounds().height())); },
            [finish](bool) { finish(); });
    } else {
        finish();
    }
}

}  // namespace ui
