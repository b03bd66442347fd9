#include "host/Headless.h"

#include "host/Services.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"

namespace host {

Headless::Headless(HeadlessOptions options) : scope_(options.wallStart) {
    // Each run starts with the screen as the app starts with it, whatever an earlier one in the same
    // process left behind: the status bar decides where the window's contents lie.
    ui::StatusBar::shared().reset();
    ui::Screen::main().setTall(options.tall);
    connectDeviceServices();
}

Headless::~Headless() = default;

}  // namespace host
