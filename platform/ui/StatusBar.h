#pragma once
// The 20-point status bar the platform draws above every window: its style, whether it is hidden, and
// a 0.25 s fade when it is hidden or shown with the fade animation. The app launches with the bar
// hidden; its main screen shows it once it is built.
#include <string>

#include "gfx/Canvas.h"

namespace ui {

enum class StatusBarStyle { Default, BlackTranslucent, BlackOpaque };
enum class StatusBarAnimation { None, Fade, Slide };

class StatusBar {
public:
    static StatusBar& shared();
    static constexpr double height = 20;

    StatusBarStyle style() const { return style_; }
    void setStyle(StatusBarStyle style);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    // The opacity the bar is drawn with now (moves during a fade).
    double currentOpacity() const;
    // Whether a fade is under way (the screen needs frames until it ends).
    bool isFading() const;
    // The text drawn as the time of day ("HH:MM" of the clock's wall time in the local time zone).
    std::string timeText() const;
    void draw(gfx::Canvas& canvas, double width) const;
    // Back to the state at launch: default style, hidden (tests).
    void reset();

private:
    StatusBarStyle style_ = StatusBarStyle::Default;
    bool hidden_ = true;
    double fadeStart_ = -1;
    double fadeFrom_ = 0;
};

}  // namespace ui
