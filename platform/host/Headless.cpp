#include "host/Headless.h"

#include "foundation/RunLoop.h"
#include "host/Services.h"
#include "ui/KeyboardPanel.h"
#include "ui/Responder.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"

namespace host {

namespace {

// Nothing takes keys and the keyboard is down, whatever a run left typing: an input that was still
// editing resigns as if the user had closed the keyboard, and what the keyboard would still have said
// about a slide under way is dropped, so the next run's first input sees the keyboard come up afresh.
void putTheKeyboardAway() {
    ui::Responder::resignCurrentFirstResponder();
    ui::KeyboardPanel::reset();
}

}  // namespace

Headless::Headless(HeadlessOptions options) : scope_(options.wallStart) {
    // Each run starts with the screen as the app starts with it, whatever an earlier one in the same
    // process left behind: the status bar decides where the window's contents lie.
    ui::StatusBar::shared().reset();
    ui::Screen::main().setTall(options.tall);
    connectDeviceServices();
    putTheKeyboardAway();
}

Headless::~Headless() {
    putTheKeyboardAway();
    // The run's timers, delayed calls and animations end with it: the next run's clock starts again
    // from zero, and what this one left due would fire there, into screens of an app that has gone.
    fnd::RunLoop::main().invalidateTimers();
}

}  // namespace host
