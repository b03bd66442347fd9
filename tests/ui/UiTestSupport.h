/*
 * Gives tests a key window that fills the main screen, a way to send it touches, and a view and a
 * controller that write the calls they receive into a list of strings. The list belongs to the
 * test and is reached through a plain pointer, so it must outlive the objects that write to it.
 * Nothing here installs a clock: a test that depends on time holds its own ManualClockScope.
 */
#pragma once
// Small helpers for the UI core tests: a window on the manual clock and taps through sendTouches.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/Responder.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace uitest {

inline std::shared_ptr<ui::Window> makeWindow() {
    auto w = ui::make<ui::Window>(ui::Screen::main().bounds());
    w->makeKeyAndVisible();
    return w;
}

// Sends a single finger per call, in window coordinates. Fingers that must go down or up together
// need one sendTouches call with both in it.
inline void touch(ui::Window& w, ui::TouchPhase phase, gfx::Point p, int finger = 0) {
    w.sendTouches({{finger, phase, p}});
}

// Does not move the clock between down and up, so a test that wants a pause before the next tap
// advances it itself.
inline void tap(ui::Window& w, gfx::Point p) {
    touch(w, ui::TouchPhase::Began, p);
    touch(w, ui::TouchPhase::Ended, p);
}

// A view that records the touch handlers it receives.
class RecordingView : public ui::View {
public:
    using View::View;
    // While this is null the calls are dropped. The overrides do not call the base class, so a
    // touch stops at this view and goes no further up the responder chain.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void add(const char* what) {
        if (log) log->push_back(name + ":" + what);
    }
    void touchesBeganWithEvent(const ui::TouchSet&, const ui::Event&) override { add("began"); }
    void touchesMovedWithEvent(const ui::TouchSet&, const ui::Event&) override { add("moved"); }
    void touchesEndedWithEvent(const ui::TouchSet&, const ui::Event&) override { add("ended"); }
    void touchesCancelledWithEvent(const ui::TouchSet&, const ui::Event&) override { add("cancelled"); }
};

// A screen that records its life-cycle calls as "name.call(animated)".
class LoggingController : public ui::ViewController {
public:
    // Unlike the view above, this needs a log from the start: add() uses the pointer without
    // checking it.
    LoggingController(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { add("viewDidLoad"); }
    void viewWillAppear(bool a) override { add("viewWillAppear", a); }
    void viewDidAppear(bool a) override { add("viewDidAppear", a); }
    void viewWillDisappear(bool a) override { add("viewWillDisappear", a); }
    void viewDidDisappear(bool a) override { add("viewDidDisappear", a); }

private:
    void add(const char* what) { log_->push_back(name_ + "." + what); }
    void add(const char* what, bool animated) {
        // A controller named "a" that appears with animation logs "a.viewWillAppear(1)".
        log_->push_back(name_ + "." + what + (animated ? "(1)" : "(0)"));
    }
    std::string name_;
    std::vector<std::string>* log_;
};

}  // namespace uitest
