#pragma once
// Gestures a user makes through the driver: a list scrolled to its end and pulled on past it, the way
// a list that loads its next page from a footer is asked for more, and a slider's thumb dragged to a
// value. Header only, so that the support library itself needs no view classes.
#include <algorithm>

#include "host/Driver.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"

namespace folia::test {

// Scrolls the list to its end, then drags it up by 180 points over 0.8 s (10 points of slop, then half
// speed past the end: 85 points past it), holds, lets go and advances the clock by `settle` seconds.
inline void pullUpPastTheEnd(host::Driver& driver, ui::ScrollView& list, double settle = 1) {
    list.setContentOffset({0, std::max(0.0, list.maximumContentOffset().y)});
    driver.advance(0.1);
    const gfx::Rect r = driver.screenRect(list);
    const double from = std::min(r.maxY() - 20, r.y() + 250);
    const double x = r.center().x;
    driver.dragPath({{x, from}, {x, from - 180}}, 0.8, true);
    driver.advance(0.1);
    driver.lift();
    driver.advance(settle);
}

// Where the slider's thumb stands on the screen at a value.
inline gfx::Point thumbAt(const ui::Slider& slider, double value) {
    const gfx::Rect b = slider.bounds();
    return slider.convertPointToView(
        slider.thumbRectForBounds(b, slider.trackRectForBounds(b), value).center(), nullptr);
}

// Drags the slider's thumb from where it stands to a value over 0.3 s and lets go.
inline void dragThumbTo(host::Driver& driver, const ui::Slider& slider, double value) {
    driver.dragPath({thumbAt(slider, slider.value()), thumbAt(slider, value)}, 0.3);
}

}  // namespace folia::test
