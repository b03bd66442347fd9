#pragma once
// What the shelf's screen tests stand on: the shelf's service environment with the real application
// delegate, whose tab shell the screens are reached through.
#include "app/AppDelegate.h"
#include "tests/shelf/ShelfServiceEnv.h"

namespace folia::test {

using ShelfTest = ShelfTestOn<AppDelegate>;

}  // namespace folia::test
