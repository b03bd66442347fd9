#include "host/Headless.h"

#include "ui/Screen.h"

namespace host {

Headless::Headless(HeadlessOptions options) : scope_(options.wallStart) { ui::Screen::main().setTall(options.tall); }

Headless::~Headless() = default;

}  // namespace host
