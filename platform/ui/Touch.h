#pragma once
// One finger on the screen, from touch-down to lift-off. The window keeps one Touch per finger and
// updates it in place, so a view may hold on to a touch between its phases.
#include <memory>
#include <vector>

#include "foundation/Object.h"
#include "foundation/PassKey.h"
#include "gfx/Geometry.h"

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch : public fnd::Object {
public:
    TouchPhase phase() const { return phase_; }
    // Where the finger is, in the coordinates of view (nullptr: the window's coordinates).
    gfx::Point locationInView(const View* view) const;
    gfx::Point locationInView(const std::shared_ptr<View>& view) const { return locationInView(view.get()); }
    gfx::Point previousLocationInView(const View* view) const;
    gfx::Point previousLocationInView(const std::shared_ptr<View>& view) const {
        return previousLocationInView(view.get());
    }
    // The view the touch began in (its hit-test view); it stays for the life of the touch.
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    // 1 for a single tap, 2 for the second tap of a double tap near the first, and so on.
    int tapCount() const { return tapCount_; }
    // Clock seconds of the last change.
    double timestamp() const { return timestamp_; }
    // The host's identifier of the finger.
    int finger() const { return finger_; }

    // The window updates the touch while it tracks the finger.
    using Key = fnd::PassKey<Window>;
    void setPhase(Key, TouchPhase phase) { phase_ = phase; }
    void setLocation(Key, gfx::Point windowPoint);
    void setView(Key, const std::shared_ptr<View>& view) { view_ = view; }
    void setWindow(Key, const std::shared_ptr<Window>& window) { window_ = window; }
    void setTapCount(Key, int count) { tapCount_ = count; }
    void setTimestamp(Key, double t) { timestamp_ = t; }
    void setFinger(Key, int finger) { finger_ = finger; }

private:
    TouchPhase phase_ = TouchPhase::Began;
    gfx::Point location_, previous_;
    bool hasLocation_ = false;
    std::weak_ptr<View> view_;
    std::weak_ptr<Window> window_;
    int tapCount_ = 1;
    double timestamp_ = 0;
    int finger_ = 0;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

}  // namespace ui
