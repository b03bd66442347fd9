// The desktop host opens, draws frames of the app and quits, under SDL's offscreen video driver so that
// it runs without a display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"
#include "gfx/Surface.h"
#include "host/Driver.h"
#include "host/WindowHost.h"
#include "ui/Label.h"
#include "ui/StatusBar.h"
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

// What a window holds, as red, green and blue of each pixel, and the same of a screen drawn headless.
std::vector<Uint32> framebufferPixels(SDL_Window* window) {
    SDL_Surface* fb = SDL_GetWindowSurface(window);
    std::vector<Uint32> out;
    if (!fb) return out;
    for (int y = 0; y < fb->h; ++y)
        for (int x = 0; x < fb->w; ++x) {
            Uint32 value = 0;
            std::memcpy(&value, static_cast<const Uint8*>(fb->pixels) + y * fb->pitch + x * 4, 4);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(value, fb->format, &r, &g, &b);
            out.push_back(Uint32(r) << 16 | Uint32(g) << 8 | b);
        }
    return out;
}

std::vector<Uint32> headlessPixels(ui::Window& window) {
    // As the headless host's screenshot draws it.
    gfx::Surface surface(window.bounds().width(), window.bounds().height(), 2);
    surface.clear(gfx::Color::blackColor());
    window.renderScreen(surface.canvas());
    cairo_surface_t* drawn = surface.cairoSurface();
    cairo_surface_flush(drawn);
    std::vector<Uint32> out;
    for (int y = 0; y < surface.pixelHeight(); ++y)
        for (int x = 0; x < surface.pixelWidth(); ++x) {
            Uint32 value = 0;
            std::memcpy(
                &value,
                cairo_image_surface_get_data(drawn) + y * cairo_image_surface_get_stride(drawn) + x * 4, 4);
            out.push_back(value & 0xFFFFFF);
        }
    return out;
}

// With no renderer named, a window at the screen's own size has each frame drawn straight into its
// framebuffer, with no screen of pixels of the host's own: what the window holds is what a headless
// screenshot of the screen shows. When the window's size changes the framebuffer is made anew; frames go
// into the new one once the window is back at the screen's size, and a window uncovered shows the last
// frame again without drawing.
TEST(WindowHostTest, AFrameAtTheScreensSizeIsDrawnStraightIntoTheWindowsFramebuffer) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("SDL_RENDER_DRIVER");
    // The clock in the status bar would move on between the window's frame and the reference.
    ui::StatusBar::shared().setHidden(true, ui::StatusBarAnimation::None);
    struct ShowBar {
        ~ShowBar() { ui::StatusBar::shared().setHidden(false, ui::StatusBarAnimation::None); }
    } showBar;
    // A small screen, so that the offscreen display shows it at its own size.
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 160, 240));
    auto block = ui::make<ui::View>(gfx::Rect(10, 20, 100, 50));
    block->setBackgroundColor(gfx::Color::rgba(1, 0, 0));
    auto label = ui::make<ui::Label>(gfx::Rect(10, 100, 140, 30));
    label->setText("书架");
    window->setBackgroundColor(gfx::Color::whiteColor());
    window->addSubview(block);
    window->addSubview(label);
    window->makeKeyAndVisible();

    host::Driver driver;
    host::WindowHostOptions options;
    options.frameInterval = 0;
    options.widthPoints = 160;
    options.heightPoints = 240;
    host::WindowHost* hostPtr = nullptr;
    SDL_Window* shown = nullptr;
    struct Frame {
        bool intoFramebuffer = false, targetIsFramebuffer = false, ownFrame = false;
        int fbWidth = 0;
    };
    std::vector<Frame> frames;
    int presentsBeforeExpose = -1, framesBeforeExpose = -1;
    std::vector<Uint32> afterResizing, afterExpose;
    auto& loop = fnd::RunLoop::main();
    auto pushEvent = [](Uint32 type, Uint8 windowEvent = 0, Uint32 windowID = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        e.window.windowID = windowID;
        SDL_PushEvent(&e);
    };
    // What happens to the window, one step after each present.
    const std::vector<std::function<void()>> steps = {
        // The desktop makes the window larger, then gives it back its size: two new framebuffers.
        [&] { SDL_SetWindowSize(shown, 400, 600); }, [&] { SDL_SetWindowSize(shown, 320, 480); },
        [&] { block->setBackgroundColor(gfx::Color::rgba(0, 0, 1)); },
        [&] {
            afterResizing = framebufferPixels(shown);
            presentsBeforeExpose = hostPtr->framesPresented();
            framesBeforeExpose = hostPtr->framesDrawn();
            pushEvent(SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED, SDL_GetWindowID(shown));
        },
        [&] {
            afterExpose = framebufferPixels(shown);
            pushEvent(SDL_QUIT);
        }};
    size_t nextStep = 0;
    int presentsSeen = 0;
    std::function<void()> stepAfterPresent = [&] {
        if (hostPtr->framesPresented() == presentsSeen) return loop.post(stepAfterPresent);
        presentsSeen = hostPtr->framesPresented();
        steps[nextStep++]();
        if (nextStep < steps.size()) loop.post(stepAfterPresent);
    };
    host::WindowHost host(options, driver, [&](gfx::Canvas& canvas) {
        window->renderScreen(canvas);
        if (!shown)
            for (Uint32 id = 1; id < 64 && !shown; ++id) shown = SDL_GetWindowFromID(id);
        SDL_Surface* fb = shown ? SDL_GetWindowSurface(shown) : nullptr;
        frames.push_back({hostPtr->drawsIntoFramebuffer(),
                          fb && cairo_image_surface_get_data(cairo_get_target(canvas.cairo())) == fb->pixels,
                          hostPtr->holdsOwnFrame(), fb ? fb->w : 0});
        if (frames.size() == 1) loop.post(stepAfterPresent);
    });
    hostPtr = &host;
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.run(), 0);

    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(SDL_GetRenderer(shown), nullptr)
        << "no renderer, which would keep a copy of the screen of its own";
    const std::vector<Uint32> expected = headlessPixels(*window);
    ASSERT_EQ(expected.size(), size_t(320 * 480));
    EXPECT_EQ(expected[50 * 320 + 30], 0x0000FFu) << "the block, blue at last, at scale 2";
    ASSERT_EQ(afterResizing.size(), expected.size());
    EXPECT_TRUE(afterResizing == expected) << "the window holds what a headless screenshot shows";
    EXPECT_EQ(host.framesDrawn(), framesBeforeExpose)
        << "uncovered, the window is shown again without drawing";
    EXPECT_EQ(host.framesPresented(), presentsBeforeExpose + 1);
    EXPECT_TRUE(afterExpose == expected) << "and shows the last frame";

    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames[0].targetIsFramebuffer) << "the first frame is drawn into the window's framebuffer";
    EXPECT_FALSE(frames[0].ownFrame);
    ASSERT_EQ(frames.size(), 4u) << "a frame for each new framebuffer and one for the change";
    // A window of another size has the frame drawn in pixels of the host's own and copied in, scaled.
    EXPECT_EQ(frames[1].fbWidth, 400);
    EXPECT_FALSE(frames[1].targetIsFramebuffer);
    EXPECT_TRUE(frames[1].ownFrame);
    EXPECT_FALSE(frames[1].intoFramebuffer);
    for (size_t i : {2, 3}) {
        EXPECT_EQ(frames[i].fbWidth, 320) << i;
        EXPECT_TRUE(frames[i].targetIsFramebuffer)
            << "back at the screen's size, frames go into the new framebuffer: " << i;
    }
    EXPECT_TRUE(host.drawsIntoFramebuffer());
    EXPECT_FALSE(host.holdsOwnFrame()) << "no screen of pixels of the host's own is kept";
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
