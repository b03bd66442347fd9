#include "host/WindowHost.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "gfx/Font.h"
#include "gfx/Surface.h"
#include "ui/Pasteboard.h"
#include "ui/StatusBar.h"
#include "ui/View.h"

namespace host {

struct WindowHost::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // At the screen's own size the frame goes into the window's framebuffer, with no renderer: SDL's
    // software renderer would keep a third copy of the screen as its texture.
    bool framebuffer = false;
    // Where the frame is drawn straight into the framebuffer: a surface over its pixels, kept while SDL
    // keeps the same framebuffer (same surface, pixels, size and pitch). No screen of pixels of our own
    // then. A framebuffer that must be locked gets its surface made anew for each frame.
    std::unique_ptr<gfx::Surface> onFramebuffer;
    const SDL_Surface* drawnInto = nullptr;  // the framebuffer the last frame was drawn into, if any
    const void* drawnPixels = nullptr;
    int drawnWidth = 0, drawnHeight = 0, drawnPitch = 0;
    // The screen drawn in pixels of our own: for the renderer, or for a framebuffer the frame cannot be
    // drawn into as it is (another size or pixel format), copied into it at each present.
    std::unique_ptr<gfx::Surface> ownFrame;
    SDL_Surface* frameView = nullptr;  // ownFrame's pixels as SDL sees them
    // The framebuffer was made anew and holds nothing yet: the next present draws a frame instead.
    bool framebufferBlank = false;
    double windowScale = 1;  // window pixels per screen point
    bool mouseDown = false;
    bool twoFingers = false;
    bool screenSaverOff = false;
    bool clipboardAttached = false;

    void dropOwnFrame() {
        if (frameView) SDL_FreeSurface(frameView);
        frameView = nullptr;
        ownFrame.reset();
    }
    // Whether fb is the framebuffer the last frame was drawn into, as it was then.
    bool drewInto(const SDL_Surface* fb) const {
        return drawnInto && fb == drawnInto && fb->w == drawnWidth && fb->h == drawnHeight &&
               fb->pitch == drawnPitch && (SDL_MUSTLOCK(fb) || fb->pixels == drawnPixels);
    }
    void forgetFramebuffer() {
        onFramebuffer.reset();
        drawnInto = nullptr;
    }
};

WindowHost::WindowHost(WindowHostOptions options, InputSink& sink, DrawFn draw)
    : impl_(new Impl()), options_(std::move(options)), sink_(sink), draw_(std::move(draw)) {}

WindowHost::~WindowHost() {
    impl_->forgetFramebuffer();
    impl_->dropOwnFrame();
    if (impl_->clipboardAttached) ui::Pasteboard::general().setBackend({});
    if (impl_->texture) SDL_DestroyTexture(impl_->texture);
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->window) SDL_Quit();
    delete impl_;
}

namespace {

bool setInEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

void sayNoDisplay(const char* why) {
    std::fprintf(stderr,
                 "folia: there is no display to open a window on (%s).\n"
                 "folia: run without a window instead: folia-reader --headless --script FILE --shots DIR\n",
                 why);
}

}  // namespace

bool WindowHost::open() {
    // SDL falls back to a video driver that draws nowhere when there is no display, and the app would
    // run unseen for ever; those drivers count only when asked for by name (SDL_VIDEODRIVER).
    const bool driverAsked = setInEnvironment("SDL_VIDEODRIVER");
    if (!driverAsked && !setInEnvironment("DISPLAY") && !setInEnvironment("WAYLAND_DISPLAY")) {
        sayNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "folia: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverAsked && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        sayNoDisplay("the display named by DISPLAY or WAYLAND_DISPLAY cannot be reached");
        return false;
    }
    // Fit the 2x screen into the desktop: full size when it fits, else scaled down.
    double scale = 2;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        double fit =
            std::min((usable.w - 40) / options_.widthPoints, (usable.h - 60) / options_.heightPoints);
        if (fit > 0) scale = std::min(scale, fit);
    }
    impl_->windowScale = scale;
    int w = int(options_.widthPoints * scale), h = int(options_.heightPoints * scale);
    impl_->window = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     w, h, SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window) {
        std::fprintf(stderr, "folia: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    // The frame goes into the window's own framebuffer (a shared-memory image on X11): copied straight
    // there when the window shows the screen at its own size, else through SDL's software renderer,
    // which resamples it. A GL renderer would load the display's whole GL stack (tens of megabytes, a
    // compiler among them when the display runs GL in software, as a virtual display does) and spend
    // several times the frame's drawing on every present there. A renderer named in the environment is
    // left to SDL.
    const bool rendererAsked = setInEnvironment("SDL_RENDER_DRIVER");
    if (!rendererAsked) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!rendererAsked && scale == 2) {
        SDL_Surface* framebuffer = SDL_GetWindowSurface(impl_->window);
        impl_->framebuffer = framebuffer && framebuffer->w == w && framebuffer->h == h;
    }
    if (!impl_->framebuffer) {
        if (!rendererAsked) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
        if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, 0);
        if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
        if (!impl_->renderer) {
            std::fprintf(stderr, "folia: cannot draw into the window: %s\n", SDL_GetError());
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        impl_->texture =
            SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              int(options_.widthPoints * 2), int(options_.heightPoints * 2));
        if (!impl_->texture) return false;
    }
    SDL_StartTextInput();
    // Copy and paste go through the desktop's clipboard while the window is open.
    ui::Pasteboard::general().setBackend(
        {[] {
             std::string text;
             if (char* t = SDL_GetClipboardText()) {
                 text = t;
                 SDL_free(t);
             }
             return text;
         },
         [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }});
    impl_->clipboardAttached = true;
    return true;
}

void WindowHost::showBanner(std::string text) {
    banner_ = std::move(text);
    bannerUntil_ = fnd::RealClock().now() + 4;
}

std::optional<std::pair<ui::EditKey, bool>> WindowHost::editKeyFor(int sym, int mods) {
    static const std::pair<int, ui::EditKey> kMoves[] = {{SDLK_LEFT, ui::EditKey::Left},
                                                         {SDLK_RIGHT, ui::EditKey::Right},
                                                         {SDLK_HOME, ui::EditKey::Home},
                                                         {SDLK_END, ui::EditKey::End}};
    static const std::pair<int, ui::EditKey> kCommands[] = {{SDLK_a, ui::EditKey::SelectAll},
                                                            {SDLK_c, ui::EditKey::Copy},
                                                            {SDLK_x, ui::EditKey::Cut},
                                                            {SDLK_v, ui::EditKey::Paste}};
    bool shift = (mods & KMOD_SHIFT) != 0;
    bool ctrl = (mods & (KMOD_CTRL | KMOD_GUI)) != 0;
    for (const auto& [code, key] : kMoves)
        if (sym == code) return std::pair{key, shift};
    if (ctrl)
        for (const auto& [code, key] : kCommands)
            if (sym == code) return std::pair{key, false};
    return std::nullopt;
}

void WindowHost::handleKey(int sym, int mods) {
    if (sym == SDLK_BACKSPACE) {
        sink_.deleteBackward();
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
        sink_.pressReturn();
    } else if (auto k = editKeyFor(sym, mods)) {
        sink_.pressEditKey(k->first, k->second);
    }
}

namespace {

// The longest the loop sleeps without looking around: the status bar's clock moves on by itself.
constexpr double kLongestSleep = 1.0;

}  // namespace

// Waits for the run loop's descriptors and the window's events together: a helper thread polls the
// descriptors while this thread sleeps on the window's event queue, and pushes an event into that queue
// when one of them is ready (network data, work posted from another thread).
class WindowHost::Waiter {
public:
    Waiter() : stopFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), wakeType_(SDL_RegisterEvents(1)) {
        if (stopFd_ >= 0) thread_ = std::thread([this] { watch(); });
    }
    ~Waiter() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        signalStop();
        if (thread_.joinable()) thread_.join();
        if (stopFd_ >= 0) close(stopFd_);
    }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // Sleeps until a descriptor is ready, an event is queued or timeoutMs has passed; fills in revents.
    void wait(std::vector<pollfd>& fds, int timeoutMs) {
        if (poll(fds.data(), fds.size(), 0) > 0) return;
        if (stopFd_ < 0 || wakeType_ == Uint32(-1)) {
            // No helper: a short sleep on the descriptors only, so that events are not held up long.
            poll(fds.data(), fds.size(), std::min(timeoutMs, 10));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            watched_ = fds;
            watched_.push_back({stopFd_, POLLIN, 0});
            watching_ = true;
        }
        changed_.notify_all();
        // The event is taken off the queue (peeking would find the queue's end-of-poll marker and never
        // sleep) and handed back through taken().
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, timeoutMs) && !isWakeEvent(e)) taken_.push_back(e);
        signalStop();
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !watching_; });
        }
        uint64_t v;
        [[maybe_unused]] auto r = read(stopFd_, &v, sizeof v);
        poll(fds.data(), fds.size(), 0);
    }

    bool isWakeEvent(const SDL_Event& e) const { return e.type == wakeType_; }
    // The events a wait took off the queue, oldest first, to be handled before the queue's others.
    std::vector<SDL_Event> taken() { return std::exchange(taken_, {}); }

private:
    void signalStop() {
        uint64_t one = 1;
        if (stopFd_ >= 0) [[maybe_unused]]
            auto n = write(stopFd_, &one, sizeof one);
    }
    void watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return quit_ || watching_; });
            if (quit_) return;
            std::vector<pollfd> fds = watched_;
            lock.unlock();
            int n;
            do {
                n = poll(fds.data(), fds.size(), -1);
            } while (n < 0 && errno == EINTR);
            const bool stopped = fds.back().revents != 0;
            if (!stopped) {
                SDL_Event e{};
                e.type = wakeType_;
                SDL_PushEvent(&e);
            }
            lock.lock();
            if (!stopped) {
                // Wait for the main thread to take note before polling again.
                lock.unlock();
                pollfd stop{stopFd_, POLLIN, 0};
                while (poll(&stop, 1, -1) < 0 && errno == EINTR) {
                }
                lock.lock();
            }
            watching_ = false;
            changed_.notify_all();
        }
    }

    int stopFd_;
    Uint32 wakeType_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<pollfd> watched_;
    bool watching_ = false;
    bool quit_ = false;
    std::vector<SDL_Event> taken_;
};

void WindowHost::handleEvent(const SDL_Event& e, bool& quit) {
    auto toPoint = [&](int x, int y) { return gfx::Point{x / impl_->windowScale, y / impl_->windowScale}; };
    auto fingers = [&](gfx::Point p) {
        std::vector<FingerSample> f{{0, p}};
        if (impl_->twoFingers) f.push_back({1, {options_.widthPoints - p.x, options_.heightPoints - p.y}});
        return f;
    };
    switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            // Shown again, uncovered or resized: what the window holds may be gone.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                needsPresent_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                impl_->mouseDown = true;
                impl_->twoFingers = (SDL_GetModState() & KMOD_CTRL) != 0;
                sink_.touches(TouchPhase::Began, fingers(toPoint(e.button.x, e.button.y)));
                inputArrived_ = true;
            }
            break;
        case SDL_MOUSEMOTION:
            if (impl_->mouseDown) {
                sink_.touches(TouchPhase::Moved, fingers(toPoint(e.motion.x, e.motion.y)));
                inputArrived_ = true;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && impl_->mouseDown) {
                impl_->mouseDown = false;
                sink_.touches(TouchPhase::Ended, fingers(toPoint(e.button.x, e.button.y)));
                impl_->twoFingers = false;
                inputArrived_ = true;
            }
            break;
        case SDL_TEXTINPUT:
            sink_.setMarkedText("");
            sink_.insertText(e.text.text);
            inputArrived_ = true;
            break;
        case SDL_TEXTEDITING:
            sink_.setMarkedText(e.edit.text);
            inputArrived_ = true;
            break;
        case SDL_KEYDOWN:
            handleKey(e.key.keysym.sym, e.key.keysym.mod);
            inputArrived_ = true;
            break;
        default:
            break;
    }
}

bool WindowHost::bannerShown(double now) const {
    return !banner_.empty() && now < bannerUntil_;
}

int WindowHost::run() {
    if (!impl_->window) return 1;
    auto& loop = fnd::RunLoop::main();
    fnd::RealClock real;
    Waiter waiter;
    loop.setWaiter([&](std::vector<pollfd>& fds, int ms) { waiter.wait(fds, ms); });
    struct Unset {
        fnd::RunLoop& loop;
        ~Unset() { loop.setWaiter({}); }
    } unset{loop};
    auto& bar = ui::StatusBar::shared();
    std::string clockShown;
    double nextFrameAt = 0;
    bool quit = false;
    while (!quit) {
        for (const SDL_Event& t : waiter.taken())
            if (!quit) handleEvent(t, quit);
        SDL_Event e;
        while (!quit && SDL_PollEvent(&e)) {
            if (!waiter.isWakeEvent(e)) handleEvent(e, quit);
        }
        if (quit) break;
        loop.runOnce(0);
        ++passes_;
        if (idleQuery_) {
            bool off = idleQuery_();
            if (off != impl_->screenSaverOff) {
                impl_->screenSaverOff = off;
                off ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
            }
        }
        // A frame is drawn only when something on the screen may have changed since the last one.
        const double now = real.now();
        const bool bannerNow = bannerShown(now);
        const std::string clock = bar.currentOpacity() > 0 ? bar.timeText() : std::string();
        const bool changed = frames_ == 0 || impl_->framebufferBlank || ui::View::isDisplayDirty() ||
                             inputArrived_ || bar.isFading() || clock != clockShown ||
                             bannerNow != bannerDrawn_;
        if (changed && now >= nextFrameAt) {
            nextFrameAt = now + options_.frameInterval;
            ui::View::takeDisplayDirty();
            inputArrived_ = false;
            clockShown = clock;
            drawFrame(bannerNow);
            if (options_.quitAfterFrames > 0 && frames_ >= options_.quitAfterFrames) quit = true;
            continue;
        }
        if (needsPresent_) {
            present(false);
            // A new framebuffer with nothing in it gets a frame at once.
            if (impl_->framebufferBlank) continue;
        }
        // Sleep until the next frame may be drawn, a timer is due, the network or another thread has
        // something, or an event arrives.
        double wait = changed ? nextFrameAt - now : kLongestSleep;
        if (bannerNow) wait = std::min(wait, bannerUntil_ - now);
        loop.runOnce(std::max(0.0, wait));
    }
    return 0;
}

bool WindowHost::drawsIntoFramebuffer() const {
    return impl_->drawnInto != nullptr;
}

bool WindowHost::holdsOwnFrame() const {
    return impl_->ownFrame != nullptr;
}

namespace {

// Whether the frame can be drawn into the framebuffer's pixels as they are: the screen's size, 32-bit
// pixels packed as the drawing library's are (0xAARRGGBB or 0xXXRRGGBB in the machine's byte order), rows
// it can step over.
bool drawableInPlace(const SDL_Surface* fb, int width, int height) {
    if (!fb || fb->w != width || fb->h != height) return false;
    const Uint32 format = fb->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_XRGB8888) return false;
    return fb->pitch % 4 == 0 && fb->pitch >= cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
}

}  // namespace

void WindowHost::drawFrame(bool banner) {
    const int width = int(options_.widthPoints * 2), height = int(options_.heightPoints * 2);
    SDL_Surface* fb = impl_->framebuffer ? SDL_GetWindowSurface(impl_->window) : nullptr;
    const bool mustLock = fb && SDL_MUSTLOCK(fb);
    bool locked = false;
    if (drawableInPlace(fb, width, height) && (!mustLock || (locked = SDL_LockSurface(fb) == 0)) &&
        fb->pixels) {
        if (mustLock || !impl_->drewInto(fb)) {
            impl_->onFramebuffer = std::make_unique<gfx::Surface>(static_cast<unsigned char*>(fb->pixels),
                                                                  fb->w, fb->h, fb->pitch, 2);
        }
        impl_->drawnInto = fb;
        impl_->drawnPixels = fb->pixels;
        impl_->drawnWidth = fb->w;
        impl_->drawnHeight = fb->h;
        impl_->drawnPitch = fb->pitch;
        impl_->dropOwnFrame();
        paint(*impl_->onFramebuffer, banner);
        if (locked) {
            // Its pixels may move once unlocked.
            impl_->onFramebuffer.reset();
            SDL_UnlockSurface(fb);
        }
    } else {
        if (locked) SDL_UnlockSurface(fb);
        impl_->forgetFramebuffer();
        if (!impl_->ownFrame)
            impl_->ownFrame = std::make_unique<gfx::Surface>(options_.widthPoints, options_.heightPoints, 2);
        paint(*impl_->ownFrame, banner);
        cairo_surface_t* drawn = impl_->ownFrame->cairoSurface();
        if (impl_->framebuffer) {
            if (!impl_->frameView) {
                impl_->frameView = SDL_CreateRGBSurfaceWithFormatFrom(
                    cairo_image_surface_get_data(drawn), cairo_image_surface_get_width(drawn),
                    cairo_image_surface_get_height(drawn), 32, cairo_image_surface_get_stride(drawn),
                    SDL_PIXELFORMAT_ARGB8888);
                // Copied as it is: the frame is opaque.
                if (impl_->frameView) SDL_SetSurfaceBlendMode(impl_->frameView, SDL_BLENDMODE_NONE);
            }
        } else {
            SDL_UpdateTexture(impl_->texture, nullptr, cairo_image_surface_get_data(drawn),
                              cairo_image_surface_get_stride(drawn));
        }
    }
    ++frames_;
    impl_->framebufferBlank = false;
    present(true);
}

void WindowHost::paint(gfx::Surface& surface, bool banner) {
    surface.clear(gfx::Color::blackColor());
    draw_(surface.canvas());
    bannerDrawn_ = banner;
    if (banner) {
        auto& c = surface.canvas();
        gfx::Rect box(8, 24, options_.widthPoints - 16, 44);
        c.fillRoundedRect(box, 8, gfx::Color::rgba(0.1, 0.1, 0.1, 0.85));
        c.drawTextInRect(banner_, box.insetBy(10, 12), gfx::Font::systemFont(15), gfx::Color::whiteColor(),
                         gfx::TextAlignment::Left, gfx::LineBreakMode::TailTruncation, 1);
    }
    cairo_surface_flush(surface.cairoSurface());
}

void WindowHost::present(bool justDrawn) {
    needsPresent_ = false;
    if (impl_->framebuffer) {
        // Asked for at every present: a window the desktop resized has a new framebuffer.
        SDL_Surface* framebuffer = SDL_GetWindowSurface(impl_->window);
        if (!framebuffer) return;
        const bool inPlace =
            drawableInPlace(framebuffer, int(options_.widthPoints * 2), int(options_.heightPoints * 2));
        if (inPlace && impl_->drewInto(framebuffer)) {
            // It still holds the frame drawn into it.
        } else if (impl_->frameView && (justDrawn || !inPlace)) {
            if (framebuffer->w == impl_->frameView->w && framebuffer->h == impl_->frameView->h) {
                SDL_BlitSurface(impl_->frameView, nullptr, framebuffer, nullptr);
            } else {
                SDL_BlitScaled(impl_->frameView, nullptr, framebuffer, nullptr);
            }
        } else {
            // A new framebuffer, which holds nothing yet: a frame is drawn for it (into it, when it is at
            // the screen's size, and the host's own pixels go).
            impl_->forgetFramebuffer();
            if (!justDrawn) impl_->framebufferBlank = true;
            return;
        }
        SDL_UpdateWindowSurface(impl_->window);
    } else {
        SDL_RenderClear(impl_->renderer);
        SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
        SDL_RenderPresent(impl_->renderer);
    }
    ++presents_;
}

}  // namespace host
