#include "host/Headless.h"

#include "host/Services.h"
#include "ui/Screen.h"

namespace host {

Headless::Headless(HeadlessOptions options) : scope_(options.wallStart) {
    ui::Screen::main().setTall(options.tall);
    connectDeviceServices();
}

Headless::~Headless() = default;

}  // namespace host
