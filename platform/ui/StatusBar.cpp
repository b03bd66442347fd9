/*
 * Keeps one process-wide bar and paints it straight onto a canvas. Since it is not a view itself,
 * each change marks the whole display dirty. A fade is stored only as a start time and a start
 * opacity; the current opacity is worked out from the clock whenever it is asked for, so no timer
 * has to advance it.
 */
#include "ui/StatusBar.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "foundation/Clock.h"
#include "gfx/Font.h"
#include "ui/View.h"

namespace ui {

namespace {
constexpr double kFade = 0.25;
}

StatusBar& StatusBar::shared() {
    static auto* bar = new StatusBar();
    return *bar;
}

void StatusBar::setStyle(StatusBarStyle style) {
    if (style == style_) return;
    style_ = style;
    View::markDisplayDirty();
}

void StatusBar::setHidden(bool hidden, StatusBarAnimation animation) {
    if (hidden == hidden_) return;
    // Must be read before hidden_ changes, as the opacity depends on it. Showing the bar 0.1 s
    // into a fade-out starts from 0.6, without a jump.
    fadeFrom_ = currentOpacity();
    hidden_ = hidden;
    // A negative start means no fade. Slide takes the same path as Fade.
    fadeStart_ = animation == StatusBarAnimation::None ? -1 : fnd::Clock::current().now();
    View::markDisplayDirty();
}

bool StatusBar::isFading() const {
    return fadeStart_ >= 0 && fnd::Clock::current().now() - fadeStart_ < kFade;
}

double StatusBar::currentOpacity() const {
    double target = hidden_ ? 0 : 1;
    if (fadeStart_ < 0) return target;
    double t = (fnd::Clock::current().now() - fadeStart_) / kFade;
    if (t >= 1) return target;
    // The lower bound holds the starting opacity if the clock reads earlier than the start of the
    // fade.
    return fadeFrom_ + (target - fadeFrom_) * std::max(0.0, t);
}

std::string StatusBar::timeText() const {
    std::time_t t = static_cast<std::time_t>(std::floor(fnd::Clock::current().wallNow()));
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    // The hour has no leading zero: "9:05".
    std::snprintf(buf, sizeof buf, "%d:%02d", tm.tm_hour, tm.tm_min);
    return buf;
}

void StatusBar::draw(gfx::Canvas& canvas, double width) const {
    double opacity = currentOpacity();
    if (opacity <= 0) return;
    canvas.save();
    canvas.setAlpha(opacity);
    gfx::Rect r(0, 0, width, height);
    bool dark = style_ != StatusBarStyle::Default;
    gfx::Color text = dark ? gfx::Color::whiteColor() : gfx::Color::blackColor();
    if (style_ == StatusBarStyle::BlackTranslucent) {
        canvas.fillRect(r, gfx::Color::white(0, 0.5));
    } else if (dark) {
        canvas.fillRect(r, gfx::Color::blackColor());
    } else {
        canvas.fillLinearGradient(r, gfx::Color::white(0.92), gfx::Color::white(0.72));
    }
    gfx::Font font = gfx::Font::boldSystemFont(12);
    std::string time = timeText();
    // The width is estimated at 6.5 points a character, not measured, so "12:34" is centred as
    // 32.5 points.
    double w = time.size() * 6.5;
    canvas.drawString(time, {(width - w) / 2, 3}, font, text);
    canvas.strokeRect({width - 30, 6, 22, 9}, text, 1);
    canvas.fillRect({width - 28, 8, 18, 5}, text);
    canvas.fillRect({width - 8, 8.5, 2, 4}, text);
    canvas.restore();
}

void StatusBar::reset() {
    style_ = StatusBarStyle::Default;
    hidden_ = true;
    fadeStart_ = -1;
    fadeFrom_ = 0;
    View::markDisplayDirty();
}

}  // namespace ui
