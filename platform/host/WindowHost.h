#pragma once
// The desktop host: an SDL2 window showing the 320-point-wide screen at scale 2, scaled down to fit the
// desktop, on the real clock. The mouse is one finger; with Ctrl held a second finger mirrors the first
// around the screen's centre (for two-finger gestures). Keyboard and input-method text go to the first
// responder: the arrows, Home and End move the caret (with Shift, the selection), Ctrl+A, C, X and V
// select all, copy, cut and paste through the desktop's clipboard, and the input method's pre-edit text
// shows in the input while composing. The screen saver is inhibited while the app asks for the idle timer to
// be off.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "gfx/Canvas.h"
#include "host/InputSink.h"

union SDL_Event;

namespace gfx {
class Surface;
}

namespace host {

struct WindowHostOptions {
    double widthPoints = 320;
    double heightPoints = 480;
    std::string title = "Folia";
    // Frames to draw before quitting by itself (0: run until the window closes); used by smoke tests.
    int quitAfterFrames = 0;
    // The shortest time between the starts of two frames: the display's rate.
    double frameInterval = 1.0 / 60;
};

class WindowHost {
public:
    using DrawFn = std::function<void(gfx::Canvas&)>;
    using FlagFn = std::function<bool()>;

    WindowHost(WindowHostOptions options, InputSink& sink, DrawFn draw);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window; false (with a message on stderr) when no video device can be had, or when the only
    // one is SDL's offscreen or dummy driver and SDL_VIDEODRIVER did not ask for it (no display: the
    // message says how to run headless).
    bool open();
    // Runs the main run loop and the window until it is closed; returns the process status. A frame is
    // drawn only when something may have changed what shows (a view marked as needing display, input,
    // an animation's frame, the status bar's fade or clock, the banner), at most at the display's rate;
    // in between the loop sleeps until an event, a timer, the network or work posted from another
    // thread wakes it. A window uncovered again is shown again without drawing.
    int run();
    // Asked every frame: whether the screen saver must stay off.
    void setIdleTimerDisabledQuery(FlagFn query) { idleQuery_ = std::move(query); }
    int framesDrawn() const { return frames_; }
    // Frames handed to the display (drawn ones, and the last one shown again when uncovered).
    int framesPresented() const { return presents_; }
    // Whether the last frame was drawn straight into the window's framebuffer (the window at the screen's
    // own size, its pixels as the drawing library's), and whether the host holds a screen of pixels of its
    // own (for a renderer, or a framebuffer of another size or pixel format).
    bool drawsIntoFramebuffer() const;
    bool holdsOwnFrame() const;
    // Passes of the loop, each after one sleep.
    int passes() const { return passes_; }
    // Shows a text in a banner across the top of the screen for a few seconds (local notifications).
    void showBanner(std::string text);
    // The editing key for an SDL key code and modifier mask, with whether it extends the selection.
    static std::optional<std::pair<ui::EditKey, bool>> editKeyFor(int sym, int mods);

private:
    class Waiter;
    void handleKey(int sym, int mods);
    void handleEvent(const SDL_Event& e, bool& quit);
    bool bannerShown(double now) const;
    void drawFrame(bool banner);
    void paint(gfx::Surface& surface, bool banner);
    // Shows the frame: one just drawn, or the last one again (the window uncovered or resized).
    void present(bool justDrawn);
    struct Impl;
    Impl* impl_;
    WindowHostOptions options_;
    InputSink& sink_;
    DrawFn draw_;
    FlagFn idleQuery_;
    int frames_ = 0;
    int presents_ = 0;
    int passes_ = 0;
    bool inputArrived_ = false;
    bool needsPresent_ = false;
    bool bannerDrawn_ = false;
    std::string banner_;
    double bannerUntil_ = 0;
};

}  // namespace host
