// The desktop host opens, draws frames of the app and quits, under SDL's offscreen video driver so that
// it runs without a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/Driver.h"
#include "host/WindowHost.h"
#include "ui/Label.h"
#include "ui/Window.h"

namespace {

TEST(WindowHost, OpensDrawsFramesAndQuits) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    auto label = ui::make<ui::Label>(gfx::Rect(20, 100, 280, 30));
    label->setText("书架");
    window->addSubview(label);
    window->makeKeyAndVisible();

    host::Driver driver;
    int drawn = 0;
    host::WindowHostOptions options;
    options.quitAfterFrames = 3;
    host::WindowHost host(options, driver, [&](gfx::Canvas& canvas) {
        window->renderScreen(canvas);
        ++drawn;
    });
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(host.framesDrawn(), 3);
}

}  // namespace
