// The desktop host opens, draws frames of the app and quits, under SDL's offscreen video driver so that
// it runs without a display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"
#include "host/Driver.h"
#include "host/WindowHost.h"
#include "ui/Label.h"
#include "ui/Window.h"

namespace {

void useOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
}

std::shared_ptr<ui::Window> windowWithLabel(std::shared_ptr<ui::Label>& label) {
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    label = ui::make<ui::Label>(gfx::Rect(20, 100, 280, 30));
    label->setText("书架");
    window->addSubview(label);
    window->makeKeyAndVisible();
    return window;
}

// Each frame changes the label through work posted to the run loop, which wakes the host for the next.
TEST(WindowHostTest, OpensDrawsFramesAndQuits) {
    useOffscreenVideo();
    std::shared_ptr<ui::Label> label;
    auto window = windowWithLabel(label);

    host::Driver driver;
    int drawn = 0;
    host::WindowHostOptions options;
    options.quitAfterFrames = 3;
    host::WindowHost host(options, driver, [&](gfx::Canvas& canvas) {
        window->renderScreen(canvas);
        ++drawn;
        // Held weakly: the work posted after the last frame runs after the test.
        fnd::RunLoop::main().post([weak = std::weak_ptr<ui::Label>(label), drawn] {
            if (auto l = weak.lock()) l->setText("第" + std::to_string(drawn) + "页");
        });
    });
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(host.framesDrawn(), 3);
    EXPECT_EQ(host.framesPresented(), 3);
}

// With no renderer named, a window at the screen's own size gets each frame copied into its framebuffer,
// whole and unscaled: what the app drew is what the window holds.
TEST(WindowHostTest, AFrameAtTheScreensSizeGoesStraightIntoTheWindowsFramebuffer) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("SDL_RENDER_DRIVER");
    // A small screen, so that the offscreen display shows it at its own size.
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 160, 240));
    auto block = ui::make<ui::View>(gfx::Rect(10, 20, 100, 50));
    block->setBackgroundColor(gfx::Color::rgba(1, 0, 0));
    window->setBackgroundColor(gfx::Color::whiteColor());
    window->addSubview(block);
    window->makeKeyAndVisible();

    host::Driver driver;
    host::WindowHostOptions options;
    options.quitAfterFrames = 2;
    options.frameInterval = 0;
    options.widthPoints = 160;
    options.heightPoints = 240;
    host::WindowHost host(options, driver, [&](gfx::Canvas& canvas) {
        window->renderScreen(canvas);
        fnd::RunLoop::main().post([weak = std::weak_ptr<ui::View>(block)] {
            if (auto b = weak.lock()) b->setNeedsDisplay();
        });
    });
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.framesPresented(), 2);

    SDL_Window* shown = nullptr;
    for (Uint32 id = 1; id < 64 && !shown; ++id) shown = SDL_GetWindowFromID(id);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(SDL_GetRenderer(shown), nullptr)
        << "no renderer, which would keep a copy of the screen of its own";
    SDL_Surface* framebuffer = SDL_GetWindowSurface(shown);
    ASSERT_NE(framebuffer, nullptr);
    ASSERT_EQ(framebuffer->w, 320);
    ASSERT_EQ(framebuffer->h, 480);
    auto pixel = [&](int x, int y) {
        Uint32 value = 0;
        std::memcpy(&value, static_cast<const Uint8*>(framebuffer->pixels) + y * framebuffer->pitch + x * 4,
                    4);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(value, framebuffer->format, &r, &g, &b);
        return std::vector<int>{r, g, b};
    };
    EXPECT_EQ(pixel(30, 50), (std::vector<int>{255, 0, 0})) << "inside the block, at scale 2";
    EXPECT_EQ(pixel(300, 50), (std::vector<int>{255, 255, 255})) << "beside it";
    EXPECT_EQ(pixel(30, 150), (std::vector<int>{255, 255, 255})) << "below it";
}

// Work that changes nothing on the screen wakes the loop without drawing a frame; a change does draw
// one. The work comes from another thread, from a timer and from posted work.
TEST(WindowHostTest, DrawsAFrameOnlyWhenSomethingShownChanged) {
    useOffscreenVideo();
    std::shared_ptr<ui::Label> label;
    auto window = windowWithLabel(label);

    host::Driver driver;
    host::WindowHostOptions options;
    options.quitAfterFrames = 2;
    options.frameInterval = 0;  // a frame may follow at once: only the changes decide
    std::thread poster;
    int framesAtQuietWork = -1, framesAtTimer = -1, framesAtChange = -1, passesAtQuietWork = -1;
    host::WindowHost* hostPtr = nullptr;
    host::WindowHost host(options, driver, [&](gfx::Canvas& canvas) {
        window->renderScreen(canvas);
        if (hostPtr->framesDrawn() > 0) return;
        poster = std::thread([&] {
            fnd::RunLoop::main().post([&] {
                framesAtQuietWork = hostPtr->framesDrawn();
                passesAtQuietWork = hostPtr->passes();
                fnd::RunLoop::main().after(0.001, [&] {
                    framesAtTimer = hostPtr->framesDrawn();
                    fnd::RunLoop::main().post([&] {
                        framesAtChange = hostPtr->framesDrawn();
                        label->setText("书城");
                    });
                });
            });
        });
    });
    hostPtr = &host;
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.run(), 0);
    poster.join();
    EXPECT_EQ(framesAtQuietWork, 1);
    EXPECT_EQ(framesAtTimer, 1);
    EXPECT_EQ(framesAtChange, 1) << "no frame was drawn for work that changed nothing shown";
    EXPECT_EQ(host.framesDrawn(), 2);
    EXPECT_GT(host.passes(), passesAtQuietWork);
}

// A display name that no X server on this machine answers to (none holds its socket or lock file).
std::string unusedDisplay() {
    for (int n = 99;; ++n) {
        const std::string number = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
            !std::filesystem::exists("/tmp/.X" + number + "-lock"))
            return ":" + number;
    }
}

// Without a display the host says so and how to run headless, rather than drawing into SDL's offscreen
// driver unseen for ever; the offscreen driver asked for by name still opens (as above).
TEST(WindowHostTest, WithoutADisplayItSaysHowToRunHeadlessAndDoesNotOpen) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        unsetenv(name);
    }
    for (const std::string& display : {std::string(), unusedDisplay()}) {
        SCOPED_TRACE(display);
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        host::Driver driver;
        host::WindowHost host({}, driver, [](gfx::Canvas&) {});
        testing::internal::CaptureStderr();
        EXPECT_FALSE(host.open());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("no display"), std::string::npos) << said;
        EXPECT_NE(said.find("--headless"), std::string::npos) << said;
        EXPECT_EQ(host.run(), 1) << "nothing runs after a failed open";
    }
    for (const auto& s : saved) {
        if (s.value)
            setenv(s.name, s.value->c_str(), 1);
        else
            unsetenv(s.name);
    }
}

TEST(WindowHostTest, DeskKeysMapToEditingKeys) {
    using K = ui::EditKey;
    struct Case {
        int sym, mods;
        std::optional<std::pair<K, bool>> key;
    } cases[] = {{SDLK_LEFT, 0, std::pair{K::Left, false}},
                 {SDLK_LEFT, KMOD_LSHIFT, std::pair{K::Left, true}},
                 {SDLK_RIGHT, KMOD_RSHIFT, std::pair{K::Right, true}},
                 {SDLK_HOME, 0, std::pair{K::Home, false}},
                 {SDLK_END, KMOD_SHIFT, std::pair{K::End, true}},
                 {SDLK_a, KMOD_LCTRL, std::pair{K::SelectAll, false}},
                 {SDLK_c, KMOD_RCTRL, std::pair{K::Copy, false}},
                 {SDLK_x, KMOD_LCTRL, std::pair{K::Cut, false}},
                 {SDLK_v, KMOD_LCTRL | KMOD_LSHIFT, std::pair{K::Paste, false}},
                 {SDLK_v, 0, std::nullopt},
                 {SDLK_z, KMOD_LCTRL, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(host::WindowHost::editKeyFor(c.sym, c.mods), c.key) << c.sym;
}

}  // namespace
